#pragma once

#include <QDateTime>
#include <QObject>

class QNetworkAccessManager;

namespace quorlin {

// A time fetched from a time source, or why there is none.
struct FetchedTime
{
    QDateTime time;        // the source's time when it arrived (a page's: its whole second)
    qint64 receivedMs = 0; // the local clock (ms since the epoch) when it arrived
    // The true time then lay in [time, time + spanMs]: 0 for NTP; a second and the round trip
    // for a page, which gives whole seconds from some moment of the request.
    qint64 spanMs = 0;
    QString failure;       // in the user's words; empty when there is a time
};

// How far the local clock was from a fetched time: 0 inside its span, else the distance to the
// span's nearer end, positive when the clock is behind.
qint64 offsetOutsideSpan(const FetchedTime& fetched);

// Fetches the current local time, without blocking the thread it lives on: from a time page
// (base URL + "/timeflash.asp?user=flash") when one is configured, otherwise from an NTP server
// ("host" or "host:port") with one SNTP request. `finished` always comes, with a time or why not.
class TimeFetcher : public QObject
{
    Q_OBJECT

public:
    explicit TimeFetcher(QObject* parent = nullptr, int timeoutMs = 3000);

    void FetchWebTime(const QString& timeSite, const QString& ntpServer);

signals:
    void finished(const FetchedTime& fetched);

private:
    void fetchPage(const QString& timeSite);
    void fetchNtp(const QString& server);
    QString waited() const;

    QNetworkAccessManager* m_network;
    int m_timeoutMs;
};

} // namespace quorlin
