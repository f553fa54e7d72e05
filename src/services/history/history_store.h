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
// handed to a writer thread that stores them in batches, so recording never delays a bell. What
// cannot be written is kept (up to kMaxKept events) and tried again, and the store says so; a
// day read from the store includes what waits to be written. A damaged database is set aside and
// a new one started. Events older than 400 days are removed once a day.
class HistoryStore : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t kMaxKept = 20'000; // far more than a school day's events

    explicit HistoryStore(const QString& programDir, QObject* parent = nullptr);
    // Writes what is still queued.
    ~HistoryStore() override;

    static QString databasePath(const QString& programDir);
    const QString& programDir() const { return m_programDir; }

    void record(const HistoryEvent& event);
    // Waits until everything recorded so far is written or found unwritable (at exit, for a
    // day's summary, and for tests).
    void flush();

    // The events of a day, in time order: those written and those still waiting. Any thread.
    std::vector<HistoryEvent> readDay(const QDate& day, QString* error = nullptr) const;
    // When the run before this one was last alive; invalid when not known.
    QDateTime previousRunAlive() const { return m_previousRunAlive; }

signals:
    // On the store's thread: "播放记录无法写入" and the database's reason, once until it recovers.
    void writeFailed(const QString& why);
    void writeRecovered();
    // On the recording thread, as each event is recorded: an open history window follows it.
    void recorded(const HistoryEvent& event);

private:
    // What waits to be written (kept back first, then newly recorded), for the writer.
    std::vector<HistoryEvent> takeRecorded();
    void giveBack(std::vector<HistoryEvent> events);

    QString m_programDir;
    QDateTime m_previousRunAlive;
    QThread m_thread;
    HistoryWriter* m_writer = nullptr;
    // Recorded, not yet taken by the writer. The writer is woken once until it takes them, so
    // a bell costs the recording thread a push, not a message to another thread.
    mutable std::mutex m_mutex;
    std::vector<HistoryEvent> m_kept; // could not be written yet
    std::vector<HistoryEvent> m_pending;
    bool m_writerArmed = false;
};

// Said when Qt has no SQLite driver (its package is not installed): nothing can be recorded or
// read back, which is not the same as a damaged or unwritable history.
QString noSqliteDriverText();
bool sqliteDriverMissing();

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
