/*
 * Runs the page's live announcement as one session at a time, stepping from Opening through
 * Starting to Speaking and back to Idle. A socket passed to take() is upgraded and picked up by
 * admit(); hello() opens the relay and asks the engine's thread to start, answered() takes the
 * result, and sound() feeds the relay meanwhile. Whatever finishes a session goes through end(),
 * which also raises m_session, so that answers and endings still on their way from the other
 * thread can be told from those of the session now open.
 */
#include "web_live.h"

#include "core/log.h"
#include "web_commands.h"
#include "web_zones.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace quorlin {
namespace {

constexpr qsizetype kMaxHelloBytes = 4096;
constexpr int kRates[] = {16000, 48000};
// Sound may come this much faster than it plays, and this many seconds of it at once.
constexpr double kRateSlack = 1.25;
constexpr double kBurstSeconds = 2;
constexpr double kFramesPerSecond = 100; // 10 ms frames; the page sends 20 ms ones

QString text(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

WebLive::WebLive(CallEngine callEngine, QObject* parent)
    : QObject(parent), m_callEngine(std::move(callEngine)),
      m_handshakes(new QWebSocketServer(QStringLiteral("Quorlin"),
                                        QWebSocketServer::NonSecureMode, this))
{
    // This server never listens: it only upgrades sockets handed to it by take().
    m_handshakes->setHandshakeTimeout(kOpeningMs);
    m_handshakes->setMaxPendingConnections(1);
    connect(m_handshakes, &QWebSocketServer::newConnection, this, &WebLive::admit);
    m_deadline.setSingleShot(true);
    // One timer serves both limits, so the phase tells which one ran out: silence once the zones
    // are named, or a first message that did not come in time.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        end(QWebSocketProtocol::CloseCodeGoingAway,
            m_phase == Phase::Speaking || m_phase == Phase::Starting
                ? QStringLiteral("网页的声音中断了 %1 秒，讲话已结束").arg(kStallMs / 1000)
                : QStringLiteral("没有及时说明要讲话的分区"));
    });
}

WebLive::~WebLive()
{
    // Closed before anything else goes, since the station may report an ending from the engine's
    // thread at any moment.
    m_mailbox->close();
    if (busy()) {
        end(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("网页遥控已关闭"));
    }
}

void WebLive::take(QTcpSocket* socket)
{
    // Set before the socket is handed over, because admit() turns away a connection that arrives
    // in any other phase.
    m_phase = Phase::Opening;
    ++m_session;
    m_handshaking = socket;
    // A handshake that fails closes the socket, and the server deletes it.
    connect(socket, &QObject::destroyed, this, [this, session = m_session] {
        if (session == m_session && m_phase == Phase::Opening && !m_socket) {
            m_phase = Phase::Idle;
        }
    });
    m_deadline.start(kOpeningMs);
    m_handshakes->handleConnection(socket);
}

void WebLive::admit()
{
    QWebSocket* socket = m_handshakes->nextPendingConnection();
    if (!socket) {
        return;
    }
    if (m_phase != Phase::Opening || m_socket) { // its session has timed out meanwhile
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_socket = socket;
    m_socket->setParent(this);
    m_socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    m_socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    m_socket->setReadBufferSize(4 * kMaxFrameBytes);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &WebLive::hello);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &WebLive::sound);
    // When end() closed the socket, m_socket is already cleared or belongs to a later session, and
    // only the deletion is left. When the client left, m_socket is cleared first so that end()
    // does not write to it.
    connect(m_socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_socket) {
            m_socket = nullptr;
            end(QWebSocketProtocol::CloseCodeNormal, {});
        }
        socket->deleteLater();
    });
}

void WebLive::hello(const QString& message)
{
    if (m_phase != Phase::Opening) {
        return; // the page says nothing more after its first message
    }
    QJsonParseError error;
    // A message that is too long or is not a JSON object becomes an empty object; its rate then
    // reads as 0, which the check of the rate refuses.
    const QJsonObject request = message.size() <= kMaxHelloBytes
                                    ? QJsonDocument::fromJson(message.toUtf8(), &error).object()
                                    : QJsonObject();
    const auto zones = zonesField(request);
    const int rate = request.value(QStringLiteral("rate")).toInt();
    if (const auto* refused = std::get_if<ApiReply>(&zones)) {
        return end(QWebSocketProtocol::CloseCodePolicyViolated,
                   refused->body.value(QStringLiteral("error")).toString());
    }
    if (std::find(std::begin(kRates), std::end(kRates), rate) == std::end(kRates)) {
        return end(QWebSocketProtocol::CloseCodePolicyViolated,
                   QStringLiteral("rate 应为 16000 或 48000"));
    }
    m_relay = new LiveRelay(this);
    const QString item = m_relay->open(rate);
    if (item.isEmpty()) {
        return end(QWebSocketProtocol::CloseCodeAbnormalDisconnection,
                   QStringLiteral("无法为网页的声音建立播放通道"));
    }
    m_phase = Phase::Starting;
    m_rate = rate;
    // Both allowances start full: at 48000 Hz that is 2 × 48000 × 2 = 192000 bytes, and 200
    // messages.
    m_bytesAllowed = kBurstSeconds * rate * 2;
    m_framesAllowed = kBurstSeconds * kFramesPerSecond;
    m_since.start();
    m_deadline.start(kStallMs);
    const quint64 session = m_session;
    // Runs on the engine's thread, so it holds the mailbox and not this object, and the session's
    // number so that a late ending cannot close the next announcement.
    auto ended = [mailbox = m_mailbox, session](const QString& how) {
        mailbox->post([session, how](WebLive& live) { live.stationEnded(session, how); });
    };
    m_callEngine(
        [chosen = std::get<0>(zones).value_or(ZoneChoice()), item, ended](WebCommands& commands) {
            return commands.startLive(chosen, item, ended);
        },
        [this, session](const ApiReply& reply) { answered(session, reply); });
}

void WebLive::answered(quint64 session, const ApiReply& reply)
{
    // The client left or timed out before the engine answered. Only a start that succeeded needs
    // undoing; a refusal has left nothing running.
    if (session != m_session || m_phase != Phase::Starting) {
        if (reply.status == 200) { // it started for a client gone meanwhile
            m_callEngine([](WebCommands& commands) { return commands.stopLive(); },
                         [](const ApiReply&) {});
        }
        return;
    }
    if (reply.status != 200) {
        m_phase = Phase::Opening; // it did not start: nothing to stop
        return end(QWebSocketProtocol::CloseCodeNormal,
                   reply.body.value(QStringLiteral("error")).toString());
    }
    m_phase = Phase::Speaking;
    // m_socket is still there: losing it goes through end(), which would have changed the session.
    m_socket->sendTextMessage(text({{"live", true}}));
}

void WebLive::stationEnded(quint64 session, const QString& how)
{
    if (session == m_session && m_phase == Phase::Speaking) {
        m_phase = Phase::Opening; // it has ended already: nothing to stop
        end(QWebSocketProtocol::CloseCodeNormal,
            how.isEmpty() ? QStringLiteral("讲话已结束") : QStringLiteral("讲话已结束：") + how);
    }
}

void WebLive::sound(const QByteArray& samples)
{
    if (m_phase != Phase::Starting && m_phase != Phase::Speaking) {
        return end(QWebSocketProtocol::CloseCodeProtocolError,
                   QStringLiteral("应先说明要讲话的分区和采样率"));
    }
    const double seconds = m_since.restart() / 1000.0;
    // The allowance grows with the time since the last message, is capped at the burst, and then
    // pays for this one. At 48000 Hz a second adds 48000 × 2 × 1.25 = 120000 bytes, while a 20 ms
    // message costs 1920. Messages are counted as well, since a flood of tiny ones would hardly
    // touch the bytes.
    m_bytesAllowed = std::min(m_bytesAllowed + seconds * m_rate * 2 * kRateSlack,
                              kBurstSeconds * m_rate * 2) - samples.size();
    m_framesAllowed = std::min(m_framesAllowed + seconds * kFramesPerSecond,
                               kBurstSeconds * kFramesPerSecond) - 1;
    if (m_bytesAllowed < 0 || m_framesAllowed < 0) {
        return end(QWebSocketProtocol::CloseCodePolicyViolated,
                   QStringLiteral("网页发来的声音比播放快得多，讲话已结束"));
    }
    // Only sound that was accepted puts off the stall; Starting counts too, as the page may send
    // before the engine has answered.
    m_deadline.start(kStallMs);
    m_relay->send(samples);
}

void WebLive::end(QWebSocketProtocol::CloseCode code, const QString& why)
{
    // The stream ends once the station has stopped, so the players' end of it does not tell the
    // history first that the announcement just finished. While starting, the answer still to
    // come stops it (answered, for a session gone).
    LiveRelay* relay = std::exchange(m_relay, nullptr);
    if (m_phase == Phase::Speaking) {
        // The relay is a child of this object and may be deleted with it before the answer comes,
        // hence the QPointer.
        m_callEngine([](WebCommands& commands) { return commands.stopLive(); },
                     [relay = QPointer<LiveRelay>(relay)](const ApiReply&) { delete relay; });
    } else {
        delete relay;
    }
    if (!why.isEmpty()) {
        qCInfo(logServices, "The page's live announcement ends: %s", qUtf8Printable(why));
    }
    m_phase = Phase::Idle;
    ++m_session;
    m_deadline.stop();
    // The upgrade has not finished, so there is no WebSocket to send a reason through; the bare
    // connection is cut.
    if (m_handshaking && !m_socket) {
        m_handshaking->abort();
    }
    if (QWebSocket* socket = std::exchange(m_socket, nullptr)) {
        if (!why.isEmpty()) {
            socket->sendTextMessage(text({{"error", why}}));
        }
        socket->close(code);
        // With the socket as context the timer dies with it, so abort() only meets a client that
        // did not complete the close in time.
        QTimer::singleShot(kCloseMs, socket, &QWebSocket::abort);
    }
}

} // namespace quorlin
