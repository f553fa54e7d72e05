#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "play_request.h"
#include "skip_reason.h"

namespace quorlin {

// The engine's other edges, each small enough for a test to fake.

// A bell of today that was due while the program could not ring it (the clock jumped, the
// machine slept or the process stalled past the catch-up).
struct MissedBell
{
    QDate date; // the day the bell was due
    int secondOfDay = 0;
    int task = 0; // from 1
    QString caption;
    bool operator==(const MissedBell&) const = default;
};

// What the scheduler and the playback tell the engine, which passes it on to whoever listens
// (the window, the headless mode, tests).
class EngineEvents
{
public:
    virtual ~EngineEvents() = default;
    // The task now current (from 1), as a firing or a day change moves the grid's cursor;
    // -1 = none.
    virtual void onTaskSelected(int task) = 0;
    // A task fired at its scheduled second of the day.
    virtual void onTaskFired(int task, int secondOfDay) = 0;
    // Some media files of the task do not exist.
    virtual void onTaskFilesMissing(int task) = 0;
    // A message for the user (a balloon in the window, a line in headless mode).
    virtual void onNotice(const QString& text) = 0;
    // The frame the run button's animation shows now.
    virtual void onRunImage(int image) = 0;
    // The day changed and temporary play ended with it.
    virtual void onTemporaryPlayEnded() = 0;
    // Bells that were due and will not ring, in time order; they are never rung late.
    virtual void onBellsMissed(const QList<MissedBell>& bells) = 0;
    // A task due at this second that does not play, and why.
    virtual void onSkipped(int task, int secondOfDay, const SkipReason& reason) = 0;
    // The request of a task reached the task's play limit: it is to be stopped.
    virtual void onPlayLimitReached(RequestId request) = 0;
    // The first tick of a new date, before anything of that day happens.
    virtual void onDayBegan(const QDate& date) = 0;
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
