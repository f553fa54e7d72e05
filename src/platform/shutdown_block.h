#pragma once

#include <QDBusUnixFileDescriptor>
#include <QString>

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
// Without a system bus nothing happens and nothing is reported.
class LogindShutdownBlock : public ShutdownBlock
{
public:
    void block(const QString& reason) override;
    void release() override;

private:
    QDBusUnixFileDescriptor m_lock;
};

} // namespace quorlin
