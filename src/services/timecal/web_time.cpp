/*
 * Extracts six tagged numbers from a time page and builds a local QDateTime from them. A missing
 * tag, a non-number or an impossible date gives NoWebTime(), which callers compare against.
 */
#include "web_time.h"

#include <QRegularExpression>

namespace quorlin {

QDateTime NoWebTime()
{
    // Cannot be mistaken for a parsed time, because parseTimePage accepts only the years 2011 to
    // 2099.
    return QDateTime(QDate(100, 1, 1), QTime(0, 0));
}

QDateTime parseTimePage(const QString& page)
{
    if (!page.contains(QStringLiteral("<year>"))) {
        return NoWebTime();
    }
    // The tags must appear in this order and with this spelling; the lazy gaps may span line
    // breaks.
    static const QRegularExpression pattern(
        QStringLiteral("<year>(.*?)</year>.*?<month>(.*?)</month>.*?<day>(.*?)</day>.*?"
                       "<hour>(.*?)</hour>.*?<minite>(.*?)</minite>.*?<second>(.*?)</second>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(page);
    if (!match.hasMatch()) {
        return NoWebTime();
    }
    int values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        // " 07 " gives 7, while an empty tag fails.
        values[i] = match.captured(i + 1).trimmed().toInt(&ok);
        if (!ok) {
            return NoWebTime();
        }
    }
    const QDate date(values[0], values[1], values[2]);
    const QTime time(values[3], values[4], values[5]);
    // A broken page must not set the clock decades away.
    if (!date.isValid() || !time.isValid() || date.year() < 2011 || date.year() > 2099) {
        return NoWebTime();
    }
    return QDateTime(date, time);
}

} // namespace quorlin
