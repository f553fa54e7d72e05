#pragma once

#include <QTextStream>

namespace quorlin {

class Clock;
class StatusModel;

// The status of the headless mode: what the status model tells is printed as lines
// "HH:MM:SS.mmm<TAB>text". Countdowns print only once for each next bell and when they reach
// zero.
class ConsolePanel
{
public:
    ConsolePanel(const Clock& clock, FILE* out);

    // Prints the model's changes from now on.
    void watch(const StatusModel& model);
    // A message for the user, printed as its own line.
    void showBalloon(const QString& text);

private:
    void print(const QString& text);
    void countdown(int seconds);

    const Clock& m_clock;
    QTextStream m_out;
    int m_lastCountdown = -1;
    bool m_newNextBell = true; // the countdown is told once after each next bell
};

} // namespace quorlin
