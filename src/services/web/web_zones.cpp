#include "web_zones.h"

#include <QJsonObject>

#include <algorithm>

namespace quorlin {

QJsonArray zonesStatus(const std::vector<Zone>& zones)
{
    QJsonArray list;
    for (const Zone& zone : zones) {
        list.append(QJsonObject{{"name", zone.name}, {"output", zone.output}});
    }
    return list;
}

QString unknownZone(const ZoneChoice& names, const std::vector<Zone>& zones)
{
    for (const QString& name : names) {
        if (std::none_of(zones.begin(), zones.end(),
                         [&name](const Zone& zone) { return zone.name == name; })) {
            return name;
        }
    }
    return {};
}

} // namespace quorlin
