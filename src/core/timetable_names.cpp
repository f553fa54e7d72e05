/*
 * Builds the contents and selections of the timetable name controls from the settings. Either the
 * fixed names or the stored custom ones fill the chooser and both copy lists, and the stored index
 * is then checked against the list it selects from.
 */
#include "timetable_names.h"

#include "settings_values.h"

namespace quorlin {

int selectableIndex(int index, const QStringList& items)
{
    // An empty list also gives 0, which selects nothing there; activeName then returns an empty
    // string.
    return index >= 0 && index < items.size() ? index : 0;
}

QStringList builtInTimetableNames()
{
    QStringList names = {QStringLiteral("春季作息表"),     QStringLiteral("夏季作息表"),
                         QStringLiteral("秋季作息表"),     QStringLiteral("冬季作息表"),
                         QStringLiteral("期中考试作息表"), QStringLiteral("期末考试作息表")};
    for (int n = 7; n <= 17; ++n) {
        names.append(QStringLiteral("第%1套作息表").arg(n));
    }
    return names;
}

QString TimetableNameLists::activeName() const
{
    return chooser.value(chooserIndex);
}

TimetableNameLists timetableNamesFromSettings(const SettingsValues& settings)
{
    TimetableNameLists lists;
    lists.chooser = lists.copySource = lists.copyTarget = builtInTimetableNames();
    // With the custom option on but no stored name, the fixed names stay as they are.
    if (settings.customNames && !settings.customNameList.isEmpty()) {
        lists.chooser = lists.copySource = lists.copyTarget = lists.customList =
            settings.customNameList;
        // Without custom names in use this line is skipped, so the list box stays empty with index
        // −1.
        lists.customListIndex = selectableIndex(settings.timetableIndex, lists.customList);
    }
    lists.customTicked = settings.customNames;
    // With 17 names a stored index of 16 is kept, while 17 or −1 becomes 0.
    lists.chooserIndex = selectableIndex(settings.timetableIndex, lists.chooser);
    lists.copySourceIndex = selectableIndex(settings.timetableIndex, lists.copySource);
    lists.copyTargetIndex = 0;
    return lists;
}

} // namespace quorlin
