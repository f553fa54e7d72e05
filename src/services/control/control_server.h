#pragma once

#include "control_request.h"

#include <QObject>
#include <QThread>

#include <functional>

namespace quorlin {

class ControlListener;

// The running engine's local control socket, for programs of the same user on the same machine.
// Connections are read on a thread of their own, bounded in size, count and time; each request
// is carried out on the engine's thread by `handle`, and its answer goes back to the caller.
class ControlServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<ControlReply(const ControlRequest&)>;

    ControlServer(const QString& programDir, Handler handle, QObject* parent = nullptr);
    ~ControlServer() override;

private:
    Handler m_handle;
    QThread m_thread;
    ControlListener* m_listener = nullptr; // lives on m_thread
};

} // namespace quorlin
