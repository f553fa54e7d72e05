/*
 * Sends a request to a port on this machine and waits in place for the answer with Qt's blocking
 * socket calls, so a test needs no running event loop. httpRequest opens a plain or TLS socket,
 * writes head and body together, gathers bytes until the reply is whole, then splits them into an
 * HttpReply. Each wait has its own limit of five seconds, so a reply that trickles in can take
 * longer than that in total.
 */
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSslSocket>

#include <memory>

// A blocking HTTP/1.1 client for one request a connection, enough to drive the office web page
// of a Quorlin running in another process.
struct HttpReply
{
    // Stays 0 when the connection or handshake fails or no complete head arrives, which tells such
    // a reply from a real answer.
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first match wins, and a missing header reads the same as an empty one.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

inline HttpReply httpRequest(quint16 port, const QByteArray& method, const QByteArray& path,
                             const QByteArray& body = {},
                             const QList<QPair<QByteArray, QByteArray>>& headers = {},
                             bool tls = false)
{
    // Over TLS the test's own self-signed certificate is taken as it is.
    const auto connection = tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    QTcpSocket& socket = *connection;
    if (tls) {
        auto& ssl = static_cast<QSslSocket&>(socket);
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        if (!ssl.waitForEncrypted(5000)) {
            return {};
        }
    } else {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(5000)) {
            return {};
        }
    }
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                         "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                         "\r\n";
    for (const auto& [key, value] : headers) {
        request += key + ": " + value + "\r\n";
    }
    socket.write(request + "\r\n" + body);
    QByteArray raw;
    // The answer is complete when its Content-Length has arrived or the server closes.
    while (socket.waitForReadyRead(5000)) {
        raw += socket.readAll();
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end < 0) {
            continue;
        }
        const qsizetype lengthAt = raw.toLower().indexOf("content-length:");
        if (lengthAt >= 0 && lengthAt < end) {
            const qsizetype lineEnd = raw.indexOf("\r\n", lengthAt);
            // Skips the 15 characters of the header name and its colon: "Content-Length: 5" leaves
            // " 5", which gives 5. The position was found in a lower-cased copy, which has the
            // same length as raw.
            const int length = raw.mid(lengthAt + 15, lineEnd - lengthAt - 15).trimmed().toInt();
            if (raw.size() >= end + 4 + length) {
                break;
            }
        }
    }
    raw += socket.readAll();
    HttpReply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = raw.left(end).split('\n');
    if (lines.isEmpty() || end < 0) {
        return reply;
    }
    reply.status = lines[0].split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Splitting on the line feed leaves a carriage return at the end of a line, and trimmed
        // takes it off.
        reply.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    reply.body = raw.mid(end + 4);
    return reply;
}
