#pragma once

#include "live_relay.h"
#include "web_api.h"
#include "web_mailbox.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWebSocketProtocol>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace quorlin {

// 实时广播 from the page: one browser at a time speaks over a WebSocket into the zones it names.
// Its first message names the zones and the sample rate ({"zones": [...], "rate": 48000}); then
// each binary message is up to kMaxFrameBytes of 16-bit mono little-endian samples, which the
// relay hands to the zones' players. Everything the client sends is bounded: the time to open
// and to name the zones, each message's size, how fast the sound comes, and how long it may
// fall silent. The announcement ends when the socket closes, the sound stalls, or the station
// ends it (an emergency, a failure); the client is told why in a text message {"error": ...}.
// The login, the origin and the token are checked before the socket comes here. Page's thread.
class WebLive : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxFrameBytes = 4096; // 42 ms at 48 kHz
    static constexpr int kOpeningMs = 5000;           // from the request to the zones named
    static constexpr int kStallMs = 3000;             // without sound, it ends
    static constexpr int kCloseMs = 2000;             // for the close to reach the client

    using Reply = std::function<void(const ApiReply&)>;
    using CallEngine = std::function<void(WebApi::EngineCall, Reply)>;

    WebLive(CallEngine callEngine, QObject* parent = nullptr);
    ~WebLive() override;

    // Someone speaks, or is about to.
    bool busy() const { return m_phase != Phase::Idle; }
    // A checked upgrade request's socket, its request unread.
    void take(QTcpSocket* socket);

private:
    enum class Phase { Idle, Opening, Starting, Speaking };

    void admit();
    void hello(const QString& message);
    void sound(const QByteArray& samples);
    void answered(quint64 session, const ApiReply& reply);
    void stationEnded(quint64 session, const QString& how);
    // Ends the session; the client is told `why` unless it left.
    void end(QWebSocketProtocol::CloseCode code, const QString& why);

    CallEngine m_callEngine;
    QWebSocketServer* m_handshakes;
    LiveRelay* m_relay = nullptr; // the session's, from its first message
    Phase m_phase = Phase::Idle;
    quint64 m_session = 0;
    QPointer<QTcpSocket> m_handshaking;
    QWebSocket* m_socket = nullptr;
    QTimer m_deadline{this}; // opening, then the stall
    // How fast sound may come: on average no faster than it plays, with a burst after a pause
    // on the network.
    QElapsedTimer m_since;
    double m_bytesAllowed = 0;
    double m_framesAllowed = 0;
    int m_rate = 0;
    std::shared_ptr<Mailbox<WebLive>> m_mailbox = Mailbox<WebLive>::of(this);
};

} // namespace quorlin
