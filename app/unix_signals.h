#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace quorlin {

// Turns SIGTERM and SIGINT (end) and SIGHUP (reload) into Qt signals on the main thread (the
// handler only writes the signal's number to a socket, the one thing that is safe to do there).
class UnixSignals : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignals(QObject* parent = nullptr);

signals:
    void terminate();
    void reload();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quorlin
