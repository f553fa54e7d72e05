/*
 * Gets the current time from a web page or an SNTP server and reports the result as one
 * FetchedTime through `finished`. FetchWebTime picks the source and returns at once; callbacks on
 * the event loop do the rest. Each fetch has its own reply or socket, and its timing values sit in
 * shared pointers that the callbacks keep alive. `finished` does not say which call it answers.
 * The local clock is stored beside the fetched time, so offsetOutsideSpan can compare the two
 * later without counting the time passed since.
 */
#include "time_fetcher.h"

#include "core/gbk_text.h"
#include "sntp.h"
#include "web_time.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkReply>
#include <QTimer>
#include <QUdpSocket>

namespace quorlin {

qint64 offsetOutsideSpan(const FetchedTime& fetched)
{
    // With a page time of 12:00:05.000 and a span of 1200 ms, a local clock of 12:00:03.000 gives
    // low 2000 and high 3200, so the result is 2000. At 12:00:08.000 they are -3000 and -1800, so
    // it is -1800. At 12:00:05.500 they are -500 and 700, and the clock counts as right.
    const qint64 low = fetched.time.toMSecsSinceEpoch() - fetched.receivedMs;
    const qint64 high = low + fetched.spanMs;
    return low > 0 ? low : (high < 0 ? high : 0);
}

TimeFetcher::TimeFetcher(QObject* parent, int timeoutMs)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_timeoutMs(timeoutMs)
{
}

QString TimeFetcher::waited() const
{
    // Dividing as double keeps fractions: 3000 shows as 3 and 2500 as 2.5.
    return QStringLiteral("（%1 秒）").arg(double(m_timeoutMs) / 1000.0);
}

void TimeFetcher::FetchWebTime(const QString& timeSite, const QString& ntpServer)
{
    // A site of nothing but spaces counts as not configured.
    if (timeSite.trimmed().isEmpty()) {
        fetchNtp(ntpServer.trimmed());
    } else {
        fetchPage(timeSite.trimmed());
    }
}

void TimeFetcher::fetchPage(const QString& timeSite)
{
    const QUrl url(timeSite + QStringLiteral("/timeflash.asp?user=flash"));
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    // The timer is shared because the callback reads it after this function has returned.
    auto roundTrip = std::make_shared<QElapsedTimer>();
    roundTrip->start();
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, roundTrip, timeSite, url] {
        reply->deleteLater();
        FetchedTime fetched;
        // Taken before the body is read and parsed, so that work does not shift the comparison
        // with the page's time.
        fetched.receivedMs = QDateTime::currentMSecsSinceEpoch();
        const QString page = QStringLiteral("时间网页 ") + timeSite;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        switch (reply->error()) {
        case QNetworkReply::NoError:
            fetched.time = parseTimePage(decodeStored(reply->readAll()).text);
            // NoWebTime() is itself a valid QDateTime, so a receiver must look at `failure` and
            // not at time.isValid().
            if (fetched.time == NoWebTime()) {
                fetched.failure = page + QStringLiteral(" 返回的数据不对（没有读出时间）");
            }
            break;
        case QNetworkReply::HostNotFoundError:
            fetched.failure = QStringLiteral("找不到主机 ") + url.host();
            break;
        // Qt aborts a reply whose transfer timeout runs out, which can surface as a cancelled
        // operation; both codes therefore mean no answer in time.
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TimeoutError:
            fetched.failure = page + QStringLiteral(" 没有回应") + waited();
            break;
        case QNetworkReply::ConnectionRefusedError:
            fetched.failure = page + QStringLiteral(" 无法连接");
            break;
        default:
            // The status stays 0 when no HTTP response came, and then Qt's own error text is
            // shown; a 404 shows its number.
            fetched.failure = status > 0 ? page + QStringLiteral(" 返回错误 %1").arg(status)
                                         : page + QStringLiteral(" 无法连接：") + reply->errorString();
            break;
        }
        // The page was written at some moment of the round trip, in whole seconds.
        fetched.spanMs = 1000 + roundTrip->elapsed();
        emit finished(fetched);
    });
}

void TimeFetcher::fetchNtp(const QString& server)
{
    // "host:1123" splits into host and port 1123. Without a colon, or with something other than a
    // number after it, the whole string is the host and port 123 is used.
    const qsizetype colon = server.lastIndexOf(u':');
    bool hasPort = false;
    const int port = colon > 0 ? server.mid(colon + 1).toInt(&hasPort) : 0;
    const QString host = hasPort ? server.left(colon) : server;
    const QString named = QStringLiteral("对时服务器 ") + server;

    auto* socket = new QUdpSocket(this);
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    auto sent = std::make_shared<qint64>(0);
    // Answers, errors and the timeout all end here, once.
    const auto done = [this, socket, timeout](const FetchedTime& fetched) {
        timeout->stop();
        // Cuts the socket's signals before its delayed deletion, so a late datagram or error
        // cannot report a second result.
        socket->disconnect();
        socket->deleteLater();
        emit finished(fetched);
    };
    const auto failed = [done](const QString& why) {
        FetchedTime fetched;
        fetched.receivedMs = QDateTime::currentMSecsSinceEpoch();
        fetched.failure = why;
        done(fetched);
    };
    connect(timeout, &QTimer::timeout, socket,
            [this, failed, named] { failed(named + QStringLiteral(" 没有回应") + waited()); });
    // The send time is taken once the host name is resolved, since lookup time counted as travel
    // time would distort the offset.
    connect(socket, &QUdpSocket::connected, socket, [socket, sent] {
        *sent = QDateTime::currentMSecsSinceEpoch();
        socket->write(sntp::request(*sent));
    });
    connect(socket, &QUdpSocket::readyRead, socket, [socket, sent, done, failed, named] {
        bool answered = false; // a refused port wakes this too, with nothing to read
        // A datagram that offsetMs rejects is skipped, so a good answer queued behind it is still
        // used; failure is reported only after the queue is empty.
        while (socket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket->receiveDatagram();
            answered = answered || datagram.isValid();
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (const auto offset = sntp::offsetMs(datagram.data(), *sent, now)) {
                // If a request sent at 1000 is answered at 1100 by a server whose clock read 6050,
                // the offset is (5050 + 4950) / 2 = 5000 and the time reported is 6100.
                done({QDateTime::fromMSecsSinceEpoch(now + *offset), now, 0, QString()});
                // done() has already emitted, so reading further could emit again.
                return;
            }
        }
        if (answered) {
            failed(named + QStringLiteral(" 返回的数据不对"));
        }
    });
    connect(socket, &QUdpSocket::errorOccurred, socket,
            [socket, failed, named, host](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::HostNotFoundError) {
                    failed(QStringLiteral("找不到主机 ") + host);
                } else if (error == QAbstractSocket::ConnectionRefusedError) {
                    failed(named + QStringLiteral(" 无法连接（端口未开放）"));
                } else {
                    failed(named + QStringLiteral(" 无法连接：") + socket->errorString());
                }
            });
    // Started before the connection, so one limit covers lookup, request and answer together.
    timeout->start(m_timeoutMs);
    socket->connectToHost(host, quint16(hasPort ? port : 123));
}

} // namespace quorlin
