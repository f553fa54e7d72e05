#pragma once

#include "history_event.h"

#include <QObject>
#include <QTimer>

#include <vector>

namespace quorlin {

// The history store's half on its own thread: one connection, batched inserts.
class HistoryWriter : public QObject
{
    Q_OBJECT

public:
    explicit HistoryWriter(QString path);
    ~HistoryWriter() override;

    void append(const HistoryEvent& event);
    void writeBatch();

private:
    void open();
    bool looksHealthy();
    void setAside();
    void removeOld();

    QString m_path;
    QString m_connection;
    std::vector<HistoryEvent> m_batch;
    QTimer m_batchTimer;
    QTimer m_dailyTimer;
};

} // namespace quorlin
