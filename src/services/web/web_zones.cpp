#include "web_zones.h"

#include <QJsonObject>

namespace quorlin {

QJsonArray zonesStatus(const std::vector<Zone>& zones)
{
    QJsonArray list;
    for (const Zone& zone : zones) {
        list.append(QJsonObject{{"name", zone.name}, {"output", zone.output}});
    }
    return list;
}

} // namespace quorlin
