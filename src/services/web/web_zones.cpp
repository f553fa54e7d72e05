/*
 * Turns zones into JSON for the page and reads the page's choice of zones back. zonesStatus joins
 * the configured zones with the links by zone name, zonesField takes the choice out of a request,
 * and unknownZone finds a chosen name the configuration does not have. The functions keep no
 * state, so their order does not matter.
 */
#include "web_zones.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace quorlin {

QJsonArray zonesStatus(const std::vector<Zone>& zones, const std::vector<ZoneLink>& links)
{
    QJsonArray list;
    for (const Zone& zone : zones) {
        QJsonObject shown{{"name", zone.name}, {"output", zone.output}};
        // A zone without a link gets neither "fault" nor "terminals", which tells it from a
        // networked zone with an empty list of terminals.
        for (const ZoneLink& link : links) {
            if (link.zone != zone.name) {
                continue;
            }
            QJsonArray terminals;
            for (const Terminal& terminal : link.terminals) {
                terminals.append(QJsonObject{
                    {"id", terminal.id},
                    {"name", terminal.name},
                    {"online", terminal.online},
                    {"lastSeen", terminal.lastSeen > 0
                                     ? QDateTime::fromSecsSinceEpoch(terminal.lastSeen)
                                           .toString(Qt::ISODate)
                                     : QString()}});
            }
            shown.insert(QStringLiteral("fault"), link.fault);
            shown.insert(QStringLiteral("terminals"), terminals);
        }
        list.append(shown);
    }
    return list;
}

QString unknownZone(const ZoneChoice& names, const std::vector<Zone>& zones)
{
    // An empty choice has no name to fail, so it passes as known.
    for (const QString& name : names) {
        if (std::none_of(zones.begin(), zones.end(),
                         [&name](const Zone& zone) { return zone.name == name; })) {
            return name;
        }
    }
    return {};
}

std::variant<std::optional<ZoneChoice>, ApiReply> zonesField(const QJsonObject& request)
{
    const QJsonValue value = request.value(QStringLiteral("zones"));
    // Only a missing field ends here; a JSON null is a value and goes through zoneNamesOf.
    if (value.isUndefined()) {
        return std::nullopt;
    }
    const auto names = zoneNamesOf(value);
    if (const auto* why = std::get_if<QString>(&names)) {
        return apiError(400, *why);
    }
    const ZoneChoice& zones = std::get<ZoneChoice>(names);
    return zones.isEmpty() ? std::nullopt : std::optional(zones);
}

} // namespace quorlin
