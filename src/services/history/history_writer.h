#pragma once

#include "history_event.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace quorlin {

// The history store's half on its own thread: one connection, batched inserts.
class HistoryWriter : public QObject
{
    Q_OBJECT

public:
    // takeRecorded hands over what has been recorded since it was last called.
    HistoryWriter(QString path, std::function<std::vector<HistoryEvent>()> takeRecorded);
    ~HistoryWriter() override;

    // Something was recorded: it is written within a short while, with whatever follows it.
    void arm();
    void writeBatch();

private:
    void open();
    bool looksHealthy();
    void setAside();
    void removeOld();

    QString m_path;
    QString m_connection;
    std::function<std::vector<HistoryEvent>()> m_takeRecorded;
    QTimer m_batchTimer;
    QTimer m_dailyTimer;
};

} // namespace quorlin
