#pragma once

#include <QString>

#include <functional>

class QObject;
struct mpv_event;
struct mpv_handle;

namespace quorlin {

// A libmpv instance set up for sound only: no video, no terminal, no user configuration, then
// the audio device and the extra options (whitespace-separated name=value pairs, applied last).
class MpvHandle
{
public:
    MpvHandle(const QString& audioDevice, const QString& extraOptions);
    ~MpvHandle();
    MpvHandle(const MpvHandle&) = delete;
    MpvHandle& operator=(const MpvHandle&) = delete;

    // Null when mpv could not be set up; error() says why.
    mpv_handle* get() const { return m_mpv; }
    const QString& error() const { return m_error; }

    // Each command's failure is logged with mpv's reason and returned; "" when it succeeded.
    // loadfile with named arguments: flags "replace", "append" or "append-play".
    QString loadFile(const QString& url, const char* flags);
    QString command(std::initializer_list<const char*> args);
    // Stops what plays without waiting for the sound output to be torn down (with PulseAudio
    // that takes a quarter of a second); a failure is told with the instance's events. A load
    // that follows it on this instance must wait for it: a command("stop") first.
    QString stopSoon();
    QString setProperty(const char* name, const QString& value);
    QString property(const char* name) const;

    // mpv tells of new events from its own thread: `drain` is then queued for the receiver's
    // thread, until the handle goes. Set once, on a handle that get() returns.
    void drainEventsOn(QObject* receiver, std::function<void()> drain);

private:
    QString checked(int status, const QByteArray& what) const;

    mpv_handle* m_mpv = nullptr;
    QString m_error;
    QObject* m_receiver = nullptr;
    std::function<void()> m_drain;
};

// An item ended because its sound output could not be opened.
bool isOutputFailure(const mpv_event& event);

} // namespace quorlin
