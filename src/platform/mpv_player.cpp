#include "mpv_player.h"

#include "core/log.h"

#include <QFileInfo>

#include <mpv/client.h>

namespace quorlin {
namespace {

constexpr uint64_t kPauseReply = 1;

} // namespace

MpvPlayer::MpvPlayer(const QString& audioDevice, const QString& extraOptions)
    : m_mpv(audioDevice, extraOptions)
{
    if (!isValid()) {
        return;
    }
    mpv_observe_property(m_mpv.get(), kPauseReply, "pause", MPV_FORMAT_FLAG);
    mpv_request_log_messages(m_mpv.get(), "warn");
    // mpv calls this from its own thread: only queue the work for ours.
    mpv_set_wakeup_callback(
        m_mpv.get(),
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<MpvPlayer*>(self), &MpvPlayer::drainEvents,
                                      Qt::QueuedConnection);
        },
        this);
}

MpvPlayer::~MpvPlayer()
{
    if (isValid()) {
        mpv_set_wakeup_callback(m_mpv.get(), nullptr, nullptr);
    }
}

void MpvPlayer::stop()
{
    if (isValid()) {
        m_mpv.command({"stop"});
    }
}

void MpvPlayer::setPlaylist(const QStringList& items, int passes)
{
    m_items = items;
    m_passes = passes;
}

void MpvPlayer::play()
{
    if (!isValid() || m_items.isEmpty()) {
        return;
    }
    m_mpv.setProperty("loop-playlist", m_passes == kUntilStopped
                                           ? QStringLiteral("inf")
                                           : QString::number(std::max(m_passes, 1)));
    m_mpv.setProperty("pause", QStringLiteral("no"));
    m_mpv.loadFile(m_items.first(), "replace");
    for (qsizetype i = 1; i < m_items.size(); ++i) {
        m_mpv.loadFile(m_items[i], "append");
    }
    rememberEntryPaths();
}

// Events are read after the fact, when mpv may already play a later item, so the item an event
// speaks of is looked up by its playlist entry id rather than asked for.
void MpvPlayer::rememberEntryPaths()
{
    m_entryPaths.clear();
    mpv_node playlist;
    if (mpv_get_property(m_mpv.get(), "playlist", MPV_FORMAT_NODE, &playlist) < 0) {
        return;
    }
    if (playlist.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < playlist.u.list->num; ++i) {
            const mpv_node& entry = playlist.u.list->values[i];
            if (entry.format != MPV_FORMAT_NODE_MAP) {
                continue;
            }
            qint64 id = -1;
            QString file;
            for (int k = 0; k < entry.u.list->num; ++k) {
                const QByteArray key(entry.u.list->keys[k]);
                const mpv_node& value = entry.u.list->values[k];
                if (key == "id" && value.format == MPV_FORMAT_INT64) {
                    id = value.u.int64;
                } else if (key == "filename" && value.format == MPV_FORMAT_STRING) {
                    file = QString::fromUtf8(value.u.string);
                }
            }
            m_entryPaths.insert(id, file);
        }
    }
    mpv_free_node_contents(&playlist);
}

void MpvPlayer::setPaused(bool paused)
{
    if (isValid()) {
        m_mpv.setProperty("pause", paused ? QStringLiteral("yes") : QStringLiteral("no"));
    }
}

double MpvPlayer::position() const
{
    return m_fileActive ? m_mpv.property("time-pos").toDouble() : 0;
}

double MpvPlayer::duration() const
{
    return m_fileActive ? m_mpv.property("duration").toDouble() : 0;
}

void MpvPlayer::seek(double seconds)
{
    if (m_fileActive) {
        m_mpv.setProperty("time-pos", QString::number(seconds, 'f', 3));
    }
}

int MpvPlayer::volume() const
{
    return isValid() ? qRound(m_mpv.property("volume").toDouble()) : 0;
}

void MpvPlayer::setVolume(int volume)
{
    if (isValid()) {
        m_mpv.setProperty("volume", QString::number(std::clamp(volume, 0, 100)));
    }
}

void MpvPlayer::drainEvents()
{
    while (isValid()) {
        const mpv_event* event = mpv_wait_event(m_mpv.get(), 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_START_FILE: {
            const auto* start = static_cast<const mpv_event_start_file*>(event->data);
            m_name = QFileInfo(m_entryPaths.value(start->playlist_entry_id)).fileName();
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            m_fileActive = true;
            reportPlayState(m_paused ? kPaused : kPlaying);
            break;
        case MPV_EVENT_END_FILE: {
            m_fileActive = false;
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                const QString item = m_entryPaths.value(end->playlist_entry_id);
                const QString reason = QString::fromUtf8(mpv_error_string(end->error));
                qCWarning(logPlayer).noquote()
                    << QStringLiteral("cannot play %1: %2").arg(item, reason);
                reportError(item, reason);
            }
            if (end->reason == MPV_END_FILE_REASON_STOP) {
                reportPlayState(kStopped);
            } else if (end->reason == MPV_END_FILE_REASON_EOF ||
                       end->reason == MPV_END_FILE_REASON_ERROR) {
                reportPlayState(kMediaEnded);
            }
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto* message = static_cast<const mpv_event_log_message*>(event->data);
            QString text = QString::fromUtf8(message->text);
            if (text.endsWith(u'\n')) {
                text.chop(1);
            }
            qCWarning(logPlayer).noquote()
                << QStringLiteral("%1: %2").arg(QString::fromUtf8(message->prefix), text);
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* change = static_cast<const mpv_event_property*>(event->data);
            if (event->reply_userdata == kPauseReply && change->format == MPV_FORMAT_FLAG) {
                m_paused = *static_cast<const int*>(change->data) != 0;
                if (m_fileActive) {
                    reportPlayState(m_paused ? kPaused : kPlaying);
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

void MpvPlayer::setAudioDevice(const QString& name)
{
    if (isValid()) {
        m_mpv.setProperty("audio-device", name.isEmpty() ? QStringLiteral("auto") : name);
    }
}

} // namespace quorlin
