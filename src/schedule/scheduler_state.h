#pragma once

#include <QString>

namespace quorlin {

// The scheduler's state, owned by the engine and read and written on the UI thread only.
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
    int shutdownTime = 0; // seconds of day; 0 = off
    int signalLeadSeconds = 0;
    int weatherPeriodSeconds = 0; // 0 = no periodic weather request
};

} // namespace quorlin
