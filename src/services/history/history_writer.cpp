#include "history_writer.h"

#include "core/log.h"
#include "history_store.h"

#include <QDateTime>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <utility>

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

// Columns added since the first version, to a history an older version made.
const char* const kAddedColumns[][2] = {{"task_id", "TEXT"}, {"zone", "TEXT"}};

} // namespace

HistoryWriter::HistoryWriter(QString path,
                             std::function<std::vector<HistoryEvent>()> takeRecorded,
                             std::function<void(std::vector<HistoryEvent>)> giveBack)
    : m_path(std::move(path)), m_connection(QUuid::createUuid().toString()),
      m_takeRecorded(std::move(takeRecorded)), m_giveBack(std::move(giveBack))
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(kBatchMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &HistoryWriter::writeBatch);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        reopen();
        if (!writeBatch()) {
            // A fault that lasts is tried less and less often, up to once a minute.
            m_retryTimer.setInterval(std::min(m_retryTimer.interval() * 2, kMaxRetryMs));
        }
    });
    m_dailyTimer.setInterval(24 * 3600 * 1000);
    connect(&m_dailyTimer, &QTimer::timeout, this, &HistoryWriter::removeOld);
    m_aliveTimer.setInterval(kAliveMs);
    connect(&m_aliveTimer, &QTimer::timeout, this, &HistoryWriter::markAlive);
    open();
    removeOld();
    m_dailyTimer.start();
    markAlive();
    m_aliveTimer.start();
}

QString HistoryWriter::alivePath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".alive");
}

// Its time stamp, not its content, is the mark: setting a file's time needs no room on the disk.
void HistoryWriter::markAlive()
{
    QFile alive(alivePath(m_path));
    if (alive.open(QIODevice::WriteOnly | QIODevice::Append)) { // made when missing, kept empty
        alive.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
}

// The connection is closed and made again: the file may have been removed, or its mode (and that
// of the files SQLite keeps beside it) changed back.
void HistoryWriter::reopen()
{
    QSqlDatabase::database(m_connection, false).close();
    const QFile::Permissions mode = QFile::permissions(m_path);
    for (const QString& side : {m_path + QStringLiteral("-wal"), m_path + QStringLiteral("-shm")}) {
        if (QFile::exists(side) && (mode & QFile::WriteOwner) &&
            !(QFile::permissions(side) & QFile::WriteOwner)) {
            QFile::setPermissions(side, mode);
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
    open();
}

HistoryWriter::~HistoryWriter()
{
    writeBatch();
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void HistoryWriter::open()
{
    if (sqliteDriverMissing()) {
        return; // every write then fails and says why
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // While writes fail, the file is opened again every retry: neither checked whole each time
    // nor its failures logged again.
    if (!m_failing && looksDamaged()) {
        setAside();
    }
    db.open();
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    for (const char* statement : kSchema) {
        if (!query.exec(QString::fromLatin1(statement)) && !m_failing) {
            qCWarning(logServices, "Ring history %s: %s", qUtf8Printable(m_path),
                      qUtf8Printable(query.lastError().text()));
        }
    }
    const QSqlRecord columns = db.record(QStringLiteral("events"));
    for (const auto& [name, type] : kAddedColumns) {
        if (!columns.isEmpty() && !columns.contains(QString::fromLatin1(name)) &&
            !query.exec(QStringLiteral("ALTER TABLE events ADD COLUMN %1 %2")
                            .arg(QString::fromLatin1(name), QString::fromLatin1(type)))) {
            qCWarning(logServices, "Ring history %s: %s", qUtf8Printable(m_path),
                      qUtf8Printable(query.lastError().text()));
        }
    }
}

// Damaged only when SQLite says so: a database that is locked, or cannot be opened at all just
// now, is left where it is and tried again later.
bool HistoryWriter::looksDamaged()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.open()) {
        return false;
    }
    QSqlQuery check(db);
    if (check.exec(QStringLiteral("PRAGMA quick_check"))) {
        return check.next() && check.value(0).toString() != u"ok";
    }
    const QString code = check.lastError().nativeErrorCode();
    return code == u"11" || code == u"26"; // SQLITE_CORRUPT, SQLITE_NOTADB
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

bool HistoryWriter::writeBatch()
{
    m_batchTimer.stop();
    std::vector<HistoryEvent> batch = m_takeRecorded();
    if (batch.empty()) {
        return true;
    }
    if (sqliteDriverMissing()) {
        return keepForLater(std::move(batch), noSqliteDriverText());
    }
    if (!m_failing && !QFileInfo(m_path).isFile()) {
        qCWarning(logServices, "Ring history %s was removed: a new one is started",
                  qUtf8Printable(m_path));
        reopen();
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO events (at, kind, task, task_name, item, timetable, lateness_ms, reason, "
        "task_id, zone) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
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
        insert.addBindValue(e.taskId);
        insert.addBindValue(e.zone);
        ok = ok && insert.exec();
    }
    if (ok && db.commit()) {
        if (std::exchange(m_failing, false)) {
            qCInfo(logServices, "Ring history %s is written again", qUtf8Printable(m_path));
            m_retryTimer.setInterval(kRetryMs);
            emit writeRecovered();
        }
        return true;
    }
    const QString why = (insert.lastError().isValid() ? insert.lastError() : db.lastError()).text();
    db.rollback();
    return keepForLater(std::move(batch), why);
}

// The batch goes back to be written at the next try; the first failure of a run of them is told.
bool HistoryWriter::keepForLater(std::vector<HistoryEvent> batch, const QString& why)
{
    const std::size_t kept = batch.size();
    m_giveBack(std::move(batch));
    if (!m_retryTimer.isActive()) {
        m_retryTimer.start();
    }
    if (!std::exchange(m_failing, true)) {
        qCWarning(logServices, "Ring history %s cannot be written (%zu events kept to be written "
                               "later): %s",
                  qUtf8Printable(m_path), kept, qUtf8Printable(why));
        emit writeFailed(why);
    }
    return false;
}

void HistoryWriter::removeOld()
{
    if (sqliteDriverMissing()) {
        return;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("DELETE FROM events WHERE at < ?"));
    query.addBindValue(QDate::currentDate().addDays(-kKeptDays).toString(QStringLiteral("yyyy-MM-dd")));
    if (!query.exec()) {
        qCWarning(logServices, "Ring history: old events not removed: %s",
                  qUtf8Printable(query.lastError().text()));
    }
}

} // namespace quorlin
