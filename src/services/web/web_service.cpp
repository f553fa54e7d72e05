/*
 * Ties the page's parts to two threads: the status and the commands stay on the thread that
 * creates the service, while the server moves to one of its own. start runs that thread and queues
 * the server's start on it, and the resulting line comes back as the started signal. The
 * destructor ends the thread before the members the server refers to are destroyed.
 */
#include "web_service.h"

#include "core/log.h"
#include "platform/open_files.h"
#include "platform/thread_priority.h"
#include "schedule/engine.h"
#include "web_server.h"

namespace quorlin {
namespace {

constexpr int kPageNice = 5;

} // namespace

WebService::WebService(Engine& engine, WebHost& host, const Clock& clock,
                       const HistoryStore& history, const QString& programDir, QObject* parent)
    : QObject(parent), m_status(engine, host, clock, m_snapshot),
      m_commands(engine, host, m_status),
      m_server(new WebServer(m_snapshot, history, m_commands, programDir))
{
    m_thread.setObjectName(QStringLiteral("office web page"));
    m_server->moveToThread(&m_thread);
    // The server has no parent, since moveToThread refuses an object that has one, so the end of
    // its thread is what deletes it.
    connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    connect(&engine, &Engine::tableChanged, this, [this] { m_status.publishTable(); });
}

WebService::~WebService()
{
    // What is queued is dropped with the server; only a password check under way is waited for.
    m_thread.quit();
    // The first wait only times the warning. The second has no limit, because the server uses
    // m_snapshot and m_commands, which are destroyed right after this body.
    if (!m_thread.wait(kStopMs)) {
        qCWarning(logServices, "the office web page takes longer than %lu ms to stop", kStopMs);
        m_thread.wait();
    }
}

void WebService::start()
{
    const int openFiles = raiseOpenFileLimit();
    m_thread.start();
    // Runs on the server's thread, so it is that thread whose priority drops, and the HTTP server
    // is created there.
    QMetaObject::invokeMethod(m_server, [this, openFiles] {
        lowerThisThreadPriority(kPageNice);
        const QString line = m_server->start(openFiles);
        QMetaObject::invokeMethod(this, [this, line] { emit started(line); }, Qt::QueuedConnection);
    });
}

} // namespace quorlin
