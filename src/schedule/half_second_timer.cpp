#include "half_second_timer.h"

#include "clock.h"

namespace quorlin {
namespace {

// Wake a little after the boundary, never just before it.
constexpr int kMarginMs = 2;
// Before an exact second: early enough that a late timer still finds the moment ahead.
constexpr int kEarlyMs = 5;

} // namespace

HalfSecondTimer::HalfSecondTimer(const Clock& clock, std::function<void()> onTick, QObject* parent)
    : QObject(parent), m_clock(clock), m_onTick(std::move(onTick))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_waitFor >= 0) {
            m_clock.sleepUntil(m_waitFor);
        }
        arm();
        m_onTick();
    });
}

void HalfSecondTimer::start()
{
    arm();
}

void HalfSecondTimer::stop()
{
    m_timer.stop();
}

void HalfSecondTimer::setExactSecond(const QDateTime& second)
{
    m_exactSecond = second.isValid() ? second.toMSecsSinceEpoch() : -1;
    if (m_timer.isActive()) {
        arm();
    }
}

void HalfSecondTimer::arm()
{
    // Time zones differ from UTC by whole seconds, so the half seconds fall alike in both.
    const qint64 now = m_clock.msecsSinceEpoch();
    const int toBoundary = 500 - int(now % 500);
    const qint64 boundary = now + toBoundary;
    if (boundary == m_exactSecond && toBoundary > kEarlyMs) {
        m_waitFor = boundary;
        m_timer.start(toBoundary - kEarlyMs);
    } else {
        m_waitFor = -1;
        m_timer.start(toBoundary + kMarginMs);
    }
}

} // namespace quorlin
