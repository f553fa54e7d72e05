#include "zones.h"

#include "settings_file.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorlin {
namespace {

constexpr int kMostZones = 64; // a school's buildings and floors; the section is read no further
const QString kSection = QStringLiteral("ZONES");

QString nameKey(int n)
{
    return QStringLiteral("Zone") + QString::number(n);
}

} // namespace

QString zonesProblem(const std::vector<Zone>& zones)
{
    if (zones.size() > std::size_t(kMostZones)) {
        return QStringLiteral("分区最多 %1 个").arg(kMostZones);
    }
    QStringList seen;
    for (const Zone& zone : zones) {
        const QString name = zone.name.trimmed();
        if (name.isEmpty()) {
            return QStringLiteral("每个分区都要有名称");
        }
        if (name.contains(QRegularExpression(QStringLiteral("[;、=\\[\\]\\p{Cc}]")))) {
            return QStringLiteral("分区名称“%1”不能含有 ; 、 = [ ] 或控制字符").arg(name);
        }
        if (seen.contains(name)) {
            return QStringLiteral("有两个分区都叫“%1”").arg(name);
        }
        seen.append(name);
    }
    return {};
}

WriteResult writeZones(const QString& programDir, const std::vector<Zone>& zones)
{
    if (const QString problem = zonesProblem(zones); !problem.isEmpty()) {
        return {problem};
    }
    const SettingsFile file(programDir, kSection);
    QStringList texts; // the entries' keys and values live here while they are written
    const int numbers = std::max(int(zones.size()), int(readZones(programDir).size()));
    for (int n = 1; n <= numbers; ++n) {
        const bool kept = n <= int(zones.size());
        texts << nameKey(n) << (kept ? zones[std::size_t(n - 1)].name.trimmed() : QString())
              << nameKey(n) + QStringLiteral("Output")
              << (kept ? zones[std::size_t(n - 1)].output : QString());
    }
    std::vector<SettingsFile::Entry> entries;
    for (qsizetype i = 0; i + 1 < texts.size(); i += 2) {
        entries.push_back({texts[i], texts[i + 1]});
    }
    return file.write(entries);
}

std::vector<Zone> readZones(const QString& programDir)
{
    const SettingsFile file(programDir, kSection);
    std::vector<Zone> zones;
    for (int n = 1; n <= kMostZones; ++n) {
        const QString key = nameKey(n);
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
