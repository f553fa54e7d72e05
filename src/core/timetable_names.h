#pragma once

#include <QStringList>

namespace quorlin {

struct SettingsValues;

// The 17 fixed timetable names, in chooser order.
QStringList builtInTimetableNames();

// The items and selections of the four name controls: the timetable chooser, the copy source
// and target and the custom-name list box.
struct TimetableNameLists
{
    QStringList chooser;
    int chooserIndex = 0;
    QStringList copySource;
    int copySourceIndex = 0;
    QStringList copyTarget;
    int copyTargetIndex = 0;
    QStringList customList;
    int customListIndex = -1;
    bool customTicked = false;

    // The active timetable's name: the chooser's selected text.
    QString activeName() const;
};

// A stored index that selects no item falls back to the first one, so a timetable is always
// active instead of a nameless file.
int selectableIndex(int index, const QStringList& items);

// The name controls as the full load sets them from the stored settings.
TimetableNameLists timetableNamesFromSettings(const SettingsValues& settings);

} // namespace quorlin
