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
        // The tick may have started something counted in half seconds.
        if (m_skippedHalfSecond && m_timer.isActive() && m_halfSecondsNeeded()) {
            arm();
        }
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

void HalfSecondTimer::setHalfSecondsNeeded(std::function<bool()> needed)
{
    m_halfSecondsNeeded = std::move(needed);
}

void HalfSecondTimer::arm()
{
    // Time zones differ from UTC by whole seconds, so the half seconds fall alike in both.
    const qint64 now = m_clock.msecsSinceEpoch();
    qint64 boundary = now + 500 - now % 500;
    m_skippedHalfSecond =
        boundary % 1000 != 0 && m_halfSecondsNeeded && !m_halfSecondsNeeded();
    if (m_skippedHalfSecond) {
        boundary += 500;
    }
    const int toBoundary = int(boundary - now);
    if (boundary == m_exactSecond && toBoundary > kEarlyMs) {
        m_waitFor = boundary;
        m_timer.start(toBoundary - kEarlyMs);
    } else {
        m_waitFor = -1;
        m_timer.start(toBoundary + kMarginMs);
    }
}

} // namespace quorlin
