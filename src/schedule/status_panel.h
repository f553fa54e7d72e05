#pragma once

#include <QString>

namespace quorlin {

// The drawing operations of the status panel: the window paints them, the headless mode
// prints them, tests record them.
class StatusPanel
{
public:
    virtual ~StatusPanel() = default;

    virtual void DrawPanelFrame() = 0;
    virtual void ShowRunState(bool running, bool fromLoad) = 0;
    virtual void ShowBanner() = 0;
    virtual void ShowClock(int secondsOfDay) = 0;
    virtual void ShowCountdown(int seconds) = 0;
    virtual void ShowNextTask(int time, const QString& content) = 0;
    virtual void ShowAllDone() = 0;
    virtual void ShowHoliday(const QString& holiday) = 0;
    virtual void ShowWeatherSkip(bool noAlternative) = 0;
    virtual void ClearDayRows() = 0;
    // A play-state text; an empty text only sets the font and colour.
    virtual void ShowPlayState(const QString& text) = 0;
    virtual void ClearPlayLine() = 0;
    virtual void ClearMessageAfterStop() = 0;
    // Erases the message cell (temporary play ticked).
    virtual void ClearMessage() = 0;
};

} // namespace quorlin
