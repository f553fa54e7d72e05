#pragma once

#include "atomic_file.h"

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
// Why the zones cannot be kept as they are ("" when they can): each needs a name of its own,
// without the characters that separate zones where they are stored and shown.
QString zonesProblem(const std::vector<Zone>& zones);
// Keeps the zones in the settings file in one write; the numbers after them are cleared.
WriteResult writeZones(const QString& programDir, const std::vector<Zone>& zones);

// A task's choice of zones: empty plays in every zone.
using ZoneChoice = QStringList;

// Whether two choices share a zone; every zone shares with any choice.
bool zonesOverlap(const ZoneChoice& a, const ZoneChoice& b);
// The choice as the grid and the plan show it.
QString zonesCaption(const ZoneChoice& zones);

} // namespace quorlin
