#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quorlin {

// A part of the school's speakers that hears its own bells (a teaching block, the dormitory,
// the playground): its name and the output that reaches it, a sound output as the player names
// it ("" = the default one).
struct Zone
{
    QString name;
    QString output;
    bool operator==(const Zone&) const = default;
};

// The school's zones, from the settings file's "ZONES" section (Zone1, Zone1Output, Zone2, …,
// up to the first number without a name). None: the program has the one output it always had.
std::vector<Zone> readZones(const QString& programDir);

// A task's choice of zones: empty plays in every zone.
using ZoneChoice = QStringList;

// Whether two choices share a zone; every zone shares with any choice.
bool zonesOverlap(const ZoneChoice& a, const ZoneChoice& b);
// The choice as the grid and the plan show it.
QString zonesCaption(const ZoneChoice& zones);

} // namespace quorlin
