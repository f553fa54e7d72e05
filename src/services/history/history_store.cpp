/*
 * Queues history events in memory, has a writer on its own thread put them into SQLite, and reads
 * them back. record adds to m_pending and wakes the writer, which collects a batch through
 * takeRecorded and returns what it could not write through giveBack. Both threads touch m_pending,
 * m_kept and m_writerArmed, so these are used under m_mutex. Reading opens a separate read-only
 * connection for each query, and readDay adds the events still waiting in memory. The writer has
 * to be created and deleted on its own thread, which dictates the order of steps in the
 * constructor and destructor.
 */
#include "history_store.h"

#include "core/log.h"
#include "history_writer.h"
#include "schedule/skip_reason.h"

#include <algorithm>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <future>
#include <utility>

namespace quorlin {

HistoryStore::HistoryStore(const QString& programDir, QObject* parent)
    : QObject(parent), m_programDir(programDir)
{
    m_thread.setObjectName(QStringLiteral("ring history"));
    m_thread.start();
    const QString path = databasePath(programDir);
    // Read before this run's writer marks it anew.
    m_previousRunAlive = QFileInfo(HistoryWriter::alivePath(path)).lastModified();
    // The writer, its timers and its connection all belong to the writer thread.
    std::promise<HistoryWriter*> made;
    // The writer does not exist yet, so a throwaway object living in the new thread serves as the
    // target that makes the lambda run there. The lambda deletes it when done.
    auto* receiver = new QObject;
    receiver->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        receiver, [this, path, &made, receiver] {
            made.set_value(new HistoryWriter(
                path, [this] { return takeRecorded(); },
                [this](std::vector<HistoryEvent> events) { giveBack(std::move(events)); }));
            delete receiver;
        },
        Qt::QueuedConnection);
    // Blocks until the writer exists, so the connections below and the first call of record find a
    // valid m_writer.
    m_writer = made.get_future().get();
    connect(m_writer, &HistoryWriter::writeFailed, this, &HistoryStore::writeFailed);
    connect(m_writer, &HistoryWriter::writeRecovered, this, &HistoryStore::writeRecovered);
}

HistoryStore::~HistoryStore()
{
    // The writer is deleted on its own thread, where its timers and connection belong, and the
    // event loop is told to quit only after that. Being queued, this runs behind calls already
    // posted to the writer.
    QMetaObject::invokeMethod(
        m_writer, [this] {
            delete m_writer; // writes what is left
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // The members are destroyed only after this wait, so the writer's last batch can still call
    // takeRecorded and giveBack on this object.
    m_thread.wait();
}

QString HistoryStore::databasePath(const QString& programDir)
{
    return programDir + QStringLiteral("/播放记录.db");
}

void HistoryStore::record(const HistoryEvent& event)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(event);
        // The old flag decides: the first event since the last take sees false and wakes the
        // writer, while those following see true and join the same batch without another call.
        wake = !std::exchange(m_writerArmed, true);
    }
    if (wake) {
        QMetaObject::invokeMethod(m_writer, &HistoryWriter::arm, Qt::QueuedConnection);
    }
    // Emitted after the lock is released, so a slot that calls readDay does not wait for a mutex
    // its own thread holds.
    emit recorded(event);
}

std::vector<HistoryEvent> HistoryStore::takeRecorded()
{
    std::vector<HistoryEvent> events;
    const std::lock_guard lock(m_mutex);
    // Events given back after a failed write are older than the pending ones, so they go first.
    // The swap also leaves m_kept empty.
    events.swap(m_kept);
    events.insert(events.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    // Cleared under the same lock that empties the queue. Done later, an event recorded in between
    // would see the flag still set and wake nobody.
    m_writerArmed = false;
    return events;
}

void HistoryStore::giveBack(std::vector<HistoryEvent> events)
{
    if (events.size() > kMaxKept) {
        qCWarning(logServices, "Ring history: %zu events that could not be written are dropped",
                  events.size() - kMaxKept);
        // The oldest events are at the front and go first: with three more than kMaxKept, the
        // first three are dropped.
        events.erase(events.begin(), events.end() - std::ptrdiff_t(kMaxKept));
    }
    const std::lock_guard lock(m_mutex);
    // Replaces the list instead of appending, because takeRecorded emptied it when handing out
    // this batch; events recorded since then are in m_pending. The flag stays as it is, so the
    // next record can wake the writer again.
    m_kept = std::move(events);
}

std::vector<HistoryEvent> HistoryStore::readDay(const QDate& day, QString* error) const
{
    // The database is read before the lock is taken, so a slow disk does not hold up record.
    std::vector<HistoryEvent> events = readHistoryDay(m_programDir, day, error);
    {
        const std::lock_guard lock(m_mutex);
        for (const std::vector<HistoryEvent>* waiting : {&m_kept, &m_pending}) {
            std::copy_if(waiting->begin(), waiting->end(), std::back_inserter(events),
                         [&day](const HistoryEvent& e) { return e.at.date() == day; });
        }
    }
    // The sort is stable, so events of the same millisecond keep their order: database rows first,
    // then kept events, then pending ones.
    std::stable_sort(events.begin(), events.end(),
                     [](const HistoryEvent& a, const HistoryEvent& b) { return a.at < b.at; });
    return events;
}

// Returns once the writer has run a batch. It must not be called on the writer thread, which would
// then wait for a call only it can run.
void HistoryStore::flush()
{
    std::promise<void> written;
    QMetaObject::invokeMethod(
        m_writer,
        [this, &written] {
            m_writer->writeBatch();
            written.set_value();
        },
        Qt::QueuedConnection);
    written.get_future().wait();
}

QString noSqliteDriverText()
{
    return QStringLiteral("没有 SQLite 驱动，无法记录播放记录");
}

bool sqliteDriverMissing()
{
    return !QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
}

namespace {

// The events a query over the read-only database selects; `where` holds the query's tail, its
// placeholders bound to `values` in order.
std::vector<HistoryEvent> selectEvents(const QString& programDir, const QString& where,
                                       const QStringList& values, QString* error)
{
    std::vector<HistoryEvent> events;
    if (sqliteDriverMissing()) {
        if (error) {
            *error = noSqliteDriverText();
        }
        return events;
    }
    const QString path = HistoryStore::databasePath(programDir);
    // A missing file is an empty history and not an error, so `error` is left untouched.
    if (!QFileInfo::exists(path)) {
        return events;
    }
    // Qt keeps connections in a registry by name, and adding a name again replaces the earlier
    // connection. A fresh name for each call keeps overlapping reads apart.
    const QString connection = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        // A history no newer version has written to yet has no task identities and no zones.
        const auto column = [&db](const QString& name) {
            return db.record(QStringLiteral("events")).contains(name) ? name
                                                                      : QStringLiteral("NULL");
        };
        // The order of the conditions matters: the column lookup inside prepare inspects the
        // table, which works only once open has succeeded. Values are bound after prepare, as the
        // placeholders exist only then.
        const bool read =
            db.open() &&
            query.prepare(QStringLiteral("SELECT at, kind, task, task_name, item, timetable, "
                                         "lateness_ms, reason, %1, %2 FROM events ")
                              .arg(column(QStringLiteral("task_id")),
                                   column(QStringLiteral("zone"))) +
                          where) &&
            [&] {
                for (const QString& value : values) {
                    query.addBindValue(value);
                }
                return query.exec();
            }();
        if (!read && error) {
            *error = query.lastError().text() + db.lastError().text();
        }
        while (read && query.next()) {
            // A row whose kind has no known name is passed over, so one such row does not cost the
            // rest of the day.
            const auto kind = kindFromName(query.value(1).toString());
            if (!kind) {
                continue;
            }
            // Values are taken by position, so the SELECT list and the fields of HistoryEvent must
            // keep the same order. A NULL standing in for task_id or zone becomes an empty string
            // and keeps positions 8 and 9 in place.
            events.push_back({QDateTime::fromString(query.value(0).toString(), kStoredTimeFormat),
                              *kind, query.value(2).toInt(), query.value(3).toString(),
                              query.value(4).toString(), query.value(5).toString(),
                              query.value(6).toInt(), query.value(7).toString(),
                              query.value(8).toString(), query.value(9).toString()});
        }
    }
    // Comes after the inner block because db and query must be gone by then; Qt warns about a
    // connection that is removed while still in use.
    QSqlDatabase::removeDatabase(connection);
    return events;
}

} // namespace

std::vector<HistoryEvent> readHistoryDay(const QString& programDir, const QDate& day,
                                         QString* error)
{
    // Times are compared as text. A bare date is the beginning of that day's stored times and
    // sorts before them all, and the next day's bare date sorts after them, so the range covers
    // exactly one day.
    return selectEvents(programDir, QStringLiteral("WHERE at >= ? AND at < ? ORDER BY at, id"),
                        {day.toString(QStringLiteral("yyyy-MM-dd")),
                         day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))},
                        error);
}

std::optional<HistoryEvent> readLastHistoryEvent(const QString& programDir,
                                                 const QDateTime& before)
{
    // The id breaks ties, so of several events in the same millisecond the last one inserted is
    // returned. With no error pointer given, a database that cannot be read looks the same to the
    // caller as an empty history.
    auto events = selectEvents(programDir,
                               QStringLiteral("WHERE at < ? ORDER BY at DESC, id DESC LIMIT 1"),
                               {before.toString(kStoredTimeFormat)}, nullptr);
    return events.empty() ? std::nullopt : std::optional(events.front());
}

QString daySummary(const QString& dayWord, const std::vector<HistoryEvent>& events)
{
    int rang = 0, latest = 0, missed = 0, failed = 0;
    // A bell of a school with zones is told for each zone it rang or failed in.
    std::vector<std::pair<QString, std::pair<int, int>>> byZone; // zone → rang, failed
    for (const HistoryEvent& e : events) {
        if (!e.zone.isEmpty() && (e.kind == HistoryKind::Rang || e.kind == HistoryKind::Failed)) {
            // A linear search in a vector keeps the zones in the order they first appear in the
            // events, which is the order they are printed in.
            auto found = std::find_if(byZone.begin(), byZone.end(),
                                      [&e](const auto& zone) { return zone.first == e.zone; });
            if (found == byZone.end()) {
                found = byZone.insert(byZone.end(), {e.zone, {0, 0}});
            }
            (e.kind == HistoryKind::Rang ? found->second.first : found->second.second) += 1;
        }
        rang += e.kind == HistoryKind::Rang;
        // A bell a stall let a later one overtake did not ring either.
        missed += e.kind == HistoryKind::Missed ||
                  (e.kind == HistoryKind::Skipped && isOvertakenReason(e.reason));
        failed += e.kind == HistoryKind::Failed;
        if (e.kind == HistoryKind::Rang) {
            // A lateness of -1, meaning not measured, cannot beat the initial 0, so a day without
            // a measured bell shows 0.
            latest = std::max(latest, e.latenessMs);
        }
    }
    // Two bells rung in zone A and one failed in zone B give "A 响铃 2 次，失败 0" and "B 响铃 0 次，失败 1".
    // Events without a zone count in the totals only, and with no zones at all the bracketed part
    // is left out.
    QStringList zones;
    for (const auto& [zone, counts] : byZone) {
        zones.append(QStringLiteral("%1 响铃 %2 次，失败 %3").arg(zone).arg(counts.first).arg(
            counts.second));
    }
    return QStringLiteral("%1：响铃 %2 次，最晚 %3 毫秒，错过 %4，失败 %5")
               .arg(dayWord)
               .arg(rang)
               .arg(latest)
               .arg(missed)
               .arg(failed) +
           (zones.isEmpty() ? QString() : QStringLiteral("（%1）").arg(zones.join(u'；')));
}

} // namespace quorlin
