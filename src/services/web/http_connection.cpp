#include "http_connection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>

#include <sys/socket.h>

#include <utility>

namespace quorlin {
namespace {

// Half a second's worth of requests beyond the largest one: more waits in the system's buffers,
// where it slows the sender instead of growing this program.
constexpr qint64 kReadBufferBytes =
    HttpRequestReader::kMaxHeaderBytes + HttpRequestReader::kMaxBodyBytes;
constexpr int kAnswerMs = 30'000; // the program's own bound on making an answer
constexpr int kLingerMs = 2'000;  // for a closing answer to reach a client still sending
// Answers waiting for a client that does not read: past this, its next request is not read.
constexpr qint64 kMaxPendingWrite = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

void HttpResponder::operator()(const HttpResponse& response) const
{
    if (m_connection) {
        m_connection->answer(m_serial, response);
    }
}

QTcpSocket* HttpResponder::takeSocket() const
{
    return m_connection ? m_connection->takeSocket(m_serial) : nullptr;
}

HttpConnection::HttpConnection(QTcpSocket* socket, Handler handler, QObject* parent)
    : QObject(parent), m_socket(socket), m_handler(std::move(handler)),
      m_peer(socket->peerAddress())
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kReadBufferBytes);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::expire);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::written);
    if (auto* ssl = qobject_cast<QSslSocket*>(m_socket)) {
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::written);
    }
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::drop);
    // The first request must come whole as quickly as any later one.
    waitForRequest(kRequestMs);
    m_requestStarted = true;
}

void HttpConnection::drop()
{
    if (m_dropped) {
        return;
    }
    m_dropped = true;
    m_deadline.stop();
    m_socket->abort();
    emit closed(this);
}

void HttpConnection::waitForRequest(int ms)
{
    m_serial = 0;
    m_requestStarted = false;
    m_waitingSince.start();
    m_deadline.start(ms);
}

void HttpConnection::expire()
{
    if (m_serial != 0) {
        emit refused(m_peer, QStringLiteral("answer took too long"));
    } else if (m_requestStarted && !m_closing) {
        emit refused(m_peer, QStringLiteral("request not sent in time"));
    } // an idle keep-alive or a finished close is nothing to tell
    drop();
}

qint64 HttpConnection::pendingWrite() const
{
    const auto* ssl = qobject_cast<const QSslSocket*>(m_socket);
    return m_socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
}

void HttpConnection::written()
{
    if (!m_closing) {
        readRequests(); // the answers have drained: the next request may be read
    } else if (pendingWrite() == 0) {
        finishClose();
    }
}

// The answer has left: the client is told the end, and what it still sends is read and dropped
// until it closes or the deadline, so the answer is not destroyed by a reset on the way.
void HttpConnection::finishClose()
{
    if (qobject_cast<QSslSocket*>(m_socket)) {
        m_socket->disconnectFromHost();
        return;
    }
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

QTcpSocket* HttpConnection::takeSocket(quint64 serial)
{
    if (m_dropped || serial != m_serial || m_upgradeHead == 0) {
        return nullptr;
    }
    m_dropped = true;
    m_deadline.stop();
    m_socket->disconnect(this);
    m_socket->setParent(nullptr);
    emit closed(this);
    return m_socket;
}

// The first request of a connection may ask to become a WebSocket. Its head is peeked, not read,
// so the socket can be handed on with the request still in it; it waits for the head within the
// request's time. Returns false when the bytes are to be read as an ordinary request.
bool HttpConnection::peekUpgrade()
{
    const QByteArray peeked = m_socket->peek(HttpRequestReader::kMaxHeaderBytes);
    const qsizetype end = peeked.indexOf("\r\n\r\n");
    if (end < 0 && peeked.size() < HttpRequestReader::kMaxHeaderBytes) {
        return true;
    }
    m_peeked = true;
    HttpRequestReader reader;
    QByteArray head = peeked.left(end + 4);
    if (end < 0 || reader.read(head) != HttpRequestReader::Result::Ready) {
        return false; // refused, or a body follows: read as usual
    }
    HttpRequest request = reader.take();
    if (request.method != "GET" ||
        request.header("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
        return false;
    }
    request.peer = m_peer;
    request.upgrade = true;
    m_upgradeHead = end + 4;
    m_keepAlive = false;
    m_serial = ++m_lastSerial;
    m_waitingSince.invalidate();
    m_deadline.start(kAnswerMs);
    m_handler(request, HttpResponder(this, m_serial));
    return true;
}

void HttpConnection::readRequests()
{
    if (m_closing) {
        m_socket->readAll();
        return;
    }
    if (!m_peeked && m_serial == 0 && peekUpgrade()) {
        return;
    }
    // One request at a time, and none while earlier answers wait for a client that does not read.
    while (m_serial == 0 && m_socket->state() == QAbstractSocket::ConnectedState &&
           pendingWrite() < kMaxPendingWrite) {
        const QByteArray more = m_socket->read(kReadBufferBytes - m_buffer.size());
        m_buffer += more;
        if (m_buffer.isEmpty()) {
            return;
        }
        if (!m_requestStarted) {
            m_requestStarted = true;
            m_deadline.start(kRequestMs);
        }
        const HttpRequestReader::Result result = m_reader.read(m_buffer);
        if (result == HttpRequestReader::Result::NeedMore) {
            if (more.isEmpty() || m_socket->bytesAvailable() == 0) {
                return;
            }
            continue;
        }
        m_serial = ++m_lastSerial;
        m_waitingSince.invalidate();
        m_deadline.start(kAnswerMs);
        if (result == HttpRequestReader::Result::Refused) {
            emit refused(m_peer, QStringLiteral("request refused (%1)").arg(m_reader.refusalStatus()));
            const QJsonObject error{{"error", m_reader.refusalText()}};
            answer(m_serial,
                   {m_reader.refusalStatus(), "application/json; charset=utf-8",
                    QJsonDocument(error).toJson(QJsonDocument::Compact), {}},
                   true);
            return;
        }
        HttpRequest request = m_reader.take();
        request.peer = m_peer;
        m_keepAlive = request.keepAlive;
        m_handler(request, HttpResponder(this, m_serial));
        return; // the next request is read after this one's answer
    }
}

void HttpConnection::answer(quint64 serial, const HttpResponse& response, bool close)
{
    if (m_dropped || serial != m_serial || serial == 0) {
        return;
    }
    close = close || !m_keepAlive;
    if (m_upgradeHead > 0) {
        m_socket->skip(std::exchange(m_upgradeHead, 0)); // a refused upgrade: its head is read now
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\nContent-Type: " + response.contentType +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                      (close ? "\r\nConnection: close\r\n" : "\r\nConnection: keep-alive\r\n");
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    m_socket->write(head + "\r\n" + response.body);
    if (close) {
        m_closing = true;
        m_serial = 0;
        m_waitingSince.start(); // it may make room for another while its answer leaves
        m_deadline.start(kLingerMs);
        if (pendingWrite() == 0) {
            finishClose();
        }
        return;
    }
    waitForRequest(kIdleMs);
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

} // namespace quorlin
