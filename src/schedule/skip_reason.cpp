/*
 * Turns the kind of a skip into the words shown, and recognises an overtaken bell from those words
 * alone.
 */
#include "skip_reason.h"

#include "core/clock_text.h"

namespace quorlin {
namespace {
// Both written and matched: with other wording here, reasons stored earlier would no longer be
// recognised.
const QString kStalled = QStringLiteral("（程序停顿）");
} // namespace

QString SkipReason::text() const
{
    switch (kind) {
    case Kind::SameSecond:
        return QStringLiteral("与任务“%1”在同一秒").arg(detail);
    case Kind::Overtaken:
        return QStringLiteral("被 %1 的任务取代").arg(FormatClock(second)) + kStalled;
    case Kind::SilentHours:
        return QStringLiteral("静音时段：") + detail;
    case Kind::NoRainList:
        return QStringLiteral("天气不宜，没有雨天的替代");
    case Kind::Held:
        return detail;
    }
    return {};
}

bool isOvertakenReason(const QString& reason)
{
    return reason.endsWith(kStalled);
}

} // namespace quorlin
