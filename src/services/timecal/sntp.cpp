#include "sntp.h"

#include <QtEndian>

namespace quorlin::sntp {
namespace {

// Seconds from 1900-01-01 (NTP era 0) to 1970-01-01.
constexpr qint64 kEraOffset = 2208988800LL;

qint64 readTimestampMs(const QByteArray& packet, int at)
{
    const auto* p = reinterpret_cast<const uchar*>(packet.constData() + at);
    const quint64 seconds = qFromBigEndian<quint32>(p);
    const quint64 fraction = qFromBigEndian<quint32>(p + 4);
    if (seconds == 0 && fraction == 0) {
        return 0;
    }
    return qint64(seconds - kEraOffset) * 1000 + qint64((fraction * 1000 + (1ULL << 31)) >> 32);
}

} // namespace

QByteArray timestamp(qint64 unixMs)
{
    QByteArray bytes(8, '\0');
    auto* p = reinterpret_cast<uchar*>(bytes.data());
    qToBigEndian<quint32>(quint32(unixMs / 1000 + kEraOffset), p);
    qToBigEndian<quint32>(quint32((quint64(unixMs % 1000) << 32) / 1000), p + 4);
    return bytes;
}

QByteArray request(qint64 sentMs)
{
    QByteArray packet(kPacketSize, '\0');
    packet[0] = char(0x23); // no leap warning, version 4, mode 3 (client)
    packet.replace(40, 8, timestamp(sentMs));
    return packet;
}

std::optional<qint64> offsetMs(const QByteArray& answer, qint64 sentMs, qint64 receivedMs)
{
    if (answer.size() < kPacketSize) {
        return std::nullopt;
    }
    const auto first = uchar(answer[0]);
    const int mode = first & 0x07;
    const int version = (first >> 3) & 0x07;
    const int stratum = uchar(answer[1]);
    if (mode != 4 || version < 3 || stratum == 0 || stratum > 15) {
        return std::nullopt; // not a server reply, or a kiss-of-death
    }
    // The server echoes our transmit time; anything else answers someone else's request.
    if (answer.mid(24, 8) != timestamp(sentMs)) {
        return std::nullopt;
    }
    const qint64 received = readTimestampMs(answer, 32);
    const qint64 transmitted = readTimestampMs(answer, 40);
    if (received == 0 || transmitted == 0) {
        return std::nullopt;
    }
    // Round-trip delay corrected: ((T2 - T1) + (T3 - T4)) / 2.
    return ((received - sentMs) + (transmitted - receivedMs)) / 2;
}

} // namespace quorlin::sntp
