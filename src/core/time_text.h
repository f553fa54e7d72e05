#pragma once

#include <QString>
#include <QTime>

namespace quorlin {

// A typed time as the time list shows it ("08:05:00"), or "" when it is not a time. Full-width
// characters count as their ASCII forms; " . , - + * / \" separate like ":"; seconds may be left
// out; one separator at the very end is ignored.
QString NormaliseTimeText(const QString& text);

// True for a time exactly as the timetable stores it: "HH:MM:SS", hours 00–23, minutes and
// seconds 00–59.
bool isClockText(const QString& text);

// The time offered for an empty or invalid entry: an hour after now, past midnight when needed.
QString defaultTimeText(const QTime& now);

// A time text (hours, minutes, seconds separated by ":"; empty reads as 00:00:00) moved on by
// some minutes, wrapping at midnight, as the time list shows it.
QString increasedTimeText(const QString& time, int minutes);

} // namespace quorlin
