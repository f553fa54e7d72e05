/*
 * Turns the server's JSON status into plain lists, then works out from these and the zones what to
 * report and which calls to send. Nothing is kept between calls and nothing is sent from here: the
 * time comes in as an argument and the calls go out as data. A plan holds at most one call for
 * each zone, so a zone that needs both its boxes gathered and its stream set gets there over
 * several rounds of reading and planning. Both steps rely on each box listed in a group also being
 * in the list of clients.
 */
#include "snapcast_status.h"

#include <QJsonArray>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace quorlin {
namespace {

// More than a school's boxes, groups and streams; a reply with more is read this far.
constexpr qsizetype kMostEntries = 1024;
// A box not heard from for longer is offline, even while its connection stays open.
constexpr qint64 kSilentSeconds = 5;

// A missing key or a value that is not a string gives ""; longer text is cut, which bounds what
// one name can take up.
QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1StringView(key)).toString().left(256);
}

QJsonArray entries(const QJsonObject& object, const char* key)
{
    const QJsonArray all = object.value(QLatin1StringView(key)).toArray();
    if (all.size() <= kMostEntries) {
        return all;
    }
    QJsonArray some;
    for (qsizetype i = 0; i < kMostEntries; ++i) {
        some.append(all.at(i));
    }
    return some;
}

// The boxes a zone names, each by its id, its name, or its group's name or id.
QStringList clientsNamed(const SnapStatus& status, const QStringList& names)
{
    QStringList ids;
    auto add = [&ids](const QString& id) {
        if (!ids.contains(id)) {
            ids.append(id);
        }
    };
    for (const QString& name : names) {
        bool found = false;
        for (const SnapStatus::Group& group : status.groups) {
            // A group without a name is passed over, even when the zone gives its id.
            if (!group.name.isEmpty() && (group.name == name || group.id == name)) {
                for (const QString& id : group.clients) {
                    add(id);
                }
                found = true;
            }
        }
        for (const SnapStatus::Client& client : status.clients) {
            // Once a group has matched, single boxes are not looked at, so a group's name wins
            // over a box's. Without a group, every box with that name is taken, not just the
            // first.
            if (!found && (client.id == name || client.name == name)) {
                add(client.id);
            }
        }
    }
    return ids;
}

// The pointer leads into `status` and holds only while that lives unchanged; the same goes for
// groupOf().
const SnapStatus::Client* clientOf(const SnapStatus& status, const QString& id)
{
    const auto found = std::find_if(status.clients.begin(), status.clients.end(),
                                    [&id](const SnapStatus::Client& c) { return c.id == id; });
    return found == status.clients.end() ? nullptr : &*found;
}

const SnapStatus::Group* groupOf(const SnapStatus& status, const QString& id)
{
    const auto found = std::find_if(status.groups.begin(), status.groups.end(),
                                    [&id](const SnapStatus::Group& g) { return g.id == id; });
    return found == status.groups.end() ? nullptr : &*found;
}

} // namespace

std::optional<SnapStatus> readSnapStatus(const QJsonObject& server)
{
    // Empty arrays pass, as a server may have no boxes yet; a missing one means this is no status.
    if (!server.value(QLatin1StringView("groups")).isArray() ||
        !server.value(QLatin1StringView("streams")).isArray()) {
        return std::nullopt;
    }
    SnapStatus status;
    for (const QJsonValue& groupValue : entries(server, "groups")) {
        const QJsonObject groupObject = groupValue.toObject();
        SnapStatus::Group group{text(groupObject, "id"), text(groupObject, "name"),
                                text(groupObject, "stream_id"), {}};
        for (const QJsonValue& clientValue : entries(groupObject, "clients")) {
            const QJsonObject clientObject = clientValue.toObject();
            const QJsonObject config = clientObject.value(QLatin1StringView("config")).toObject();
            const QJsonObject host = clientObject.value(QLatin1StringView("host")).toObject();
            SnapStatus::Client client{text(clientObject, "id"), text(config, "name"), group.id,
                                      clientObject.value(QLatin1StringView("connected")).toBool(),
                                      qint64(clientObject.value(QLatin1StringView("lastSeen"))
                                                 .toObject()
                                                 .value(QLatin1StringView("sec"))
                                                 .toDouble())};
            if (client.name.isEmpty()) {
                client.name = text(host, "name");
            }
            // The limit here is on all groups together. entries() bounds each array alone, which
            // would still let through 1024 groups of 1024 boxes, over a million.
            if (client.id.isEmpty() || status.clients.size() >= std::size_t(kMostEntries)) {
                continue;
            }
            // Added to the group and to the client list together, or to neither: planSpeakers()
            // looks up a group's boxes without checking for null.
            group.clients.append(client.id);
            status.clients.push_back(client);
        }
        status.groups.push_back(group);
    }
    for (const QJsonValue& streamValue : entries(server, "streams")) {
        const QJsonObject stream = streamValue.toObject();
        const QJsonObject uri = stream.value(QLatin1StringView("uri")).toObject();
        // The path arrives percent-encoded, "/tmp/a%20b" for "/tmp/a b", and is decoded to name
        // the real file. An empty fifo keeps other kinds of stream out of the plan.
        status.streams.push_back({text(stream, "id"), text(uri, "scheme") == u"pipe"
                                                          ? QUrl::fromPercentEncoding(
                                                                text(uri, "path").toUtf8())
                                                          : QString()});
    }
    return status;
}

QString terminalCaption(const Terminal& terminal)
{
    // Both texts go in with a single arg() call, so a "%2" inside an id is not taken for a place
    // to fill.
    return terminal.name.isEmpty() || terminal.name == terminal.id
               ? terminal.id
               : QStringLiteral("%1（%2）").arg(terminal.id, terminal.name);
}

QString noTerminalOnline(const QString& zone)
{
    return QStringLiteral("分区“%1”的终端都不在线").arg(zone);
}

SpeakerPlan planSpeakers(const SnapStatus& status, const std::vector<Zone>& zones, qint64 now)
{
    // The program's own streams, by their names: the server's other streams (a radio, the one a
    // new box joins) are none of its business.
    std::vector<const SnapStatus::Stream*> pipes;
    for (const SnapStatus::Stream& stream : status.streams) {
        if (!stream.fifo.isEmpty() && stream.id.startsWith(u"quorlin")) {
            pipes.push_back(&stream);
        }
    }
    // Sorted so that a zone keeps its stream whatever order the server lists them in. The order is
    // by character, not by number: "quorlin10" comes before "quorlin2".
    std::sort(pipes.begin(), pipes.end(),
              [](const auto* a, const auto* b) { return a->id < b->id; });

    SpeakerPlan plan;
    QSet<QString> claimed; // a box named by two zones plays in the first
    std::size_t nextPipe = 0;
    for (const Zone& zone : zones) {
        const QStringList names = networkedSpeakers(zone.output);
        if (names.isEmpty()) {
            continue;
        }
        ZoneLink link{zone.name, {}, {}, {}};
        QStringList ids;
        for (const QString& id : clientsNamed(status, names)) {
            if (!claimed.contains(id)) {
                claimed.insert(id);
                ids.append(id);
            }
        }
        bool anyOnline = false;
        for (const QString& id : ids) {
            const SnapStatus::Client* client = clientOf(status, id);
            // With now at 100, a box last heard from at 95 is online and one at 94 is not. One
            // never heard from has 0 and so counts as offline.
            const bool online = client->connected && now - client->lastSeen <= kSilentSeconds;
            anyOnline = anyOnline || online;
            link.terminals.push_back({id, client->name, online, client->lastSeen});
        }
        // A box named that the server has never seen (not set up yet, or misspelt) is shown too.
        for (const QString& name : names) {
            // Asked without regard to `claimed`: a box that already plays in an earlier zone is
            // known to the server and must not be listed here as never seen.
            if (clientsNamed(status, {name}).isEmpty()) {
                link.terminals.push_back({name, {}, false, 0});
            }
        }
        if (nextPipe >= pipes.size()) {
            link.fault =
                QStringLiteral("网络音箱服务器没有空闲的 quorlin 流给分区“%1”").arg(zone.name);
            plan.zones.push_back(link);
            continue;
        }
        // A networked zone takes its pipe even when none of its boxes is online; otherwise the
        // zones after it would change streams whenever its boxes came or went.
        const SnapStatus::Stream& stream = *pipes[nextPipe++];
        link.fifo = stream.fifo;
        if (!anyOnline) {
            link.fault = noTerminalOnline(zone.name);
        }
        plan.zones.push_back(link);
        if (ids.isEmpty()) {
            continue;
        }
        // The first box's group becomes the zone's. Say the zone has boxes a and b, with a in G1
        // beside c, and b in G2: this round asks for G1 to hold a and b, the next finds them there
        // and sets the stream if it differs, and the one after has no call to make.
        const SnapStatus::Group* group = groupOf(status, clientOf(status, ids.front())->group);
        QStringList members = group->clients;
        QStringList wanted = ids;
        // Only membership counts, so copies are sorted to compare; `ids` keeps the zone's order.
        // Offline boxes are in it too, so a box dropping out does not regroup the rest.
        members.sort();
        wanted.sort();
        if (members != wanted) {
            // The stream is set once the group is the zone's alone.
            plan.calls.push_back({QStringLiteral("Group.SetClients"),
                                  {{"id", group->id}, {"clients", QJsonArray::fromStringList(ids)}}});
        } else if (group->stream != stream.id) {
            plan.calls.push_back({QStringLiteral("Group.SetStream"),
                                  {{"id", group->id}, {"stream_id", stream.id}}});
        }
    }
    return plan;
}

} // namespace quorlin
