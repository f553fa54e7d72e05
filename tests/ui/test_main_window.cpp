#include "core/task_grid_text.h"
#include "core/test_support.h"
#include "main_window_fixture.h"
#include "services/history/history_store.h"
#include "ui/common/balloon_tip.h"
#include "ui/common/screen_fit.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace quorlin;
using namespace quorlin::test;

TEST_F(MainWindowTest, StartLoadsOnAWorkerAndShowsTheTimetable)
{
    open();
    EXPECT_EQ(window->windowTitle(), u"Quorlin V2.0       按F1获取帮助");
    station->start();
    QDeadlineTimer deadline(5000);
    // Loading finishes on another thread, so events are pumped until four rows are there: three
    // tasks and the trailing empty one. If loading fails, the deadline ends the wait after five
    // seconds and the checks below report it.
    while (gridRows() < 4 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(gridNames(), QStringList({"甲", "乙", "丙", ""}));
    EXPECT_TRUE(station->engine().state().running);
    EXPECT_TRUE(child<StatusPanelWidget>("画板")->visibleTexts().contains("运行中"));
    EXPECT_EQ(child<QComboBox>("组合框_作息")->currentText(), u"春季作息表");
}

TEST_F(MainWindowTest, LayoutAtWidth1100)
{
    open();
    EXPECT_EQ(child<QWidget>("画板")->geometry(), QRect(0, 55, 1085, 65));
    EXPECT_EQ(child<QWidget>("画板_天气图")->x(), 1011);
    EXPECT_EQ(child<QWidget>("组合框_作息")->x(), 890);
    EXPECT_EQ(child<QWidget>("标签_系统时间")->x(), 940);
    EXPECT_EQ(child<QWidget>("播放器")->geometry(), QRect(632, 55, 250, 64));
    // The panel covers y 55 to 119 and the pages start at 113, so the two overlap by seven pixels
    // on purpose of this expected geometry.
    EXPECT_EQ(child<QWidget>("选择夹_主")->geometry(), QRect(0, 113, 1085, 460));
    EXPECT_GE(child<MainToolbar>("工具条2")->imageCount(), 44);

    // Each button shows its icon and caption whole above the status panel.
    auto* toolbar = child<MainToolbar>("工具条2");
    for (QAction* action : toolbar->actions()) {
        QWidget* button = toolbar->widgetForAction(action);
        // Separators and actions without a widget have no icon or caption to measure.
        if (action->isSeparator() || !button) {
            continue;
        }
        // QRect::bottom() is top + height - 1, so 54 is the last pixel row before the panel, which
        // starts at 55.
        EXPECT_LE(button->geometry().bottom(), 54) << action->text().toStdString();
        EXPECT_GE(button->height(), button->sizeHint().height()) << action->text().toStdString();
    }
}

// A small screen takes the window whole, frame included; a large one keeps its place and size.
TEST(ScreenFit, TheWindowFitsTheScreenItIsOn)
{
    const QRect wanted(50, 50, 1100, 600);
    // Right edge 50 + 1100 = 1150 and bottom 50 + 600 = 650 both fit, so nothing changes.
    EXPECT_EQ(fittedOnScreen(wanted, {0, 0, 1366, 738}), wanted);
    // Too narrow: the width becomes 1024 - 10 = 1014 and x moves to the screen's edge. The height
    // still fits, so y and 600 stay.
    EXPECT_EQ(fittedOnScreen(wanted, {0, 0, 1024, 738}), QRect(0, 50, 1014, 600));
    // Both directions are too small here: 800 - 10 = 790 and 570 - 40 = 530. The 10 and 40 pixels
    // leave room for the frame.
    EXPECT_EQ(fittedOnScreen(wanted, {0, 0, 800, 570}), QRect(0, 0, 790, 530));
    // On a second screen the window moves to that screen's own left edge, 1366, and not to 0.
    EXPECT_EQ(fittedOnScreen(wanted, {1366, 0, 1024, 768}), QRect(1366, 50, 1014, 600));
}

// Narrower than the settings page needs, the page scrolls instead of piling its groups up.
TEST_F(MainWindowTest, ANarrowWindowScrollsTheSettingsPage)
{
    open();
    // 1014 is the width fittedOnScreen() gives on a screen 1024 wide.
    window->resize(1014, 600);
    child<MainToolbar>("工具条2")->button(MainToolbar::Settings)->trigger();
    QCoreApplication::processEvents();
    const QRect other = child<QWidget>("分组框_其它设置")->geometry();
    const QRect names = child<QWidget>("分组框2")->geometry();
    EXPECT_FALSE(other.intersects(names));
    auto* scroll = child<QScrollArea>("滚动_设置");
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    // The visible part in the content widget's own coordinates. Scrolling moves the content to a
    // negative position, so after scrolling by 200 its pos() is (-200, 0) and the visible part
    // starts at x = 200.
    const QRect seen(-scroll->widget()->pos(), scroll->viewport()->size());
    EXPECT_TRUE(seen.contains(names)); // every control can be reached
}

TEST_F(MainWindowTest, BalloonsStayOnTheScreenAndLeaveWithTheirWindow)
{
    open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The balloon is asked for 200 pixels beyond the bottom right corner, so it has to be pulled
    // back to fit. QPointer becomes null when the balloon is destroyed, which the last check
    // relies on.
    QPointer<BalloonTip> tip = BalloonTip::showText(
        "作息表已重新载入", screen.bottomRight() + QPoint(200, 200), window.get());
    EXPECT_TRUE(screen.contains(tip->geometry()));
    window->hide(); // to the tray
    // The balloon goes by deferred deletion, which happens only when these events are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tip.isNull());
}

TEST_F(MainWindowTest, ChooserSwitchesTimetablesBehindThePassword)
{
    open();
    load();
    auto* chooser = child<QComboBox>("组合框_作息");
    chooser->setCurrentIndex(1);
    EXPECT_EQ(gridNames(), QStringList({"夏", ""}));
    // The setting holds the chooser's index as text, so the second timetable is stored as 1.
    EXPECT_EQ(SettingsFile(home.path()).read(keys::Timetable), u"1");

    protect("pw");
    // A refused switch must leave nothing half done: the chooser has already moved by the time the
    // password is asked, so it has to go back, and grid and file keep the old timetable.
    answers.passwords = {"wrong"};
    chooser->setCurrentIndex(0);
    EXPECT_EQ(chooser->currentIndex(), 1); // the active timetable stays
    EXPECT_EQ(gridNames(), QStringList({"夏", ""}));
    EXPECT_EQ(SettingsFile(home.path()).read(keys::Timetable), u"1");

    answers.passwords = {"pw"};
    chooser->setCurrentIndex(0);
    EXPECT_EQ(gridNames(), QStringList({"甲", "乙", "丙", ""}));
}

TEST_F(MainWindowTest, DeleteRemovesTheSelectedRecord)
{
    // Both records have the same name, so the name alone cannot tell which one to delete; the
    // selected row must decide.
    write(home.filePath("春季作息表.INI"), record(1, "同") + record(2, "同"));
    open();
    load();
    selectRow(1);
    command("删除");
    // The second record is cut out and one line break stays behind it.
    EXPECT_EQ(TimetableFile(home.filePath("春季作息表.INI")).readText().text,
              record(1, "同") + "\r\n");
    EXPECT_EQ(gridNames(), QStringList({"同", ""}));

    // On the trailing empty row it asks for the password and then does nothing.
    protect("pw");
    answers.passwords = {"pw"};
    // One record is left, so row 1 is now the empty row.
    selectRow(1);
    command("删除");
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(gridNames(), QStringList({"同", ""}));
}

TEST_F(MainWindowTest, DeleteOfOneOfTwoIdenticalRecordsKeepsTheOther)
{
    // A record copied whole, header and all: deleting the copy keeps the first.
    write(home.filePath("春季作息表.INI"), record(1, "甲") + record(1, "甲", "09:00:00;") +
                                              record(2, "乙"));
    open();
    load();
    selectRow(1);
    command("删除");
    // Only the middle record goes, leaving a line break in its place; the records on either side
    // keep their text.
    EXPECT_EQ(TimetableFile(home.filePath("春季作息表.INI")).readText().text,
              record(1, "甲") + "\r\n" + record(2, "乙"));
    EXPECT_EQ(gridNames(), QStringList({"甲", "乙", ""}));
    // Both copies have the same number and name, so only the time shows which survived: 08:00:00
    // is the first, 09:00:00 was the copy.
    EXPECT_EQ(cell(0, kFirstTimeColumn).toString(), u"08:00:00");
}

TEST_F(MainWindowTest, ClearEmptiesTheFileAndStopsScheduling)
{
    open();
    load();
    // Answering no must leave all three tasks and the empty row.
    answers.yes = false;
    command("清空");
    EXPECT_EQ(gridNames().size(), 4);

    // Eight ticks of 500 ms move the engine four seconds on. The clock does not run by itself, so
    // it has to be advanced before each tick.
    for (int tick = 0; tick < 8; ++tick) { // the next bell and its countdown on the panel
        clock.time = clock.time.addMSecs(500);
        station->engine().tick();
    }
    auto* panel = child<StatusPanelWidget>("画板");
    ASSERT_TRUE(panel->visibleTexts().contains("08:00:00"));
    EXPECT_FALSE(child<QLabel>("标签_空作息表")->isVisibleTo(grid()));
    answers.yes = true;
    command("清空");
    EXPECT_EQ(panel->visibleTexts(), QStringList{"已停止运行"}); // no bell left to count down to
    EXPECT_TRUE(child<QLabel>("标签_空作息表")->isVisibleTo(grid())); // how to begin again
    EXPECT_EQ(answers.questions.last(), u"真的要清空这套作息时间表吗？");
    EXPECT_EQ(QFile(home.filePath("春季作息表.INI")).size(), 0);
    EXPECT_EQ(gridRows(), 1);
    EXPECT_FALSE(station->engine().state().running);
    EXPECT_TRUE(station->engine().table().empty());
    EXPECT_FALSE(child<MainToolbar>("工具条2")->button(MainToolbar::Run)->isChecked());
}

TEST_F(MainWindowTest, PlayNowPlaysThePrimaryList)
{
    open();
    load();
    selectRow(1);
    // Loading may have logged calls too; after clearing, the single entry can only come from the
    // command.
    player.log.clear();
    command("立即播放");
    ASSERT_EQ(player.log.size(), 1);
    EXPECT_TRUE(player.log.last().startsWith("play ") && player.log.last().endsWith("a.mp3"));
    // a.mp3 does not exist: the row turns grey and a balloon says so.
    EXPECT_EQ(cell(1, 1, Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0x80, 0x80));
    const auto* balloon = window->findChild<QLabel*>("balloon");
    // The balloon is dereferenced next, so a missing one must end the test here.
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->text().contains("不存在，请检查设置"));
}

TEST_F(MainWindowTest, RunButton)
{
    open();
    load();
    QAction* run = child<MainToolbar>("工具条2")->button(MainToolbar::Run);
    protect("pw");
    answers.passwords = {"wrong"};
    run->trigger(); // stopping asks
    EXPECT_TRUE(station->engine().state().running);
    // Triggering a checkable action flips it before anyone is asked, so after a wrong password the
    // button must be set back to match the engine.
    EXPECT_TRUE(run->isChecked());

    answers.passwords = {"pw"};
    run->trigger();
    EXPECT_FALSE(station->engine().state().running);
    EXPECT_TRUE(child<StatusPanelWidget>("画板")->visibleTexts().contains("已停止运行"));
    run->trigger(); // starting never asks
    EXPECT_TRUE(station->engine().state().running);
    // The wrong and the right password make two; the third press, which started scheduling, added
    // none.
    EXPECT_EQ(answers.asked, 2);

    // An empty timetable: scheduling stays off and the editor opens.
    window->passwords().setEnabled(false);
    // Cleared directly in the engine, which avoids the confirmation that the clear command asks
    // for.
    station->engine().clearTimetable();
    run->trigger();
    EXPECT_FALSE(station->engine().state().running);
    EXPECT_FALSE(run->isChecked());
    EXPECT_NE(window->findChild<QWidget*>("TaskEditorWindow"), nullptr);
}

TEST_F(MainWindowTest, CloseAndExitRules)
{
    open();
    load();
    // The window only asks to quit by this signal, so ending the program can be tested without
    // ending the test run.
    QSignalSpy quit(window.get(), &MainWindow::quitRequested);

    // With the tray option on, neither the close button nor Exit may request quitting.
    child<QCheckBox>("选择框_到托盘")->setChecked(true);
    window->close();
    EXPECT_EQ(quit.count(), 0); // hidden (or minimised without a tray), still running
    window->showNormal();
    child<MainToolbar>("工具条2")->button(MainToolbar::Exit)->trigger();
    EXPECT_EQ(quit.count(), 0);
    EXPECT_TRUE(window->isVisible()); // no tray here to come back from: only minimised

    child<QCheckBox>("选择框_到托盘")->setChecked(false);
    window->show();
    answers.yes = false;
    child<MainToolbar>("工具条2")->button(MainToolbar::Exit)->trigger();
    EXPECT_EQ(answers.questions.last(), u"您真的要退出吗？");
    EXPECT_EQ(quit.count(), 0);

    protect("pw");
    answers.passwords = {"wrong"};
    command("强行退出");
    EXPECT_EQ(quit.count(), 0);
    // answers.yes is still false from above, yet the program quits: with protection on, the
    // password replaces the yes or no question.
    answers.passwords = {"pw"};
    child<MainToolbar>("工具条2")->button(MainToolbar::Exit)->trigger();
    EXPECT_EQ(quit.count(), 1); // with the password, no further question
}

TEST_F(MainWindowTest, CloseButtonWithoutOptionsEndsTheProgram)
{
    open();
    load();
    QSignalSpy quit(window.get(), &MainWindow::quitRequested);
    // close() returns true only if the window accepted the close event, so this checks that as
    // well as the signal.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(MainWindowTest, ToolbarPages)
{
    open();
    auto* pages = child<QTabWidget>("选择夹_主");
    auto* toolbar = child<MainToolbar>("工具条2");
    toolbar->button(MainToolbar::Settings)->trigger();
    EXPECT_EQ(pages->currentIndex(), 3);
    toolbar->button(MainToolbar::SongDesk)->trigger();
    EXPECT_EQ(pages->currentIndex(), 4);
    toolbar->button(MainToolbar::Help)->trigger();
    EXPECT_EQ(pages->currentIndex(), 5);
    // The signal is raised directly, standing for a click on the bare part of the toolbar, which
    // leads back to the timetable page.
    emit toolbar->pressedRightOfButtons();
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(toolbar->button(MainToolbar::New)->toolTip(), u"新添加定时播放的音乐");
}

// While the statutory data does not reach the coming year, the panel says so in a row of its
// own, beside whatever the day's rows show; it goes when the statutory days are turned off.
TEST_F(MainWindowTest, ThePanelShowsTheStatutoryDataNoticeBesideTheDaysState)
{
    // Written before open() and load(), so the statutory days are already on when the timetable is
    // first loaded.
    ASSERT_TRUE(SettingsFile(home.path()).write(keys::StatutoryHoliday, u"1").ok());
    open();
    load();
    auto* panel = child<StatusPanelWidget>("画板");
    // Steps are half seconds, so ticks(8) covers four seconds of the test's clock.
    const auto ticks = [this](int halfSeconds) {
        for (int tick = 0; tick < halfSeconds; ++tick) {
            clock.time = clock.time.addMSecs(500);
            station->engine().tick();
        }
    };
    // Counts the rows that begin with the notice, so a notice shown twice fails as surely as a
    // missing one.
    const auto notice = [panel] {
        return panel->visibleTexts().filter(QRegularExpression("^法定节假日数据只到 2026 年"));
    };
    ticks(8);
    EXPECT_TRUE(panel->visibleTexts().contains("08:00:00"));
    EXPECT_EQ(notice().size(), 1) << panel->visibleTexts().join('|').toStdString();

    clock.time = QDateTime(QDate(2026, 12, 14), QTime(22, 0)); // every bell is behind
    ticks(8);
    EXPECT_TRUE(panel->visibleTexts().contains("今天任务已全部完成"));
    EXPECT_EQ(notice().size(), 1) << panel->visibleTexts().join('|').toStdString();

    ASSERT_TRUE(station->settings().setStatutoryHoliday(false).ok());
    ticks(8); // the timetable is loaded again and the day's rows found again
    EXPECT_TRUE(notice().isEmpty());
    EXPECT_TRUE(panel->visibleTexts().contains("今天任务已全部完成"));
}

TEST_F(MainWindowTest, StartsWithWhateverLoads)
{
    QFile::remove(home.filePath("春季作息表.INI"));
    // A folder at the path of the settings file makes opening it as a file fail, which a merely
    // absent file would not test.
    QDir(home.path()).mkdir("SystemConfiguration.DLL"); // a settings "file" that cannot be read
    open();
    load();
    EXPECT_EQ(gridRows(), 1);
    EXPECT_FALSE(station->engine().state().running);
    EXPECT_EQ(child<StatusPanelWidget>("画板")->visibleTexts(), QStringList{"已停止运行"});
    // With no readable settings the chooser falls back to the 17 fixed timetable names.
    EXPECT_EQ(child<QComboBox>("组合框_作息")->count(), 17);
}

TEST_F(MainWindowTest, UndecodableBytesAreShownAndSaid)
{
    QFile file(home.filePath("春季作息表.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name is replaced by the bytes FF 41. FF cannot be decoded and becomes U+FFFD, while 41
    // must survive as A, so a bad byte does not swallow the one after it.
    file.write(
        encodeStored(record(1, "甲")).replace(encodeStored(u"甲"), QByteArray("\xff\x41", 2)));
    file.close();
    open();
    load();
    EXPECT_EQ(gridNames().first(), QStringLiteral("\uFFFDA"));
    const auto* balloon = window->findChild<QLabel*>("balloon");
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->text().contains("无法识别的字符"));
}

TEST_F(MainWindowTest, TheHistoryWindowShowsADayFiltersProblemsAndExports)
{
    const QDate today = QDate::currentDate();
    {
        // The inner block destroys this store before the window opens on the same folder.
        HistoryStore store(home.path());
        const auto at = [&](const char* time) {
            return QDateTime(today, QTime::fromString(QString::fromLatin1(time), "HH:mm:ss"));
        };
        store.record({at("08:00:00"), HistoryKind::Rang, 1, "甲", "", "春季作息表", 12, ""});
        // A missed bell was never played, so its delay is -1. The detail contains a comma, which
        // the export below has to quote.
        store.record({at("09:00:00"), HistoryKind::Missed, 2, "乙", "", "春季作息表", -1,
                      "时钟跳变, 电脑休眠"});
    }
    open();
    load();
    command("播放记录");
    auto* table = window->findChild<QTableWidget*>("表格_播放记录");
    ASSERT_NE(table, nullptr);
    // The rows are read through item(), which gives null for a row that is not there, so the count
    // is asserted first.
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 1)->text(), u"1 甲");
    EXPECT_EQ(table->item(0, 3)->text(), u"12");
    EXPECT_EQ(child<QLabel>("标签_记录汇总")->text(), u"今天：响铃 1 次，最晚 12 毫秒，错过 1，失败 0");
    child<QComboBox>("组合框_记录筛选")->setCurrentIndex(1); // problems only
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 2)->text(), u"错过");

    // The picker returns this path in place of a save dialog and remembers the filter and suffix
    // it was asked for.
    picker.saveAs = home.filePath("记录.csv");
    child<QPushButton>("按钮_导出")->click();
    EXPECT_EQ(picker.lastSaveFilter, u"CSV 文件|*.csv");
    EXPECT_EQ(picker.lastSuffix, u"csv");
    const QByteArray csv = readBytes(home.filePath("记录.csv"));
    // The file begins with the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF时间,任务,"));
    // The delay of -1 is written as an empty field, hence the two commas, and the detail is in
    // quotes because of its comma.
    EXPECT_TRUE(csv.contains("09:00:00,2 乙,错过,,\"时钟跳变, 电脑休眠\"\r\n"));

    // One window: opening it again, or a click on the countdown, brings it to the front;
    // a click elsewhere on the panel does not open it.
    const auto opened = [&] { return window->findChildren<QWidget*>("播放记录").size(); };
    command("播放记录");
    EXPECT_EQ(opened(), 1);
    window->findChild<QWidget*>("播放记录")->close();
    // The closed window still counts as a child until its deferred deletion runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* panel = child<QWidget>("画板");
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(opened(), 0);
    // Both points lie inside the panel, which is 65 pixels high; only this one hits the countdown.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(300, 40));
    EXPECT_EQ(opened(), 1);
}

TEST_F(MainWindowTest, TheOpenHistoryWindowFollowsNewEventsKeepingTheSelectedRow)
{
    // The clock is moved to the real current date, so the events it stamps fall on the day the
    // history window shows.
    clock.time = QDateTime(QDate::currentDate(), QTime(10, 0));
    open();
    station->start();
    QDeadlineTimer deadline(5000);
    while (gridRows() < 4 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    command("播放记录");
    auto* table = window->findChild<QTableWidget*>("表格_播放记录");
    ASSERT_NE(table, nullptr);
    const int rows = table->rowCount();
    ASSERT_GE(rows, 1); // the timetable loaded
    table->setCurrentCell(0, 2);
    child<MainToolbar>("工具条2")->button(MainToolbar::Run)->trigger(); // scheduling stops
    // Stopping adds exactly one event, so the new row has the index rows, and the selection on row
    // 0 must not move.
    ASSERT_EQ(table->rowCount(), rows + 1);
    EXPECT_EQ(table->item(rows, 2)->text(), u"停止运行");
    EXPECT_EQ(table->currentRow(), 0);
}

namespace {

const QColor kEmergencyRed(0xb0, 0x00, 0x00);

// The empty top of the message cell, right of the run state: the panel's own background.
QColor panelBackground(const StatusPanelWidget* panel)
{
    return panel->canvas().pixelColor(200, 5);
}

} // namespace

// The red button starts the school's alarm at once and, pressed again, stops it; the button,
// the task menu (the tray's) and the panel say which it is.
TEST_F(MainWindowTest, TheRedButtonStartsAndStopsTheEmergencyBroadcast)
{
    open();
    load();
    auto* button = child<QToolButton>("按钮_紧急广播");
    auto* panel = child<StatusPanelWidget>("画板");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"紧急广播");
    EXPECT_EQ(panelBackground(panel), QColor(Qt::black));
    // Within the strip and clear of the controls that stand on it.
    EXPECT_TRUE(QRect(0, 0, window->width(), 55).contains(button->geometry()));
    for (const char* name : {"选择框_临时播放", "组合框_作息"}) {
        EXPECT_FALSE(button->geometry().intersects(child<QWidget>(name)->geometry())) << name;
    }
    const QList<QAction*> buttons = child<MainToolbar>("工具条2")->actions();
    EXPECT_LT(child<MainToolbar>("工具条2")->widgetForAction(buttons.last())->geometry().right(),
              button->geometry().left());

    player.log.clear();
    button->click();
    EXPECT_TRUE(station->engine().emergency());
    EXPECT_EQ(player.log.filter("play ").size(), 1);
    EXPECT_TRUE(player.log.filter("play ").value(0).endsWith("铃声/紧急警报.wav"))
        << player.log.join('|').toStdString();
    EXPECT_EQ(button->text(), u"停止紧急广播");
    EXPECT_EQ(child<TaskMenu>("任务菜单")->command("紧急广播")->text(), u"停止紧急广播");
    EXPECT_TRUE(panel->visibleTexts().contains("紧急广播中"));
    EXPECT_EQ(panelBackground(panel), kEmergencyRed);
    // The player bar does not pause or wind the alarm.
    auto* pause = child<QToolButton>("播放器_暂停");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pause->isEnabled(); }, 2000));
    EXPECT_FALSE(child<QSlider>("播放器_进度")->isEnabled());

    button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pause->isEnabled(); }, 2000));
    EXPECT_FALSE(station->engine().emergency());
    EXPECT_EQ(button->text(), u"紧急广播");
    EXPECT_EQ(child<TaskMenu>("任务菜单")->command("紧急广播")->text(), u"紧急广播");
    EXPECT_FALSE(panel->visibleTexts().contains("紧急广播中"));
    EXPECT_EQ(panelBackground(panel), QColor(Qt::black));
    EXPECT_TRUE(panel->visibleTexts().contains("运行中"));
}

// Started and stopped elsewhere (the office page, the command line), the window follows; an
// alarm that cannot be heard says why on the panel.
TEST_F(MainWindowTest, TheEmergencyControlsFollowTheEngine)
{
    open();
    load();
    auto* button = child<QToolButton>("按钮_紧急广播");
    auto* panel = child<StatusPanelWidget>("画板");
    station->emergency().start({}, "网页");
    EXPECT_EQ(button->text(), u"停止紧急广播");
    EXPECT_EQ(panelBackground(panel), kEmergencyRed);

    station->engine().startEmergency({"/nowhere/警报.mp3"}, "命令行");
    player.failPlaying("/nowhere/警报.mp3", "No such file");
    player.progress(PlaybackProgress::PlayedThrough);
    const QStringList shown = panel->visibleTexts();
    EXPECT_TRUE(shown.contains("紧急广播中"));
    EXPECT_FALSE(shown.filter(QRegularExpression("^紧急广播无法播放")).isEmpty())
        << shown.join('|').toStdString();

    station->emergency().stop("命令行");
    EXPECT_EQ(button->text(), u"紧急广播");
    EXPECT_EQ(panelBackground(panel), QColor(Qt::black));
    EXPECT_TRUE(panel->visibleTexts().filter(QRegularExpression("紧急广播")).isEmpty());
}

// With protection on, every way to start or stop it asks; a cancelled box changes nothing, and a
// start from elsewhere while the box is open is not undone by the press.
TEST_F(MainWindowTest, TheEmergencyBroadcastIsBehindThePassword)
{
    open();
    load();
    protect("pw");
    auto* button = child<QToolButton>("按钮_紧急广播");
    button->click(); // cancelled
    EXPECT_FALSE(station->engine().emergency());
    EXPECT_EQ(answers.asked, 1);

    answers.passwords = {"pw"};
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(answers.asked, 2);
    EXPECT_TRUE(station->engine().emergency());

    answers.passwords = {"wrong"};
    command("紧急广播");
    EXPECT_TRUE(station->engine().emergency());
    answers.passwords = {"pw"};
    command("紧急广播");
    EXPECT_FALSE(station->engine().emergency());
    EXPECT_EQ(answers.asked, 4);

    answers.passwords = {"pw"};
    answers.whileAsking = [this] { station->emergency().start({}, "网页"); };
    button->click();
    EXPECT_TRUE(station->engine().emergency());
    EXPECT_EQ(button->text(), u"停止紧急广播");
}
