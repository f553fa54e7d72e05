#include "main_window_fixture.h"

#include "schedule/sound_router.h"

#include <QMenu>
#include <QToolButton>

namespace quorlin::test {
namespace {

class LiveWindowTest : public MainWindowTest
{
protected:
    QToolButton* talk() { return child<QToolButton>("按钮_开始讲话"); }
    QToolButton* zones() { return child<QToolButton>("按钮_讲话分区"); }
    void choose(const char* zone) { zones()->menu()->findChild<QAction*>(zone)->trigger(); }
    QStringList notices() { return child<StatusPanelWidget>("画板")->visibleTexts(); }
    QStringList balloons()
    {
        QStringList texts;
        for (const QLabel* balloon : window->findChildren<QLabel*>("balloon")) {
            texts.append(balloon->text());
        }
        return texts;
    }
    void schoolZones()
    {
        ASSERT_TRUE(writeZones(home.path(), {{"高一", "alsa/hw:1,0"},
                                             {"高二", "alsa/hw:2,0"},
                                             {"操场", "alsa/hw:3,0"}})
                        .ok());
    }
    // Whether a bell due now in `zone` would have to wait for the speaker.
    bool held(const QString& zone)
    {
        return !station->sound().refusal(SoundSource::Bell, {zone}).isEmpty();
    }
};

// The button opens the microphone the settings name and closes it again; while it is open the
// button is red and says so, and the panel tells that the room is heard. A school without zones
// has nothing to choose.
TEST_F(LiveWindowTest, TheTalkButtonOpensAndClosesTheMicrophone)
{
    SettingsFile(home.path()).write(keys::Microphone, QStringLiteral("mic.monitor"));
    open();
    load();
    window->resize(1014, 600); // a 1024-pixel screen
    ASSERT_NE(talk(), nullptr);
    EXPECT_TRUE(zones()->isHidden());
    const QRect at = child<QWidget>("实时广播")->geometry();
    EXPECT_TRUE(QRect(0, 0, window->width(), 55).contains(at));
    for (const char* name : {"按钮_紧急广播", "组合框_作息", "标签_系统时间", "选择框_临时播放"}) {
        QWidget* other = child<QWidget>(name);
        EXPECT_FALSE(at.intersects(QRect(other->mapTo(window.get(), QPoint()), other->size())))
            << name;
    }
    EXPECT_EQ(talk()->text(), u"开始讲话");
    QSignalSpy ended(&station->live(), &LiveAnnouncement::ended);

    player.log.clear();
    talk()->click();
    EXPECT_TRUE(station->live().speaking());
    ASSERT_EQ(player.log.filter("play ").size(), 1);
    EXPECT_TRUE(player.log.filter("play ").value(0).endsWith(",av://pulse:mic.monitor"))
        << player.log.join('|').toStdString();
    EXPECT_EQ(talk()->text(), u"结束讲话");
    EXPECT_TRUE(talk()->styleSheet().contains("#d00000"));
    EXPECT_TRUE(notices().contains("话筒已打开，讲话中")) << notices().join('|').toStdString();

    talk()->click();
    EXPECT_FALSE(station->live().speaking());
    EXPECT_EQ(talk()->text(), u"开始讲话");
    EXPECT_TRUE(talk()->styleSheet().isEmpty());
    EXPECT_TRUE(notices().filter("话筒").isEmpty());
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0][0].toString(), u"窗口"); // who spoke
    EXPECT_EQ(ended[0][2].toString(), u"窗口"); // who stopped it
}

// The zones ticked under the button are the ones that hear the speaker; the bells of the others
// go on. While the microphone is open its zones cannot be changed.
TEST_F(LiveWindowTest, TheZonesChosenAreTheOnesSpokenInto)
{
    schoolZones();
    open();
    load();
    ASSERT_FALSE(zones()->isHidden());
    EXPECT_EQ(zones()->text(), u"全部分区");
    choose("分区_操场");
    choose("分区_高一");
    EXPECT_EQ(zones()->text(), u"高一、操场"); // in the school's order

    talk()->click();
    EXPECT_EQ(station->live().zones(), QStringList({"高一", "操场"}));
    EXPECT_TRUE(held("操场"));
    EXPECT_FALSE(held("高二"));
    EXPECT_FALSE(zones()->isEnabled());
    EXPECT_TRUE(notices().contains("话筒已打开，讲话中：高一、操场"));
    talk()->click();
    EXPECT_TRUE(zones()->isEnabled());

    choose("分区_全部");
    talk()->click();
    EXPECT_EQ(station->live().zones(), QStringList());
    EXPECT_TRUE(held("高二"));
    talk()->click();

    // A zone the school gives up is no longer chosen.
    choose("分区_操场");
    ASSERT_TRUE(station->changeZones({{"高一", "alsa/hw:1,0"}, {"高二", "alsa/hw:2,0"}}, {}).ok());
    EXPECT_EQ(zones()->text(), u"全部分区");
    EXPECT_EQ(zones()->menu()->findChild<QAction*>("分区_操场"), nullptr);
}

// Started and stopped elsewhere (the office page, the command line) or cut by an emergency, the
// button follows, and shows where the other speaker is heard; the window's own choice returns.
TEST_F(LiveWindowTest, TheButtonFollowsASpeakerElsewhere)
{
    schoolZones();
    open();
    load();
    choose("分区_操场");
    ASSERT_EQ(station->live().start({"高二"}, "命令行"), "");
    EXPECT_EQ(talk()->text(), u"结束讲话");
    EXPECT_EQ(zones()->text(), u"高二");
    EXPECT_TRUE(notices().contains("话筒已打开，讲话中：高二"));
    station->live().stop("命令行");
    EXPECT_EQ(talk()->text(), u"开始讲话");
    EXPECT_EQ(zones()->text(), u"操场");

    ASSERT_EQ(station->live().start({}, "网页"), "");
    station->emergency().start({}, "网页");
    EXPECT_FALSE(station->live().speaking());
    EXPECT_EQ(talk()->text(), u"开始讲话");
    EXPECT_TRUE(notices().filter("话筒").isEmpty());
}

// Opening the microphone asks for the password while protection is on; closing it never asks,
// and a speaker who started elsewhere while the box was open is not cut off by the press.
TEST_F(LiveWindowTest, OpeningTheMicrophoneIsBehindThePassword)
{
    open();
    load();
    protect("pw");
    talk()->click(); // cancelled
    answers.passwords = {"wrong"};
    talk()->click();
    EXPECT_FALSE(station->live().speaking());
    EXPECT_EQ(answers.asked, 2);

    answers.passwords = {"pw"};
    talk()->click();
    EXPECT_TRUE(station->live().speaking());
    talk()->click();
    EXPECT_FALSE(station->live().speaking());
    EXPECT_EQ(answers.asked, 3);

    QSignalSpy started(&station->live(), &LiveAnnouncement::started);
    answers.passwords = {"pw"};
    answers.whileAsking = [this] { station->live().start({}, "网页"); };
    talk()->click();
    EXPECT_TRUE(station->live().speaking());
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toString(), u"网页");
}

// What keeps the microphone closed is told in a balloon, and the button stays as it was.
TEST_F(LiveWindowTest, ARefusalIsToldInABalloon)
{
    struct Case
    {
        const char* microphone;
        bool emergency;
        const char* told;
    };
    const Case cases[] = {
        {"mic;rm -rf", false, "话筒的名称不对：mic;rm -rf"},
        {"", true, "不能讲话"},
    };
    for (const Case& c : cases) {
        SettingsFile(home.path()).write(keys::Microphone, QString::fromUtf8(c.microphone));
        open();
        load();
        if (c.emergency) {
            station->emergency().start({}, "网页");
        }
        talk()->click();
        EXPECT_FALSE(station->live().speaking()) << c.told;
        EXPECT_EQ(talk()->text(), u"开始讲话");
        EXPECT_FALSE(balloons().filter(QString::fromUtf8(c.told)).isEmpty())
            << balloons().join('|').toStdString();
        window.reset();
        station.reset();
    }
}

} // namespace
} // namespace quorlin::test
