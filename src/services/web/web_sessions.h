#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace quorlin {

// The logged-in browsers: each session is a random 128-bit cookie token with its own CSRF token,
// valid for 12 hours from login. Times are milliseconds of a monotonic clock, so setting the
// wall clock neither ends nor lengthens a session.
class WebSessions
{
public:
    static constexpr qint64 kLifetimeMs = 12LL * 3600 * 1000;

    struct Session
    {
        QByteArray token; // the cookie's value
        QByteArray csrf;
        qint64 expiresAtMs = 0;
    };

    Session open(qint64 nowMs);
    // The live session of a cookie token; an expired one is dropped.
    std::optional<Session> find(const QByteArray& token, qint64 nowMs);
    void close(const QByteArray& token);

private:
    QHash<QByteArray, Session> m_sessions;
};

// Browsers that have logged in here before, each known by a random device cookie kept for 30
// days. While strangers have used up the overall login limit, a known browser may still try, so
// a flood of guesses from many addresses does not lock the office out.
class KnownDevices
{
public:
    static constexpr qint64 kLifetimeMs = 30LL * 24 * 3600 * 1000;
    static constexpr qsizetype kMaxDevices = 1000;

    QByteArray add(qint64 nowMs);
    bool knows(const QByteArray& token, qint64 nowMs) const;

private:
    QHash<QByteArray, qint64> m_expiresAtMs;
};

// Refuses logins from an address for a minute once it has failed five times within a minute, and
// from every address but known browsers once twenty have failed within a minute altogether. An
// attempt counts as a failure from its start until it succeeds, so guesses sent side by side
// cannot pass the limit either.
class LoginLimiter
{
public:
    static constexpr int kMaxFailures = 5;
    static constexpr int kMaxFailuresOverall = 20;
    static constexpr qint64 kWindowMs = 60 * 1000;

    // False while the address, or every stranger, is blocked; otherwise the attempt is counted.
    bool tryBegin(const QString& address, qint64 nowMs, bool knownDevice = false);
    // A successful attempt does not count against the address.
    void succeeded(const QString& address, qint64 attemptMs);

private:
    struct Attempts
    {
        QList<qint64> failures; // begun, not succeeded, within the window
        qint64 blockedUntilMs = 0;
    };
    QHash<QString, Attempts> m_byAddress;
    QList<qint64> m_failures; // of all addresses, within the window
};

// A random token of 128 bits from the system's CSPRNG, as 32 hex digits.
QByteArray randomToken();

} // namespace quorlin
