#include "ui/main/status_panel_widget.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace quorlin;

namespace {

// Returns the first pixel that is neither black nor the grey of the lines, or black if there is
// none. That pixel may be a blended glyph edge, so the tests use it only to tell whether something
// is drawn, not in which colour.
QColor colourIn(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != Qt::black && c != QColor(0x80, 0x80, 0x80)) {
                return c;
            }
        }
    }
    return Qt::black;
}

// The dominant hue of the text in an area: the brightest pixel.
QRgb brightest(const QImage& image, const QRect& area)
{
    QRgb best = 0;
    // Starts below zero so that even a black pixel, with sum 0, replaces it.
    int bestSum = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Blended edges on black have a lower sum than the full text colour, so the text
            // colour wins. Areas must keep clear of the grey lines: 3 times 0x80 is 384, more than
            // the 255 of pure red.
            const int sum = qRed(c) + qGreen(c) + qBlue(c);
            if (sum > bestSum) {
                bestSum = sum;
                best = c;
            }
        }
    }
    // Drops the alpha byte, so opaque red 0xffff0000 compares equal to 0xff0000.
    return best & 0xffffff;
}

} // namespace

class StatusPanelTest : public ::testing::Test
{
protected:
    StatusPanelWidget panel;
    void SetUp() override { panel.DrawPanelFrame(); }
};

TEST_F(StatusPanelTest, FrameIsTheBackgroundThatErasingRestores)
{
    EXPECT_EQ(panel.canvas().pixelColor(266, 40), QColor(0x80, 0x80, 0x80));
    EXPECT_NE(colourIn(panel.canvas(), {280, 2, 100, 18}), QColor(Qt::black)); // "距下次时间"
    // The caption just found belongs to the frame and is not listed as a text.
    EXPECT_TRUE(panel.visibleTexts().isEmpty());

    panel.ShowCountdown(65);
    EXPECT_EQ(panel.visibleTexts(), QStringList{"00:01:05"});
    EXPECT_EQ(brightest(panel.canvas(), {275, 30, 110, 20}), 0xff0000u);
    panel.ClearDayRows();
    EXPECT_TRUE(panel.visibleTexts().isEmpty());
    EXPECT_EQ(panel.canvas().pixelColor(266, 40), QColor(0x80, 0x80, 0x80)); // line restored
    EXPECT_EQ(colourIn(panel.canvas(), {300, 30, 80, 30}), QColor(Qt::black));
}

TEST_F(StatusPanelTest, OperationsShowTheirTexts)
{
    panel.ShowRunState(true, true);
    panel.ShowNextTask(8 * 3600, "一二三四五");
    // 8 * 3600 seconds read 08:00:00, and the five-character name is cut to four.
    EXPECT_EQ(panel.visibleTexts(), QStringList({"运行中", "08:00:00", "一二三四"}));
    EXPECT_EQ(brightest(panel.canvas(), {2, 2, 60, 18}), 0x00ff00u);

    panel.ShowCountdown(3);
    panel.ShowAllDone(); // also blanks the countdown and the next-task cells, not a slice of them
    EXPECT_EQ(panel.visibleTexts(), QStringList({"运行中", "今天任务已全部完成"}));
    EXPECT_EQ(brightest(panel.canvas(), {2, 27, 100, 10}), 0xffff00u);

    panel.ShowRunState(false, false);
    // Texts are listed in drawing order: the run state was drawn again last, so it moves to the
    // end.
    EXPECT_EQ(panel.visibleTexts(), QStringList({"今天任务已全部完成", "已停止运行"}));
    EXPECT_EQ(brightest(panel.canvas(), {2, 2, 100, 18}), 0xff0000u);

    panel.ShowPlayState("正在播放:上课.mp3");
    EXPECT_EQ(panel.visibleTexts(), QStringList({"已停止运行", "正在播放:上课.mp3"}));
    panel.ShowHoliday({});
    EXPECT_EQ(panel.visibleTexts(), QStringList({"已停止运行", "今天放假啦!"}));
    panel.ShowHoliday("国庆节");
    EXPECT_EQ(panel.visibleTexts(), QStringList({"已停止运行", "今天放假啦!", "国庆节"}));
    panel.ShowAllDone();
    EXPECT_FALSE(panel.visibleTexts().contains("国庆节"));

    // The stop button clears its message, and leaves the countdown whole.
    panel.ShowCountdown(65);
    panel.ShowPlayState("正在播放:上课.mp3");
    panel.ClearMessageAfterStop();
    EXPECT_EQ(panel.visibleTexts(), QStringList({"已停止运行", "00:01:05"}));
}

TEST_F(StatusPanelTest, WeatherSkipDrawsInTheColourLeftBefore)
{
    panel.ShowCountdown(10); // leaves 黑体 20, red
    panel.ShowWeatherSkip(true);
    EXPECT_TRUE(panel.visibleTexts().contains("因天气原因不播放"));
    // The red comes from the countdown; another call in between could change it.
    EXPECT_EQ(brightest(panel.canvas(), {2, 28, 200, 20}), 0xff0000u);
    panel.ShowWeatherSkip(false);
    EXPECT_FALSE(panel.visibleTexts().contains("因天气原因不播放"));
}

// The notice about the statutory data has a row of its own, cut to the message cell: the message
// line above it stays, and only a day off, whose large text fills the cell, hides it that day.
TEST_F(StatusPanelTest, TheCalendarNoticeKeepsARowBelowTheMessageLine)
{
    StatusModel model;
    panel.watch(model);
    const QString notice = "法定节假日数据只到 2026 年，2027 年的假日已按规定推算，调休尚未公布；"
                           "请在“校历”中补充调休或更新数据";
    panel.showCalendarNotice(notice);
    model.setLine(StatusModel::Line::Playing, "上课.mp3");
    const QStringList shown = panel.visibleTexts();
    // Stops the test here if a text is missing, since shown[2] is read below.
    ASSERT_EQ(shown.size(), 3) << shown.join('|').toStdString();
    EXPECT_EQ(shown.mid(0, 2), QStringList({"已停止运行", "正在播放:上课.mp3"}));
    EXPECT_TRUE(shown[2].startsWith("法定节假日数据只到 2026 年")) << shown[2].toStdString();
    EXPECT_EQ(brightest(panel.canvas(), {2, 48, 200, 14}), 0xffff00u);
    // This area starts just right of the line at x 266, so black here means the notice did not run
    // into the next cell.
    EXPECT_EQ(colourIn(panel.canvas(), {268, 40, 120, 25}), QColor(Qt::black)); // within its cell

    model.showDayOff("元旦");
    EXPECT_EQ(panel.visibleTexts(), QStringList({"已停止运行", "今天放假啦!", "元旦"}));
    model.clearDay();
    // The notice returns with the same cut text, but the playing line does not.
    EXPECT_EQ(panel.visibleTexts(), QStringList({"已停止运行", shown[2]}));
    panel.showCalendarNotice({});
    EXPECT_EQ(panel.visibleTexts(), QStringList{"已停止运行"});
}

// While the emergency broadcast is on the whole panel is red and says so; its problem takes the
// notice row, red writing turns white to stay readable, and all goes back when it stops.
TEST_F(StatusPanelTest, TheEmergencyTurnsThePanelRed)
{
    const QColor red(0xb0, 0x00, 0x00);
    StatusModel model;
    panel.watch(model);
    panel.showCalendarNotice("法定节假日数据只到 2026 年");
    model.setCountdown(65);
    model.setLine(StatusModel::Line::Playing, "上课.mp3");

    model.setEmergency(true, {});
    EXPECT_EQ(panel.visibleTexts(), QStringList({"已停止运行", "紧急广播中", "00:01:05"}));
    for (const QPoint at : {QPoint(200, 5), QPoint(260, 60), QPoint(1000, 60)}) {
        EXPECT_EQ(panel.canvas().pixelColor(at), red) << at.x() << ',' << at.y();
    }
    EXPECT_EQ(brightest(panel.canvas(), {275, 30, 110, 20}), 0xffffffu); // the countdown
    EXPECT_EQ(brightest(panel.canvas(), {2, 2, 100, 18}), 0xffffffu);    // 已停止运行
    model.setCountdown(64); // what is drawn later keeps the red ground
    EXPECT_EQ(panel.canvas().pixelColor(300, 60), red);

    model.setEmergency(true, "紧急广播无法播放：没有可播放的警报声音");
    EXPECT_EQ(panel.visibleTexts().last(), "紧急广播无法播放：没有可播放的警报声音");
    EXPECT_EQ(brightest(panel.canvas(), {2, 48, 200, 14}), 0xffff00u);

    model.setEmergency(false, {});
    EXPECT_EQ(panel.visibleTexts(), QStringList({"已停止运行", "正在播放:上课.mp3", "00:01:04",
                                                 "法定节假日数据只到 2026 年"}));
    EXPECT_EQ(panel.canvas().pixelColor(200, 5), QColor(Qt::black));
    EXPECT_EQ(brightest(panel.canvas(), {275, 30, 110, 20}), 0xff0000u);
}

TEST_F(StatusPanelTest, ClockGoesToItsLabel)
{
    QLabel label;
    panel.setClockLabel(&label);
    panel.ShowClock(3661);
    EXPECT_EQ(label.text(), u"01:01:01");
}

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
