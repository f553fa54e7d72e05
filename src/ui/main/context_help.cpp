/*
 * Places groups of explanatory balloons at fixed offsets from the main window, from a named
 * control in it or from an open task editor. ShowContextHelp first closes the previous group, then
 * records the window's frame corner in m_origin and adds each new balloon to m_balloons through
 * show. follow later compares a new window position with m_origin and moves the surviving balloons
 * by the difference, so its result depends on the corner recorded before it. The list holds
 * QPointers, because a balloon can be destroyed while its entry remains.
 */
#include "context_help.h"

#include "ui/common/balloon_tip.h"

#include <QWidget>

namespace quorlin {
namespace {

// A prefix, not a complete balloon: page 0 appends a heading and the program directory to it, so
// the text ends without a line break and the appended part supplies its own.
const QString kAbout =
    QStringLiteral("<b><font color=red>Quorlin 学校打铃播放器 V2.0</font></b>\r\n"
                   "按时播放铃声、音乐和广播，作息表随时切换。\r\n"
                   "最后更新：2026年12月\r\n"
                   "温馨提示：\r\n"
                   "    电脑的声音输出接到功放上，Quorlin 就会按作息表打铃。\r\n"
                   "简单说明：\r\n"
                   "    1、在右上角选择要使用的作息表；\r\n"
                   "    2、点击“新增”或“新增向导”添加打铃任务；\r\n"
                   "    3、在“设置”里进行各项设置；\r\n"
                   "    4、完成，程序会按时播放。\r\n"
                   "小提示：\r\n"
                   "    不明白的地方按“F1”；右击任务弹出菜单；双击任务可以修改。");

const QString kSettingsIntro = QStringLiteral(
    "这里可以进行软件的各项必要设置\r\n\r\n1、“随系统启动”：就是电脑开机，软件自动行动；\r\n"
    "2、“最小化到托盘”：软件关不掉，会最小化到屏幕的右下角地方；\r\n"
    "3、“禁止电脑关机”：设置后，电脑关机会有提示；\r\n"
    "4、“自动关机”：到了设置时间，软件会关闭电脑；\r\n"
    "5、“距播放前X秒发……”，这个是配合音频控制继电器使用的。\r\n"
    "    使用“音频控制继电器”，可以在需要播放音乐的时候才接通功放\r\n"
    "    电源，可以有效保护功放和音响系统。\r\n"
    "6、“启用密码保护”，勾选后就会要求输入密码，再修改设置就必要\r\n"
    "    先输入密码，可以保护设置不被乱改动。（密码请牢记，作者也\r\n"
    "    不能找回密码）");

const QString kSettingsOther = QStringLiteral(
    "网络与声音：\r\n    “声音输出”选择铃声从哪块声卡播放，“试听”用它响一遍上课铃。\r\n"
    "    天气网站、对时服务器、时间网页、帮助网站填好后按回车即保存。\r\n"
    "法定班休:\r\n    自动联网取得法律规定的休息日上班\r\n或上班日休息,并自动播放或不播放音乐.\r\n"
    "系统临时播放功能也是以这里设置为准.\r\n不含周末,寒暑假.周末要播放请直接勾选\r\n\"临时播放\"");

} // namespace

ContextHelp::ContextHelp(QWidget* window, QString programDir)
    : QObject(window), m_window(window), m_programDir(std::move(programDir))
{
}

// Gives the position of a control inside the window, found by its object name. Callers add it to
// the window's screen corner, so with the corner at (100, 100), a control at (600, 40) and an
// offset of (10, 40) the balloon goes to (710, 180). If no child has that name the result is (0,
// 0), and the balloon lands at its offset from the window corner. Renaming a control in the UI
// therefore moves its help without any error.
QPoint ContextHelp::controlOrigin(const char* name) const
{
    const auto* control = m_window->findChild<QWidget*>(QString::fromUtf8(name));
    return control ? control->mapTo(m_window, QPoint(0, 0)) : QPoint();
}

// The position is in screen coordinates, so callers add the window or editor origin first.
// Balloons have to be created through here to be closed and moved with the rest.
void ContextHelp::show(const QPoint& at, const QString& text)
{
    m_balloons.append(BalloonTip::showText(text, at, m_window, 30000));
}

// An entry reads as null once its balloon has been destroyed, hence the test before each close.
// Clearing the list afterwards keeps old entries from piling up with each F1.
void ContextHelp::closeBalloons()
{
    for (const QPointer<BalloonTip>& balloon : std::as_const(m_balloons)) {
        if (balloon) {
            balloon->close();
        }
    }
    m_balloons.clear();
}

void ContextHelp::ShowContextHelp(int page, const QWidget* editor)
{
    closeBalloons();
    // Recorded even when an editor is open and the balloons are placed from the editor, because
    // follow needs a starting point in both cases.
    m_origin = m_window->frameGeometry().topLeft();
    const QPoint o = m_origin;
    // An open editor takes precedence: its balloons are shown and the page number is ignored. The
    // connection is unique because F1 can be pressed repeatedly over the same editor, and each
    // press would otherwise add another call to closeBalloons when it is destroyed.
    if (editor) {
        // They explain the editor's controls: gone with it.
        connect(editor, &QObject::destroyed, this, &ContextHelp::closeBalloons,
                Qt::UniqueConnection);
        const QPoint e = editor->mapToGlobal(QPoint(0, 0));
        show(e + QPoint(50, 320),
             QStringLiteral(
                 "<b><font color=red>新添任务说明：</font></b>\r\n这里可以添加新的定时播放"
                 "任务，可以添加单首音乐、多个文件、目录，\r\n1、点击添加要播放的音乐或目录"
                 "\r\n2、添加要播放的时间\r\n3、设置好要播放的日期，播放次数，播放时长等\r\n"
                 "4、点击保存"));
        show(e + QPoint(50, 50), QStringLiteral("点击添加单首音乐、多首音乐、目录"));
        show(e + QPoint(30, 200),
             QStringLiteral("这里显示的是已经添加的音乐和目录，\r\n点击鼠标右键"
                            "可以快速进行设置\r\n可以选定多项进行设置"));
        show(e + QPoint(350, 200),
             QStringLiteral("这里显示的是设置要播放的时间，双击可以修改\r\n可以添加无限多的时间，"
                            "每一个时间点都会播放前面添加的所有音乐"));
        show(e + QPoint(400, 50), QStringLiteral("这里填入要播放的时间，"));
        show(e + QPoint(650, 50),
             QStringLiteral("这里填入名称，方便记忆，如:下课铃声，上课铃声等"));
        return;
    }
    switch (page) {
    case 0:
        show(o + QPoint(50, 200),
             kAbout + QStringLiteral("\r\n程序目录（设置和作息表在这里）：\r\n    ") + m_programDir);
        show(o + controlOrigin("组合框_作息") + QPoint(10, 40),
             QStringLiteral("在这里切换作息时间表\r\n如果要定义名称，请在设置里进行详细设置。"));
        show(o + controlOrigin("选择框_临时播放") + QPoint(10, 30),
             QStringLiteral(
                 "选择后会在没有设置播放的日子播放音乐,当天有效。\r\n播放作息表在设置中设置。"
                 "\r\n<font color=red>播放权限:\r\n临时播放>法定班休>正常播放</font>"));
        break;
    case 3:
        show(o + QPoint(20, 160), kSettingsIntro);
        show(o + QPoint(400, 200), kSettingsOther);
        show(o + controlOrigin("分组框2") + QPoint(20, 160),
             QStringLiteral(
                 "这里可以自定义作息表名称，方便自己记忆\r\n先勾选上面的选项，再修改就可以了"
                 "\r\n软件会自动保存"));
        show(o + QPoint(500, 470),
             QStringLiteral(
                 "更新周期：\r\n    过一段时间就会自动读取网页上的天气信息，以便更准确的知道"
                 "天气信息。\r\n地区设定：\r\n    这里设置要读取天气信息的地区名，一般设置成"
                 "自己所在的地区。"));
        show(o + QPoint(750, 500),
             QStringLiteral(
                 "这里可以复制作息表,\r\n例如：我们设置好了春季作息表，现在是夏季，\r\n夏季"
                 "作息时间与春季差不多,\r\n我们就只需要把春季作息表复制到夏季作息表,\r\n再修改"
                 "夏季作息表就可以了。"));
        break;
    case 4:
        show(o + QPoint(100, 300),
             QStringLiteral(
                 "点歌台说明：\r\n    这里可以添加一些不常用的音乐,如\"防空警报\"等.\r\n1,右击"
                 "鼠标,弹出菜单,\"添加\"音乐.\r\n2,点击添加好的音乐后面的\"播放\"按钮,就可以播放."
                 "\r\n3,也可以点击旁边的按钮进行相关操作.\r\n提示:点击项目后面的\"播放\"按钮,如果"
                 "是循环播放,则会\r\n自动播放999遍.如果是\"单次播放\",则只播放一次.一次\r\n选择"
                 "多项播放则每首音乐只播放一遍."));
        break;
    default:
        break; // pages 1, 2 and 5 explain themselves
    }
}

// Moves by the difference instead of computing positions again, which works for balloons placed
// from the window, a control or the editor alike. When the window goes from (100, 100) to (130,
// 90), the shift is (30, -10) and a balloon at (150, 300) moves to (180, 290). m_origin is updated
// on each call, so the next shift counts from here.
void ContextHelp::follow(const QPoint& origin)
{
    const QPoint shift = origin - m_origin;
    m_origin = origin;
    for (const QPointer<BalloonTip>& balloon : std::as_const(m_balloons)) {
        if (balloon) {
            balloon->move(balloon->pos() + shift);
        }
    }
}

// Counts balloons that still exist and are visible; a hidden one remains in the list but is left
// out.
int ContextHelp::openBalloons() const
{
    return int(std::count_if(m_balloons.begin(), m_balloons.end(),
                             [](const QPointer<BalloonTip>& b) { return b && b->isVisible(); }));
}

// Skips destroyed balloons but keeps hidden ones, so the result can be longer than openBalloons
// reports. The order is that of creation.
QList<QPoint> ContextHelp::balloonPositions() const
{
    QList<QPoint> positions;
    for (const QPointer<BalloonTip>& balloon : m_balloons) {
        if (balloon) {
            positions.append(balloon->pos());
        }
    }
    return positions;
}

} // namespace quorlin
