#pragma once

#include "history_event.h"

#include <QObject>
#include <QThread>

#include <mutex>
#include <optional>
#include <vector>

namespace quorlin {

class HistoryWriter;

// The ring history in the SQLite database "播放记录.db" of the program directory. Events are
// handed to a writer thread that stores them in batches, so recording never delays a bell; a
// failed write is logged and the program goes on. A damaged database is set aside and a new one
// started. Events older than 400 days are removed once a day.
class HistoryStore : public QObject
{
    Q_OBJECT

public:
    explicit HistoryStore(const QString& programDir, QObject* parent = nullptr);
    // Writes what is still queued.
    ~HistoryStore() override;

    static QString databasePath(const QString& programDir);
    const QString& programDir() const { return m_programDir; }

    void record(const HistoryEvent& event);
    // Waits until everything recorded so far is written (at exit, and for tests).
    void flush();

private:
    // What has been recorded since the last call, for the writer.
    std::vector<HistoryEvent> takeRecorded();

    QString m_programDir;
    QThread m_thread;
    HistoryWriter* m_writer = nullptr;
    // Recorded, not yet taken by the writer. The writer is woken once until it takes them, so
    // a bell costs the recording thread a push, not a message to another thread.
    std::mutex m_mutex;
    std::vector<HistoryEvent> m_pending;
    bool m_writerArmed = false;
};

// The events of one day in time order; empty when there are none or no database. `error`, when
// given, receives why the database could not be read.
std::vector<HistoryEvent> readHistoryDay(const QString& programDir, const QDate& day,
                                         QString* error = nullptr);

// The latest event before a moment, if any.
std::optional<HistoryEvent> readLastHistoryEvent(const QString& programDir,
                                                 const QDateTime& before);

// One line about a day: "今天：响铃 18 次，最晚 35 毫秒，错过 0，失败 0" (dayWord is "今天" or a date).
QString daySummary(const QString& dayWord, const std::vector<HistoryEvent>& events);

} // namespace quorlin
