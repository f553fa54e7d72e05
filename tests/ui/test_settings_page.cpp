#include "core/settings_values.h"
#include "main_window_fixture.h"
#include "platform/autostart.h"
#include "services/time_servers.h"
#include "ui/main/time_calibration.h"
#include "ui/main/zones_window.h"
#include "core/task_grid_text.h"
#include "core/zones.h"

#include "core/test_support.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTableWidget>
#include <QTimeEdit>

using namespace quorlin;
using namespace quorlin::test;

// Adds short helpers for the page's controls to the window fixture. Each helper looks its widget
// up afresh, so it keeps working after a test has replaced the window.
class SettingsPageTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        open();
        load();
    }
    QCheckBox* box(const char* name) { return child<QCheckBox>(name); }
    // Builds a new SettingsFile for each read, so a check does not go through the objects the
    // window itself holds.
    QString key(QStringView name) { return SettingsFile(home.path()).read(name); }
    // Returns a reference, so every call sees the engine's present state and not a copy taken
    // earlier.
    const SchedulerState& state() { return station->engine().state(); }
    // setText() alone emits textChanged but not textEdited, which Qt keeps for typing by the user.
    // The signal is emitted by hand so that the page reacts as if someone had typed.
    void edit(const char* name, const QString& text)
    {
        auto* field = child<QLineEdit>(name);
        field->setText(text);
        emit field->textEdited(text);
    }
    // click() does nothing on a disabled button, so a press on one shows up as a missing effect in
    // the checks that follow.
    void press(const char* name) { child<QPushButton>(name)->click(); }
    // The texts come in index order, so an entry's place in the result is the index to pass to
    // setCurrentIndex().
    QStringList items(const char* combo)
    {
        QStringList texts;
        auto* c = child<QComboBox>(combo);
        for (int i = 0; i < c->count(); ++i) {
            texts.append(c->itemText(i));
        }
        return texts;
    }
};

TEST_F(SettingsPageTest, TimedShutdownAndShutdownBlock)
{
    box("选择框_自动关机")->click(); // 16:30:00 as shown at first
    // The time is stored as seconds since midnight: 16:30:00 is 16 * 3600 + 30 * 60 = 59400.
    EXPECT_EQ(key(keys::ShutdownTime), u"59400");
    EXPECT_EQ(state().shutdownTime, 59400);
    EXPECT_TRUE(state().shutdownOn);

    edit("编辑框2", "45"); // a new time counts only when ticked again
    EXPECT_FALSE(box("选择框_自动关机")->isChecked());
    box("选择框_自动关机")->click();
    // The hour field still holds 16, so the new minute gives 57600 + 2700 = 60300.
    EXPECT_EQ(key(keys::ShutdownTime), u"60300");
    EXPECT_EQ(state().shutdownTime, 16 * 3600 + 45 * 60);

    box("选择框_禁止关机")->click(); // blocking wins
    EXPECT_FALSE(box("选择框_自动关机")->isChecked());
    // The time drops to 0 in the state as soon as blocking is ticked, so the two settings are not
    // in force together.
    EXPECT_EQ(state().shutdownTime, 0);
    EXPECT_EQ(key(keys::BlockShutdown), u"1");
    EXPECT_EQ(platform.calls.last(), "block " + window->windowTitle() + window->windowTitle() +
                                         "正在运行中，暂时不能关机");

    box("选择框_自动关机")->click(); // and the reverse
    EXPECT_FALSE(box("选择框_禁止关机")->isChecked());
    EXPECT_EQ(key(keys::BlockShutdown), u"0");
    // Looks for the release anywhere among the calls, as the test does not fix its place relative
    // to others made by the same click.
    EXPECT_TRUE(platform.calls.contains("release"));

    box("选择框_自动关机")->click();
    // Unticking stores 0, which stands for no timed shutdown; the time that was set is not kept in
    // the file.
    EXPECT_EQ(key(keys::ShutdownTime), u"0");
    EXPECT_EQ(state().shutdownTime, 0);
}

TEST_F(SettingsPageTest, SignalWeatherAndPeriod)
{
    box("选择框_发信号")->click(); // ticked with "30" (the load left it ticked: this unticks)
    EXPECT_EQ(key(keys::SignalTime), u"0");
    EXPECT_EQ(state().signalLeadSeconds, 0);
    // The lead time is entered again before ticking, so the 30 checked below comes from this edit.
    edit("编辑框7", "30");
    box("选择框_发信号")->click();
    EXPECT_EQ(key(keys::SignalTime), u"30");
    EXPECT_EQ(state().signalLeadSeconds, 30);

    box("选择框_雨")->click();
    box("选择框_晴")->click();
    // One digit per weather box. Together with the 10110 of the load test this fixes three places:
    // rain is first, snow second and sun last. The order of the clicks does not matter.
    EXPECT_EQ(key(keys::NoPlayWeather), u"10001");

    auto* period = child<QComboBox>("组合框_更新周期");
    period->setCurrentIndex(11);
    // setCurrentIndex() does not emit activated, which Qt sends only for a choice by the user, so
    // the tests emit it themselves after each change of a combo box.
    emit period->activated(11);
    EXPECT_EQ(key(keys::UpdateCycle), u"11");
    // The file keeps the index while the engine gets seconds: index 11 stands for 43200 s, which
    // is twelve hours and not eleven.
    EXPECT_EQ(state().weatherPeriodSeconds, 43200);

    auto* weekday = child<QComboBox>("组合框1");
    weekday->setCurrentIndex(6);
    emit weekday->activated(6);
    EXPECT_EQ(key(keys::TempPlayWeekday), u"6");
    EXPECT_EQ(state().tempPlayWeekday, 6);

    // The statutory holiday box also switches the periodic update on, both in the file and in its
    // own box, without a click on that box.
    box("选择框_开启法定班休")->click();
    EXPECT_EQ(key(keys::StatutoryHoliday), u"1");
    EXPECT_EQ(key(keys::WeatherUpdate), u"1");
    EXPECT_TRUE(box("选择框_开启更新周期")->isChecked());
    box("选择框_到托盘")->click();
    EXPECT_EQ(key(keys::ToTray), u"1");
}

TEST_F(SettingsPageTest, TemporaryPlayRunsAOneMinuteCountdown)
{
    clock.time = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    box("选择框_临时播放")->click();
    EXPECT_TRUE(state().tempPlay);
    // The tick is called directly, so the countdown is drawn at the fixed clock time and the test
    // need not wait for a timer.
    station->engine().tick();
    EXPECT_TRUE(child<StatusPanelWidget>("画板")->visibleTexts().contains("00:01:00"));
}

TEST_F(SettingsPageTest, PasswordBox)
{
    // Switching protection on uses up two answers, which must agree; switching it off asks for
    // one.
    answers.passwords = {"校长", "校长"};
    box("选择框_密码保护")->click();
    EXPECT_TRUE(window->passwords().enabled());
    EXPECT_EQ(key(keys::Password), u"1");
    // Only checks that the password is not stored as typed; the form it is stored in is left open.
    EXPECT_NE(key(keys::Ciphertext), u"校长");

    // A wrong password must leave both the box and the key as they were, although the click has
    // already toggled the box on screen.
    answers.passwords = {"wrong"};
    box("选择框_密码保护")->click();
    EXPECT_TRUE(box("选择框_密码保护")->isChecked());
    EXPECT_EQ(key(keys::Password), u"1");

    answers.passwords = {"校长"};
    box("选择框_密码保护")->click();
    EXPECT_FALSE(box("选择框_密码保护")->isChecked());
    EXPECT_EQ(key(keys::Password), u"0");
    // Switching protection off empties the stored password too, so nothing of it remains for the
    // next time.
    EXPECT_EQ(key(keys::Ciphertext), u"");
}

TEST_F(SettingsPageTest, AutostartMessages)
{
    box("选择框_自启动")->click();
    EXPECT_EQ(key(keys::AutoStart), u"1");
    EXPECT_EQ(answers.questions.last(), u"设置自启动成功！");
    // The data folder is the last part of the registered command, so the program started at login
    // uses the same folder as this one.
    EXPECT_TRUE(platform.calls.last().endsWith(' ' + home.path()));

    box("选择框_自启动")->click();
    EXPECT_EQ(platform.calls.last(), u"disable");
    // From here on the platform refuses to register. The box must then go back to unticked and the
    // key must stay 0, so neither claims an autostart that does not exist.
    platform.registers = false;
    box("选择框_自启动")->click();
    EXPECT_FALSE(box("选择框_自启动")->isChecked());
    EXPECT_EQ(key(keys::AutoStart), u"0");
    EXPECT_TRUE(answers.questions.last().startsWith("设置自启动失败"));
}

TEST_F(SettingsPageTest, StoredSettingsComeBackOnLoad)
{
    // The file holds both a shutdown time and the shutdown block, a pair the boxes do not allow,
    // so loading has to settle it.
    write(SettingsFile::SettingsPath(home.path()),
          "[SYSTEM]\r\n关机时间=59400\r\n到托盘=1\r\nSignalTime=15\r\n不播放天气词=10110\r\n"
          "UpdateCycle=3\r\n班休替换作息表=2\r\n禁止关机=1\r\n");
    // The fixture has loaded once already, so this also shows that a second load replaces what the
    // widgets display.
    load();
    EXPECT_TRUE(box("选择框_到托盘")->isChecked());
    // 59400 s is split back into 16, 30 and 00. The fields keep the stored time even though the
    // shutdown itself is held off by the block.
    EXPECT_EQ(child<QLineEdit>("编辑框1")->text(), u"16");
    EXPECT_EQ(child<QLineEdit>("编辑框2")->text(), u"30");
    EXPECT_EQ(child<QLineEdit>("编辑框3")->text(), u"00");
    EXPECT_FALSE(box("选择框_自动关机")->isChecked()); // blocking wins
    EXPECT_TRUE(box("选择框_禁止关机")->isChecked());
    EXPECT_EQ(state().shutdownTime, 0);
    EXPECT_EQ(child<QLineEdit>("编辑框7")->text(), u"15");
    // 10110 ticks the first, third and fourth weather, which leaves snow and sun unticked.
    EXPECT_TRUE(box("选择框_雨")->isChecked() && box("选择框_阴")->isChecked() &&
                box("选择框_云")->isChecked());
    EXPECT_FALSE(box("选择框_雪")->isChecked() || box("选择框_晴")->isChecked());
    EXPECT_EQ(child<QComboBox>("组合框_更新周期")->currentIndex(), 3);
    EXPECT_EQ(child<QComboBox>("组合框1")->currentIndex(), 2);
    EXPECT_FALSE(box("选择框6")->isVisible());
}

TEST_F(SettingsPageTest, CustomTimetableNames)
{
    box("选择框3")->click(); // no stored names: the fixed names go into the list box
    EXPECT_EQ(key(keys::CustomNames), u"1");
    EXPECT_EQ(child<QListWidget>("列表框1")->count(), 17);
    EXPECT_EQ(items("组合框_作息").size(), 17);

    // The blanks around the name must be cut off, since the name is used for the chooser entry,
    // the stored list and the file name.
    child<QLineEdit>("编辑框4")->setText(" 考试周 ");
    press("按钮1");
    EXPECT_EQ(items("组合框_作息").last(), u"考试周");
    // Names are stored in one string with a comma after each, the last one included.
    EXPECT_TRUE(key(keys::NameList).endsWith("第17套作息表,考试周,"));

    child<QLineEdit>("编辑框4")->setText("  ");
    press("按钮1"); // shown, but never stored
    EXPECT_EQ(items("组合框_作息").last(), u"");
    EXPECT_TRUE(key(keys::NameList).endsWith("考试周,"));

    // A timetable's name becomes its file name in the data folder, so a name with a path in it
    // would reach a file outside that folder. It is refused with a message.
    child<QLineEdit>("编辑框4")->setText("../外面");
    press("按钮1");
    EXPECT_FALSE(items("组合框_作息").contains("../外面"));
    EXPECT_TRUE(answers.questions.last().contains("不能含有"));

    // Deleting a name takes every chooser entry of it and its file.
    write(home.filePath("考试周.INI"), record(1, "考"));
    auto* list = child<QListWidget>("列表框1");
    // Rows count from 0: the 17 fixed names fill rows 0 to 16, the added name is row 17 and the
    // blank one follows it.
    list->setCurrentRow(17);
    // Stops the test if the row is not the expected one, as the next press deletes the selected
    // name together with its file.
    ASSERT_EQ(list->currentItem()->text(), u"考试周");
    press("按钮3");
    EXPECT_FALSE(items("组合框_作息").contains("考试周"));
    EXPECT_FALSE(QFile::exists(home.filePath("考试周.INI")));
    EXPECT_FALSE(key(keys::NameList).contains("考试周"));

    // Clearing the whole list differs from deleting one name: the names go, but the timetable
    // files stay on disk.
    press("按钮2");
    EXPECT_TRUE(items("组合框_作息").isEmpty());
    EXPECT_EQ(key(keys::NameList), u"");
    // The grid keeps an empty row after the tasks, so one row means that no task is shown. The
    // same row is the "" at the end of the gridNames() lists.
    EXPECT_EQ(gridRows(), 1);                            // no timetable chosen
    EXPECT_TRUE(QFile::exists(home.filePath("春季作息表.INI"))); // no file is deleted

    box("选择框3")->click(); // back to the fixed names: the first is active, as at start
    EXPECT_EQ(key(keys::CustomNames), u"0");
    EXPECT_EQ(items("组合框_作息").size(), 17);
    EXPECT_EQ(child<QComboBox>("组合框_作息")->currentText(), u"春季作息表");
    EXPECT_EQ(gridNames(), QStringList({"甲", "乙", "丙", ""}));
    EXPECT_EQ(key(keys::Timetable), u"0");
}

TEST_F(SettingsPageTest, TheCustomNamesBoxKeepsChooserGridAndEngineOnOneTimetable)
{
    // The stored list begins with the summer timetable and the fixed names with the spring one, so
    // each click on the box must change the active timetable.
    ASSERT_TRUE(SettingsModel(home.path()).setNameList({"夏季作息表", "春季作息表"}).ok());
    protect("pw"); // any password box would be refused
    // The order of the two cases matters, because each click toggles the box: the first turns
    // custom names on, the second turns them off again.
    for (const auto& [ticked, name, tasks] :
         {std::tuple(true, "夏季作息表", QStringList{"夏", ""}),
          std::tuple(false, "春季作息表", QStringList{"甲", "乙", "丙", ""})}) {
        box("选择框3")->click();
        EXPECT_EQ(box("选择框3")->isChecked(), ticked);
        // The program changes the timetable by itself here, so it must not ask for the password as
        // it might for a user's own choice.
        EXPECT_EQ(answers.asked, 0) << name;
        EXPECT_EQ(child<QComboBox>("组合框_作息")->currentText(), QString::fromUtf8(name));
        EXPECT_EQ(gridNames(), tasks) << name;
        // The expected names include the grid's empty last row, which is not a task; hence one
        // less in the engine's table.
        EXPECT_EQ(station->engine().table().size(), tasks.size() - 1) << name;
    }
}

TEST_F(SettingsPageTest, CopyTimetable)
{
    auto* source = child<QComboBox>("组合框_作息1");
    auto* target = child<QComboBox>("组合框_作息2");
    source->setCurrentIndex(1); // 夏季作息表
    // Index 1 is the same name in both lists, so the first of the three checks stops the copy.
    target->setCurrentIndex(1);
    press("按钮4");
    EXPECT_EQ(answers.questions.last(), u"源作息表与目标作息表名称相同，无法复制");

    // The target still stands on the summer timetable, so the names now differ and the check for a
    // missing source file is reached.
    source->setCurrentIndex(2); // 秋季作息表 has no file
    press("按钮4");
    EXPECT_EQ(answers.questions.last(), u"选择的源作息表不存在，请确定后再试!");

    source->setCurrentIndex(1);
    target->setCurrentIndex(0); // onto the active timetable, which exists
    // The bytes are kept to show that answering no leaves the target untouched, not merely
    // similar.
    const QByteArray before = readBytes(home.filePath("春季作息表.INI"));
    answers.yes = false;
    press("按钮4");
    EXPECT_EQ(answers.questions.last(), u"目标作息表已经存在，复制会覆盖，是否继续？");
    EXPECT_EQ(readBytes(home.filePath("春季作息表.INI")), before);

    answers.yes = true;
    press("按钮4");
    // The closing message arrives as a plain notice, apart from the warnings and questions checked
    // above.
    EXPECT_EQ(answers.plainNotices, QStringList{"复制完成！"});
    // The copy is compared byte for byte with its source, so encoding and line ends must survive
    // it as well.
    EXPECT_EQ(readBytes(home.filePath("春季作息表.INI")),
              readBytes(home.filePath("夏季作息表.INI")));
    EXPECT_EQ(gridNames(), QStringList({"夏", ""})); // the active timetable was reloaded
}

TEST(XdgAutostart, WritesTheEntryIntoTheConfigFolder)
{
    QTemporaryDir config;
    // Must be set before the entry is written or its path is asked for, as both depend on this
    // folder. It also keeps the test away from the user's own autostart entries.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    XdgAutostart autostart;
    ASSERT_TRUE(autostart.enable("/opt/quorlin/quorlin", "/srv/学校 铃声"));
    const QString path = config.filePath("autostart/Quorlin.desktop");
    EXPECT_EQ(XdgAutostart::entryPath(), path);
    const QString entry = QString::fromUtf8(readBytes(path));
    // Both paths stand in quotes, since the data folder contains a blank and would otherwise be
    // split into two arguments.
    EXPECT_TRUE(entry.contains("Exec=\"/opt/quorlin/quorlin\" --home \"/srv/学校 铃声\"\n"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    autostart.disable();
    EXPECT_FALSE(QFile::exists(path));
    // The variable belongs to the whole process and the temporary folder goes away with this test,
    // so later tests must not go on using it.
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsPageTest, TimeCalibrationAlwaysSaysWhatHappened)
{
    NtpServer ntp;
    SettingsFile(home.path()).write(keys::NtpServer, ntp.address());
    // The spy has to exist before the button is pressed, or a quick answer could be missed.
    QSignalSpy done(window->findChild<TimeCalibration*>(), &TimeCalibration::finished);
    const auto calibrate = [&] {
        press("按钮10");
        EXPECT_TRUE(done.wait(5000));
        // With an empty list the index is -1, for which value() returns an empty string, so a
        // missing message fails the comparison and does not crash.
        return answers.questions.value(answers.questions.size() - 1);
    };
    // On time: nothing is set.
    EXPECT_TRUE(calibrate().startsWith(u"时钟准确，误差 0.")) << answers.questions.last().toStdString();
    EXPECT_TRUE(platform.clockSet.isEmpty());

    // The server now runs one hour ahead, far more than the small offset accepted above, so the
    // clock has to be set.
    ntp.aheadMs = 3600 * 1000;
    EXPECT_EQ(calibrate(), u"校对成功！");
    ASSERT_EQ(platform.clockSet.size(), 1);
    // Allows two seconds because time passes between the server's answer and this comparison.
    EXPECT_LT(std::abs(platform.clockSet[0].toMSecsSinceEpoch() -
                       (QDateTime::currentMSecsSinceEpoch() + ntp.aheadMs)),
              2000);

    using Outcome = ClockSetResult::Outcome;
    platform.clockAnswer = {Outcome::AutoSyncOn, {}};
    // The offset may have grown by the time it is measured, so the pattern takes values from
    // 3600.0 to 3601.9.
    EXPECT_TRUE(calibrate().contains(QRegularExpression("^系统已开启自动对时，当前误差 360[01]\\.\\d 秒$")))
        << answers.questions.last().toStdString();
    platform.clockAnswer = {Outcome::Refused, "没有修改系统时间的权限"};
    EXPECT_EQ(calibrate(), u"校对失败：没有修改系统时间的权限");

    // A time page, when set, is asked instead. Its whole second never moves a clock that is
    // right; a page that gives no time says so.
    PageServer page;
    // The page is given the machine's own time cut to the second, so it can lag behind the clock
    // without the clock being wrong.
    const QDateTime now = QDateTime::currentDateTime();
    page.page = QStringLiteral("<year>%1</year><month>%2</month><day>%3</day><hour>%4</hour>"
                               "<minite>%5</minite><second>%6</second>")
                    .arg(now.date().year())
                    .arg(now.date().month())
                    .arg(now.date().day())
                    .arg(now.time().hour())
                    .arg(now.time().minute())
                    .arg(now.time().second());
    SettingsFile(home.path()).write(keys::TimeSite, page.url());
    EXPECT_TRUE(calibrate().endsWith(u"（网页时间只精确到秒）")) << answers.questions.last().toStdString();
    // The three entries are the successful setting and the two attempts answered with AutoSyncOn
    // and Refused; the page has added none.
    EXPECT_EQ(platform.clockSet.size(), 3);
    // Every field is there, yet this page counts as giving no time, so a well-formed answer alone
    // is not enough to have the clock set.
    page.page = "<year>2010</year><month>1</month><day>2</day><hour>3</hour><minite>4</minite>"
                "<second>5</second>";
    EXPECT_EQ(calibrate(), "校对失败：时间网页 " + page.url() + " 返回的数据不对（没有读出时间）");
    EXPECT_EQ(platform.clockSet.size(), 3);
}

TEST_F(SettingsPageTest, NetworkAndSoundAreStoredAtOnceAndComeBack)
{
    // Plays a whole edit: the text changes, counts as typed, and the field is left. It returns the
    // field so that its mark can be checked.
    const auto finish = [&](const char* name, const QString& text) {
        auto* field = child<QLineEdit>(name);
        field->setText(text);
        emit field->textEdited(text);
        emit field->editingFinished();
        return field;
    };
    struct Case
    {
        const char* edit;
        QStringView key;
        QString typed;
        // An empty but non-null string is a valid result: it means the address was cleared and
        // that the key now holds nothing.
        QString stored; // null: refused, the key keeps its value
    };
    // The cases run in order on one window. Refused entries follow an accepted one for the same
    // field, so "keeps its value" is checked against a real address. The weather site gains a
    // closing slash, the time page loses its own, and blanks around the time server are cut.
    const Case cases[] = {
        {"编辑框_天气网站", keys::WeatherSite, "http://tianqi.example.cn", "http://tianqi.example.cn/"},
        {"编辑框_天气网站", keys::WeatherSite, "tianqi.example.cn", {}},
        {"编辑框_天气网站", keys::WeatherSite, "ftp://tianqi.example.cn/", {}},
        {"编辑框_对时服务器", keys::NtpServer, " ntp.school.example:1123 ", "ntp.school.example:1123"},
        {"编辑框_对时服务器", keys::NtpServer, "http://ntp.example/", {}},
        {"编辑框_对时服务器", keys::NtpServer, "ntp.example:99999", {}},
        {"编辑框_时间网页", keys::TimeSite, "https://time.example/", "https://time.example"},
        {"编辑框_帮助网站", keys::HelpSite, "https://help.example/quorlin", "https://help.example/quorlin"},
        {"编辑框_帮助网站", keys::HelpSite, "javascript:alert(1)", {}},
        {"编辑框_帮助网站", keys::HelpSite, "", ""},
    };
    for (const Case& c : cases) {
        const QString before = key(c.key);
        QLineEdit* field = finish(c.edit, c.typed);
        EXPECT_EQ(key(c.key), c.stored.isNull() ? before : c.stored) << c.edit << ' ' << c.typed.toStdString();
        // The field carries a "valid" property that must follow the outcome, so a refused entry is
        // marked while the key stays as it was.
        EXPECT_EQ(field->property("valid").toBool(), !c.stored.isNull()) << c.typed.toStdString();
    }

    auto* outputs = child<QComboBox>("组合框_声音输出");
    EXPECT_EQ(items("组合框_声音输出"), QStringList({"自动", "USB 扩音机声卡", "内置音频"}));
    outputs->setCurrentIndex(1);
    emit outputs->activated(1);
    EXPECT_EQ(key(keys::AudioDevice), u"alsa/hw:1,0");
    EXPECT_EQ(audio.calls.last(), u"use alsa/hw:1,0"); // no restart needed
    press("按钮_试听");
    EXPECT_EQ(audio.calls.last(), u"try alsa/hw:1,0 上课.mp3");
    const auto trial = [this] { return child<QLabel>("标签_试听")->text(); };
    // The test plays the part of the audio player here: told() hands in the reports that a real
    // trial would send.
    audio.told({TrialReport::Sounding, "alsa/hw:1,0"});
    EXPECT_EQ(trial(), u"正在通过“USB 扩音机声卡”播放上课铃");
    audio.told({TrialReport::Done, {}});
    EXPECT_EQ(trial(), u"试听完毕");
    // Unplugged: the trial is heard on the default output, and says so to the end.
    press("按钮_试听");
    // The order of the reports matters: the loss comes first, and neither Sounding nor Done may
    // replace its message afterwards.
    audio.told({TrialReport::OutputLost, "USB 扩音机声卡"});
    audio.told({TrialReport::Sounding, {}});
    audio.told({TrialReport::Done, {}});
    EXPECT_EQ(trial(), u"声音输出“USB 扩音机声卡”不可用，已改用默认输出");
    press("按钮_试听");
    audio.told({TrialReport::Failed, "audio output initialization failed"});
    EXPECT_EQ(trial(), u"无法试听：audio output initialization failed");
    // A try-out goes through the school's speakers: a bell cuts it, and it waits for a bell.
    press("按钮_试听");
    audio.told({TrialReport::Sounding, "alsa/hw:1,0"});
    SoundRouter& sound = station->sound();
    // The bell takes precedence over the trial that is sounding, so the trial must be stopped and
    // its label must give the reason.
    sound.play({SoundSource::Bell, {"上课.mp3"}, 1, {}, {}});
    EXPECT_EQ(audio.calls.last(), u"stop trial");
    EXPECT_EQ(trial(), u"试听被铃声打断");
    press("按钮_试听");
    // The last call is still the earlier stop; a trial that had started would have added a "try"
    // call after it.
    EXPECT_EQ(audio.calls.last(), u"stop trial"); // not tried
    EXPECT_EQ(trial(), u"正在打铃，铃声结束后再试听");
    // Ends the bell, so that it no longer holds the speakers for the rest of the test.
    sound.stopAll("停止按钮", SoundSource::Bell);
    // The list is read afresh when it opens; two cards of one description are told apart.
    audio.list.append(AudioDevice{"alsa/hw:2,0", "USB 扩音机声卡"});
    outputs->showPopup();
    EXPECT_EQ(items("组合框_声音输出"),
              QStringList({"自动", "USB 扩音机声卡（alsa/hw:1,0）", "内置音频", "USB 扩音机声卡（alsa/hw:2,0）"}));
    outputs->hidePopup();
    // With the second card gone, opening the list again drops the addition in brackets, as the
    // description is unique once more.
    audio.list.removeLast();
    outputs->showPopup();
    outputs->hidePopup();
    // ALSA's plugins only when asked for.
    child<QCheckBox>("选择框_全部输出")->click();
    // One more entry than the three shown by default; unticking the box must bring back the short
    // list without losing the chosen output.
    EXPECT_EQ(items("组合框_声音输出").size(), 4);
    child<QCheckBox>("选择框_全部输出")->click();
    EXPECT_EQ(outputs->currentText(), u"USB 扩音机声卡");
    outputs->setCurrentIndex(0);
    emit outputs->activated(0);
    // The automatic output is stored as an empty string, and the player is given the same empty
    // name.
    EXPECT_EQ(key(keys::AudioDevice), u"");
    EXPECT_EQ(audio.calls.last(), u"use ");
    // An output written into the settings file from outside is used once the file is read.
    SettingsFile(home.path()).write(keys::AudioDevice, u"alsa/hw:0,0");
    load();
    EXPECT_EQ(audio.calls.last(), u"use alsa/hw:0,0");
    EXPECT_EQ(outputs->currentText(), u"内置音频");

    // A new start shows what was stored; an output that is gone stays chosen, marked.
    audio.list.removeAt(2);
    // The old window is destroyed before the next one opens, so what the new one shows can come
    // only from the stored settings. Pointers to the old widgets, such as outputs, are invalid
    // from here on.
    window.reset();
    open();
    load();
    EXPECT_EQ(child<QLineEdit>("编辑框_天气网站")->text(), u"http://tianqi.example.cn/");
    EXPECT_EQ(child<QLineEdit>("编辑框_对时服务器")->text(), u"ntp.school.example:1123");
    EXPECT_EQ(child<QLineEdit>("编辑框_时间网页")->text(), u"https://time.example");
    EXPECT_EQ(child<QLineEdit>("编辑框_帮助网站")->text(), u"");
    EXPECT_EQ(child<QComboBox>("组合框_声音输出")->currentText(), u"alsa/hw:0,0（未找到）");
}

// The microphone is one of the sound server's sources that a player can open; the choice is
// kept in the settings file, the next live announcement speaks from it, and a new start shows
// it again, marked once the source has gone.
TEST_F(SettingsPageTest, TheMicrophoneIsChosenFromTheSoundServer)
{
    // A function and not a stored pointer, because the window is replaced halfway through and the
    // old combo box goes with it.
    const auto microphones = [this] { return child<QComboBox>("组合框_话筒"); };
    const QString kMic = "Monitor of Null Output（mic.monitor）";
    // The list comes from the sound server after the window is open, so the test waits until there
    // is more than the default entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return microphones()->count() > 1; }, 5000));
    EXPECT_EQ(items("组合框_话筒"),
              QStringList({"系统默认话筒", "USB 话筒", "Monitor of Null Output（out.monitor）", kMic}));
    const auto choose = [&](int index) {
        microphones()->setCurrentIndex(index);
        emit microphones()->activated(index);
    };
    // Starts and stops a live announcement on a cleared log and returns what follows the last
    // comma of its first "play " line, which is the source that was opened.
    const auto spokenFrom = [this] {
        player.log.clear();
        EXPECT_EQ(station->live().start({}, "窗口"), "");
        station->live().stop("窗口");
        return player.log.filter("play ").value(0).section(',', -1);
    };
    choose(3);
    EXPECT_EQ(key(keys::Microphone), u"mic.monitor");
    EXPECT_EQ(spokenFrom(), u"av://pulse:mic.monitor");

    window.reset();
    open();
    load();
    // Until the server answers, the stored name stands in for the description, so the choice is
    // not lost in the meantime.
    EXPECT_EQ(microphones()->currentText(), u"mic.monitor"); // before the server answers
    ASSERT_TRUE(QTest::qWaitFor([&] { return microphones()->currentText() == kMic; }, 5000));
    EXPECT_EQ(spokenFrom(), u"av://pulse:mic.monitor");
    sources.list.removeAt(2);
    microphones()->showPopup(); // asks again
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return microphones()->currentText() == u"mic.monitor（未找到）"; }, 5000));
    microphones()->hidePopup();
    // Only one monitor is left, so it is listed without its name in brackets; the chosen source
    // stays at the end, marked as not found.
    EXPECT_EQ(items("组合框_话筒"), QStringList({"系统默认话筒", "USB 话筒", "Monitor of Null Output",
                                                 "mic.monitor（未找到）"}));

    choose(0);
    EXPECT_EQ(key(keys::Microphone), u"");
    EXPECT_EQ(spokenFrom(), u"av://pulse:default");
    // Written from outside, it is used once the settings are read again.
    SettingsFile(home.path()).write(keys::Microphone, u"alsa_input.usb-mic");
    // Reloads through the station and not the window, and the combo box must follow all the same.
    station->reload();
    EXPECT_EQ(spokenFrom(), u"av://pulse:alsa_input.usb-mic");
    EXPECT_EQ(microphones()->currentText(), u"USB 话筒");
}

TEST_F(SettingsPageTest, ANewWeatherSiteIsUsedAtOnce)
{
    PageServer server;
    server.page = QStringLiteral("<span></span><b>晴</b>");
    SettingsFile(home.path()).write(keys::WeatherUpdate, u"1");
    load();
    // Line breaks are taken out before comparing, as the label may wrap the message.
    EXPECT_EQ(child<QLabel>("画板_天气图")->text().remove(u'\n'), u"未设置天气网站");
    auto* site = child<QLineEdit>("编辑框_天气网站");
    site->setText(server.url());
    // Leaving the field is enough: neither a restart nor a further load may be needed before the
    // new site is asked.
    emit site->editingFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.lastRequest.isEmpty(); }, 5000));
    // The page's path is joined to the site's address, and the request shows that the server
    // itself was reached.
    EXPECT_TRUE(server.lastRequest.startsWith("GET /beijingshi/110100.htm "));
    EXPECT_NE(child<QLabel>("画板_天气图")->text().remove(u'\n'), u"未设置天气网站");
}

TEST(TimeCalibrationText, OffsetInSeconds)
{
    // Milliseconds become seconds with one decimal and without a sign: -230 gives 0.2, and
    // 3600049, which is 3600.049 s, gives 3600.0.
    EXPECT_EQ(TimeCalibration::offsetText(-230), u"0.2");
    EXPECT_EQ(TimeCalibration::offsetText(3'600'049), u"3600.0");
}

TEST_F(SettingsPageTest, AWriteThatFailsIsShownAndItsControlGoesBack)
{
    answers.passwords = {"校长", "校长"};
    // Protection is switched on while writing still works, so that switching it off can fail
    // later.
    box("选择框_密码保护")->click();
    ASSERT_TRUE(window->passwords().enabled());
    const QByteArray before = readBytes(SettingsFile::SettingsPath(home.path()));
    const int period = child<QComboBox>("组合框_更新周期")->currentIndex();
    const int county = child<QComboBox>("组合框_县")->currentIndex();
    {
        // The limit lasts until the end of this block. Each control inside is changed, its write
        // fails, and it must return to the value the file still holds.
        const FileSizeLimit full(1); // a full disk: no write gets through
        box("选择框_到托盘")->click();
        EXPECT_FALSE(box("选择框_到托盘")->isChecked());
        box("选择框_自动关机")->click();
        EXPECT_FALSE(box("选择框_自动关机")->isChecked());
        EXPECT_FALSE(state().shutdownOn);
        box("选择框3")->click(); // custom timetable names
        EXPECT_FALSE(box("选择框3")->isChecked());
        auto* cycle = child<QComboBox>("组合框_更新周期");
        cycle->setCurrentIndex(5);
        emit cycle->activated(5);
        EXPECT_EQ(cycle->currentIndex(), period);
        auto* counties = child<QComboBox>("组合框_县");
        counties->setCurrentIndex(3);
        emit counties->activated(3);
        EXPECT_EQ(counties->currentIndex(), county);
        answers.passwords = {"校长"};
        box("选择框_密码保护")->click(); // protection stays on, as the file says
        EXPECT_TRUE(box("选择框_密码保护")->isChecked());
        EXPECT_TRUE(window->passwords().enabled());
    }
    // One message for each failed write: tray, shutdown, custom names, update period, county and
    // password make six.
    EXPECT_EQ(answers.questions.filter(QStringLiteral("无法写入文件 ")).size(), 6);
    EXPECT_EQ(readBytes(SettingsFile::SettingsPath(home.path())), before);
}

// The calendar window beside the statutory box: each change is saved at once and counts at once,
// a day on another timetable shows and edits that timetable, and a bad range is refused.
TEST_F(SettingsPageTest, SchoolCalendarWindow)
{
    press("按钮_校历设置");
    auto* calendar = window->findChild<QDialog*>("校历");
    ASSERT_NE(calendar, nullptr);
    // The date comes from the fixture's clock, which is why the file can be compared with fixed
    // dates such as 2026-12-14.
    const QDate today = clock.time.date();
    const auto range = [&](const QDate& first, const QDate& last) {
        calendar->findChild<QDateEdit*>("日期_开始")->setDate(first);
        calendar->findChild<QDateEdit*>("日期_结束")->setDate(last);
    };
    const auto pressIn = [&](const char* name) {
        calendar->findChild<QPushButton*>(QString::fromUtf8(name))->click();
    };
    auto* kind = calendar->findChild<QComboBox*>("组合框_类别");
    const QString file = home.filePath("校历.INI");

    range(today, today.addDays(2));
    calendar->findChild<QLineEdit*>("编辑框_备注")->setText("冬季运动会");
    pressIn("按钮_添加");
    // Section 1 is the second line of the file, the first entry below the heading. A range is
    // stored as first day, equals sign, last day, then the note.
    EXPECT_EQ(decodeStored(readBytes(file)).text.section("\r\n", 1, 1),
              "2026-12-14=2026-12-16;冬季运动会");
    EXPECT_EQ(station->engine().calendar().dayOffName(today), "冬季运动会");

    kind->setCurrentIndex(2); // 作息表
    calendar->findChild<QComboBox*>("组合框_校历作息表")->setCurrentText("夏季作息表");
    range(today, today);
    // Changes the entry that was just added, so the list still has one row when it is counted
    // below.
    pressIn("按钮_修改");
    EXPECT_EQ(station->engine().tableName(), "夏季作息表");
    EXPECT_EQ(gridNames(), QStringList({"夏", ""}));
    // The calendar replaces the timetable for this day only; the chooser must not take it over as
    // the user's own choice.
    EXPECT_EQ(child<QComboBox>("组合框_作息")->currentText(), "春季作息表"); // still the chosen one

    range(today, today.addDays(-1));
    pressIn("按钮_添加");
    EXPECT_TRUE(answers.questions.contains("结束日期不能早于开始日期。"));
    EXPECT_EQ(calendar->findChild<QTableWidget*>("表格_校历")->rowCount(), 1);

    pressIn("按钮_删除");
    EXPECT_EQ(station->engine().tableName(), "春季作息表");
    // Deleting the last entry leaves the three headings in place, and the engine returns to the
    // chosen timetable at once.
    EXPECT_EQ(decodeStored(readBytes(file)).text, "[放假]\r\n[上课]\r\n[作息表]\r\n");
}

// The calendar opens on today, even with an entry of yesterday first in its list.
TEST_F(SettingsPageTest, TheSchoolCalendarOpensOnToday)
{
    // Uses the machine's real date and not the fixture's clock, since that is the day on which the
    // window must open.
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    write(home.filePath("校历.INI"), "[放假]\r\n" + yesterday.toString(Qt::ISODate) + '=' +
                                        yesterday.toString(Qt::ISODate) + ";补休\r\n");
    press("按钮_校历设置");
    auto* calendar = window->findChild<QDialog*>("校历");
    ASSERT_NE(calendar, nullptr);
    QApplication::setActiveWindow(calendar); // the focus goes in as on a desktop
    QCoreApplication::processEvents();
    EXPECT_EQ(calendar->findChild<QCalendarWidget*>("日历_校历")->selectedDate(), today);
    // Row -1 means that nothing is selected. If focus selected the first row, the date fields
    // would show yesterday's entry.
    EXPECT_EQ(calendar->findChild<QTableWidget*>("表格_校历")->currentRow(), -1);
    EXPECT_EQ(calendar->findChild<QDateEdit*>("日期_开始")->date(), today);
}

// Silent hours are added, changed and kept through other edits in the calendar window.
TEST_F(SettingsPageTest, SilentHoursInTheCalendarWindow)
{
    press("按钮_校历设置");
    auto* calendar = window->findChild<QDialog*>("校历");
    ASSERT_NE(calendar, nullptr);
    const QDate today = clock.time.date();
    const auto pressIn = [&](const char* name) {
        calendar->findChild<QPushButton*>(QString::fromUtf8(name))->click();
    };
    calendar->findChild<QDateEdit*>("日期_开始")->setDate(today);
    calendar->findChild<QDateEdit*>("日期_结束")->setDate(today);
    calendar->findChild<QComboBox*>("组合框_类别")->setCurrentIndex(3); // 静音
    calendar->findChild<QTimeEdit*>("时间_静音开始")->setTime(QTime(8, 30));
    calendar->findChild<QTimeEdit*>("时间_静音结束")->setTime(QTime(11, 30));
    calendar->findChild<QLineEdit*>("编辑框_备注")->setText("期末考试");
    pressIn("按钮_添加");
    const QString file = home.filePath("校历.INI");
    EXPECT_TRUE(decodeStored(readBytes(file)).text.contains("[静音]\r\n2026-12-14=08:30-11:30;期末考试\r\n"));
    // 9:00 lies inside 08:30 to 11:30, and the engine returns the entry's note as the reason for
    // the silence.
    EXPECT_EQ(station->engine().calendar().silenceAt(today, 9 * 3600), "期末考试");

    // A day off added after it leaves it in place.
    calendar->findChild<QComboBox*>("组合框_类别")->setCurrentIndex(0);
    calendar->findChild<QDateEdit*>("日期_开始")->setDate(today.addDays(10));
    calendar->findChild<QDateEdit*>("日期_结束")->setDate(today.addDays(10));
    pressIn("按钮_添加");
    auto* list = calendar->findChild<QTableWidget*>("表格_校历");
    // The day off lies ten days later and yet takes row 0, so the rows do not follow the date
    // alone; the silent hours are now in row 1.
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 2)->text(), u"静音");
    EXPECT_EQ(list->item(1, 3)->text(), u"08:30-11:30");

    // Changed, then deleted, in its own row.
    list->setCurrentCell(1, 0);
    calendar->findChild<QTimeEdit*>("时间_静音结束")->setTime(QTime(12, 0));
    pressIn("按钮_修改");
    EXPECT_TRUE(decodeStored(readBytes(file)).text.contains("2026-12-14=08:30-12:00;期末考试"));
    // The row is selected again so that the deletion does not depend on what the change left
    // selected.
    list->setCurrentCell(1, 0);
    pressIn("按钮_删除");
    // Unlike the three other headings, the one for silent hours disappears with its last entry.
    EXPECT_FALSE(decodeStored(readBytes(file)).text.contains("[静音]"));
    EXPECT_EQ(list->rowCount(), 1);
}

// "分区…" lists the school's zones with the outputs to choose from; "保存" keeps them, the bells
// play on a player per zone from then on, and the grid shows the zones column.
TEST_F(MainWindowTest, TheZonesWindowKeepsTheZonesAndTheBellsUseThem)
{
    open();
    load();
    EXPECT_TRUE(grid()->isColumnHidden(kZonesColumn));
    child<QPushButton>("按钮_分区设置")->click();
    auto* zones = window->findChild<ZonesWindow*>();
    ASSERT_NE(zones, nullptr);
    auto* table = zones->findChild<QTableWidget*>("表格_分区");
    zones->findChild<QPushButton*>("按钮_添加分区")->click();
    zones->findChild<QPushButton*>("按钮_添加分区")->click();
    ASSERT_EQ(table->rowCount(), 2);
    table->item(0, 0)->setText(QStringLiteral("教学楼"));
    table->item(1, 0)->setText(QStringLiteral("操场"));
    // The output is chosen in a combo box inside the cell, so it is reached through cellWidget()
    // and not through the table's item.
    auto* output = qobject_cast<QComboBox*>(table->cellWidget(1, 1));
    EXPECT_EQ(output->itemText(0), u"系统默认输出");
    // Looks the output up by its stored name, which does not depend on the text shown for it.
    output->setCurrentIndex(output->findData(QStringLiteral("alsa/hw:1,0")));

    // Two zones of one name are refused, and nothing is kept.
    table->item(1, 0)->setText(QStringLiteral("教学楼"));
    zones->findChild<QPushButton*>("按钮_保存分区")->click();
    EXPECT_EQ(answers.questions, QStringList{"有两个分区都叫“教学楼”"});
    EXPECT_TRUE(station->zones().empty());

    table->item(1, 0)->setText(QStringLiteral("操场"));
    zones->findChild<QPushButton*>("按钮_保存分区")->click();
    // The first zone was left on the default output, which is kept as an empty string; order and
    // names are as typed in the table.
    const std::vector<Zone> kept{{"教学楼", ""}, {"操场", "alsa/hw:1,0"}};
    EXPECT_EQ(readZones(home.path()), kept);
    EXPECT_EQ(station->zones(), kept);
    EXPECT_EQ(zoneOutputs, QStringList({"", "alsa/hw:1,0"}));
    EXPECT_FALSE(grid()->isColumnHidden(kZonesColumn));
}

// A zone on networked speakers names its boxes; the window keeps them with the speakers' server
// and shows how each box is doing, read again when it opens.
TEST_F(MainWindowTest, TheZonesWindowKeepsNetworkedSpeakersAndShowsTheirBoxes)
{
    open();
    load();
    child<QPushButton>("按钮_分区设置")->click();
    auto* zones = window->findChild<ZonesWindow*>();
    auto* table = zones->findChild<QTableWidget*>("表格_分区");
    zones->findChild<QPushButton*>("按钮_添加分区")->click();
    table->item(0, 0)->setText(QStringLiteral("甲楼"));
    auto* output = qobject_cast<QComboBox*>(table->cellWidget(0, 1));
    auto* terminals = qobject_cast<QLineEdit*>(table->cellWidget(0, 2));
    // The field for the boxes can be used only with the networked output, so it is disabled until
    // that is chosen.
    EXPECT_FALSE(terminals->isEnabled());
    output->setCurrentIndex(output->findText(QStringLiteral("网络音箱")));
    ASSERT_TRUE(terminals->isEnabled());

    // A networked zone without a box is refused.
    zones->findChild<QPushButton*>("按钮_保存分区")->click();
    EXPECT_EQ(answers.questions, QStringList{"网络音箱分区“甲楼”要写明它的终端"});
    // The typed text mixes a full-width comma, a blank and a closing mark; it must be stored as
    // a1,a2 with no empty third name.
    terminals->setText(QStringLiteral("a1，a2 、"));
    zones->findChild<QLineEdit*>("输入框_音箱服务器")->setText(QStringLiteral("127.0.0.1:1"));
    zones->findChild<QSpinBox*>("数字框_音箱缓冲")->setValue(300);
    // Hands in the state of the boxes directly. A name equal to the identifier is shown once, a
    // different one follows in brackets.
    zones->showLinks({{"甲楼", "/run/q/zone1", "", {{"a1", "a1", true, 1}, {"a2", "教室", false, 0}}}});
    EXPECT_EQ(table->item(0, 3)->text(), u"a1 在线；a2（教室） 从未连接");
    zones->findChild<QPushButton*>("按钮_保存分区")->click();
    EXPECT_EQ(readZones(home.path()), (std::vector<Zone>{{"甲楼", "snapcast:a1,a2"}}));
    EXPECT_EQ(readSpeakerServer(home.path()), (SpeakerServer{"127.0.0.1", 1, 300}));
    // Nothing answers on that port: the zone says so as soon as the window opens again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !station->speakerLinks().empty(); }, 5000));
    child<QPushButton>("按钮_分区设置")->click();
    // Window and table are looked up again after the button is pressed, so the checks do not rely
    // on the pointers from the first opening.
    zones = window->findChild<ZonesWindow*>();
    table = zones->findChild<QTableWidget*>("表格_分区");
    EXPECT_TRUE(table->item(0, 3)->text().startsWith("无法连接网络音箱服务器 127.0.0.1:1"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(table->cellWidget(0, 2))->text(), u"a1,a2");
}
