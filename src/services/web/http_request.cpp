/*
 * Turns the bytes of a connection into whole HTTP requests, however they are cut up on arrival.
 * read() looks for the blank line that ends the head, has readHead() fill m_request and
 * m_bodyLength from it, then waits until that many body bytes are there. After Ready the caller
 * must call take(), which resets the state, before it reads again. A refusal is final for the
 * reader: m_refusalStatus is not cleared, and later calls are refused without a look at the
 * buffer.
 */
#include "http_request.h"

#include <QUrl>

#include <utility>

namespace quorlin {
namespace {

bool isToken(const QByteArray& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        // Bytes from 128 up are refused whether char is signed or not: where it is signed they are
        // negative and fall under the first test.
        if (c <= ' ' || c >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

HttpRequestReader::Result HttpRequestReader::refuse(int status, const QString& why)
{
    m_refusalStatus = status;
    m_refusalText = why;
    return Result::Refused;
}

HttpRequestReader::Result HttpRequestReader::read(QByteArray& buffer)
{
    if (m_refusalStatus != 0) {
        return Result::Refused;
    }
    if (!m_haveHead) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        // The blank line counts towards the limit: found at 16380 it ends the head at exactly
        // 16384 bytes and passes, at 16381 it is refused.
        if (end < 0 || end + 4 > kMaxHeaderBytes) {
            return buffer.size() > kMaxHeaderBytes
                       ? refuse(431, QStringLiteral("请求头超过 16 KB"))
                       : Result::NeedMore;
        }
        const Result head = readHead(buffer.left(end));
        buffer.remove(0, end + 4);
        if (head == Result::Refused) {
            return head;
        }
        m_haveHead = true;
    }
    // Without Content-Length m_bodyLength is 0 and the request is ready at once. Bytes past the
    // body stay in the buffer as the start of the next request.
    if (buffer.size() < m_bodyLength) {
        return Result::NeedMore;
    }
    m_request.body = buffer.left(m_bodyLength);
    buffer.remove(0, m_bodyLength);
    return Result::Ready;
}

HttpRequestReader::Result HttpRequestReader::readHead(const QByteArray& head)
{
    m_request = {};
    QList<QByteArray> lines;
    for (qsizetype from = 0;;) {
        const qsizetype at = head.indexOf("\r\n", from);
        QByteArray line = head.mid(from, at < 0 ? -1 : at - from);
        // A bare CR or LF could end a line for one reader and not another: refused, not guessed.
        if (line.contains('\r') || line.contains('\n')) {
            return refuse(400, QStringLiteral("请求中的行应以 CR LF 结束"));
        }
        lines.append(std::move(line));
        if (at < 0) {
            break;
        }
        from = at + 2;
    }
    const QList<QByteArray> start = lines.first().split(' ');
    if (start.size() != 3 || !isToken(start[0]) || !start[1].startsWith('/') ||
        (start[2] != "HTTP/1.1" && start[2] != "HTTP/1.0")) {
        return refuse(400, QStringLiteral("请求行无法识别"));
    }
    m_request.method = start[0];
    // The query is cut off before decoding, so an encoded question mark stays in the path:
    // /a%3Fb?x=1 gives the path /a?b and the query x=1.
    const qsizetype question = start[1].indexOf('?');
    m_request.path = QUrl::fromPercentEncoding(question < 0 ? start[1] : start[1].left(question));
    if (question >= 0) {
        m_request.query = QUrlQuery(QString::fromUtf8(start[1].mid(question + 1)));
    }
    if (lines.size() - 1 > kMaxHeaders) {
        return refuse(431, QStringLiteral("请求头太多"));
    }
    int lengths = 0;
    bool lengthValid = true;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon);
        if (colon <= 0 || !isToken(name)) {
            return refuse(400, QStringLiteral("请求头无法识别"));
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            ++lengths;
            // Eighteen digits always fit a 64-bit integer, so toLongLong() cannot overflow; a sign
            // or an empty value is refused.
            bool number = value.size() <= 18 && !value.isEmpty();
            for (const char c : value) {
                number = number && c >= '0' && c <= '9';
            }
            lengthValid = lengthValid && number;
            m_bodyLength = number ? value.toLongLong() : 0;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // Bodies are measured by Content-Length alone: a chunked one would stay in the buffer
            // and be read as the next request.
            return refuse(400, QStringLiteral("不接受 Transfer-Encoding，请用 Content-Length"));
        }
        m_request.headers.append({name, value});
    }
    if (lengths > 1 || !lengthValid) {
        return refuse(400, QStringLiteral("Content-Length 重复或不是数字"));
    }
    if (lengths == 0 && m_request.method == "POST") {
        return refuse(400, QStringLiteral("POST 请求需要 Content-Length"));
    }
    const qsizetype limit =
        m_request.path == u"/login" ? kMaxLoginBodyBytes : kMaxBodyBytes;
    if (m_bodyLength > limit) {
        return refuse(413, QStringLiteral("请求内容超过 %1 KB").arg(limit / 1024));
    }
    const QByteArray connection = m_request.header("Connection").toLower();
    m_request.keepAlive = start[2] == "HTTP/1.1" ? !connection.contains("close")
                                                 : connection.contains("keep-alive");
    // NeedMore here means the head was accepted; read() goes on to the body.
    return Result::NeedMore;
}

HttpRequest HttpRequestReader::take()
{
    m_haveHead = false;
    m_bodyLength = 0;
    return std::exchange(m_request, {});
}

} // namespace quorlin
