/*
 * Checks how a sound server's JSON list of sources becomes AudioDevice values, first from prepared
 * text and then from a live server. The parsing cases need no server: they build their JSON with a
 * helper or spell out malformed text, then compare the whole result. The live case starts a
 * private server and is skipped where that is not running.
 */
#include "platform/sound_sources.h"

#include "sound_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

QByteArray sourceList(const QList<QJsonObject>& sources)
{
    QJsonArray array;
    for (const QJsonObject& source : sources) {
        array.append(source);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

// What the sound server says is outside input: broken text lists nothing, and what is read is
// bounded in count and length.
TEST(SoundSources, TheServersListIsReadWithinBounds)
{
    struct Case
    {
        const char* what;
        QByteArray json;
        QList<AudioDevice> read;
    };
    // One character over the limit, the shortest name that must be refused. Its entry is dropped,
    // not cut, so only mic remains in that case.
    const QString longName(kMaxSourceName + 1, u'a');
    QList<QJsonObject> many;
    // Five entries too many: the parser must return exactly the limit, not reject the list.
    for (int i = 0; i < kMaxSoundSources + 5; ++i) {
        many.append({{"name", QStringLiteral("mic%1").arg(i)}});
    }
    const Case cases[] = {
        {"inputs and monitors",
         sourceList({{{"name", "alsa_input.usb-mic"}, {"description", "USB 话筒"}},
                     {{"name", "out.monitor"}, {"description", "Monitor of Null Output"}}}),
         {{"alsa_input.usb-mic", "USB 话筒"}, {"out.monitor", "Monitor of Null Output"}}},
        {"no description: the name stands for it", sourceList({{{"name", "mic"}}}), {{"mic", "mic"}}},
        {"nameless and overlong names are left out",
         sourceList({{{"description", "无名"}}, {{"name", longName}}, {{"name", "mic"}}}),
         {{"mic", "mic"}}},
        {"broken text", "[{\"name\": \"mic\"", {}},
        {"not a list", "{\"name\": \"mic\"}", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseSoundSources(c.json), c.read) << c.what;
    }
    EXPECT_EQ(parseSoundSources(sourceList(many)).size(), kMaxSoundSources);
    const QString longDescription(1000, u'麦');
    // Only an upper bound is checked, so the exact cut may change while it stays below 300.
    EXPECT_LT(parseSoundSources(sourceList({{{"name", "mic"}, {"description", longDescription}}}))
                  .value(0)
                  .description.size(),
              300);
}

// The private sound server's null sinks are heard through their monitors: those are listed.
TEST(SoundSources, TheSoundServerIsAsked)
{
    SoundServer server({"out", "mic"});
    if (!server.running()) {
        GTEST_SKIP() << "needs pulseaudio and pactl";
    }
    QStringList names;
    for (const AudioDevice& source : PactlSoundSources().sources()) {
        names.append(source.name);
    }
    // Looks for single names, so further sources in the list do no harm.
    EXPECT_TRUE(names.contains("out.monitor")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("mic.monitor"));
}
