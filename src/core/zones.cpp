#include "zones.h"

#include "settings_file.h"

namespace quorlin {
namespace {

constexpr int kMostZones = 64; // a school's buildings and floors; the section is read no further

} // namespace

std::vector<Zone> readZones(const QString& programDir)
{
    const SettingsFile file(programDir, QStringLiteral("ZONES"));
    std::vector<Zone> zones;
    for (int n = 1; n <= kMostZones; ++n) {
        const QString key = QStringLiteral("Zone") + QString::number(n);
        const QString name = file.read(key).trimmed();
        if (name.isEmpty()) {
            break;
        }
        zones.push_back({name, file.read(QString(key + QStringLiteral("Output"))).trimmed()});
    }
    return zones;
}

bool zonesOverlap(const ZoneChoice& a, const ZoneChoice& b)
{
    if (a.isEmpty() || b.isEmpty()) {
        return true;
    }
    for (const QString& zone : a) {
        if (b.contains(zone)) {
            return true;
        }
    }
    return false;
}

QString zonesCaption(const ZoneChoice& zones)
{
    return zones.isEmpty() ? QStringLiteral("全部分区") : zones.join(u'、');
}

} // namespace quorlin
