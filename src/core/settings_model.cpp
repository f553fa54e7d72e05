#include "settings_model.h"

#include "settings_keys.h"
#include "stored_number.h"

namespace quorlin {

SettingsModel::SettingsModel(const QString& programDir, QObject* parent)
    : QObject(parent), m_file(programDir)
{
}

SettingsValues SettingsModel::values() const
{
    return readSettingsValues(m_file);
}

int SettingsModel::timetableIndex() const
{
    return storedInt(m_file.read(keys::Timetable));
}

QStringList SettingsModel::nameList() const
{
    return parseNameList(m_file.read(keys::NameList));
}

QString SettingsModel::weatherSite() const
{
    return m_file.read(keys::WeatherSite);
}

QString SettingsModel::holidaySite() const
{
    return m_file.read(keys::HolidaySite).trimmed();
}

QString SettingsModel::ntpServer() const
{
    // The default is filled in on reading, so the file keeps an empty entry when no server was
    // chosen.
    const QString server = m_file.read(keys::NtpServer).trimmed();
    return server.isEmpty() ? QStringLiteral("cn.pool.ntp.org") : server;
}

QString SettingsModel::timeSite() const
{
    return m_file.read(keys::TimeSite);
}

QString SettingsModel::audioDevice() const
{
    return m_file.read(keys::AudioDevice);
}

QString SettingsModel::microphone() const
{
    return m_file.read(keys::Microphone);
}

QString SettingsModel::helpSite() const
{
    return m_file.read(keys::HelpSite);
}

QString SettingsModel::speechAppId() const
{
    return m_file.read(keys::SpeechAppId);
}

QString SettingsModel::speechServer() const
{
    return m_file.read(keys::SpeechServer);
}

WebSettings SettingsModel::web() const
{
    const QString address = m_file.read(keys::WebAddress).trimmed();
    const QString portText = m_file.read(keys::WebPort).trimmed();
    // Tells a written 0 from text that is no number, since toInt returns 0 for both.
    bool number = false;
    int port = portText.toInt(&number);
    if (portText.isEmpty() || (number && port == 0)) {
        port = 0; // 0 is written to turn the page off
    } else if (!number || port < 1 || port > 65535) {
        // -1 marks a port that was given but cannot be used, such as "70000" or "abc", as distinct
        // from 0 for off. The text itself is returned next to it.
        port = -1;
    }
    return {port, portText,
            address.isEmpty() ? QStringLiteral("127.0.0.1") : address,
            m_file.read(keys::WebCertificate).trimmed(), m_file.read(keys::WebKey).trimmed()};
}

WriteResult SettingsModel::store(QStringView key, const QString& value)
{
    return store({{key, value}});
}

// If one entry differs, all are written, but only the differing keys are announced. The comparison
// has to come before the write, because afterwards the old values are gone.
WriteResult SettingsModel::store(std::initializer_list<SettingsFile::Entry> entries,
                                 Announce announce)
{
    // What already stands in the file is neither written again nor announced; an empty value
    // reads the same as an absent key.
    QStringList changedKeys;
    for (const SettingsFile::Entry& e : entries) {
        if (m_file.read(e.key) != e.value) {
            changedKeys.append(e.key.toString());
        }
    }
    if (changedKeys.isEmpty()) {
        return {};
    }
    const WriteResult written = m_file.write(entries);
    // Signals go out only after a successful write, so no listener is told of a value that the
    // file does not hold.
    if (written.ok() && announce == Announce::Yes) {
        for (const QString& key : std::as_const(changedKeys)) {
            emit changed(key);
        }
    }
    return written;
}

WriteResult SettingsModel::storeOn(QStringView key, bool on)
{
    return store(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// The temporary text lives until store returns, which matters because entries hold views and not
// copies.
WriteResult SettingsModel::setTimetableIndex(int index)
{
    return store(keys::Timetable, QString::number(index));
}

WriteResult SettingsModel::setCustomNames(bool on)
{
    return storeOn(keys::CustomNames, on);
}

WriteResult SettingsModel::setNameList(const QStringList& names)
{
    return store(keys::NameList, nameListText(names));
}

WriteResult SettingsModel::setAutoStart(bool on)
{
    return storeOn(keys::AutoStart, on);
}

WriteResult SettingsModel::setToTray(bool on)
{
    return storeOn(keys::ToTray, on);
}

// Works with setShutdownTime: turning the block on clears the time, and setting a time lifts the
// block, so neither setter leaves both active. Both keys go in one write, so a failure cannot
// change just one of them.
WriteResult SettingsModel::setBlockShutdown(bool on)
{
    // Lifting the block leaves the shutdown time alone.
    if (!on) {
        return storeOn(keys::BlockShutdown, false);
    }
    // The timed shutdown goes off for good, so ending the block later never re-arms it.
    return store({{keys::BlockShutdown, u"1"}, {keys::ShutdownTime, u"0"}});
}

// A positive time, such as 79200 for 22:00, also lifts the block. Zero only clears the time and
// leaves the block as it stands.
WriteResult SettingsModel::setShutdownTime(int secondsOfDay)
{
    const QString time = QString::number(secondsOfDay);
    return secondsOfDay > 0 ? store({{keys::ShutdownTime, time}, {keys::BlockShutdown, u"0"}})
                            : store(keys::ShutdownTime, time);
}

WriteResult SettingsModel::setSignalTime(const QString& seconds)
{
    return store(keys::SignalTime, seconds);
}

WriteResult SettingsModel::setStatutoryHoliday(bool on)
{
    return storeOn(keys::StatutoryHoliday, on);
}

WriteResult SettingsModel::setWeatherUpdate(bool on)
{
    return storeOn(keys::WeatherUpdate, on);
}

WriteResult SettingsModel::setUpdateCycle(int index)
{
    return store(keys::UpdateCycle, QString::number(index));
}

WriteResult SettingsModel::setTempPlayWeekday(int index)
{
    return store(keys::TempPlayWeekday, QString::number(index));
}

WriteResult SettingsModel::setNoPlayWeather(const WeatherWords& words)
{
    return store(keys::NoPlayWeather, weatherWordsText(words));
}

WriteResult SettingsModel::setLocation(int province, int city, int county,
                                       const QString& countyName, Announce announce)
{
    // Named variables are needed because an Entry only views its text; a temporary made inside the
    // list would leave less clear who owns it.
    const QString p = QString::number(province), c = QString::number(city),
                  k = QString::number(county);
    return store({{keys::Province, p},
                  {keys::City, c},
                  {keys::County, k},
                  {keys::CountyName, countyName}},
                 announce);
}

// The county index and name are not touched here; setCounty or setLocation writes them.
WriteResult SettingsModel::setProvinceAndCity(int province, int city)
{
    const QString p = QString::number(province), c = QString::number(city);
    return store({{keys::Province, p}, {keys::City, c}});
}

WriteResult SettingsModel::setCity(int index)
{
    return store(keys::City, QString::number(index));
}

// Index and name are stored in one write so that they describe the same county.
WriteResult SettingsModel::setCounty(int index, const QString& name)
{
    const QString k = QString::number(index);
    return store({{keys::County, k}, {keys::CountyName, name}});
}

QString SettingsModel::countyName() const
{
    return m_file.read(keys::CountyName);
}

WriteResult SettingsModel::setWeatherSite(const QString& site)
{
    QString text = site.trimmed();
    // The stored address ends with a slash unless it is empty; empty must stay empty, as a lone
    // "/" would no longer read as unset.
    if (!text.isEmpty() && !text.endsWith(u'/')) {
        text += u'/';
    }
    return store(keys::WeatherSite, text);
}

WriteResult SettingsModel::setNtpServer(const QString& server)
{
    return store(keys::NtpServer, server.trimmed());
}

WriteResult SettingsModel::setTimeSite(const QString& site)
{
    QString text = site.trimmed();
    // A loop, so several slashes go as well; "/" alone becomes empty.
    while (text.endsWith(u'/')) {
        text.chop(1); // the page's path begins with its own "/"
    }
    return store(keys::TimeSite, text);
}

WriteResult SettingsModel::setHelpSite(const QString& site)
{
    return store(keys::HelpSite, site.trimmed());
}

WriteResult SettingsModel::setAudioDevice(const QString& name)
{
    return store(keys::AudioDevice, name);
}

WriteResult SettingsModel::setMicrophone(const QString& source)
{
    return store(keys::Microphone, source);
}

} // namespace quorlin
