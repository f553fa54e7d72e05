#pragma once

#include <QDBusConnection>
#include <QDateTime>

#include <functional>

namespace quorlin {

// What came of an attempt to set the clock.
struct ClockSetResult
{
    enum class Outcome
    {
        Set,
        AutoSyncOn, // the system keeps its own time (NTP) and will not take ours
        Refused,
    };
    Outcome outcome = Outcome::Set;
    QString reason; // why it was refused, in words for the user
};

// The refusal timedated answers with an error of this name and message.
ClockSetResult timedatedRefusal(const QString& errorName, const QString& message);

// Setting the machine's clock.
class ClockSetter
{
public:
    virtual ~ClockSetter() = default;
    // Sets the clock to `time` (local time); `done` learns what came of it.
    virtual void setTime(const QDateTime& time, std::function<void(ClockSetResult)> done) = 0;
};

// systemd-timedated's SetTime over the system bus; interactive, so the desktop may ask the user
// for the right to change the clock. A refusal is logged.
class TimedatedClockSetter : public ClockSetter
{
public:
    explicit TimedatedClockSetter(const QDBusConnection& bus = QDBusConnection::systemBus());

    void setTime(const QDateTime& time, std::function<void(ClockSetResult)> done) override;

private:
    QDBusConnection m_bus;
};

} // namespace quorlin
