/*
 * Runs whole speech sessions against the engine and judges the returned PCM by its length and
 * loudness rather than by exact samples. One helper carries a session from begin to end and
 * gathers the audio piece by piece; the other finds the loudest sample, which tells speech from
 * silence.
 */
#include "platform/speech_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorlin;

namespace {

QByteArray synthesise(SpeechEngine& engine, const QString& params, const QString& text)
{
    int error = 1;
    const QString session = engine.QTTSSessionBegin(params, &error);
    EXPECT_FALSE(session.isEmpty());
    EXPECT_EQ(engine.QTTSTextPut(session, text, 0, QString()), 0);
    QByteArray audio;
    int status = 0;
    // The guard ends the loop after 100000 fetches, so an engine that never reports done fails the
    // test's size checks instead of hanging it.
    for (int guard = 0; status != SpeechEngine::kStatusDone && guard < 100000; ++guard) {
        int length = 0;
        audio += engine.QTTSAudioGet(session, &length, &status, &error);
        EXPECT_EQ(error, 0);
    }
    EXPECT_EQ(engine.QTTSSessionEnd(session, QStringLiteral("正常关闭")), 0);
    return audio;
}

int peak(const QByteArray& pcm)
{
    int top = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        // Low byte first: bytes 0x34 0x12 give 0x1234. Without quint8 a low byte of 0x80 or more
        // would sign-extend and overwrite the high one.
        const auto s = qint16(quint8(pcm[i]) | (quint8(pcm[i + 1]) << 8));
        top = std::max(top, std::abs(int(s)));
    }
    return top;
}

} // namespace

TEST(SpeechEngine, SpeaksMandarinAtTheRequestedRate)
{
    SpeechEngine engine;
    ASSERT_EQ(engine.QTTSInit("server_url=x:80/index.htm,appid=7c3e90fb"), 0);
    const QString base = "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,"
                         "aue=speex;7,auf=audio/L16;rate=";
    const QByteArray wide = synthesise(engine, base + "16000", "上课了，请同学们回到教室。");
    // About 2 to 8 seconds of 16-bit audio at 16 kHz, and not silence.
    EXPECT_GT(wide.size(), 2 * 32000);
    EXPECT_LT(wide.size(), 8 * 32000);
    EXPECT_GT(peak(wide), 3000);
    const QByteArray narrow = synthesise(engine, base + "8000", "上课了，请同学们回到教室。");
    // Half the sample rate for the same text means half the bytes, within 0.45 to 0.55.
    EXPECT_NEAR(double(narrow.size()) / wide.size(), 0.5, 0.05);

    // A dialect voice is read in Mandarin.
    EXPECT_TRUE(SpeechEngine::isDialectVoice("vixr"));
    EXPECT_FALSE(SpeechEngine::isDialectVoice("vixq"));
    EXPECT_GT(peak(synthesise(engine, "ent=vivi21,vcn=vixr,auf=audio/L16;rate=16000", "你好")),
              3000);
    EXPECT_EQ(engine.QTTSSessionEnd("nobody", ""), -1);
}
