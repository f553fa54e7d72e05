#pragma once

#include "schedule/status_panel.h"

#include <QTextStream>

namespace quorlin {

class Clock;

// The status panel of the headless mode: each operation that paints a text prints it as a line
// "HH:MM:SS.mmm<TAB>text". Countdowns print only when their minute changes or they reach zero.
class ConsolePanel : public StatusPanel
{
public:
    ConsolePanel(const Clock& clock, FILE* out);

    void DrawPanelFrame() override {}
    void ShowRunState(bool running, bool fromLoad) override;
    void ShowBanner() override {}
    void ShowClock(int) override {}
    void ShowCountdown(int seconds) override;
    void ShowNextTask(int time, const QString& content) override;
    void ShowAllDone() override;
    void ShowHoliday(const QString& holiday) override;
    void ShowWeatherSkip(bool noAlternative) override;
    void ClearDayRows() override {}
    void ShowPlayState(const QString& text) override;
    void ClearPlayLine() override {}
    void ClearMessageAfterStop() override {}
    void ClearMessage() override {}

    // A message for the user, printed as its own line.
    void showBalloon(const QString& text);

private:
    void print(const QString& text);

    const Clock& m_clock;
    QTextStream m_out;
    int m_lastCountdown = -1;
    bool m_newNextBell = true; // the countdown is told once after each next bell
};

} // namespace quorlin
