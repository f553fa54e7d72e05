#include "clock_text.h"

namespace quorlin {

QString FormatClock(int seconds)
{
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0')); };
    return two(seconds / 3600) + u':' + two(seconds % 3600 / 60) + u':' + two(seconds % 60);
}

int secondsOfDay(const QTime& time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

int weekdayNumber(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}

} // namespace quorlin
