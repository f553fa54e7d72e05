#pragma once

#include <QDateTime>

namespace quorlin {

// Where the engine reads the local time; tests and the day plan supply their own.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same moment as milliseconds since the epoch; cheaper where no time zone is involved.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
    // Blocks until that moment, to the microsecond where the clock can; clocks that are not the
    // wall clock have nothing to wait for.
    virtual void sleepUntil(qint64 msecsSinceEpoch) const { Q_UNUSED(msecsSinceEpoch); }
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    void sleepUntil(qint64 msecsSinceEpoch) const override;
};

} // namespace quorlin
