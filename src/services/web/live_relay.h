#pragma once

#include <QList>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace quorlin {

// Hands the sound the page sends to the zones' players: a local socket in a folder only this user
// can open, which every zone's player connects to on its own and reads as a stream of its own
// (a Sun audio header, then the samples), so several zones hear the same words. A player that
// reads too slowly misses sound rather than hearing it late, and sound sent while no player
// listens yet is dropped, so nothing stale is heard. Gone, it ends every player's stream. Never
// blocks: the page's thread only.
class LiveRelay : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxListeners = 64; // the most zones a request names
    static constexpr int kMaxBacklogMs = 100;

    explicit LiveRelay(QObject* parent = nullptr);
    ~LiveRelay() override;

    // Opens a stream of 16-bit mono samples at `rate`, once; returns the item the players play
    // ("unix://…"), or "" when the socket cannot be made (why is logged).
    QString open(int rate);
    // Samples as the page sends them (little-endian), each to every player that keeps up.
    void send(QByteArrayView samples);

private:
    void admit();

    int m_rate = 0;
    std::unique_ptr<QTemporaryDir> m_dir;
    QLocalServer* m_server = nullptr;
    QList<QLocalSocket*> m_listeners;
};

} // namespace quorlin
