#pragma once

#include <QString>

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

    // loadfile with named arguments: flags "replace", "append" or "append-play".
    void loadFile(const QString& url, const char* flags);
    void command(std::initializer_list<const char*> args);
    void setProperty(const char* name, const QString& value);
    QString property(const char* name) const;

private:
    mpv_handle* m_mpv = nullptr;
    QString m_error;
};

} // namespace quorlin
