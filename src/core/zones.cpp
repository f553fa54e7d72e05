/*
 * Keeps the zones and the networked speakers' server in one section of the settings file, and
 * answers questions about a task's choice of zones. writeZones lets zonesProblem reject a bad list
 * before anything is written, and numbers the entries from 1 without gaps, which readZones relies
 * on to find the end. An output beginning with "snapcast:" marks a zone as networked;
 * networkedSpeakers is where that form is taken apart, for the check as well as for the write.
 */
#include "zones.h"

#include "log.h"
#include "settings_file.h"

#include <QJsonArray>
#include <QJsonValue>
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
    // Names are compared after trimming, the form in which writeZones stores them, so "A" and "A "
    // count as the same name.
    QStringList seen;
    for (const Zone& zone : zones) {
        const QString name = zone.name.trimmed();
        if (name.isEmpty()) {
            return QStringLiteral("每个分区都要有名称");
        }
        if (name.contains(QRegularExpression(QStringLiteral("[;、=\\[\\]\\p{Cc}]")))) {
            return QStringLiteral("分区名称“%1”不能含有 ; 、 = [ ] 或控制字符").arg(name);
        }
        // The prefix alone, or followed only by commas and blanks, names no speaker and is
        // refused.
        if (zone.output.startsWith(u"snapcast:") && networkedSpeakers(zone.output).isEmpty()) {
            return QStringLiteral("网络音箱分区“%1”要写明它的终端").arg(name);
        }
        if (seen.contains(name)) {
            return QStringLiteral("有两个分区都叫“%1”").arg(name);
        }
        seen.append(name);
    }
    return {};
}

WriteResult writeZones(const QString& programDir, const std::vector<Zone>& zones,
                       const SpeakerServer& server)
{
    if (const QString problem = zonesProblem(zones); !problem.isEmpty()) {
        return {problem};
    }
    const SettingsFile file(programDir, kSection);
    QStringList texts; // the entries' keys and values live here while they are written
    // Covers the zones already stored as well as the new ones. With five stored and three given,
    // numbers 4 and 5 are written with empty texts, so readZones stops after the third instead of
    // bringing the old ones back.
    const int numbers = std::max(int(zones.size()), int(readZones(programDir).size()));
    for (int n = 1; n <= numbers; ++n) {
        const bool kept = n <= int(zones.size());
        texts << nameKey(n) << (kept ? zones[std::size_t(n - 1)].name.trimmed() : QString())
              << nameKey(n) + QStringLiteral("Output")
              << (kept ? zones[std::size_t(n - 1)].output : QString());
    }
    // Without a networked zone the server's keys are left out of the write, and the server
    // argument has no effect.
    if (std::any_of(zones.begin(), zones.end(),
                    [](const Zone& z) { return !networkedSpeakers(z.output).isEmpty(); })) {
        texts << QStringLiteral("SnapServer")
              << QStringLiteral("%1:%2").arg(server.host).arg(server.port)
              << QStringLiteral("SnapBuffer") << QString::number(server.bufferMs);
    }
    // texts holds keys at even places and their values at odd ones, and is complete before the
    // entries are made from it.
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
        // The first empty name ends the list: with Zone1 and Zone3 but no Zone2, only Zone1 is
        // read.
        if (name.isEmpty()) {
            break;
        }
        zones.push_back({name, file.read(QString(key + QStringLiteral("Output"))).trimmed()});
    }
    return zones;
}

QStringList networkedSpeakers(const QString& output)
{
    static const QString kScheme = QStringLiteral("snapcast:");
    if (!output.startsWith(kScheme)) {
        return {};
    }
    QStringList names;
    for (const QString& name : output.mid(kScheme.size()).split(u',')) {
        // Empty pieces are dropped, so "snapcast:hall, ,gate" gives hall and gate.
        if (!name.trimmed().isEmpty()) {
            names.append(name.trimmed());
        }
    }
    return names;
}

bool readServerAddress(const QString& address, SpeakerServer& server)
{
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon < 0) {
        // A host alone leaves the port as the caller had it, which is the default for a fresh
        // SpeakerServer.
        if (!address.isEmpty()) {
            server.host = address;
        }
        return !address.isEmpty();
    }
    bool portOk = false;
    const uint port = address.mid(colon + 1).toUInt(&portOk);
    // Refuses ":1705", "box:" and "box:70000". The server is changed only after these tests, so a
    // failed read never leaves half an address in it.
    if (colon == 0 || !portOk || port == 0 || port > 65535) {
        return false;
    }
    server.host = address.left(colon);
    server.port = quint16(port);
    return true;
}

SpeakerServer readSpeakerServer(const QString& programDir)
{
    // The buffer is bounded by how early a bell is made ready, two seconds ahead.
    constexpr int kLongestBufferMs = 1500;
    const SettingsFile file(programDir, kSection);
    SpeakerServer server;
    // A failed read leaves the defaults in place, so the warning can name the host and port that
    // will be used.
    if (const QString address = file.read(u"SnapServer").trimmed();
        !address.isEmpty() && !readServerAddress(address, server)) {
        qCWarning(logCore).noquote()
            << QStringLiteral("SnapServer=%1 不是“主机:端口”，改用 %2:%3")
                   .arg(address, server.host)
                   .arg(server.port);
    }
    const QString bufferText = file.read(u"SnapBuffer").trimmed();
    bool bufferOk = false;
    const int buffer = bufferText.toInt(&bufferOk);
    // A value out of range is not moved to the nearest bound: 2000 falls back to the default 1000,
    // not to 1500. An absent value does so without a warning.
    if (bufferOk && buffer >= 20 && buffer <= kLongestBufferMs) {
        server.bufferMs = buffer;
    } else if (!bufferText.isEmpty()) {
        qCWarning(logCore).noquote()
            << QStringLiteral("SnapBuffer=%1 应为 20 到 %2 毫秒，改用 %3")
                   .arg(bufferText)
                   .arg(kLongestBufferMs)
                   .arg(server.bufferMs);
    }
    return server;
}

bool zonesOverlap(const ZoneChoice& a, const ZoneChoice& b)
{
    // Empty stands for every zone, so it must be tested first; the loop below would find nothing
    // in common.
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

std::variant<ZoneChoice, QString> zoneNamesOf(const QJsonValue& value)
{
    // Hides the constant of the same name at the top of the file, so changing one bound leaves the
    // other as it is.
    constexpr qsizetype kMostZones = 64;
    constexpr qsizetype kLongestName = 64;
    if (!value.isArray()) {
        return QStringLiteral("zones 应为分区名称的列表");
    }
    const QJsonArray names = value.toArray();
    if (names.size() > kMostZones) {
        return QStringLiteral("zones 至多列出 %1 个分区").arg(kMostZones);
    }
    ZoneChoice zones;
    for (const QJsonValue name : names) {
        // One bad item refuses the whole list. An empty list passes and, as a ZoneChoice, means
        // every zone.
        if (!name.isString() || name.toString().isEmpty() || name.toString().size() > kLongestName) {
            return QStringLiteral("zones 的每一项应为分区名称，至多 %1 字").arg(kLongestName);
        }
        zones.append(name.toString());
    }
    return zones;
}

} // namespace quorlin
