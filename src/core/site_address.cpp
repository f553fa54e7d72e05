/*
 * Checks the form of typed network addresses, through QUrl for web pages and a pattern for host
 * and port; nothing is looked up or contacted.
 */
#include "site_address.h"

#include <QRegularExpression>
#include <QUrl>

namespace quorlin {

bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty() && !text.contains(u' ');
}

bool isHostAndPort(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}"
        "[A-Za-z0-9])?)*)(:(\\d{1,5}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    // Group 6 holds the port digits without the colon. It is empty when no port was given, which
    // is accepted; ":0" and ":65536" are refused.
    const QString port = match.captured(6);
    return port.isEmpty() || (port.toInt() >= 1 && port.toInt() <= 65535);
}

} // namespace quorlin
