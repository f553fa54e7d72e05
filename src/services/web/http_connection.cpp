#include "http_connection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace quorlin {
namespace {

// Half a second's worth of requests beyond the largest one: more waits in the system's buffers,
// where it slows the sender instead of growing this program.
constexpr qint64 kReadBufferBytes =
    HttpRequestReader::kMaxHeaderBytes + HttpRequestReader::kMaxBodyBytes;
constexpr int kAnswerMs = 30'000; // the program's own bound on making an answer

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

HttpConnection::HttpConnection(QTcpSocket* socket, Handler handler, QObject* parent)
    : QObject(parent), m_socket(socket), m_handler(std::move(handler)),
      m_peer(socket->peerAddress())
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kReadBufferBytes);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::expire);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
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
    emit refused(m_peer, m_serial != 0         ? QStringLiteral("answer took too long")
                         : m_requestStarted ? QStringLiteral("request not sent in time")
                                            : QStringLiteral("idle"));
    drop();
}

void HttpConnection::readRequests()
{
    while (m_serial == 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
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
    }
}

void HttpConnection::answer(quint64 serial, const HttpResponse& response, bool close)
{
    if (serial != m_serial || serial == 0) {
        return;
    }
    close = close || !m_keepAlive;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\nContent-Type: " + response.contentType +
                      "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                      (close ? "\r\nConnection: close\r\n" : "\r\n");
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    m_socket->write(head + "\r\n" + response.body);
    if (close) {
        m_serial = 0;
        m_waitingSince.start(); // it may make room for another while its answer leaves
        m_deadline.start(kIdleMs);
        m_socket->disconnectFromHost();
        return;
    }
    waitForRequest(kIdleMs);
    // A request sent behind this one is read now; later ones wait in the system's buffers.
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

} // namespace quorlin
