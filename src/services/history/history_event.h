#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace quorlin {

// How a moment is stored in the database: text that sorts in time order.
inline const QString kStoredTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// What the ring history records.
enum class HistoryKind {
    Rang,              // a scheduled bell began to sound
    Finished,          // what a task played came to its end
    Stopped,           // stopped before its end; the reason says by whom
    Failed,            // a file could not be played
    Skipped,           // due but not played (weather, day off, another task on the same second)
    Missed,            // due while the program could not ring it
    PlayedNow,         // played by hand, outside the timetable
    SchedulingStarted,
    SchedulingStopped,
    TimetableLoaded,
    SettingsChanged,
    DayOff, // the calendar makes the day a day off; the reason is the holiday's name
    EmergencyStarted, // the reason says from where (窗口, 网页, 命令行)
    EmergencyStopped,
    LiveStarted, // a live announcement; the reason says who speaks and into which zones
    LiveEnded,   // the reason says who spoke, how long, and who stopped it or why it failed
};

// The stored and printed name of a kind ("rang", "failed", …).
QString kindName(HistoryKind kind);
std::optional<HistoryKind> kindFromName(const QString& name);
// A kind that tells of something going wrong, for the "problems only" view and the summary.
bool isProblem(HistoryKind kind);

struct HistoryEvent
{
    QDateTime at; // the scheduled second, or the moment of the action
    HistoryKind kind = HistoryKind::Rang;
    int task = 0; // from 1; 0 when no task is concerned
    QString taskName;
    QString item;
    QString timetable;
    int latenessMs = -1; // from the scheduled second to the first sound; −1 when not measured
    QString reason;
    QString taskId; // the task's identity, which its number is not once other tasks change
    QString zone;   // the zone a bell rang or failed in; "" for a school without zones
    bool operator==(const HistoryEvent&) const = default;
};

// The item and the reason as one text ("坏.mp3：unrecognized file format"), either alone when
// the other is empty.
QString itemAndReason(const HistoryEvent& event);

} // namespace quorlin

Q_DECLARE_METATYPE(quorlin::HistoryEvent)
