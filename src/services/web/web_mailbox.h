#pragma once

#include <QMetaObject>
#include <QMutex>

#include <memory>

namespace quorlin {

// Where work on another thread hands its result back to an object of the page's thread: a queued
// call to it while it is there. The object closes the mailbox as it goes, so a result that comes
// later is dropped instead of reaching an object that is gone. Shared by the sender and the
// receiver.
template <class Receiver>
class Mailbox
{
public:
    explicit Mailbox(Receiver* receiver) : m_receiver(receiver) {}

    static std::shared_ptr<Mailbox> of(Receiver* receiver)
    {
        return std::make_shared<Mailbox>(receiver);
    }
    void close()
    {
        const QMutexLocker lock(&m_mutex);
        m_receiver = nullptr;
    }
    // Calls `deliver(receiver)` on the receiver's thread, if it is still there.
    template <class Deliver>
    void post(Deliver deliver)
    {
        const QMutexLocker lock(&m_mutex);
        if (Receiver* receiver = m_receiver) {
            QMetaObject::invokeMethod(
                receiver, [receiver, deliver = std::move(deliver)] { deliver(*receiver); },
                Qt::QueuedConnection);
        }
    }

private:
    QMutex m_mutex;
    Receiver* m_receiver;
};

} // namespace quorlin
