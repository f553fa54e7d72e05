#pragma once

#include "http_request.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace quorlin {

struct HttpResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class HttpResponder;

// One client's connection: requests read one at a time within their bounds, each answered before
// the next is read. A connection that does not send its whole request within 10 s, or stays
// silent for 30 s between requests, is closed, so a client that never speaks holds no slot.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRequestMs = 10'000;
    static constexpr int kIdleMs = 30'000;

    using Handler = std::function<void(const HttpRequest&, const HttpResponder&)>;

    HttpConnection(QTcpSocket* socket, Handler handler, QObject* parent);

    QHostAddress peer() const { return m_peer; }
    // How long it has waited for a request; -1 while one is being answered.
    qint64 waitingMs() const { return m_waitingSince.isValid() ? m_waitingSince.elapsed() : -1; }
    // Closed at once (to make room, or gone): nothing more is read or written.
    void drop();

signals:
    // A request refused by its bounds, or the connection closed for taking too long.
    void refused(const QHostAddress& peer, const QString& what);
    void closed(HttpConnection* connection);

private:
    friend class HttpResponder;
    void answer(quint64 serial, const HttpResponse& response, bool close = false);
    QTcpSocket* takeSocket(quint64 serial);
    bool peekUpgrade();
    void readRequests();
    void written();
    void finishClose();
    qint64 pendingWrite() const;
    void expire();
    void waitForRequest(int ms);

    QTcpSocket* m_socket;
    Handler m_handler;
    QHostAddress m_peer;
    HttpRequestReader m_reader;
    QByteArray m_buffer;
    QTimer m_deadline;
    QElapsedTimer m_waitingSince; // invalid while a request is being answered
    bool m_requestStarted = false;
    bool m_keepAlive = true;
    bool m_closing = false; // the last answer said "close"
    bool m_dropped = false;
    bool m_peeked = false;      // the first request's head has been looked at
    qsizetype m_upgradeHead = 0; // bytes of an upgrade request's head left unread
    quint64 m_serial = 0; // of the request being answered; 0 when none
    quint64 m_lastSerial = 0;
};

// The way back to the connection a request came on. It may be kept while the answer is made
// elsewhere; it must be called on the connection's thread, once. A connection closed meanwhile
// takes no answer.
class HttpResponder
{
public:
    HttpResponder(HttpConnection* connection, quint64 serial)
        : m_connection(connection), m_serial(serial)
    {
    }
    void operator()(const HttpResponse& response) const;
    // For a request with `upgrade`: the socket, its request unread, for another protocol to
    // take on; the connection is then gone. Null when it closed meanwhile.
    QTcpSocket* takeSocket() const;

private:
    QPointer<HttpConnection> m_connection;
    quint64 m_serial;
};

} // namespace quorlin
