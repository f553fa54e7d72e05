#pragma once

#include <QDateTime>

namespace quorlin {

// Where the engine reads the local time; tests and the day plan supply their own.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace quorlin
