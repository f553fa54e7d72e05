#pragma once

#include "core/zones.h"
#include "services/speakers/snapcast_status.h"
#include "web_reply.h"

#include <QJsonArray>

#include <optional>
#include <variant>
#include <vector>

namespace quorlin {

// The school's zones as the page sees them, in one place: each zone's name and its sound output
// as it is configured ("" for the system's default one), in the school's order; a networked
// zone also has why it cannot sound now ("" when it can) and its speaker boxes, each online or
// not, with when it was last seen.
QJsonArray zonesStatus(const std::vector<Zone>& zones, const std::vector<ZoneLink>& links);

// The first of the names that is none of the school's zones; "" when each one is.
QString unknownZone(const ZoneChoice& names, const std::vector<Zone>& zones);

// The zones a request names in "zones", bounded as the page could ever send them; none for
// none or an empty list. Whether they are the school's is checked where the sound plays.
std::variant<std::optional<ZoneChoice>, ApiReply> zonesField(const QJsonObject& request);

} // namespace quorlin
