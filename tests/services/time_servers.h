/*
 * Gives tests two real servers on the loopback address, one for web pages and one for SNTP, so
 * that a client runs its own network code without leaving the machine. The system picks a free
 * port for each, which url() and address() report. Both answer from signal handlers, so their
 * thread must run its event loop while a client waits.
 */
#pragma once

#include "core/gbk_text.h"
#include "services/timecal/sntp.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace quorlin::test {

// A web server on 127.0.0.1 that answers every request with one GBK page (or UTF-8).
class PageServer : public QTcpServer
{
public:
    QString page;
    bool utf8 = false;
    // Gathers the bytes of successive requests; a test that wants only the new ones skips the
    // length it saw before.
    QByteArray lastRequest;

    PageServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* client = nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, client, [this, client] {
                lastRequest += client->readAll();
                if (!lastRequest.contains("\r\n\r\n")) {
                    return;
                }
                const QByteArray body = utf8 ? page.toUtf8() : encodeStored(page);
                // The length counts encoded bytes, not characters: 今天 is two characters but six
                // bytes in UTF-8.
                client->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                client->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

// An SNTP server on 127.0.0.1 whose clock runs `aheadMs` ahead of ours.
class NtpServer : public QUdpSocket
{
public:
    enum class Answer { Normal, KissOfDeath, NoTransmitTime };
    Answer answer = Answer::Normal;
    qint64 aheadMs = 0;

    NtpServer()
    {
        bind(QHostAddress::LocalHost, 0);
        connect(this, &QUdpSocket::readyRead, this, [this] {
            // Drains the queue, since one readyRead may stand for several datagrams.
            while (hasPendingDatagrams()) {
                const QNetworkDatagram request = receiveDatagram();
                QByteArray reply(sntp::kPacketSize, '\0');
                reply[0] = char(0x24); // version 4, mode 4 (server)
                // Stratum 0 marks a kiss-of-death reply.
                reply[1] = char(answer == Answer::KissOfDeath ? 0 : 2);
                // The client's transmit time comes back as the originate time, by which it can
                // match the reply to its request.
                reply.replace(24, 8, request.data().mid(40, 8));
                const QByteArray now =
                    sntp::timestamp(QDateTime::currentMSecsSinceEpoch() + aheadMs);
                reply.replace(32, 8, now);
                if (answer != Answer::NoTransmitTime) {
                    reply.replace(40, 8, now);
                }
                writeDatagram(request.makeReply(reply));
            }
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(localPort()); }
};

} // namespace quorlin::test
