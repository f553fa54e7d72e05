#include "time_fetcher.h"

#include "core/gbk_text.h"
#include "sntp.h"
#include "web_time.h"

#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkReply>
#include <QTimer>
#include <QUdpSocket>

namespace quorlin {

TimeFetcher::TimeFetcher(QObject* parent, int timeoutMs)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_timeoutMs(timeoutMs)
{
}

void TimeFetcher::FetchWebTime(const QString& timeSite, const QString& ntpServer)
{
    if (timeSite.trimmed().isEmpty()) {
        fetchNtp(ntpServer.trimmed());
    } else {
        fetchPage(timeSite.trimmed());
    }
}

void TimeFetcher::fetchPage(const QString& timeSite)
{
    QNetworkRequest request(QUrl(timeSite + QStringLiteral("/timeflash.asp?user=flash")));
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QString page = reply->error() == QNetworkReply::NoError
                                 ? decodeStored(reply->readAll()).text
                                 : QString();
        emit finished(parseTimePage(page));
    });
}

void TimeFetcher::fetchNtp(const QString& server)
{
    const qsizetype colon = server.lastIndexOf(u':');
    bool hasPort = false;
    const int port = colon > 0 ? server.mid(colon + 1).toInt(&hasPort) : 0;
    const QString host = hasPort ? server.left(colon) : server;

    auto* socket = new QUdpSocket(this);
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    auto sent = std::make_shared<qint64>(0);
    // Answers, errors and the timeout all end here, once.
    const auto done = [this, socket, timeout](const QDateTime& time) {
        timeout->stop();
        socket->disconnect();
        socket->deleteLater();
        emit finished(time);
    };
    connect(timeout, &QTimer::timeout, socket, [done] { done(NoWebTime()); });
    connect(socket, &QUdpSocket::connected, socket, [socket, sent] {
        *sent = QDateTime::currentMSecsSinceEpoch();
        socket->write(sntp::request(*sent));
    });
    connect(socket, &QUdpSocket::readyRead, socket, [socket, sent, done] {
        while (socket->hasPendingDatagrams()) {
            const QByteArray answer = socket->receiveDatagram().data();
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (const auto offset = sntp::offsetMs(answer, *sent, now)) {
                done(QDateTime::fromMSecsSinceEpoch(now + *offset));
                return;
            }
        }
    });
    connect(socket, &QUdpSocket::errorOccurred, socket, [done] { done(NoWebTime()); });
    timeout->start(m_timeoutMs);
    socket->connectToHost(host, quint16(hasPort ? port : 123));
}

} // namespace quorlin
