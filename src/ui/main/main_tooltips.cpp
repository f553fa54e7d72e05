/*
 * Finds option controls by object name and gives them their tooltips, so the controls must exist
 * before the call and their names must match the table.
 */
#include "main_tooltips.h"

#include <QWidget>

namespace quorlin {

void attachMainTooltips(QWidget* window)
{
    const std::pair<const char*, const char*> tips[] = {
        {"选择框_禁止关机",
         "阻止计算机关机，效果好像不是很好。Windows7以下系统不要选，会造成程序退出"},
        {"选择框_自启动", "自动随电脑启动而运行，注意很多杀毒软件，安全卫士会拦截这种操作。"},
        {"选择框_到托盘",
         "点击关闭程序时，程序会最小化到右下角的托盘处，点击托盘处图标，程序界面会出来"},
        {"选择框_发信号", "在每一条播放的音乐前设定时间播放一个声音以激活音频控制继电器"},
        {"选择框_密码保护", "设置密码保护，防止对设置进行错误的修改"},
        {"选择框_开启法定班休", "联网取得法定班休，自动按班休播放，需要天气更新支持。"},
        {"选择框_开启更新周期",
         "联网取得天气、法定班休等信息的周期，不要设置太长时间，以免造成更新不及时"},
        {"选择框_临时播放", "在没有设置播放的日子临时播放音乐,当天有效。播放作息表在设置中设置。"},
    };
    for (const auto& [name, tip] : tips) {
        // The search goes through nested children too, and a name without a widget is passed over.
        if (auto* control = window->findChild<QWidget*>(QString::fromUtf8(name))) {
            control->setToolTip(QString::fromUtf8(tip));
        }
    }
}

} // namespace quorlin
