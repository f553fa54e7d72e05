#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace quorlin {

class Clock;

// Calls back on every half second of the wall clock (.000 and .500), re-armed each time so the
// rhythm never drifts and a bell starts within a few milliseconds of its second.
class HalfSecondTimer : public QObject
{
    Q_OBJECT

public:
    HalfSecondTimer(const Clock& clock, std::function<void()> onTick, QObject* parent = nullptr);

    void start();
    void stop();

private:
    void arm();

    const Clock& m_clock;
    std::function<void()> m_onTick;
    QTimer m_timer{this};
};

} // namespace quorlin
