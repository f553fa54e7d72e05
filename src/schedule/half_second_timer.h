#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace quorlin {

class Clock;

// Calls back on every half second of the wall clock (.000 and .500), re-armed each time so the
// rhythm never drifts and a bell starts within a few milliseconds of its second. For the second
// of a bell made ready ahead, it wakes a little early and then waits for the exact moment, so
// that the event loop's millisecond timers add nothing to the bell's start.
class HalfSecondTimer : public QObject
{
    Q_OBJECT

public:
    HalfSecondTimer(const Clock& clock, std::function<void()> onTick, QObject* parent = nullptr);

    void start();
    void stop();
    // The second to meet exactly; an invalid time for none.
    void setExactSecond(const QDateTime& second);
    // The half seconds between whole seconds are left out while `needed` says no, so that a
    // program without a window wakes once a second when nothing is going on.
    void setHalfSecondsNeeded(std::function<bool()> needed);

private:
    void onTimeout();
    // Arms for the first boundary after `from` (milliseconds since the epoch).
    void arm(qint64 from);

    const Clock& m_clock;
    std::function<void()> m_onTick;
    QTimer m_timer{this};
    std::function<bool()> m_halfSecondsNeeded;
    bool m_running = false;
    bool m_inTick = false;
    // Milliseconds since the epoch, -1 for none: the wall clock's local time is read only where
    // it matters, as reading it costs more than the rest of an idle tick.
    qint64 m_exactSecond = -1;
    qint64 m_waitFor = -1; // the boundary this wake-up waits for exactly
};

} // namespace quorlin
