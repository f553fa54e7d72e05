#include "core/configuration.h"
#include "core/gbk_text.h"
#include "core/task_identity.h"
#include "one_timetable.h"
#include "schedule/engine.h"
#include "schedule/quiet_edges.h"
#include "schedule/recording_edges.h"
#include "schedule/zone_speaker.h"
#include "services/history/history_store.h"
#include "services/web/web_api.h"
#include "services/web/web_commands.h"
#include "services/web/web_snapshot.h"
#include "services/web/web_status.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

// A school with two zones, each on its own speaker, and one task, 上课铃声, kept to 高一; the
// page's API, status and commands on this thread, as the engine's thread runs them.
class WebZones : public ::testing::Test
{
protected:
    QTemporaryDir home;
    FakeClock clock;
    QuietEdges quiet;
    bool weather = true;
    Engine engine{home.path(), {clock, quiet.sound, quiet, quiet}, weather};
    QStringList heard;
    ZoneSpeaker senior{"高一", heard};
    ZoneSpeaker yard{"操场", heard};
    OneTimetable host;
    WebSnapshot snapshot;
    WebStatus status{engine, host, clock, snapshot};
    WebCommands commands{engine, host, status};
    HistoryStore history{home.path()};
    WebApi api{snapshot, history, home.path()};

    void SetUp() override
    {
        clock.time = QDateTime(QDate(2026, 12, 14), QTime(7, 0));
        QDir(home.path()).mkpath("铃声");
        writeBytes("铃声/上课.mp3", "x");
        writeBytes(
            "春季作息表.INI",
            encodeStored(u"<start 1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n星期=1;1;1;1;1;1;1;\r\n"
                         u"时间=08:00:00;\r\n名称=上课铃声\r\n"
                         u"路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n路径2=\r\n"
                         u"<End>\r\n"));
        LoadedTimetable loaded = LoadConfiguration(home.path()).timetable;
        ASSERT_EQ(loaded.table.size(), 1);
        loaded.table.records[0].task.zones = {"高一"};
        engine.applyTimetable(loaded);
        host.schoolZones = {{"高一", "alsa/plughw:CARD=PCH,DEV=0"}, {"操场", ""}};
        quiet.sound.setZones({{"高一", &senior}, {"操场", &yard}});
        status.publishTable();
        status.publishStatus();
    }
    void writeBytes(const char* name, const QByteArray& bytes)
    {
        QFile file(home.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A POST to /api/play, carried out on this thread when the page hands it to the engine.
    ApiReply play(const QJsonObject& request)
    {
        const WebApi::Answer answer =
            api.post(QStringLiteral("play"), QJsonDocument(request).toJson());
        if (const auto* call = std::get_if<WebApi::EngineCall>(&answer)) {
            return (*call)(commands);
        }
        return std::get<ApiReply>(answer);
    }
    // The zones whose speakers were told to play, in the school's order.
    QStringList zonesHeard() const
    {
        QStringList zones;
        for (const QString& line : heard) {
            if (line.contains(QStringLiteral(" play "))) {
                zones.append(line.section(u' ', 0, 0));
            }
        }
        return zones;
    }
};

TEST_F(WebZones, TheStatusShowsEachZoneWithItsOutputAsConfigured)
{
    const QJsonArray zones = snapshot.status(clock.time).value("zones").toArray();
    EXPECT_EQ(zones,
              QJsonArray({QJsonObject{{"name", "高一"}, {"output", "alsa/plughw:CARD=PCH,DEV=0"}},
                          QJsonObject{{"name", "操场"}, {"output", ""}}}));

    // A networked zone shows why it cannot sound and each of its boxes.
    host.schoolZones.push_back({"甲楼", "snapcast:a1,a2"});
    host.links = {{"甲楼", "/run/q/zone1", "分区“甲楼”的终端都不在线",
                   {{"a1", "教室", false, 0}, {"a2", "a2", false, 1'800'000'000}}}};
    status.publishStatus();
    const QJsonObject networked = snapshot.status(clock.time).value("zones").toArray().at(2).toObject();
    EXPECT_EQ(networked.value("fault"), "分区“甲楼”的终端都不在线");
    EXPECT_EQ(networked.value("terminals").toArray(),
              QJsonArray({QJsonObject{{"id", "a1"}, {"name", "教室"}, {"online", false}, {"lastSeen", ""}},
                          QJsonObject{{"id", "a2"},
                                      {"name", "a2"},
                                      {"online", false},
                                      {"lastSeen", QDateTime::fromSecsSinceEpoch(1'800'000'000)
                                                       .toString(Qt::ISODate)}}}));

    host.schoolZones.clear(); // the window took the zones away
    status.publishStatus();
    EXPECT_EQ(snapshot.status(clock.time).value("zones").toArray(), QJsonArray());
}

// The page may name the zones a task rings in now; each must be one of the school's, and the
// list is bounded. Without one (or with none ticked) the task rings in its own zones.
TEST_F(WebZones, RingNowPlaysInTheZonesNamedOrElseInTheTasksOwn)
{
    const QString id = taskIdentity(engine.table(), 1);
    const QString longest(64, u'楼');
    const auto repeated = [](const QString& name, int times) {
        return QJsonArray::fromStringList(QStringList(times, name));
    };
    const struct
    {
        const char* what;
        QJsonValue zones; // undefined: not in the request
        bool byRow;
        int status;
        QStringList heard;
        QString error; // what the refusal names
    } cases[] = {
        {"its own zones", QJsonValue::Undefined, false, 200, {"高一"}},
        {"none ticked", QJsonArray(), false, 200, {"高一"}},
        {"another zone", QJsonArray{"操场"}, false, 200, {"操场"}},
        {"by row, two zones", QJsonArray{"操场", "高一"}, true, 200, {"高一", "操场"}},
        {"64 names", repeated("操场", 64), false, 200, {"操场"}},
        {"a zone the school lacks", QJsonArray{"操场", "礼堂"}, false, 400, {}, "“礼堂”"},
        {"by row, a zone the school lacks", QJsonArray{"礼堂"}, true, 400, {}, "“礼堂”"},
        {"a 64-character name", QJsonArray{longest}, false, 400, {}, longest},
        {"a 65-character name", QJsonArray{longest + u'楼'}, false, 400, {}, "64 字"},
        {"65 names", repeated("操场", 65), false, 400, {}, "64 个分区"},
        {"not a list", "操场", false, 400, {}, "列表"},
        {"a number in the list", QJsonArray{1}, false, 400, {}, "分区名称"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject request = c.byRow ? QJsonObject{{"task", 1}} : QJsonObject{{"id", id}};
        if (!c.zones.isUndefined()) {
            request.insert("zones", c.zones);
        }
        engine.stopPlaying();
        heard.clear();
        const ApiReply reply = play(request);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_TRUE(reply.body.value("error").toString().contains(c.error))
            << reply.body.value("error").toString().toStdString();
        EXPECT_EQ(zonesHeard(), c.heard);
    }
}
