#pragma once

#include "history_event.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace quorlin {

// The history store's half on its own thread: one connection, batched inserts. A batch that
// cannot be written is handed back and tried again, every 5 s at first and less often while the
// fault lasts, the database opened anew
// (a file removed while running is started again); the first failure and the recovery are told.
// Every few seconds it also marks the time it was last alive, for the next start to know which
// bells fell while no program ran.
class HistoryWriter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRetryMs = 5000;
    static constexpr int kMaxRetryMs = 60'000;
    static constexpr int kAliveMs = 10'000;

    // takeRecorded hands over what is to be written; giveBack takes back what could not be.
    HistoryWriter(QString path, std::function<std::vector<HistoryEvent>()> takeRecorded,
                  std::function<void(std::vector<HistoryEvent>)> giveBack);
    ~HistoryWriter() override;

    static QString alivePath(const QString& databasePath);

    // Something was recorded: it is written within a short while, with whatever follows it.
    void arm();
    // True when everything taken was written.
    bool writeBatch();

signals:
    void writeFailed(const QString& why);
    void writeRecovered();

private:
    void open();
    void reopen();
    bool looksDamaged();
    void setAside();
    void removeOld();
    void markAlive();
    bool keepForLater(std::vector<HistoryEvent> batch, const QString& why);

    QString m_path;
    QString m_connection;
    std::function<std::vector<HistoryEvent>()> m_takeRecorded;
    std::function<void(std::vector<HistoryEvent>)> m_giveBack;
    QTimer m_batchTimer;
    QTimer m_retryTimer;
    QTimer m_dailyTimer;
    QTimer m_aliveTimer;
    bool m_failing = false;
};

} // namespace quorlin
