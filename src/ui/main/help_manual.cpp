/*
 * Builds the manual as one plain-text string from a fixed list of paragraphs, taking no input and
 * keeping no state between calls.
 */
#include "help_manual.h"

#include <QStringList>

namespace quorlin {

// The text quotes button captions, settings keys such as AudioDevice and NtpServer, and
// command-line options such as --headless and --plan. These are plain words with no link to the
// code that implements them, so renaming one elsewhere means changing it here too.
QString helpManualText()
{
    // Each element becomes one line of the manual, and an empty QString becomes a blank line
    // between sections. Long paragraphs are split over several adjacent literals, which the
    // compiler joins into a single element. A comma between two such pieces would not compile
    // inside the macro call, while a missing comma between two elements is a syntax error. Leading
    // spaces belong to the text and form the indentation.
    const QStringList lines = {
        QStringLiteral("Quorlin 学校打铃播放器 V2.0"),
        QStringLiteral("按作息表准时播放上下课铃声、音乐和通知的播放器。"),
        QString(),
        QStringLiteral("*点击图形按钮空白处,介面大块黑色部分，可返回。"),
        QString(),
        QStringLiteral("使用帮助："),
        QString(),
        QStringLiteral("一、新增播放规则"),
        QStringLiteral("    例：每天上午 8:00、8:55、10:20，下午 14:00 打上课铃。"),
        QStringLiteral("    1、在右上角选择作息表，例如“春季作息表”。"),
        QStringLiteral(
            "    2、点击工具栏的“新增”（或者右击任务表格选“新增”），打开“增加新的打铃任务”。"),
        QStringLiteral(
            "    3、选中“音乐文件”，点击“添加音乐或目录”，选择上课铃声文件，例如“铃声”文件夹里的"
            "“上课.mp3”。也可以选“文件夹”，添加整个目录，到时会播放目录里所有的 MP3 文件。"),
        QStringLiteral(
            "    4、在“时间”框里输入 8:00，按回车或点“添加”；“时间自动增加”勾选时，框里会自动变成"
            "下一个时间，改成 8.55 再添加，依次加入 10.20 和 14 00。时间可以写成 10:10:10、"
            "10.10.10、10+10+10、10 10 10 等，秒可以不写。"),
        QStringLiteral(
            "    5、在“播放设置”里勾选要打铃的星期（默认星期一到星期五），“循环次数”填 1。"),
        QStringLiteral("    6、在“项目名称”里选择或输入“上课铃声”，点击“保存”。"),
        QStringLiteral("    7、保存后任务出现在主界面的表格里，工具栏的“运行”按下时，到点就会打铃。"
                       "表格上方的黑色面板显示下一次时间、下一次内容和倒计时。"),
        QStringLiteral("    不熟悉的话可以用“新增向导”，一步一步添加时间、音乐、设置和名称。"),
        QStringLiteral("    修改任务：双击表格中的任务，或右击选“修改”；右击选“删除”删除任务。"),
        QStringLiteral(
            "    关闭窗口而不停止打铃：铃声只在 Quorlin 运行时才会响。在“设置”里勾选“最小化到托盘”"
            "后，点窗口的关闭按钮，Quorlin 隐藏到托盘继续打铃，单击托盘图标可以再打开窗口；不勾选"
            "时，关闭窗口就退出程序，当天余下的铃声都不会再响。"),
        QString(),
        QStringLiteral("二、其它功能说明"),
        QStringLiteral(
            "    1、播放次数：“循环次数”是整个播放列表连续播放的遍数；勾选“连续播放 X 分 Y 秒”后，"
            "列表会反复播放，到时间自动停止，适合午间音乐、课间操。"),
        QStringLiteral(
            "    "
            "2、天气开关：任务勾选“开启天气”后，天气中含有“设置”页勾选的天气词（雨、雪、阴、云、"
            "晴）时不播放；“组合框”选“转播放第二条”时，改为播放标成“下雨第二条”的音乐，例如"
            "下雨天播放“课间操取消”的通知。天气需要联网，并在“设置”里选好地区。"),
        QStringLiteral(
            "    3、随系统启动：勾选后，登录桌面时自动启动 Quorlin（写入桌面的自动启动项）。"),
        QStringLiteral(
            "    4、最小化到托盘：勾选后，最小化或关闭窗口时程序隐藏到屏幕右下角的托盘，单击托盘"
            "图标恢复窗口；程序继续打铃。“禁止电脑关机”勾选时也一样，并且会阻止关机和注销。"),
        QStringLiteral(
            "    5、开始运行：工具栏的“运行”按下时按作息表打铃；再点一次停止运行（有密码时要输入"
            "密码）。“临时播放”勾选后，当天还会播放“设置”里选定的星期的任务，只当天有效。"),
        QStringLiteral(
            "    6、停止播放：工具栏的“停止播放”或右击菜单的“停止播放”立即停止正在播放的音乐；"
            "右击任务选“立即播放”可以马上试听。"),
        QStringLiteral(
            "    7、点歌台：在“点歌”页添加不常用的音乐，例如“防空警报”，需要时点击“播放”。"),
        QString(),
        QStringLiteral("三、Linux 上的用法"),
        QStringLiteral(
            "    声音输出：铃声从系统默认的声卡播放；要接到另一块声卡（功放），在设置文件 "
            "SystemConfiguration.DLL 的 [SYSTEM] 里写 AudioDevice=声卡名，例如 "
            "AudioDevice=alsa/hw:1,0。"),
        QStringLiteral(
            "    无界面运行：没有桌面的小电脑可以运行 quorlin --headless --home 程序目录，程序按"
            "作息表打铃，并把状态一行一行打印出来，按 Ctrl+C 结束。"),
        QStringLiteral("    预览某一天：quorlin --plan 2026-12-14 列出那天所有的打铃时间和任务；加 "
                       "--bad-weather 看下雨天的情况。"),
        QStringLiteral(
            "    时间校对：“设置”里的“时间校对”从网络校准电脑时间，默认使用 NTP 时间服务器 "
            "cn.pool.ntp.org（设置文件里的 NtpServer 可以改成学校自己的服务器）。打铃准不准取决于"
            "电脑时间，建议定期校对。"),
        QStringLiteral("    按 F1 可以看到当前页面的说明。"),
    };
    // The separator goes between elements and not after the last, so "a", an empty string and "b"
    // give "a", a blank line and "b" with no line break at the end.
    return lines.join(QStringLiteral("\n"));
}

} // namespace quorlin
