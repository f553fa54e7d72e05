#pragma once

#include <QString>

namespace quorlin {

struct TimetableRecord;

// The engine's other edges, each small enough for a test to fake.

// The task grid of the main window.
class TaskGrid
{
public:
    virtual ~TaskGrid() = default;
    virtual void ResetTaskGrid() = 0;
    virtual void ShowTaskRow(int k, const TimetableRecord& record) = 0;
    // (-1, -1) clears the cursor.
    virtual void setCurrentCell(int row, int column) = 0;
    virtual int currentRow() const = 0;
    // Greys the row of a task whose media files are missing.
    virtual void markRowMissing(int row) = 0;
};

// Main-window controls the tick reads or sets.
class SchedulerControls
{
public:
    virtual ~SchedulerControls() = default;
    // Selected index of the temporary-play weekday list: 0 = Sunday … 6 = Saturday, -1 = none.
    virtual int tempPlayWeekdayIndex() const = 0;
    // Unticks the temporary-play box without running its handler.
    virtual void untickTempPlay() = 0;
    virtual bool autoShutdownTicked() const = 0;
    // The run button: pressed state and the image the animation shows.
    virtual void showRunButton(bool pressed) = 0;
    virtual void setRunButtonImage(int image) = 0;
};

// Balloon tips of the main window.
class Notifier
{
public:
    virtual ~Notifier() = default;
    virtual void showBalloon(const QString& text) = 0;
};

class Power
{
public:
    virtual ~Power() = default;
    // Shuts the computer down, forcing applications to close.
    virtual void shutdownNow() = 0;
};

// The pre-bell signal: a short tone through the bells' audio output.
class Beeper
{
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

class WeatherStarter
{
public:
    virtual ~WeatherStarter() = default;
    virtual void StartWeatherRefresh() = 0;
};

// What a firing hands the task to.
class TaskStarter
{
public:
    virtual ~TaskStarter() = default;
    virtual void PlayTask(int taskIndex, bool useRainList) = 0;
};

} // namespace quorlin
