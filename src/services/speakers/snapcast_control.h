#pragma once

#include "core/zones.h"
#include "snapcast_status.h"

#include <QByteArray>
#include <QObject>

#include <vector>

class QTcpSocket;
class QTimer;

namespace quorlin {

// Keeps the networked zones served by the speakers' sound server over its control port (JSON-RPC,
// a message a line): every few seconds, and whenever a box comes or goes, it reads the server's
// state, puts each zone's boxes into a group on the zone's stream and tells what it found.
// Lives on a thread of its own: what the server sends is read there, bounded, never on the bell's.
class SnapcastControl : public QObject
{
    Q_OBJECT

public:
    // `zones`: the school's zones; only the networked ones are served.
    SnapcastControl(SpeakerServer server, std::vector<Zone> zones, int pollMs = 2000);
    ~SnapcastControl() override;

    // Connects and keeps polling; call on the control's own thread.
    void start();

signals:
    // Each networked zone as served now (told after every reading of the server, and when the
    // server cannot be reached).
    void linked(const std::vector<ZoneLink>& zones);

private:
    void connectToServer();
    void poll();
    void send(const QString& method, const QJsonObject& params);
    void onReadyRead();
    void onReply(const QJsonObject& reply);
    void fail(const QString& why);

    SpeakerServer m_server;
    std::vector<Zone> m_zones;
    int m_pollMs;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;    // the next poll, or the next try to connect
    QTimer* m_timeout = nullptr;  // an unanswered reading
    QByteArray m_received;
    int m_lastId = 0;
    int m_statusId = 0; // the reading waited for; 0 when none
    QString m_lastFault;
    bool m_failing = false;
};

} // namespace quorlin
