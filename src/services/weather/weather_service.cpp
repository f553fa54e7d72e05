#include "weather_service.h"

#include "core/gbk_text.h"
#include "pinyin.h"
#include "weather_text.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace quorlin {

WeatherService::WeatherService(std::function<Inputs()> inputs, QObject* parent, int timeoutMs)
    : QObject(parent), m_inputs(std::move(inputs)), m_network(new QNetworkAccessManager(this)),
      m_timeoutMs(timeoutMs)
{
}

void WeatherService::SetWeatherLocation(const QString& county, int code)
{
    m_county = county;
    m_code = code;
}

QString WeatherService::weatherUrl(const QString& site) const
{
    return site + ToPinyin(m_county) + u'/' + QString::number(m_code) + QStringLiteral(".htm");
}

void WeatherService::RestartWeatherRefresh()
{
    m_registered = ++m_nextId; // the earlier registered refresh is abandoned
    RefreshWeather(m_registered);
}

void WeatherService::StartWeatherRefresh()
{
    RefreshWeather(0);
}

void WeatherService::RefreshWeather(quint64 registration)
{
    const Inputs inputs = m_inputs();
    if (!inputs.updateOn) {
        return;
    }
    if (inputs.site.trimmed().isEmpty()) {
        emit noWeatherSite();
        return;
    }
    QNetworkRequest request{QUrl(weatherUrl(inputs.site.trimmed()))};
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_network->get(request);
    // A page larger than any weather page is refused rather than read.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxPageBytes || total > kMaxPageBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, registration, inputs] {
        reply->deleteLater();
        if (registration != 0 && registration != m_registered) {
            return; // abandoned for a newer county
        }
        const QByteArray body = reply->error() == QNetworkReply::NoError
                                    ? reply->read(kMaxPageBytes + 1)
                                    : QByteArray();
        const auto weather =
            body.size() > kMaxPageBytes ? std::nullopt : weatherTextOfPage(decodeStored(body).text);
        if (!weather) {
            emit refreshFailed();
            return;
        }
        emit weatherFound(inputs.countyText, *weather);
        m_permits = weatherPermits(*weather, inputs.forbidden);
        if (registration != 0) {
            m_registered = 0;
        }
    });
}

} // namespace quorlin
