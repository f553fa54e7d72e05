#pragma once

#include "core/gbk_text.h"
#include "core/password_hash.h"
#include "one_timetable.h"
#include "schedule/engine.h"
#include "schedule/quiet_edges.h"
#include "schedule/recording_edges.h"
#include "services/history/history_store.h"
#include "services/web/web_commands.h"
#include "services/web/web_server.h"
#include "services/web/web_snapshot.h"
#include "services/web/web_status.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

namespace quorlin::test {

inline const QString kPassword = QStringLiteral("铃声 2026");

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A home whose settings turn the page on with a password, and an engine with nothing to ring.
struct PageHome
{
    QTemporaryDir dir;
    quint16 port = freePort();
    FakeClock clock;
    QuietEdges quiet;
    bool weather = true;
    Engine engine{dir.path(), {clock, quiet.sound, quiet, quiet}, weather};
    OneTimetable host;

    PageHome()
    {
        clock.time = QDateTime(QDate(2026, 12, 14), QTime(7, 0));
        QFile file(dir.filePath("SystemConfiguration.DLL"));
        file.open(QIODevice::WriteOnly);
        file.write(encodeStored(QStringLiteral("[SYSTEM]\r\nWebPort=%1\r\nPassword=1\r\nciphertext=")
                                    .arg(port) +
                                hashPassword(kPassword) + "\r\n"));
    }
};

// The page's server on this thread, so a test can look at each connection it holds.
struct PageHere : PageHome
{
    WebSnapshot snapshot;
    WebStatus status{engine, host, clock, snapshot};
    WebCommands commands{engine, host, status};
    HistoryStore history{dir.path()};
    WebServer server{snapshot, history, commands, dir.path()};

    explicit PageHere(int openFiles = 4096) { EXPECT_FALSE(server.start(openFiles).isEmpty()); }
};

// Runs `work` on another thread while this one serves, and returns what it returned.
template <class Work>
auto whileServing(Work work)
{
    auto result = std::async(std::launch::async, work);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return result.get();
}

inline QByteArray loginRequest(const QString& password)
{
    const QByteArray body = "password=" + password.toUtf8().toPercentEncoding();
    return "POST /login HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

} // namespace quorlin::test
