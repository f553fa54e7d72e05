#include "half_second_timer.h"

#include "clock.h"

namespace quorlin {
namespace {

// Wake a little after the boundary, never just before it.
constexpr int kMarginMs = 2;

} // namespace

HalfSecondTimer::HalfSecondTimer(const Clock& clock, std::function<void()> onTick, QObject* parent)
    : QObject(parent), m_clock(clock), m_onTick(std::move(onTick))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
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

void HalfSecondTimer::arm()
{
    const int ms = m_clock.now().time().msec();
    m_timer.start(500 - ms % 500 + kMarginMs);
}

} // namespace quorlin
