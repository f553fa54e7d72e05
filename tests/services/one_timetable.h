#pragma once

#include "services/web/web_host.h"

namespace quorlin::test {

// What the page asks of the program around it: one timetable, and the school's zones, none
// unless a test gives some.
struct OneTimetable : WebHost
{
    std::vector<Zone> schoolZones;
    std::vector<ZoneLink> links;

    QStringList timetableNames() const override { return {QStringLiteral("春季作息表")}; }
    int activeTimetable() const override { return 0; }
    QString activateTimetable(int) override { return {}; }
    QString setTemporaryWeekday(int) override { return {}; }
    const std::vector<Zone>& zones() const override { return schoolZones; }
    std::vector<ZoneLink> speakerLinks() const override { return links; }
    QStringList emergencies; // "start TEXT by", "stop by"
    QString emergencyRefusal; // why a start is refused; none unless a test gives one
    QString startEmergency(const QString& text, const QString& by) override
    {
        emergencies.append(QStringLiteral("start %1 %2").arg(text, by));
        return emergencyRefusal;
    }
    void stopEmergency(const QString& by) override { emergencies.append("stop " + by); }
    QStringList lives;    // "start ITEM by ZONES", "stop by"
    QString liveRefusal;  // why a start is refused
    std::function<void(const QString&)> liveEnded;
    QString startLive(const QStringList& zones, const QString& item, const QString& by,
                      std::function<void(const QString& how)> ended) override
    {
        lives.append(QStringLiteral("start %1 %2 %3").arg(item, by, zones.join(u',')));
        if (liveRefusal.isEmpty()) {
            liveEnded = std::move(ended);
        }
        return liveRefusal;
    }
    void stopLive(const QString& by) override { lives.append("stop " + by); }
};

} // namespace quorlin::test
