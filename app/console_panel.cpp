/*
 * Turns the status model's signals into timestamped lines on the given stream. watch connects each
 * signal to print or countdown; a new next bell also sets m_newNextBell, so the countdown that
 * follows is printed once. The connections hold this panel and end with the model, so the panel
 * must outlive it.
 */
#include "console_panel.h"

#include "core/clock_text.h"
#include "schedule/clock.h"
#include "schedule/panel_texts.h"
#include "schedule/status_model.h"

#include <utility>

namespace quorlin {

ConsolePanel::ConsolePanel(const Clock& clock, FILE* out) : m_clock(clock), m_out(out)
{
}

void ConsolePanel::print(const QString& text)
{
    // A message stays on one line; CR LF is replaced first, or its CR would be left behind. endl
    // flushes, so the line shows at once.
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    m_out << m_clock.now().toString(QStringLiteral("HH:mm:ss.zzz")) << '\t' << line << Qt::endl;
}

void ConsolePanel::watch(const StatusModel& model)
{
    QObject::connect(&model, &StatusModel::runningChanged, &model, [this](bool running) {
        print(running ? QStringLiteral("运行中") : QStringLiteral("已停止运行"));
    });
    QObject::connect(&model, &StatusModel::nextBellChanged, &model,
                     [this](int time, const QString& content) {
                         if (time > 0) {
                             print(QStringLiteral("下一次 ") + FormatClock(time) + u' ' +
                                   nextTaskContentCut(content));
                             m_newNextBell = true;
                         }
                     });
    QObject::connect(&model, &StatusModel::countdownChanged, &model,
                     [this](int seconds) { countdown(seconds); });
    QObject::connect(&model, &StatusModel::lineChanged, &model, [this, &model] {
        if (const QString text = model.lineText(); !text.isEmpty()) {
            print(text);
        }
    });
}

// Once for each next bell, and when its second comes: a line a minute would fill the journal
// with some 1,440 lines a day that say nothing new.
void ConsolePanel::countdown(int seconds)
{
    if (seconds < 0) {
        return;
    }
    const bool reachedZero = seconds == 0 && m_lastCountdown != 0;
    // exchange stands first so that the flag is cleared even at zero. After a new bell, 60, 59,
    // and so on to 0, 0 prints 60 and the first 0.
    if (std::exchange(m_newNextBell, false) || reachedZero) {
        print(QStringLiteral("距下次时间 ") + FormatClock(seconds));
    }
    m_lastCountdown = seconds;
}

void ConsolePanel::showBalloon(const QString& text)
{
    print(text);
}

} // namespace quorlin
