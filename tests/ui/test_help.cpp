/*
 * Drives the main window's tooltips, F1 balloons and manual page through widgets looked up by
 * object name. The fixture opens and loads the window before each test, so a test only picks a
 * page and acts. ShowContextHelp() fills a ContextHelp object owned by the window, and the tests
 * read its balloon count and positions. After the settings file is rewritten, load() must run
 * again before the widgets follow it.
 */
#include "main_window_fixture.h"
#include "ui/main/context_help.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace quorlin;
using namespace quorlin::test;

class HelpTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        open();
        load();
    }
    ContextHelp& help() { return *window->findChild<ContextHelp*>(); }
    void showPage(int page) { child<QTabWidget>("选择夹_主")->setCurrentIndex(page); }
};

TEST_F(HelpTest, TooltipsOfTheMainWindow)
{
    EXPECT_EQ(child<QWidget>("选择框_到托盘")->toolTip(),
              u"点击关闭程序时，程序会最小化到右下角的托盘处，点击托盘处图标，程序界面会出来");
    EXPECT_EQ(child<QWidget>("选择框_临时播放")->toolTip(),
              u"在没有设置播放的日子临时播放音乐,当天有效。播放作息表在设置中设置。");
    EXPECT_EQ(child<QWidget>("选择框_发信号")->toolTip(),
              u"在每一条播放的音乐前设定时间播放一个声音以激活音频控制继电器");
}

TEST_F(HelpTest, F1ExplainsThePageOrTheOpenEditor)
{
    const struct
    {
        int page;
        // Zero means F1 explains nothing on that page. Page 1 comes straight after page 0 with its
        // three balloons, so its zero also proves that old balloons are cleared.
        int balloons;
    } pages[] = {{0, 3}, {1, 0}, {2, 0}, {3, 5}, {4, 1}, {5, 0}};
    for (const auto& p : pages) {
        showPage(p.page);
        window->ShowContextHelp();
        EXPECT_EQ(help().openBalloons(), p.balloons) << p.page;
    }
    // The about text says where the settings and timetables live.
    showPage(0);
    window->ShowContextHelp();
    bool named = false;
    for (const QLabel* balloon : window->findChildren<QLabel*>("balloon")) {
        named = named || balloon->text().contains(home.path());
    }
    EXPECT_TRUE(named);

    showPage(3);
    child<MainToolbar>("工具条2")->button(MainToolbar::New)->trigger(); // shows page 0
    showPage(3);
    window->ShowContextHelp();
    // Page 3 alone gives five. All six belong to the editor, because none is left once it closes.
    EXPECT_EQ(help().openBalloons(), 6);
    const QPoint editor = child<QWidget>("TaskEditorWindow")->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(help().balloonPositions().value(1), editor + QPoint(50, 50));
    child<QWidget>("TaskEditorWindow")->findChild<QPushButton*>("按钮3")->click(); // 取消
    // Nothing here returns to an event loop that would carry out deleteLater(), so the pending
    // deletions are flushed by hand before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(help().openBalloons(), 0); // they explained the editor: gone with it
}

TEST_F(HelpTest, BalloonsFollowTheWindow)
{
    showPage(0);
    window->ShowContextHelp();
    const QList<QPoint> before = help().balloonPositions();
    window->move(window->pos() + QPoint(40, 30));
    QCoreApplication::processEvents();
    const QList<QPoint> after = help().balloonPositions();
    // The loop indexes both lists, so unequal sizes must end the test here.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i] - before[i], QPoint(40, 30));
    }
    window->ShowContextHelp(); // a new F1 shows them afresh, not twice
    EXPECT_EQ(help().openBalloons(), 3);
}

TEST_F(HelpTest, ManualLinksAndReturnToTheFirstPage)
{
    const QString manual = child<QPlainTextEdit>("编辑框_帮助")->toPlainText();
    for (const char* section :
         {"*点击图形按钮空白处,介面大块黑色部分，可返回。", "使用帮助：", "一、新增播放规则",
          "关闭窗口而不停止打铃", "二、其它功能说明", "7、点歌台", "--headless", "--plan",
          "AudioDevice", "时间校对", "NtpServer"}) {
        EXPECT_TRUE(manual.contains(QString::fromUtf8(section))) << section;
    }
    EXPECT_FALSE(child<QLabel>("超级链接框")->isVisibleTo(window.get())); // no help address yet

    write(SettingsFile::SettingsPath(home.path()),
          "[SYSTEM]\r\nHelpSite=https://quorlin.example/help\r\n");
    load();
    EXPECT_TRUE(child<QLabel>("超级链接框")->isVisibleTo(window.get()));
    EXPECT_TRUE(child<QLabel>("超级链接框2")->text().contains("https://quorlin.example/help"));

    // Only the scheme differs in kind from the address accepted above: a file: address leaves the
    // link hidden, just as an empty setting does.
    write(SettingsFile::SettingsPath(home.path()), "[SYSTEM]\r\nHelpSite=file:///etc/passwd\r\n");
    load();
    EXPECT_FALSE(child<QLabel>("超级链接框")->isVisibleTo(window.get()));

    showPage(5);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(child<QWidget>("画板"), &press);
    EXPECT_EQ(child<QTabWidget>("选择夹_主")->currentIndex(), 0);
}

TEST_F(HelpTest, HelpPageLayout)
{
    EXPECT_EQ(child<QWidget>("编辑框_帮助")->geometry(), QRect(0, 30, 910, 430));
}
