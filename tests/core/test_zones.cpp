#include "core/configuration.h"
#include "core/gbk_text.h"
#include "core/settings_file.h"
#include "core/task_identity.h"
#include "core/task_zones.h"
#include "core/zones.h"
#include "test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorlin;
using namespace quorlin::test;

namespace {

QByteArray record(int n, const char* name, const char* time)
{
    return encodeStored(QStringLiteral("<start %1>\r\n循环=1\r\n时长=0\r\n天气=0\r\n"
                                       "星期=0;1;1;1;1;1;0;\r\n时间=%2;\r\n名称=%3\r\n"
                                       "路径=<path>\\铃声\\上课.mp3<pathend>顺序<mode>\r\n"
                                       "路径2=\r\n<End>\r\n")
                            .arg(n)
                            .arg(QString::fromLatin1(time), QString::fromUtf8(name)));
}

} // namespace

// The zones live in their own section: reading stops at the first number without a name, and
// the settings written afterwards leave them be.
TEST(Zones, AreReadFromTheirOwnSectionOfTheSettingsFile)
{
    QTemporaryDir home;
    writeBytes(home.filePath("SystemConfiguration.DLL"),
               encodeStored(u"[SYSTEM]\r\n作息表=0\r\n[ZONES]\r\nZone1=高一教学楼\r\n"
                            u"Zone1Output=pulse/hall\r\nZone2=操场\r\nZone4=没有第三个就读不到\r\n"));
    const std::vector<Zone> expected{{"高一教学楼", "pulse/hall"}, {"操场", ""}};
    EXPECT_EQ(readZones(home.path()), expected);
    ASSERT_TRUE(SettingsFile(home.path()).write(u"Zone1", u"不在这一节").ok());
    EXPECT_EQ(readZones(home.path()), expected);
    EXPECT_EQ(SettingsFile(home.path()).read(u"Zone1"), "不在这一节");

    // Written back in one go: fewer zones leave no old one behind, and the other sections stay.
    ASSERT_TRUE(writeZones(home.path(), {{"宿舍", "pulse/dorm"}}).ok());
    EXPECT_EQ(readZones(home.path()), (std::vector<Zone>{{"宿舍", "pulse/dorm"}}));
    EXPECT_EQ(SettingsFile(home.path()).read(u"作息表"), "0");

    // A networked zone keeps the speakers' server beside the zones; what cannot be read of it
    // falls back to the server's own defaults.
    ASSERT_TRUE(writeZones(home.path(), {{"甲楼", "snapcast: a1, a2 ,"}}, {"10.0.0.5", 1800, 300}).ok());
    EXPECT_EQ(networkedSpeakers(readZones(home.path()).at(0).output), QStringList({"a1", "a2"}));
    EXPECT_EQ(readSpeakerServer(home.path()), (SpeakerServer{"10.0.0.5", 1800, 300}));
    EXPECT_TRUE(networkedSpeakers("pulse/hall").isEmpty());
    const SettingsFile zonesSection(home.path(), QStringLiteral("ZONES"));
    for (const auto& [address, buffer] : {std::pair{u"box:99999", u"5"}, {u"box:x", u"3000"}}) {
        ASSERT_TRUE(zonesSection.write({{u"SnapServer", address}, {u"SnapBuffer", buffer}}).ok());
        EXPECT_EQ(readSpeakerServer(home.path()), SpeakerServer()) << QStringView(address).toString().toStdString();
    }
    ASSERT_TRUE(writeZones(home.path(), {{"宿舍", "pulse/dorm"}}).ok());

    // Names that would break where zones are kept or shown are refused, and nothing is written.
    const std::vector<std::vector<Zone>> refused = {
        {{"", ""}}, {{"高一;高二", ""}}, {{"高一、高二", ""}}, {{"a=b", ""}},
        {{"操场", ""}, {" 操场 ", ""}}, {{"[ZONES]", ""}}, {{"甲楼", "snapcast: ,"}}};
    for (const auto& zones : refused) {
        EXPECT_FALSE(zonesProblem(zones).isEmpty()) << zones.front().name.toStdString();
        EXPECT_FALSE(writeZones(home.path(), zones).ok());
    }
    EXPECT_EQ(readZones(home.path()).size(), 1u);

    EXPECT_TRUE(readZones(QTemporaryDir().path()).empty()); // no settings: no zones
    EXPECT_TRUE(zonesOverlap({}, {"操场"}));
    EXPECT_TRUE(zonesOverlap({"高一", "操场"}, {"操场"}));
    EXPECT_FALSE(zonesOverlap({"高一"}, {"高二"}));
}

// A timetable keeps its records as they always were; each task's zones are kept beside it by the
// task's identity, so they follow the task and are never part of what identifies it.
TEST(TaskZones, AreKeptBesideTheTimetableByTaskIdentity)
{
    QTemporaryDir home;
    const QString timetable = home.filePath("春季作息表.INI");
    const QByteArray records =
        record(1, "高一听力", "09:00:00") + record(2, "高二听力", "09:00:00") + record(3, "放学", "17:00:00");
    writeBytes(timetable, records);

    // Without the file beside it (an older copy's folder): every task plays in every zone.
    LoadedTimetable loaded = loadTimetable(home.path(), "春季作息表");
    ASSERT_EQ(loaded.table.size(), 3);
    const QString firstId = taskIdentity(loaded.table, 1);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(loaded.table.task(k).zones.isEmpty());
    }

    loaded.table.records[0].task.zones = QStringList{"高一"};
    loaded.table.records[1].task.zones = QStringList{"高二", "操场"};
    EXPECT_EQ(taskIdentity(loaded.table, 1), firstId);
    ASSERT_TRUE(writeTaskZones(timetable, loaded.table).ok());
    EXPECT_EQ(readBytes(timetable), records);
    EXPECT_EQ(QFileInfo(taskZonesPath(timetable)).fileName(), "春季作息表.分区");

    const LoadedTimetable again = loadTimetable(home.path(), "春季作息表");
    EXPECT_EQ(again.table.task(1).zones, QStringList{"高一"});
    EXPECT_EQ(again.table.task(2).zones, QStringList({"高二", "操场"}));
    EXPECT_TRUE(again.table.task(3).zones.isEmpty());

    // A task edited by hand is another task: it plays in every zone; the others keep theirs.
    writeBytes(timetable, record(1, "高一听力（改）", "09:00:00") + record(2, "高二听力", "09:00:00"));
    const LoadedTimetable edited = loadTimetable(home.path(), "春季作息表");
    EXPECT_TRUE(edited.table.task(1).zones.isEmpty());
    EXPECT_EQ(edited.table.task(2).zones, QStringList({"高二", "操场"}));

    // No task with zones left: the file goes.
    LoadedTimetable none = edited;
    none.table.records[1].task.zones.clear();
    ASSERT_TRUE(writeTaskZones(timetable, none.table).ok());
    EXPECT_FALSE(QFileInfo::exists(taskZonesPath(timetable)));
}
