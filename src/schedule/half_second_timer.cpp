#include "half_second_timer.h"

#include "clock.h"

#include <algorithm>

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
    connect(&m_timer, &QTimer::timeout, this, &HalfSecondTimer::onTimeout);
}

void HalfSecondTimer::start()
{
    m_running = true;
    arm(m_clock.msecsSinceEpoch());
}

void HalfSecondTimer::stop()
{
    m_running = false;
    m_timer.stop();
}

void HalfSecondTimer::setExactSecond(const QDateTime& second)
{
    m_exactSecond = second.isValid() ? second.toMSecsSinceEpoch() : -1;
    if (m_running && !m_inTick) { // a tick arms afresh when it ends
        arm(m_clock.msecsSinceEpoch());
    }
}

void HalfSecondTimer::setHalfSecondsNeeded(std::function<bool()> needed)
{
    m_halfSecondsNeeded = std::move(needed);
}

void HalfSecondTimer::onTimeout()
{
    qint64 woke = m_clock.msecsSinceEpoch();
    // Only the few milliseconds it woke early: a clock set back meanwhile must not hold the
    // program until the moment comes round again.
    if (m_waitFor > woke && m_waitFor - woke <= kEarlyMs + kMarginMs) {
        m_clock.sleepUntil(m_waitFor);
        woke = m_waitFor;
    }
    m_inTick = true;
    m_onTick();
    m_inTick = false;
    // From the moment it woke, not from the end of the tick: after a long tick the boundary
    // it overran comes at once instead of being left out. Armed after the tick, the timer sees
    // what the tick started (a bell, a limit) and the second it armed.
    if (m_running) {
        arm(woke);
    }
}

void HalfSecondTimer::arm(qint64 from)
{
    // Time zones differ from UTC by whole seconds, so the half seconds fall alike in both.
    qint64 boundary = from + 500 - from % 500;
    if (boundary % 1000 != 0 && m_halfSecondsNeeded && !m_halfSecondsNeeded()) {
        boundary += 500;
    }
    const qint64 toBoundary = boundary - m_clock.msecsSinceEpoch();
    if (boundary == m_exactSecond && toBoundary > kEarlyMs) {
        m_waitFor = boundary;
        m_timer.start(int(toBoundary - kEarlyMs));
    } else {
        m_waitFor = -1;
        m_timer.start(int(std::max<qint64>(toBoundary + kMarginMs, 0)));
    }
}

} // namespace quorlin
