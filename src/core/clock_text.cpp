/*
 * Converts between times or dates and the numbers and texts used for them, without any state.
 */
#include "clock_text.h"

#include <QStringList>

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
    // Qt counts Monday as 1 to Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    return date.dayOfWeek() % 7 + 1;
}

QString weekdayName(int weekdayIndex)
{
    static const QStringList names = {QStringLiteral("日"), QStringLiteral("一"),
                                      QStringLiteral("二"), QStringLiteral("三"),
                                      QStringLiteral("四"), QStringLiteral("五"),
                                      QStringLiteral("六")};
    return names.value(weekdayIndex);
}

} // namespace quorlin
