#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

namespace quorlin {

// Keeps the program directory's statutory calendar current from the holiday site, once a day. A
// fetched file is saved (atomically) only when it reads without a problem, so a failed or foreign
// download keeps the last good file. A failure is told once until a fetch succeeds again.
class HolidayUpdater : public QObject
{
    Q_OBJECT

public:
    explicit HolidayUpdater(QString programDir, QObject* parent = nullptr, int timeoutMs = 15000);

    // Fetches site + "法定节假日.INI" when site is an http(s) address and today's fetch has not
    // been started yet.
    void updateIfDue(const QString& site, const QDate& today);

    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

signals:
    // A new calendar was saved.
    void updated();
    // The fetch failed; the last good file stays. Emitted once until a fetch succeeds.
    void failed(const QString& why);

private:
    void finish(const QByteArray& body, const QString& error);

    QString m_programDir;
    QNetworkAccessManager* m_network;
    int m_timeoutMs;
    QDate m_fetchedOn;
    bool m_failureTold = false;
};

} // namespace quorlin
