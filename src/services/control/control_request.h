#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>

namespace quorlin {

// A command from the same machine to the running engine (a fire panel's relay, a building
// management system, a caretaker's script), one JSON line each way.
struct EmergencyStart
{
    QString file; // "" = the school's alarm
    QString text; // spoken after the alarm; "" = none
    bool operator==(const EmergencyStart&) const = default;
};
struct EmergencyStop
{
    bool operator==(const EmergencyStop&) const = default;
};
// A live announcement from the machine's microphone into zones (none = every zone).
struct LiveStart
{
    QStringList zones;
    bool operator==(const LiveStart&) const = default;
};
struct LiveStop
{
    bool operator==(const LiveStop&) const = default;
};
using ControlRequest = std::variant<EmergencyStart, EmergencyStop, LiveStart, LiveStop>;

// The most a request line may hold; a longer one is refused unread.
constexpr qsizetype kControlLineLimit = 8192;

QByteArray requestLine(const ControlRequest& request);
// The request a line holds, or why it holds none.
std::variant<ControlRequest, QString> parseRequestLine(const QByteArray& line);

// The engine's answer: done, or why not, in the user's words.
struct ControlReply
{
    bool ok = false;
    QString message;
};
QByteArray replyLine(const ControlReply& reply);
ControlReply parseReplyLine(const QByteArray& line);

} // namespace quorlin
