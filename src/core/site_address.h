#pragma once

#include <QString>

namespace quorlin {

// An http or https address with a host ("https://tianqi.example/"), as the weather site, the time
// page and the help site are given.
bool isWebAddress(const QString& text);

// A host name or IPv4 address with an optional port ("ntp.example.cn", "10.0.0.1:123"), as the
// NTP server is given.
bool isHostAndPort(const QString& text);

} // namespace quorlin
