#include "mpv_handle.h"

#include "core/log.h"
#include "mpv_library.h"

#include <QObject>
#include <QRegularExpression>
#include <QStringList>

#include <clocale>
#include <utility>
#include <vector>

namespace quorlin {
namespace {

// On failure the error names the option and its value along with mpv's reason; on success it is
// left untouched.
bool setOption(mpv_handle* mpv, const QString& name, const QString& value, QString& error)
{
    const MpvLibrary& lib = mpvLibrary();
    const int rc = lib.set_option_string(mpv, name.toUtf8().constData(), value.toUtf8().constData());
    if (rc < 0) {
        error = QStringLiteral("mpv option %1=%2: %3").arg(name, value, lib.error_string(rc));
        return false;
    }
    return true;
}

} // namespace

MpvHandle::MpvHandle(const QString& audioDevice, const QString& extraOptions)
{
    // mpv refuses to start unless numbers are formatted the C way; Qt may have set a locale.
    std::setlocale(LC_NUMERIC, "C");
    const MpvLibrary* lib = loadMpvLibrary(&m_error);
    if (!lib) {
        return;
    }
    m_mpv = lib->create();
    if (!m_mpv) {
        m_error = QStringLiteral("mpv could not be created");
        return;
    }
    const std::pair<const char*, const char*> defaults[] = {
        {"config", "no"},         {"terminal", "no"},      {"video", "no"},
        {"audio-display", "no"},  {"idle", "yes"},         {"input-default-bindings", "no"},
        {"ytdl", "no"},           {"audio-client-name", "quorlin"},
        // mpv's built-in Lua scripts (statistics overlay, console, profiles) are for a viewer
        // at a screen; each would cost a Lua state and a thread at start.
        {"load-scripts", "no"},   {"load-stats-overlay", "no"}, {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
    };
    bool ok = true;
    for (const auto& [name, value] : defaults) {
        // Once one option fails, the rest are not tried, so m_error keeps the first failure.
        ok = ok && setOption(m_mpv, name, value, m_error);
    }
    if (ok && !audioDevice.isEmpty()) {
        ok = setOption(m_mpv, QStringLiteral("audio-device"), audioDevice, m_error);
    }
    const auto pairs = extraOptions.split(QRegularExpression(QStringLiteral("\\s+")),
                                          Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        // Splits at the first "=": "a=b=c" sets a to "b=c", and a bare "a" sets a to "yes". Since
        // pairs are split at whitespace, a value cannot contain a space.
        const qsizetype eq = pair.indexOf(u'=');
        ok = ok && setOption(m_mpv, eq < 0 ? pair : pair.left(eq),
                             eq < 0 ? QStringLiteral("yes") : pair.mid(eq + 1), m_error);
    }
    if (ok) {
        // Comes after all the options, because some of them, such as config, only work before mpv
        // is initialized.
        const int rc = lib->initialize(m_mpv);
        if (rc < 0) {
            m_error = QStringLiteral("mpv could not start: %1").arg(lib->error_string(rc));
            ok = false;
        }
    }
    // A half-configured instance is never handed out: get() is null exactly when set-up failed.
    if (!ok) {
        lib->terminate_destroy(m_mpv);
        m_mpv = nullptr;
    }
}

MpvHandle::~MpvHandle()
{
    if (m_mpv) {
        if (m_drain) {
            // Stops further wakeups before teardown. A drain already queued holds its own copy of
            // the function and can still run after the handle is gone, so it must check that the
            // handle exists.
            mpvLibrary().set_wakeup_callback(m_mpv, nullptr, nullptr);
        }
        mpvLibrary().terminate_destroy(m_mpv);
    }
}

void MpvHandle::drainEventsOn(QObject* receiver, std::function<void()> drain)
{
    // Both are stored before the callback is registered, since mpv's thread may read them from
    // then on.
    m_receiver = receiver;
    m_drain = std::move(drain);
    mpvLibrary().set_wakeup_callback(
        m_mpv,
        [](void* self) {
            const auto* handle = static_cast<const MpvHandle*>(self);
            // Runs on an mpv thread, where mpv's functions must not be called; queuing moves the
            // work to the receiver's thread.
            QMetaObject::invokeMethod(handle->m_receiver, handle->m_drain, Qt::QueuedConnection);
        },
        this);
}

bool isOutputFailure(const mpv_event& event)
{
    if (event.event_id != MPV_EVENT_END_FILE) {
        return false;
    }
    const auto* end = static_cast<const mpv_event_end_file*>(event.data);
    return end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_AO_INIT_FAILED;
}

QString MpvHandle::loadFile(const QString& url, const char* flags)
{
    QByteArray urlBytes = url.toUtf8();
    // A live source (the microphone, the office page's stream on a local socket) has no streams
    // to probe: probing waits for seconds of sound before the first is heard. After a gap in the
    // sound it plays on as it comes instead of pausing to gather a second of it first. Its own
    // output of 50 ms instead of 200 also makes the output start afresh after the chime instead
    // of queueing the voice behind it (the page's voice reached the speaker in 396 ms, now 114;
    // the microphone's in 378, now about 100).
    const bool live = url.startsWith(QStringLiteral("av://")) || url.startsWith(QStringLiteral("unix://"));
    mpv_node values[4];
    const char* keys[4] = {"name", "url", "flags", "options"};
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char*>("loadfile");
    values[1].format = MPV_FORMAT_STRING;
    values[1].u.string = urlBytes.data();
    values[2].format = MPV_FORMAT_STRING;
    values[2].u.string = const_cast<char*>(flags);
    values[3].format = MPV_FORMAT_STRING;
    values[3].u.string = const_cast<char*>("demuxer-lavf-probe-info=nostreams,cache-pause=no,audio-buffer=0.05");
    mpv_node_list list{live ? 4 : 3, values, const_cast<char**>(keys)};
    mpv_node map;
    map.format = MPV_FORMAT_NODE_MAP;
    map.u.list = &list;
    return checked(mpvLibrary().command_node(m_mpv, &map, nullptr), "loadfile " + urlBytes);
}

QString MpvHandle::command(std::initializer_list<const char*> args)
{
    // mpv finds the end of the arguments by a null pointer, added here. The list needs at least
    // the command's name, which also labels a failure in the log.
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    return checked(mpvLibrary().command(m_mpv, argv.data()), *args.begin());
}

QString MpvHandle::stopSoon()
{
    const char* argv[] = {"stop", nullptr};
    // The status only tells whether the request was queued; the outcome comes later as a command
    // reply event.
    return checked(mpvLibrary().command_async(m_mpv, 0, argv), "stop");
}

QString MpvHandle::setProperty(const char* name, const QString& value)
{
    return checked(mpvLibrary().set_property_string(m_mpv, name, value.toUtf8().constData()),
                   QByteArray("set ") + name + '=' + value.toUtf8());
}

QString MpvHandle::checked(int status, const QByteArray& what) const
{
    // mpv's errors are negative; zero and above mean success.
    if (status >= 0) {
        return {};
    }
    const QString reason = QString::fromUtf8(mpvLibrary().error_string(status));
    qCWarning(logPlayer).noquote() << "mpv refused" << QString::fromUtf8(what) << ':' << reason;
    return reason;
}

QString MpvHandle::property(const char* name) const
{
    const MpvLibrary& lib = mpvLibrary();
    char* value = lib.get_property_string(m_mpv, name);
    // A property that cannot be read comes back as null, which becomes an empty string; mpv_free
    // accepts null too.
    const QString text = QString::fromUtf8(value);
    lib.free(value);
    return text;
}

} // namespace quorlin
