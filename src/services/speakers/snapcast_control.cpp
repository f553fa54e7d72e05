/*
 * Runs one TCP connection to the speaker server as a loop driven by signals and timers: connect,
 * ask for the status, plan from the answer, send the calls the plan needs, wait, ask again. One
 * status request is open at a time, its id held in m_statusId; one timer paces the loop, another
 * bounds the wait for a connection or an answer. Faults of the connection or of a status answer
 * meet in fail(), which drops the socket, reports the networked zones as faulty and sets the
 * pacing timer to connect anew.
 */
#include "snapcast_control.h"

#include "core/log.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace quorlin {
namespace {

// A status of a school's boxes is a few hundred kilobytes at most.
constexpr qsizetype kLongestLine = 4 * 1024 * 1024;
// Counted separately for the connection and for each status answer. A host that never accepts is
// tried about every 6 s: 3 s of waiting, then kRetryMs.
constexpr int kAnswerWithinMs = 3000;
constexpr int kRetryMs = 3000;

} // namespace

SnapcastControl::SnapcastControl(SpeakerServer server, std::vector<Zone> zones, int pollMs)
    : m_server(std::move(server)), m_zones(std::move(zones)), m_pollMs(pollMs)
{
    qRegisterMetaType<std::vector<ZoneLink>>();
}

SnapcastControl::~SnapcastControl() = default;

void SnapcastControl::start()
{
    // Made here and not in the constructor, so that the socket and the timers belong to the thread
    // that calls start().
    m_socket = new QTcpSocket(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_socket, &QTcpSocket::connected, this, &SnapcastControl::poll);
    connect(m_socket, &QTcpSocket::readyRead, this, &SnapcastControl::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this] { fail(m_socket->errorString()); });
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            poll();
        } else {
            connectToServer();
        }
    });
    connect(m_timeout, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("%1 秒没有回应").arg(kAnswerWithinMs / 1000)); });
    connectToServer();
}

void SnapcastControl::connectToServer()
{
    // Half a line left from the last connection would otherwise be joined to the first answer of
    // the new one.
    m_received.clear();
    m_statusId = 0;
    m_socket->abort();
    m_socket->connectToHost(m_server.host, m_server.port);
    m_timeout->start(kAnswerWithinMs);
}

void SnapcastControl::poll()
{
    if (m_statusId != 0) {
        return; // a reading is under way
    }
    send(QStringLiteral("Server.GetStatus"), {});
    // send() has just counted m_lastId up, so this is the request's own id. Ids begin at 1, which
    // leaves 0 free for "none".
    m_statusId = m_lastId;
    m_timeout->start(kAnswerWithinMs);
}

void SnapcastControl::send(const QString& method, const QJsonObject& params)
{
    QJsonObject request{{"jsonrpc", "2.0"}, {"id", ++m_lastId}, {"method", method}};
    if (!params.isEmpty()) {
        request.insert(QStringLiteral("params"), params);
    }
    m_socket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\r\n");
}

void SnapcastControl::onReadyRead()
{
    // One byte above the limit is let in, so that the check after the loop can tell a line that is
    // too long from one that just fits.
    m_received += m_socket->read(kLongestLine + 1 - m_received.size());
    qsizetype end = 0;
    while ((end = m_received.indexOf('\n')) >= 0) {
        const QByteArray line = m_received.left(end);
        m_received.remove(0, end + 1);
        const QJsonDocument message = QJsonDocument::fromJson(line);
        if (!message.isObject()) {
            fail(QStringLiteral("回应不是 JSON"));
            return;
        }
        onReply(message.object());
        // onReply() may have called fail(), which aborts the socket; lines still buffered then
        // belong to a dead connection.
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            return;
        }
    }
    if (m_received.size() > kLongestLine) {
        fail(QStringLiteral("回应过长"));
    }
}

void SnapcastControl::onReply(const QJsonObject& reply)
{
    const QJsonValue id = reply.value(QLatin1StringView("id"));
    if (id.isUndefined()) {
        // A notice: a box came or went, a group changed. Read the state now, not at the poll.
        if (!m_timer->isActive() || m_timer->remainingTime() > 100) {
            // Notices in a burst share one reading, and a wait already down to 100 ms is not begun
            // again, so a steady flow of them cannot put the reading off.
            m_timer->start(100);
        }
        return;
    }
    if (reply.contains(QLatin1StringView("error"))) {
        qCWarning(logServices).noquote()
            << "speaker server refused a call:"
            << QJsonDocument(reply.value(QLatin1StringView("error")).toObject())
                   .toJson(QJsonDocument::Compact);
    }
    // Answers to the group calls stop here, their errors logged above. A refused status request
    // goes on: having no result, it ends in fail() below.
    if (id.toInt() != m_statusId) {
        return;
    }
    m_statusId = 0;
    m_timeout->stop();
    const std::optional<SnapStatus> status = readSnapStatus(reply.value(QLatin1StringView("result"))
                                                                .toObject()
                                                                .value(QLatin1StringView("server"))
                                                                .toObject());
    if (!status) {
        fail(QStringLiteral("回应里没有服务器状态"));
        return;
    }
    if (!m_lastFault.isEmpty()) {
        qCInfo(logServices).noquote()
            << QStringLiteral("已连接网络音箱服务器 %1:%2").arg(m_server.host).arg(m_server.port);
        m_lastFault.clear();
    }
    const SpeakerPlan plan =
        planSpeakers(*status, m_zones, QDateTime::currentSecsSinceEpoch());
    emit linked(plan.zones);
    for (const SnapCall& call : plan.calls) {
        send(call.method, call.params);
    }
    // After changes, read again at once to see them made and to make the next ones.
    m_timer->start(plan.calls.empty() ? m_pollMs : 0);
}

void SnapcastControl::fail(const QString& why)
{
    const QString fault = QStringLiteral("无法连接网络音箱服务器 %1:%2（%3）")
                              .arg(m_server.host)
                              .arg(m_server.port)
                              .arg(why);
    if (m_failing) {
        return; // the abort below tells its own error
    }
    // m_lastFault is emptied by the next good status, so the same fault is logged again after a
    // recovery.
    if (fault != std::exchange(m_lastFault, fault)) {
        qCWarning(logServices).noquote() << fault; // once, not at every try to reconnect
    }
    m_timeout->stop();
    m_statusId = 0;
    m_failing = true;
    m_socket->abort();
    m_failing = false;
    std::vector<ZoneLink> links;
    for (const Zone& zone : m_zones) {
        if (!networkedSpeakers(zone.output).isEmpty()) {
            links.push_back({zone.name, {}, fault, {}});
        }
    }
    emit linked(links);
    m_timer->start(kRetryMs);
}

} // namespace quorlin
