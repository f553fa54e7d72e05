#include "console_panel.h"

#include "core/clock_text.h"
#include "schedule/clock.h"
#include "schedule/panel_texts.h"

#include <utility>

namespace quorlin {

ConsolePanel::ConsolePanel(const Clock& clock, FILE* out) : m_clock(clock), m_out(out)
{
}

void ConsolePanel::print(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    m_out << m_clock.now().toString(QStringLiteral("HH:mm:ss.zzz")) << '\t' << line << Qt::endl;
}

void ConsolePanel::ShowRunState(bool running, bool)
{
    print(running ? QStringLiteral("运行中") : QStringLiteral("已停止运行"));
}

// Once for each next bell, and when its second comes: a line a minute would fill the journal
// with some 1,440 lines a day that say nothing new.
void ConsolePanel::ShowCountdown(int seconds)
{
    const bool reachedZero = seconds == 0 && m_lastCountdown != 0;
    if (std::exchange(m_newNextBell, false) || reachedZero) {
        print(QStringLiteral("距下次时间 ") + FormatClock(seconds));
    }
    m_lastCountdown = seconds;
}

void ConsolePanel::ShowNextTask(int time, const QString& content)
{
    print(QStringLiteral("下一次 ") + FormatClock(time) + u' ' + nextTaskContentCut(content));
    m_newNextBell = true;
}

void ConsolePanel::ShowAllDone()
{
    print(QStringLiteral("今天任务已全部完成"));
}

void ConsolePanel::ShowHoliday(const QString& holiday)
{
    print(holiday.isEmpty() ? QStringLiteral("今天放假啦!")
                            : QStringLiteral("今天放假啦! ") + holiday);
}

void ConsolePanel::ShowWeatherSkip(bool noAlternative)
{
    if (noAlternative) {
        print(QStringLiteral("因天气原因不播放"));
    }
}

void ConsolePanel::ShowPlayState(const QString& text)
{
    if (!text.isEmpty()) {
        print(text);
    }
}

void ConsolePanel::showBalloon(const QString& text)
{
    print(text);
}

} // namespace quorlin
