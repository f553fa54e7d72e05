#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace quorlin {

// SNTP (RFC 4330) messages: the client request and the check of the server's answer.
namespace sntp {

constexpr int kPacketSize = 48;

// A client request whose transmit timestamp is `sent` (milliseconds since the Unix epoch).
QByteArray request(qint64 sentMs);

// The clock offset in milliseconds from the answer to a request sent at `sentMs` and received
// at `receivedMs` (both by the local clock), or nullopt when the answer is not a valid server
// reply to that request (wrong size, mode or version, a kiss-of-death, no transmit time).
std::optional<qint64> offsetMs(const QByteArray& answer, qint64 sentMs, qint64 receivedMs);

// Encodes milliseconds since the Unix epoch as a 64-bit NTP timestamp (for servers in tests).
QByteArray timestamp(qint64 unixMs);

} // namespace sntp
} // namespace quorlin
