#include "history_event.h"

#include <array>

namespace quorlin {
namespace {

constexpr std::array<std::pair<HistoryKind, const char*>, 16> kNames{{
    {HistoryKind::Rang, "rang"},
    {HistoryKind::Finished, "finished"},
    {HistoryKind::Stopped, "stopped"},
    {HistoryKind::Failed, "failed"},
    {HistoryKind::Skipped, "skipped"},
    {HistoryKind::Missed, "missed"},
    {HistoryKind::PlayedNow, "played-now"},
    {HistoryKind::SchedulingStarted, "scheduling-started"},
    {HistoryKind::SchedulingStopped, "scheduling-stopped"},
    {HistoryKind::TimetableLoaded, "timetable-loaded"},
    {HistoryKind::SettingsChanged, "settings-changed"},
    {HistoryKind::DayOff, "day-off"},
    {HistoryKind::EmergencyStarted, "emergency-started"},
    {HistoryKind::EmergencyStopped, "emergency-stopped"},
    {HistoryKind::LiveStarted, "live-started"},
    {HistoryKind::LiveEnded, "live-ended"},
}};

} // namespace

QString kindName(HistoryKind kind)
{
    for (const auto& [k, name] : kNames) {
        if (k == kind) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

// The comparison is exact, including case, so "Rang" gives no kind while "rang" does.
std::optional<HistoryKind> kindFromName(const QString& name)
{
    for (const auto& [k, text] : kNames) {
        if (name == QLatin1String(text)) {
            return k;
        }
    }
    return std::nullopt;
}

bool isProblem(HistoryKind kind)
{
    return kind == HistoryKind::Failed || kind == HistoryKind::Missed ||
           kind == HistoryKind::Skipped;
}

QString itemAndReason(const HistoryEvent& event)
{
    return event.item.isEmpty() || event.reason.isEmpty()
               ? event.item + event.reason
               : event.item + QStringLiteral("：") + event.reason;
}

} // namespace quorlin
