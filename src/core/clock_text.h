#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace quorlin {

// Seconds as "hh:mm:ss"; hours are not wrapped at 24 (90000 gives "25:00:00").
QString FormatClock(int seconds);

// Seconds since midnight of a local time, 0 … 86399.
int secondsOfDay(const QTime& time);

// Weekday number of a date: 1 = Sunday, 2 = Monday … 7 = Saturday.
int weekdayNumber(const QDate& date);

// A weekday as the program writes it: 0 = Sunday "日", 1 = Monday "一" … 6 = Saturday "六"
// ("星期" before it for the full name); empty for any other index.
QString weekdayName(int weekdayIndex);

} // namespace quorlin
