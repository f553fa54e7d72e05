#pragma once

#include <QDBusConnection>
#include <QDateTime>

#include <functional>

namespace quorlin {

// Setting the machine's clock.
class ClockSetter
{
public:
    virtual ~ClockSetter() = default;
    // Sets the clock to `time` (local time); `done` learns whether it was set.
    virtual void setTime(const QDateTime& time, std::function<void(bool)> done) = 0;
};

// systemd-timedated's SetTime over the system bus; interactive, so the desktop may ask the user
// for the right to change the clock. A refusal is logged.
class TimedatedClockSetter : public ClockSetter
{
public:
    explicit TimedatedClockSetter(const QDBusConnection& bus = QDBusConnection::systemBus());

    void setTime(const QDateTime& time, std::function<void(bool)> done) override;

private:
    QDBusConnection m_bus;
};

} // namespace quorlin
