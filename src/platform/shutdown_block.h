#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

namespace quorlin {

// Keeping the machine from shutting down or sleeping while the bells must ring.
class ShutdownBlock
{
public:
    virtual ~ShutdownBlock() = default;
    virtual void block(const QString& reason) = 0;
    virtual void release() = 0;
};

// A logind inhibitor lock ("shutdown:sleep", mode "block") held as long as the block is on.
// logind is asked without waiting for its answer: the lock holds from the answer on, and a
// release before the answer lets the lock go as it arrives. Failures are logged.
class LogindShutdownBlock : public QObject, public ShutdownBlock
{
public:
    explicit LogindShutdownBlock(const QDBusConnection& bus = QDBusConnection::systemBus());

    void block(const QString& reason) override;
    void release() override;

private:
    QDBusConnection m_bus;
    const QDBusPendingCallWatcher* m_wanted = nullptr; // the request whose answer is awaited
    QDBusUnixFileDescriptor m_lock;
};

} // namespace quorlin
