#pragma once

#include "schedule/day_plan.h"

#include <QDate>
#include <QHash>
#include <QObject>

#include <optional>
#include <vector>

namespace quorlin {

// Day plans for the page, made as --plan makes them. Simulating a day takes the better part of a
// second, too long for the thread that rings the bells, so plans are made on a worker and kept
// until the table changes.
class WebPlans : public QObject
{
    Q_OBJECT

public:
    explicit WebPlans(QString programDir, QObject* parent = nullptr)
        : QObject(parent), m_programDir(std::move(programDir))
    {
    }

    // The timetable or the calendar changed: every plan is made anew.
    void forget();
    // The plan of a day; nullopt while it is being made.
    std::optional<std::vector<PlannedFiring>> plan(const QDate& date);

private:
    QString m_programDir;
    int m_generation = 0; // plans of an older table are dropped when they arrive
    QHash<QDate, std::vector<PlannedFiring>> m_ready;
    QList<QDate> m_pending;
};

} // namespace quorlin
