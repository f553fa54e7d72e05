#pragma once

#include "core/zones.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorlin {

// What the speakers' sound server says of itself: its speaker boxes, the groups they play in and
// the streams it sends.
struct SnapStatus
{
    struct Client
    {
        QString id;
        QString name; // as set on the server, or the box's host name
        QString group;
        bool connected = false;
        qint64 lastSeen = 0; // seconds since the epoch
    };
    struct Group
    {
        QString id;
        QString name;
        QString stream;
        QStringList clients;
    };
    struct Stream
    {
        QString id;
        QString fifo; // the named pipe it reads, for a pipe stream; "" for any other
    };
    std::vector<Client> clients;
    std::vector<Group> groups;
    std::vector<Stream> streams;
};

// Reads the "server" object of a status reply; nothing when it is not one. Reads no more than a
// school could have, however long the reply.
std::optional<SnapStatus> readSnapStatus(const QJsonObject& server);

// A speaker box of a networked zone, as the caretaker sees it.
struct Terminal
{
    QString id;
    QString name;
    bool online = false;
    qint64 lastSeen = 0; // seconds since the epoch; 0 when never seen
    bool operator==(const Terminal&) const = default;
};

// The box as the caretaker named it in the zone, with its own name beside when it has another.
QString terminalCaption(const Terminal& terminal);

// A networked zone as the server serves it: the pipe its sound goes into, its speaker boxes, and
// why it cannot sound now ("" when it can).
struct ZoneLink
{
    QString zone;
    QString fifo;
    QString fault;
    std::vector<Terminal> terminals;
    bool operator==(const ZoneLink&) const = default;
};

// A call that puts the server the way the zones need it.
struct SnapCall
{
    QString method;
    QJsonObject params;
};

struct SpeakerPlan
{
    std::vector<ZoneLink> zones;
    std::vector<SnapCall> calls;
};

// How the networked zones are served by a server in this state: each zone's boxes in one group
// of their own, playing the zone's stream (networked zones take the pipe streams named
// "quorlin…" in the order of their names); the calls that make it so. A box is online while connected and heard from in the
// last few seconds, as a frozen box stays connected long after it stopped playing.
SpeakerPlan planSpeakers(const SnapStatus& status, const std::vector<Zone>& zones, qint64 now);

// The zone's fault when none of its boxes is online.
QString noTerminalOnline(const QString& zone);

} // namespace quorlin
