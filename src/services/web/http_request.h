#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace quorlin {

// One request of a browser or a script, read whole.
struct HttpRequest
{
    QByteArray method;
    QString path; // decoded, without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer;
    bool keepAlive = true;
    // It asks to become a WebSocket and its bytes are still unread: the answer either takes the
    // socket (HttpResponder::takeSocket) or refuses it as any request.
    bool upgrade = false;

    // A header by name, whatever its letter case; empty when absent.
    QByteArray header(const QByteArray& name) const;
};

// Reads requests from the bytes of a connection as they come. What is too big or ambiguous is
// refused from the request line and headers alone, before any of its body is kept, so a client
// can neither fill the memory nor smuggle a second request past the first.
class HttpRequestReader
{
public:
    static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;
    static constexpr int kMaxHeaders = 100;
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024;
    static constexpr qsizetype kMaxLoginBodyBytes = 4 * 1024;

    enum class Result { NeedMore, Ready, Refused };

    // Takes what it reads from the front of `buffer`.
    Result read(QByteArray& buffer);
    // The request after Ready; the reader then waits for the next one.
    HttpRequest take();
    // After Refused: the status to answer (400, 413, 431) and why, in the user's words.
    int refusalStatus() const { return m_refusalStatus; }
    QString refusalText() const { return m_refusalText; }

private:
    Result refuse(int status, const QString& why);
    Result readHead(const QByteArray& head);

    bool m_haveHead = false;
    qsizetype m_bodyLength = 0;
    HttpRequest m_request;
    int m_refusalStatus = 0;
    QString m_refusalText;
};

} // namespace quorlin
