#include "core/settings_model.h"
#include "test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

using namespace quorlin;
using namespace quorlin::test;

namespace {

class SettingsModelTest : public ProgramDirTest
{
protected:
    SettingsModelTest()
    {
        QObject::connect(&model, &SettingsModel::changed,
                         [this](const QString& key) { changes.append(key); });
    }
    SettingsModel model{dir()};
    QStringList changes;
};

} // namespace

TEST_F(SettingsModelTest, BlockingShutdownAndTheShutdownTimeExcludeEachOther)
{
    ASSERT_TRUE(model.setShutdownTime(16 * 3600 + 30 * 60).ok());
    EXPECT_EQ(model.values().effectiveShutdownTime(), 59400);

    ASSERT_TRUE(model.setBlockShutdown(true).ok());
    EXPECT_EQ(model.values().effectiveShutdownTime(), 0);
    ASSERT_TRUE(model.setBlockShutdown(false).ok());
    EXPECT_EQ(model.values().effectiveShutdownTime(), 0); // ending the block never re-arms it

    // Arming the timed shutdown again ends the block, in one write.
    ASSERT_TRUE(model.setShutdownTime(17 * 3600).ok());
    EXPECT_FALSE(model.values().blockShutdown);
    EXPECT_EQ(model.values().effectiveShutdownTime(), 61200);
    // A key is announced only when its value changed: the last write left the block off.
    EXPECT_EQ(changes, QStringList({"关机时间", "禁止关机", "禁止关机", "关机时间", "禁止关机",
                                    "关机时间"}));
}

TEST_F(SettingsModelTest, StoringWhatTheFileHoldsWritesAndAnnouncesNothing)
{
    ASSERT_TRUE(model.setLocation(3, 1, 2, "丰台区").ok());
    const QDateTime written = QFileInfo(model.file().path()).lastModified();
    changes.clear();
    QThread::msleep(20);
    ASSERT_TRUE(model.setLocation(3, 1, 2, "丰台区").ok()); // as the window does at every start
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(QFileInfo(model.file().path()).lastModified(), written);
    ASSERT_TRUE(model.setLocation(3, 1, 5, "海淀区").ok());
    EXPECT_EQ(changes, QStringList({"县", "县名"}));

    // A county without a name (most of the list) is the same empty name the next time.
    ASSERT_TRUE(model.setLocation(3, 1, 6, "").ok());
    changes.clear();
    ASSERT_TRUE(model.setLocation(3, 1, 6, "").ok());
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SettingsModelTest, FailedWriteIsReportedAndAnnouncesNoChange)
{
    // A folder stands where the file should be: no write can replace it.
    ASSERT_TRUE(QDir(dir()).mkpath("SystemConfiguration.DLL"));
    const WriteResult written = model.setToTray(true);
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(written.error.startsWith(QStringLiteral("无法写入文件 "))) << written.error.toStdString();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"SystemConfiguration.DLL"}); // no temporary copy left behind
}

TEST_F(SettingsModelTest, ValuesReadBackAsWritten)
{
    ASSERT_TRUE(model.setNoPlayWeather({true, false, false, true, false}).ok());
    ASSERT_TRUE(model.setNameList({"春季", "夏季"}).ok());
    ASSERT_TRUE(model.setTempPlayWeekday(6).ok());
    ASSERT_TRUE(model.setSignalTime("45").ok());
    const SettingsValues v = model.values();
    EXPECT_EQ(v.noPlayWeather, (WeatherWords{true, false, false, true, false}));
    EXPECT_EQ(model.nameList(), QStringList({"春季", "夏季"}));
    EXPECT_EQ(v.tempPlayWeekdayIndex, 6);
    EXPECT_EQ(v.signalLeadSeconds, 45);
    EXPECT_EQ(model.ntpServer(), u"cn.pool.ntp.org");
}
