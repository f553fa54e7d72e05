/*
 * Turns text into 16-bit mono PCM with espeak-ng and hands it out in pieces. QTTSInit must succeed
 * first; a session then fixes voice, speed, volume and sample rate, QTTSTextPut synthesises the
 * whole text into the session's buffer, and QTTSAudioGet walks through that buffer. Sessions
 * belong to their engine object, but the synthesiser behind them is shared by the process, so its
 * settings are applied anew for each text.
 */
#include "speech_engine.h"

#include <QStringList>

#include <espeak-ng/speak_lib.h>
#include <soxr.h>

#include <mutex>
#include <vector>

namespace quorlin {
namespace {

constexpr int kPieceBytes = 6400;

// espeak-ng keeps one synthesiser for the whole process: the tools window and the spoken
// notices and alarms, each on its own thread, take turns.
std::mutex& synthesiser()
{
    static std::mutex lock;
    return lock;
}

QHash<QString, QString> parseParams(const QString& text)
{
    QHash<QString, QString> values;
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        // Only the first equals sign splits, so "auf=audio/L16;rate=16000" gives the key auf and
        // the value audio/L16;rate=16000. Pairs without a key are dropped, and a repeated key
        // keeps its last value.
        if (eq > 0) {
            values.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
        }
    }
    return values;
}

int synthCallback(short* samples, int count, espeak_EVENT* events)
{
    // The vector whose address QTTSTextPut gave to espeak_Synth; a call with null samples adds
    // nothing.
    auto* out = static_cast<std::vector<short>*>(events->user_data);
    if (samples && count > 0) {
        out->insert(out->end(), samples, samples + count);
    }
    return 0;
}

QByteArray resample(const std::vector<short>& in, int fromRate, int toRate)
{
    if (in.empty()) {
        return {};
    }
    // Room for the expected length plus a margin: 22050 samples going from 22050 Hz to 16000 Hz
    // get 16064 places. soxr reports in `done` how many it filled, and only those are returned.
    const auto outLength = std::size_t(double(in.size()) * toRate / fromRate + 64);
    std::vector<short> out(outLength);
    std::size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    if (soxr_oneshot(fromRate, toRate, 1, in.data(), in.size(), nullptr, out.data(), outLength,
                     &done, &io, &quality, nullptr)) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(done * sizeof(short)));
}

// espeak-ng is set up once for the whole process and never torn down: set up again after
// espeak_Terminate, it waits forever in espeak_Synchronize once libmpv is loaded, which froze
// the program on the second opening of the tools window.
int espeakSampleRate()
{
    // The initialiser runs once even when threads arrive together, and its result stays: a failed
    // set-up is not tried again.
    static const int rate = [] {
        const int r =
            espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (r > 0) {
            espeak_SetSynthCallback(&synthCallback);
        }
        return r;
    }();
    return rate;
}

} // namespace

int SpeechEngine::QTTSInit(const QString&)
{
    m_nativeRate = espeakSampleRate();
    m_ready = m_nativeRate > 0;
    return m_ready ? 0 : -1;
}

QString SpeechEngine::QTTSSessionBegin(const QString& params, int* error)
{
    const auto fail = [&] {
        if (error) {
            *error = -1;
        }
        return QString();
    };
    if (!m_ready) {
        return fail();
    }
    const QHash<QString, QString> p = parseParams(params);
    Session session;
    const QString vcn = p.value(QStringLiteral("vcn"));
    static const QStringList male = {"xiaoyu", "henry", "vixf", "vils", "vixk", "vixqiang"};
    const bool english = p.value(QStringLiteral("ent")) == u"intp65_en" || vcn == u"viterry";
    session.voice = (english ? QStringLiteral("en") : QStringLiteral("cmn-latn-pinyin")) +
                    (male.contains(vcn) ? QStringLiteral("+m3") : QStringLiteral("+f3"));
    // Speeds 0, 5 and 10 give 80, 175 and 270 words per minute. A missing value counts as 5, one
    // that is not a number as 0; the volume follows the same rule.
    session.rate = 80 + std::clamp(p.value(QStringLiteral("spd"), "5").toInt(), 0, 10) * 19;
    session.volume = std::clamp(p.value(QStringLiteral("vol"), "5").toInt(), 0, 10) * 8;
    session.sampleRate =
        p.value(QStringLiteral("auf")).contains(QStringLiteral("rate=8000")) ? 8000 : 16000;
    const QString id = QStringLiteral("quorlin-%1").arg(++m_nextSession);
    m_sessions.insert(id, session);
    if (error) {
        *error = 0;
    }
    return id;
}

int SpeechEngine::QTTSTextPut(const QString& sessionId, const QString& text, int, const QString&)
{
    auto it = m_sessions.find(sessionId);
    if (it == m_sessions.end()) {
        return -1;
    }
    Session& session = *it;
    // Held from choosing the voice to the end of synthesis, since voice, rate and volume are
    // settings of the whole process and another thread's could otherwise slip in between.
    const std::lock_guard<std::mutex> turn(synthesiser());
    if (espeak_SetVoiceByName(session.voice.toUtf8().constData()) != EE_OK) {
        return -1;
    }
    espeak_SetParameter(espeakRATE, session.rate, 0);
    espeak_SetParameter(espeakVOLUME, session.volume, 0);
    std::vector<short> samples;
    const QByteArray utf8 = text.toUtf8();
    if (espeak_Synth(utf8.constData(), size_t(utf8.size() + 1), 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, &samples) != EE_OK) {
        return -1;
    }
    espeak_Synchronize();
    // A new text replaces the session's audio, including pieces not yet fetched.
    session.audio = resample(samples, m_nativeRate, session.sampleRate);
    session.delivered = 0;
    return 0;
}

QByteArray SpeechEngine::QTTSAudioGet(const QString& sessionId, int* length, int* status,
                                      int* error)
{
    auto it = m_sessions.find(sessionId);
    if (it == m_sessions.end()) {
        *error = -1;
        *status = kStatusDone;
        *length = 0;
        return {};
    }
    Session& session = *it;
    // 15000 bytes go out as 6400, 6400 and 2200, with kStatusDone beside the third. Empty audio
    // gives an empty piece and kStatusDone at once.
    const QByteArray piece = session.audio.mid(session.delivered, kPieceBytes);
    session.delivered += piece.size();
    *error = 0;
    *length = int(piece.size());
    *status = session.delivered >= session.audio.size() ? kStatusDone : kStatusMore;
    return piece;
}

int SpeechEngine::QTTSSessionEnd(const QString& sessionId, const QString&)
{
    return m_sessions.remove(sessionId) ? 0 : -1;
}

int SpeechEngine::QTTSFini()
{
    // QTTSSessionBegin refuses from here until the next QTTSInit; espeak-ng itself stays set up.
    m_sessions.clear();
    m_ready = false;
    return 0;
}

bool SpeechEngine::isDialectVoice(const QString& vcn)
{
    static const QStringList dialects = {"vixm", "vixl",     "vixr",   "vixyun",
                                         "vixk", "vixqiang", "vixying"};
    return dialects.contains(vcn);
}

} // namespace quorlin
