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

    WeatherService(std::function<Inputs()> inputs, QObject* parent = nullptr,
                   int timeoutMs = 10000);

    void SetWeatherLocation(const QString& county, int code);
    // Ends the registered refresh without applying its result and starts a new registered one.
    void RestartWeatherRefresh();
    void StartWeatherRefresh() override;

    const bool& weatherPermitsPlay() const { return m_permits; }
    QString weatherUrl(const QString& site) const;

    static constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;

signals:
    void weatherFound(const QString& county, const QString& weather);
    // The page could not be read or held no weather: "您的网线被风刮断了".
    void refreshFailed();
    void noWeatherSite();

private:
    void RefreshWeather(quint64 registration);

    std::function<Inputs()> m_inputs;
    QNetworkAccessManager* m_network;
    int m_timeoutMs;
    QString m_county;
    int m_code = 0;
    bool m_permits = false;
    quint64 m_registered = 0; // 0 = no registered refresh
    quint64 m_nextId = 0;
};

} // namespace quorlin
