#pragma once

#include "core/settings_values.h"
#include "schedule/edges.h"

#include <QObject>

#include <functional>

class QNetworkAccessManager;

namespace quorlin {

// Today's weather for the chosen county: downloads its page, reports the weather text for the
// window to draw and keeps `weatherPermitsPlay`, which the scheduler's weather rule reads. Requests
// never block; a refresh abandoned by a newer county choice never applies its result.
class WeatherService : public QObject, public WeatherStarter
{
    Q_OBJECT

public:
    // What a refresh reads at its start.
    struct Inputs
    {
        bool updateOn = false;    // 天气更新周期 ticked
        WeatherWords forbidden{}; // the ticked weather words
        QString countyText;       // the county list's current text
        QString site;             // base URL with a trailing "/"; empty = none set
    };

    // `deadlineMs` bounds a whole refresh, however slowly the server sends.
    WeatherService(std::function<Inputs()> inputs, QObject* parent = nullptr,
                   int deadlineMs = 15000);

    void SetWeatherLocation(const QString& county, int code);
    // Ends the registered refresh without applying its result and starts a new registered one.
    void RestartWeatherRefresh();
    void StartWeatherRefresh() override;

    const bool& weatherPermitsPlay() const { return m_permits; }
    QString weatherUrl(const QString& site) const;

    // Pages are read up to this size and searched in what was read.
    static constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;

signals:
    void weatherFound(const QString& county, const QString& weather);
    // The page could not be read or held no weather: "您的网线被风刮断了".
    void refreshFailed();
    void noWeatherSite();

private:
    void RefreshWeather(quint64 registration);
    // The page has been read (whole, or cut short by the size limit or the deadline) or failed.
    void applyPage(const QByteArray& body, const QByteArray& contentType, bool wholePage,
                   quint64 registration, const Inputs& inputs);

    std::function<Inputs()> m_inputs;
    QNetworkAccessManager* m_network;
    int m_deadlineMs;
    QString m_county;
    int m_code = 0;
    bool m_permits = false;
    quint64 m_registered = 0; // 0 = no registered refresh
    quint64 m_nextId = 0;
};

} // namespace quorlin
