#pragma once

#include <QString>

namespace quorlin {

// The scheduler's state, owned by the engine and changed only through its commands, on the UI
// thread.
struct SchedulerState
{
    bool running = false;
    int nextTaskTime = 0; // seconds of day; 0 = none
    QString nextTaskContent;
    bool refreshPending = false; // while true no task fires and the next-task refresh is due
    qint16 refreshDelay = 0;
    bool holidayShown = false;
    bool tempPlay = false;
    bool signalGiven = false;
    int bannerTick = 0;
    int bannerFrame = 0;
    int tempPlayWeekday = -1; // the weekday temporary play follows: 0 = Sunday … 6; -1 = none
    int shutdownTime = 0;     // seconds of day; 0 = none
    bool shutdownOn = false;  // the timed shutdown is armed
    int signalLeadSeconds = 0;
    int weatherPeriodSeconds = 0; // 0 = no periodic weather request
    bool emergency = false; // the emergency broadcast holds every zone: no bell, signal or shutdown
};

} // namespace quorlin
