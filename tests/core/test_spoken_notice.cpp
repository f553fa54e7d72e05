#include "core/spoken_notice.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;

// The same text is one file, spoken once; a text too long or empty is refused; a task is a
// notice only when all it plays is spoken.
TEST(SpokenNotice, KeptByTextAndRecognisedByItsPath)
{
    QTemporaryDir home;
    const auto first = keepSpokenNotice(home.path(), QStringLiteral(" 放学请排队离校 "));
    const auto again = keepSpokenNotice(home.path(), QStringLiteral("放学请排队离校"));
    ASSERT_TRUE(std::holds_alternative<SpokenNotice>(first));
    const SpokenNotice notice = std::get<SpokenNotice>(first);
    EXPECT_EQ(std::get<SpokenNotice>(again).wav, notice.wav);
    EXPECT_TRUE(notice.wav.startsWith(home.filePath("朗读/")));
    EXPECT_EQ(spokenNoticeOf(home.path(), notice.wav)->text, "放学请排队离校");
    EXPECT_TRUE(needsSpeaking(notice));
    QFile wav(notice.wav);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(QByteArray(100, '\0'));
    wav.close();
    EXPECT_FALSE(needsSpeaking(notice));

    EXPECT_TRUE(std::holds_alternative<QString>(keepSpokenNotice(home.path(), "  ")));
    EXPECT_TRUE(std::holds_alternative<QString>(
        keepSpokenNotice(home.path(), QString(kSpokenTextLimit + 1, u'字'))));
    // A WAV of its own elsewhere is no notice.
    EXPECT_FALSE(spokenNoticeOf(home.path(), home.filePath("铃声/上课.wav")));

    const QString name = QFileInfo(notice.wav).fileName();
    const QString spoken = "<path>\\朗读\\" + name + "<pathend>顺序<mode>";
    EXPECT_TRUE(speaksOnly(home.path(), spoken));
    EXPECT_FALSE(speaksOnly(home.path(), spoken + "<path>\\铃声\\上课.mp3<pathend>顺序<mode>"));
    EXPECT_FALSE(speaksOnly(home.path(), QString()));
}
