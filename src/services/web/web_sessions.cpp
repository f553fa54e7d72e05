/*
 * Keeps login state in memory: open sessions, remembered browsers and recent login attempts.
 * Callers pass in the time, and stale entries go only when a method runs, as there is no timer. A
 * login attempt begins with tryBegin, and its success is reported through succeeded with the same
 * timestamp. Nothing here locks, so calls must not overlap.
 */
#include "web_sessions.h"

#include <QRandomGenerator>

#include <algorithm>

namespace quorlin {

QByteArray randomToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

WebSessions::Session WebSessions::open(qint64 nowMs)
{
    m_sessions.removeIf([nowMs](const auto& entry) { return entry.value().expiresAtMs <= nowMs; });
    Session session{randomToken(), randomToken(), nowMs + kLifetimeMs};
    m_sessions.insert(session.token, session);
    return session;
}

std::optional<WebSessions::Session> WebSessions::find(const QByteArray& token, qint64 nowMs)
{
    const auto found = m_sessions.constFind(token);
    if (found == m_sessions.constEnd()) {
        return std::nullopt;
    }
    if (found->expiresAtMs <= nowMs) {
        m_sessions.erase(found);
        return std::nullopt;
    }
    return *found;
}

void WebSessions::close(const QByteArray& token)
{
    m_sessions.remove(token);
}

QByteArray KnownDevices::add(qint64 nowMs)
{
    m_expiresAtMs.removeIf([nowMs](const auto& entry) { return entry.value() <= nowMs; });
    if (m_expiresAtMs.size() >= kMaxDevices) {
        // At 1000 live devices the one expiring soonest makes room; with one lifetime for all,
        // that is the one added longest ago.
        m_expiresAtMs.erase(std::min_element(m_expiresAtMs.begin(), m_expiresAtMs.end()));
    }
    const QByteArray token = randomToken();
    m_expiresAtMs.insert(token, nowMs + kLifetimeMs);
    return token;
}

bool KnownDevices::knows(const QByteArray& token, qint64 nowMs) const
{
    return m_expiresAtMs.value(token, 0) > nowMs;
}

bool LoginLimiter::tryBegin(const QString& address, qint64 nowMs, bool knownDevice)
{
    m_failures.removeIf([nowMs](qint64 at) { return at <= nowMs - kWindowMs; });
    if (!knownDevice && m_failures.size() >= kMaxFailuresOverall) {
        return false;
    }
    // Failures age out after the window; an address with nothing left is forgotten.
    m_byAddress.removeIf([nowMs](auto entry) {
        entry.value().failures.removeIf([nowMs](qint64 at) { return at <= nowMs - kWindowMs; });
        return entry.value().failures.isEmpty() && entry.value().blockedUntilMs <= nowMs;
    });
    Attempts& attempts = m_byAddress[address];
    if (nowMs < attempts.blockedUntilMs) {
        return false;
    }
    // Five attempts begun at 0 to 4 s make a sixth at 5 s fail and block the address until 65 s.
    // Refused tries are not recorded, so they do not extend the block.
    if (attempts.failures.size() >= kMaxFailures) {
        attempts.blockedUntilMs = nowMs + kWindowMs;
        return false;
    }
    attempts.failures.append(nowMs);
    m_failures.append(nowMs);
    return true;
}

void LoginLimiter::succeeded(const QString& address, qint64 attemptMs)
{
    const auto found = m_byAddress.find(address);
    if (found == m_byAddress.end()) {
        return;
    }
    found->failures.removeOne(attemptMs);
    // The attempt is found by its value, so attemptMs has to be the nowMs given to tryBegin. If
    // two began in the same millisecond, one stays counted.
    m_failures.removeOne(attemptMs);
}

} // namespace quorlin
