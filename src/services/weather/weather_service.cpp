/*
 * Downloads a county's weather page and turns it into a text signal and a play permission.
 * RefreshWeather collects the bytes in a buffer of its own, its possible endings meet in one `end`
 * callback, and applyPage decodes and judges the result. A restarted refresh carries a number that
 * must still equal m_registered when it ends; a plain one carries 0 and skips that check. The
 * address is built at the start, so SetWeatherLocation has to come first.
 */
#include "weather_service.h"

#include "core/gbk_text.h"
#include "pinyin.h"
#include "weather_text.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace quorlin {

WeatherService::WeatherService(std::function<Inputs()> inputs, QObject* parent, int deadlineMs)
    : QObject(parent), m_inputs(std::move(inputs)), m_network(new QNetworkAccessManager(this)),
      m_deadlineMs(deadlineMs)
{
}

void WeatherService::SetWeatherLocation(const QString& county, int code)
{
    m_county = county;
    m_code = code;
}

QString WeatherService::weatherUrl(const QString& site) const
{
    // County "重庆" with code 123 gives the site followed by "chongqing/123.htm"; no slash is
    // inserted after the site.
    return site + ToPinyin(m_county) + u'/' + QString::number(m_code) + QStringLiteral(".htm");
}

void WeatherService::RestartWeatherRefresh()
{
    // Incremented before use, so a registration is not 0, the mark of a plain refresh. The older
    // download may run on, but applyPage drops its result.
    m_registered = ++m_nextId; // the earlier registered refresh is abandoned
    RefreshWeather(m_registered);
}

void WeatherService::StartWeatherRefresh()
{
    RefreshWeather(0);
}

void WeatherService::RefreshWeather(quint64 registration)
{
    // One snapshot serves the whole refresh, so the county text reported later is the one from its
    // start.
    const Inputs inputs = m_inputs();
    if (!inputs.updateOn) {
        return;
    }
    if (inputs.site.trimmed().isEmpty()) {
        emit noWeatherSite();
        return;
    }
    QNetworkRequest request{QUrl(weatherUrl(inputs.site.trimmed()))};
    request.setTransferTimeout(m_deadlineMs);
    QNetworkReply* reply = m_network->get(request);
    auto body = std::make_shared<QByteArray>();
    auto ended = std::make_shared<bool>(false);
    // The refresh ends once: read whole, cut at the size limit, cut by the deadline, or failed.
    const auto end = [this, reply, body, ended, registration, inputs](bool read, bool wholePage) {
        if (std::exchange(*ended, true)) {
            return; // abort() below finishes the reply a second time
        }
        const QByteArray contentType = reply->rawHeader("Content-Type");
        reply->abort();
        reply->deleteLater();
        if (!read) {
            // An emptied body holds no weather marker, so a network error ends as refreshFailed
            // even if part of the page had arrived.
            body->clear();
        }
        applyPage(*body, contentType, wholePage, registration, inputs);
    };
    const auto take = [reply, body] {
        // Reads no more than the room left under the limit; the return value tells whether the
        // limit is reached.
        body->append(reply->read(kMaxPageBytes - body->size()));
        return body->size() >= kMaxPageBytes;
    };
    connect(reply, &QNetworkReply::readyRead, reply, [take, end] {
        if (take()) {
            end(true, false);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, take, end] {
        const bool ok = reply->error() == QNetworkReply::NoError;
        // Bytes may still be unread at this point, so take() runs once more. A page that fills the
        // limit counts as cut short.
        end(ok, ok && !take());
    });
    // A server trickling its page byte by byte never ends the transfer timeout's wait.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // What arrived before the deadline is still searched, since the weather may already be in it.
    connect(deadline, &QTimer::timeout, reply, [take, end] {
        take();
        end(true, false);
    });
    deadline->start(m_deadlineMs);
}

void WeatherService::applyPage(const QByteArray& body, const QByteArray& contentType,
                               bool wholePage, quint64 registration, const Inputs& inputs)
{
    if (registration != 0 && registration != m_registered) {
        return; // abandoned for a newer county
    }
    const auto weather = weatherTextOfPage(decodePage(body, contentType), wholePage);
    if (!weather) {
        emit refreshFailed();
        return;
    }
    emit weatherFound(inputs.countyText, *weather);
    // The previous permission stands until here, and it also stays after a failed refresh.
    m_permits = weatherPermits(*weather, inputs.forbidden);
    if (registration != 0) {
        m_registered = 0;
    }
}

} // namespace quorlin
