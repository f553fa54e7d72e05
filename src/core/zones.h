#pragma once

#include "atomic_file.h"

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

class QJsonValue;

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

// The sound server that sends networked zones their sound: where its control port is, and how
// far ahead of the speakers it sends (its buffer), which is how early a bell must be fed to it.
struct SpeakerServer
{
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 1705;
    int bufferMs = 1000;
    bool operator==(const SpeakerServer&) const = default;
};
// Reads "host:port", or a host alone on the default port, into `server`; false (and `server`
// as it was) when it is neither.
bool readServerAddress(const QString& address, SpeakerServer& server);
// From the "ZONES" section's SnapServer (host:port) and SnapBuffer (milliseconds); what is
// missing or unreadable keeps the server's own defaults.
SpeakerServer readSpeakerServer(const QString& programDir);

// The school's zones, from the settings file's "ZONES" section (Zone1, Zone1Output, Zone2, …,
// up to the first number without a name). None: the program has the one output it always had.
std::vector<Zone> readZones(const QString& programDir);
// Why the zones cannot be kept as they are ("" when they can): each needs a name of its own,
// without the characters that separate zones where they are stored and shown.
QString zonesProblem(const std::vector<Zone>& zones);
// Keeps the zones in the settings file in one write; the numbers after them are cleared. The
// speakers' server is kept with them when a zone is networked.
WriteResult writeZones(const QString& programDir, const std::vector<Zone>& zones,
                       const SpeakerServer& server = {});

// The speakers a zone's output names on the network: its output is "snapcast:" and the speaker
// boxes' ids or a speaker group's name, separated by commas. None for a zone on a local output.
QStringList networkedSpeakers(const QString& output);


// A task's choice of zones: empty plays in every zone.
using ZoneChoice = QStringList;

// Whether two choices share a zone; every zone shares with any choice.
bool zonesOverlap(const ZoneChoice& a, const ZoneChoice& b);
// The choice as the grid and the plan show it.
QString zonesCaption(const ZoneChoice& zones);
// Zone names sent from outside (the office page, the control socket) as a JSON list, bounded as
// a school could ever name them: at most 64 names of 1 to 64 characters; why not, when they are
// not. Whether they are the school's is checked where the sound plays.
std::variant<ZoneChoice, QString> zoneNamesOf(const QJsonValue& value);

} // namespace quorlin
