#pragma once

#include <QDateTime>
#include <QObject>

class QNetworkAccessManager;

namespace quorlin {

// Fetches the current local time, without blocking the thread it lives on: from a time page
// (base URL + "/timeflash.asp?user=flash") when one is configured, otherwise from an NTP server
// ("host" or "host:port") with one SNTP request. `finished` carries NoWebTime() on failure.
class TimeFetcher : public QObject
{
    Q_OBJECT

public:
    explicit TimeFetcher(QObject* parent = nullptr, int timeoutMs = 3000);

    void FetchWebTime(const QString& timeSite, const QString& ntpServer);

signals:
    void finished(const QDateTime& time);

private:
    void fetchPage(const QString& timeSite);
    void fetchNtp(const QString& server);

    QNetworkAccessManager* m_network;
    int m_timeoutMs;
};

} // namespace quorlin
