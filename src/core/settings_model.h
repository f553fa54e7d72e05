#pragma once

#include "settings_file.h"
#include "settings_values.h"

#include <QObject>

namespace quorlin {

// Where the office web page listens; read once at start.
struct WebSettings
{
    int port = 0;     // 0 = off (no WebPort); -1 = WebPort is not a port number
    QString portText; // WebPort as written
    QString address; // 127.0.0.1 when none is set
    QString certificate; // PEM files; HTTPS when both are set
    QString key;
};

// The settings as the windows use them: typed reads, and writes that reach the file at once and
// say whether they did. The rules that tie keys together live here and nowhere else.
class SettingsModel : public QObject
{
    Q_OBJECT

public:
    explicit SettingsModel(const QString& programDir, QObject* parent = nullptr);

    const SettingsFile& file() const { return m_file; }

    // Everything the full configuration load reads.
    SettingsValues values() const;
    int timetableIndex() const;
    QStringList nameList() const;
    QString weatherSite() const;
    QString holidaySite() const;
    QString ntpServer() const; // cn.pool.ntp.org when none is set
    QString timeSite() const;
    QString audioDevice() const;
    QString microphone() const;
    QString helpSite() const;
    QString speechAppId() const;
    QString speechServer() const;
    WebSettings web() const;

    WriteResult setTimetableIndex(int index);
    WriteResult setCustomNames(bool on);
    WriteResult setNameList(const QStringList& names);
    WriteResult setAutoStart(bool on);
    WriteResult setToTray(bool on);
    // Blocking shutdown wins over the timed shutdown: turning it on turns the timed shutdown off.
    WriteResult setBlockShutdown(bool on);
    // A time above 0 arms the timed shutdown and ends the block; 0 turns it off.
    WriteResult setShutdownTime(int secondsOfDay);
    // The lead of the pre-bell signal as typed; "0" = no signal.
    WriteResult setSignalTime(const QString& seconds);
    WriteResult setStatutoryHoliday(bool on);
    WriteResult setWeatherUpdate(bool on);
    WriteResult setUpdateCycle(int index);
    WriteResult setTempPlayWeekday(int index);
    WriteResult setNoPlayWeather(const WeatherWords& words);
    // Whether a write is told through `changed`: not when the program only writes back what it
    // shows (a place moved by a newer place file), which is no setting anybody changed.
    enum class Announce { Yes, No };
    // The place lists' indices; those chosen together are stored together.
    WriteResult setLocation(int province, int city, int county, const QString& countyName,
                            Announce announce = Announce::Yes);
    WriteResult setProvinceAndCity(int province, int city);
    WriteResult setCity(int index);
    WriteResult setCounty(int index, const QString& name);
    QString countyName() const;
    // The network addresses, stored trimmed; "" = none (the NTP server's default).
    // The weather site gets the "/" its page addresses are built on.
    WriteResult setWeatherSite(const QString& site);
    WriteResult setNtpServer(const QString& server);
    WriteResult setTimeSite(const QString& site);
    WriteResult setHelpSite(const QString& site);
    // An mpv audio-device name; "" = the system's default output.
    WriteResult setAudioDevice(const QString& name);
    // The sound server's source a live announcement speaks from; "" = its default one.
    WriteResult setMicrophone(const QString& source);

signals:
    // A key's value changed in the file (after a successful write only).
    void changed(const QString& key);

private:
    WriteResult store(QStringView key, const QString& value);
    // Several keys in one write; each is announced once the write has succeeded.
    WriteResult store(std::initializer_list<SettingsFile::Entry> entries,
                      Announce announce = Announce::Yes);
    WriteResult storeOn(QStringView key, bool on);

    SettingsFile m_file;
};

} // namespace quorlin
