#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace quorlin {

// Turns SIGTERM and SIGINT into a Qt signal on the main thread (the handler only writes a byte
// to a socket, the one thing that is safe to do there).
class UnixSignals : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignals(QObject* parent = nullptr);

signals:
    void terminate();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quorlin
