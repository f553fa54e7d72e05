#include "history_writer.h"

#include "core/log.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace quorlin {
namespace {

constexpr int kBatchMs = 200;
constexpr int kKeptDays = 400;

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, at TEXT NOT NULL, "
    "kind TEXT NOT NULL, task INTEGER, task_name TEXT, item TEXT, timetable TEXT, "
    "lateness_ms INTEGER, reason TEXT)",
    "CREATE INDEX IF NOT EXISTS events_at ON events (at)",
};

} // namespace

HistoryWriter::HistoryWriter(QString path,
                             std::function<std::vector<HistoryEvent>()> takeRecorded)
    : m_path(std::move(path)), m_connection(QUuid::createUuid().toString()),
      m_takeRecorded(std::move(takeRecorded))
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(kBatchMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &HistoryWriter::writeBatch);
    m_dailyTimer.setInterval(24 * 3600 * 1000);
    connect(&m_dailyTimer, &QTimer::timeout, this, &HistoryWriter::removeOld);
    open();
    removeOld();
    m_dailyTimer.start();
}

HistoryWriter::~HistoryWriter()
{
    writeBatch();
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void HistoryWriter::open()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    if (!looksHealthy()) {
        setAside();
    }
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    for (const char* statement : kSchema) {
        if (!query.exec(QString::fromLatin1(statement))) {
            qCWarning(logServices, "Ring history %s: %s", qUtf8Printable(m_path),
                      qUtf8Printable(query.lastError().text()));
        }
    }
}

bool HistoryWriter::looksHealthy()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.open()) {
        return false;
    }
    QSqlQuery check(db);
    return check.exec(QStringLiteral("PRAGMA quick_check")) && check.next() &&
           check.value(0).toString() == u"ok";
}

// A damaged file is kept for whoever wants to look into it; a new one takes its place.
void HistoryWriter::setAside()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    QString aside = m_path + QStringLiteral(".damaged-") +
                    QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (int n = 2; QFile::exists(aside); ++n) {
        aside = m_path + QStringLiteral(".damaged-%1-%2")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
                             .arg(n);
    }
    if (QFile::rename(m_path, aside)) {
        qCWarning(logServices, "Ring history %s was damaged: set aside as %s, a new one started",
                  qUtf8Printable(m_path), qUtf8Printable(aside));
    } else {
        qCWarning(logServices, "Ring history %s is damaged and cannot be set aside",
                  qUtf8Printable(m_path));
    }
    QFile::remove(m_path + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
    db.open();
}

void HistoryWriter::arm()
{
    if (!m_batchTimer.isActive()) {
        m_batchTimer.start();
    }
}

void HistoryWriter::writeBatch()
{
    m_batchTimer.stop();
    const std::vector<HistoryEvent> batch = m_takeRecorded();
    if (batch.empty()) {
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO events (at, kind, task, task_name, item, timetable, lateness_ms, reason) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    bool ok = true;
    for (const HistoryEvent& e : batch) {
        insert.addBindValue(e.at.toString(kStoredTimeFormat));
        insert.addBindValue(kindName(e.kind));
        insert.addBindValue(e.task);
        insert.addBindValue(e.taskName);
        insert.addBindValue(e.item);
        insert.addBindValue(e.timetable);
        insert.addBindValue(e.latenessMs);
        insert.addBindValue(e.reason);
        ok = insert.exec() && ok;
    }
    if (!ok || !db.commit()) {
        qCWarning(logServices, "Ring history: %zu events could not be written: %s", batch.size(),
                  qUtf8Printable(insert.lastError().text() + db.lastError().text()));
        db.rollback();
    }
}

void HistoryWriter::removeOld()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM events WHERE at < ?"));
    query.addBindValue(QDate::currentDate().addDays(-kKeptDays).toString(QStringLiteral("yyyy-MM-dd")));
    if (!query.exec()) {
        qCWarning(logServices, "Ring history: old events not removed: %s",
                  qUtf8Printable(query.lastError().text()));
    }
}

} // namespace quorlin
