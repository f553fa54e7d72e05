#include "mpv_player.h"

#include "audio_outputs.h"
#include "core/log.h"
#include "mpv_library.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace quorlin {
namespace {

constexpr uint64_t kPauseReply = 1;
constexpr uint64_t kIdleReply = 2;

} // namespace

MpvPlayer::MpvPlayer(const QString& audioDevice, const QString& extraOptions,
                     OnLostOutput onLost)
    : m_audioDevice(audioDevice), m_onLost(onLost), m_extraOptions(extraOptions)
{
}

bool MpvPlayer::open()
{
    if (!active().mpv) {
        active().mpv = makeHandle();
    }
    return isValid();
}

QString MpvPlayer::error() const
{
    return active().mpv ? active().mpv->error() : QString();
}

QString MpvPlayer::audioDeviceList()
{
    const QString list = open() ? active().mpv->property("audio-device-list") : QString();
    for (const AudioDevice& device : parseAudioDeviceList(list.toUtf8())) {
        m_descriptions.insert(device.name, device.description);
    }
    return list;
}

std::unique_ptr<MpvHandle> MpvPlayer::makeHandle()
{
    auto handle =
        std::make_unique<MpvHandle>(m_onDefaultInstead ? QString() : m_audioDevice, m_extraOptions);
    if (!handle->get()) {
        qCWarning(logPlayer).noquote() << handle->error();
        return handle;
    }
    handle->setProperty("volume", QString::number(soundingVolume()));
    const MpvLibrary& lib = mpvLibrary();
    lib.observe_property(handle->get(), kPauseReply, "pause", MPV_FORMAT_FLAG);
    lib.observe_property(handle->get(), kIdleReply, "idle-active", MPV_FORMAT_FLAG);
    lib.request_log_messages(handle->get(), "warn");
    handle->drainEventsOn(this, [this] { drainEvents(); });
    return handle;
}

void MpvPlayer::stopNow()
{
    ++m_playbacks;
    m_playlistActive = false;
    if (isValid()) {
        active().mpv->command({"stop"});
    }
}

void MpvPlayer::setPlaylist(const QStringList& items, int passes)
{
    m_items = items;
    m_passes = passes;
}

void MpvPlayer::startPlaylist()
{
    ++m_playbacks;
    m_playlistActive = false;
    if (m_items.isEmpty()) {
        return;
    }
    if (!open()) {
        failPlaylist(error());
        return;
    }
    m_playlistActive = true;
    m_soundReported = false;
    returnToChosenOutputWhenBack();
    if (playPrepared()) {
        return;
    }
    dropPrepared();
    active().mpv->setProperty("pause", QStringLiteral("no"));
    if (const QString why = load(active(), m_items, m_passes); !why.isEmpty()) {
        failPlaylist(why);
    }
}

void MpvPlayer::failPlaylist(const QString& reason)
{
    m_playlistActive = false;
    QMetaObject::invokeMethod(
        this,
        [this, item = m_items.value(0), reason, playback = m_playbacks] {
            if (playback == m_playbacks) {
                reportError(item, reason);
                reportProgress(PlaybackProgress::PlayedThrough);
            }
        },
        Qt::QueuedConnection);
}

// Loads a playlist into an instance, which starts it unless it is paused.
QString MpvPlayer::load(Deck& deck, const QStringList& items, int passes)
{
    MpvHandle& mpv = *deck.mpv;
    mpv.setProperty("loop-playlist", passes == kUntilStopped
                                         ? QStringLiteral("inf")
                                         : QString::number(std::max(passes, 1)));
    deck.started = false;
    deck.failed = false;
    deck.firstEntry = -1;
    if (QString why = mpv.loadFile(items.first(), "replace"); !why.isEmpty()) {
        return why;
    }
    for (qsizetype i = 1; i < items.size(); ++i) {
        mpv.loadFile(items[i], "append");
    }
    // Events are read after the fact, when mpv may already play a later item, so the item an
    // event speaks of is looked up by its playlist entry id rather than asked for.
    deck.entryPaths.clear();
    mpv_node playlist;
    if (mpvLibrary().get_property(mpv.get(), "playlist", MPV_FORMAT_NODE, &playlist) < 0) {
        return {}; // it plays; only its items' names are unknown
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
            deck.entryPaths.insert(id, file);
            if (i == 0) {
                deck.firstEntry = id;
            }
        }
    }
    mpvLibrary().free_node_contents(&playlist);
    return {};
}

void MpvPlayer::prepare(const QStringList& items, int passes, qint64 /*dueAtMs*/)
{
    dropPrepared();
    if (items.isEmpty() || !open()) {
        return;
    }
    returnToChosenOutputWhenBack();
    Deck& deck = standby();
    if (!deck.mpv) {
        deck.mpv = makeHandle();
    }
    if (!deck.mpv->get()) {
        return; // told when it was made; the bell plays the normal way
    }
    deck.mpv->setProperty("pause", QStringLiteral("yes"));
    if (!load(deck, items, passes).isEmpty()) {
        return; // logged; the bell plays the normal way
    }
    m_preparedItems = items;
    m_preparedPasses = passes;
}

// Swaps in the standby instance when it holds this very playlist, decoded and with a sound
// output: the bell then starts with an unpause. Anything less plays the normal way.
bool MpvPlayer::playPrepared()
{
    Deck& ready = standby();
    if (m_preparedItems.isEmpty() || m_preparedItems != m_items || m_preparedPasses != m_passes ||
        !ready.started || ready.mpv->property("current-ao").isEmpty()) {
        return false;
    }
    Deck& old = active();
    old.fileActive = false;
    m_active = 1 - m_active;
    m_preparedItems.clear();
    active().fileActive = true;
    m_name = QFileInfo(active().entryPaths.value(active().currentEntry)).fileName();
    // Told after the caller has finished starting the task, as a normal start would be, and
    // queued before the unpause so that it comes before anything mpv tells of the unpaused item:
    // mpv reports the pause change only after its other events, which for a short item may
    // already include its end.
    QMetaObject::invokeMethod(
        this,
        [this, entry = active().currentEntry] {
            if (m_playlistActive && active().currentEntry == entry && active().fileActive) {
                reportPlayState(kPlaying);
                reportFirstSound();
            }
        },
        Qt::QueuedConnection);
    m_paused = false; // so that the pause change does not report "playing" a second time
    active().mpv->setProperty("pause", QStringLiteral("no"));
    if (old.mpv) {
        // After the bell has started, never before it. Whatever loads on that instance next
        // stops it first and so waits for this stop to be done (see dropPrepared).
        old.mpv->stopSoon();
    }
    return true;
}

void MpvPlayer::dropPrepared()
{
    // Also when nothing is prepared: the instance may still be stopping the sound it played
    // before a swap, and a load must not run into that stop.
    if (standby().mpv && standby().mpv->get()) {
        standby().mpv->command({"stop"});
    }
    m_preparedItems.clear();
}

// An idle notice may be late: it counts only when mpv is still idle now, so the idle between a
// stop and the next play is never taken for the end of the new playlist.
void MpvPlayer::reportPlayedThroughWhenIdle()
{
    if (m_playlistActive && active().currentEntry >= active().ignoreBelow &&
        active().mpv->property("idle-active") == u"yes") {
        m_playlistActive = false;
        reportProgress(PlaybackProgress::PlayedThrough);
    }
}

void MpvPlayer::setPaused(bool paused)
{
    if (isValid()) {
        active().mpv->setProperty("pause", paused ? QStringLiteral("yes") : QStringLiteral("no"));
    }
}

double MpvPlayer::position() const
{
    return active().fileActive ? active().mpv->property("time-pos").toDouble() : 0;
}

double MpvPlayer::duration() const
{
    return active().fileActive ? active().mpv->property("duration").toDouble() : 0;
}

void MpvPlayer::seek(double seconds)
{
    if (active().fileActive) {
        active().mpv->setProperty("time-pos", QString::number(seconds, 'f', 3));
    }
}

int MpvPlayer::volume() const
{
    return m_volume;
}

void MpvPlayer::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100); // for an instance made later
    applyVolume();
}

void MpvPlayer::setFullVolume(bool on)
{
    if (std::exchange(m_fullVolume, on) != on) {
        applyVolume();
    }
}

void MpvPlayer::applyVolume()
{
    for (Deck& deck : m_decks) {
        if (deck.mpv && deck.mpv->get()) {
            deck.mpv->setProperty("volume", QString::number(soundingVolume()));
        }
    }
}

void MpvPlayer::drainEvents()
{
    for (int d = 0; d < 2; ++d) {
        const Deck& deck = m_decks[std::size_t(d)];
        while (deck.mpv && deck.mpv->get()) {
            const mpv_event* event = mpvLibrary().wait_event(deck.mpv->get(), 0);
            if (event->event_id == MPV_EVENT_NONE) {
                break;
            }
            if (event->event_id == MPV_EVENT_COMMAND_REPLY && event->error < 0) {
                qCWarning(logPlayer, "mpv could not stop: %s",
                          mpvLibrary().error_string(event->error));
            }
            // A swap inside a handler makes the other instance the active one from then on.
            if (d == m_active) {
                onActiveEvent(*event);
            } else {
                onStandbyEvent(*event);
            }
        }
    }
}

void MpvPlayer::onStandbyEvent(const mpv_event& event)
{
    Deck& deck = standby();
    if (chosenOutputFailed(event)) {
        // Found before the bell: it is held ready on the default output instead.
        fallBackToDefaultOutput();
        if (!m_preparedItems.isEmpty() && load(deck, m_preparedItems, m_preparedPasses).isEmpty()) {
            deck.ignoreBelow = deck.firstEntry;
        }
        return;
    }
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        deck.currentEntry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // Ready only with its first item: when that failed, mpv went on to the next one, and
        // the failure must be told when the bell plays, which the normal way does.
        deck.started = !deck.failed && deck.currentEntry == deck.firstEntry;
        break;
    case MPV_EVENT_END_FILE:
        if (static_cast<const mpv_event_end_file*>(event.data)->playlist_entry_id >=
            deck.ignoreBelow) {
            deck.failed = true;
            deck.started = false;
        }
        break;
    case MPV_EVENT_LOG_MESSAGE:
        logMessage(event);
        break;
    default:
        break;
    }
}

void MpvPlayer::logMessage(const mpv_event& event)
{
    const auto* message = static_cast<const mpv_event_log_message*>(event.data);
    QString text = QString::fromUtf8(message->text);
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    qCWarning(logPlayer).noquote()
        << QStringLiteral("%1: %2").arg(QString::fromUtf8(message->prefix), text);
}

void MpvPlayer::onActiveEvent(const mpv_event& event)
{
    Deck& deck = active();
    if (event.event_id == MPV_EVENT_LOG_MESSAGE) {
        logMessage(event);
        return;
    }
    if (std::exchange(deck.soundUnsure, false) && !isOutputFailure(event)) {
        reportFirstSound();
    }
    if (chosenOutputFailed(event)) {
        // The bell plays again at once on the default output, instead of silence.
        fallBackToDefaultOutput();
        if (!m_playlistActive) {
            return;
        }
        if (const QString why = load(deck, m_items, m_passes); !why.isEmpty()) {
            failPlaylist(why);
            return;
        }
        deck.ignoreBelow = deck.firstEntry;
        return;
    }
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        if (start->playlist_entry_id < deck.ignoreBelow) {
            break;
        }
        deck.currentEntry = start->playlist_entry_id;
        m_name = QFileInfo(deck.entryPaths.value(deck.currentEntry)).fileName();
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        // The audio output has been given the first samples of the item: the bell sounds.
        // Entry ids are never reused, so a restart of a replaced playlist does not count. mpv
        // also restarts a file whose output failed to open, in silence: without an output now,
        // the next event decides.
        if (m_playlistActive && !m_soundReported && deck.entryPaths.contains(deck.currentEntry)) {
            if (deck.mpv->property("current-ao").isEmpty()) {
                deck.soundUnsure = true;
            } else {
                reportFirstSound();
            }
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        deck.fileActive = true;
        reportPlayState(m_paused ? kPaused : kPlaying);
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (end->playlist_entry_id < deck.ignoreBelow) {
            break;
        }
        deck.fileActive = false;
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            const QString item = deck.entryPaths.value(end->playlist_entry_id);
            // The one failure a caretaker can mend says so in their words: the log keeps mpv's.
            const QString reason =
                end->error == MPV_ERROR_AO_INIT_FAILED
                    ? QStringLiteral("声音输出无法打开（没有声卡，或声音服务连不上）")
                    : QString::fromUtf8(mpvLibrary().error_string(end->error));
            qCWarning(logPlayer).noquote() << QStringLiteral("cannot play %1: %2").arg(
                item, QString::fromUtf8(mpvLibrary().error_string(end->error)));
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
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* change = static_cast<const mpv_event_property*>(event.data);
        if (change->format != MPV_FORMAT_FLAG) {
            break;
        }
        const bool on = *static_cast<const int*>(change->data) != 0;
        if (event.reply_userdata == kPauseReply) {
            if (std::exchange(m_paused, on) != on && deck.fileActive) {
                reportPlayState(m_paused ? kPaused : kPlaying);
            }
        } else if (event.reply_userdata == kIdleReply && on) {
            reportPlayedThroughWhenIdle();
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::reportFirstSound()
{
    if (m_playlistActive && !m_soundReported) {
        m_soundReported = true;
        reportProgress(PlaybackProgress::FirstSound);
    }
}

// A chosen output that cannot be opened (unplugged, removed, busy), for a player that then plays
// on the default one; the default failing as well is an ordinary failure of the item.
bool MpvPlayer::chosenOutputFailed(const mpv_event& event) const
{
    return m_onLost == OnLostOutput::PlayOnDefault && !m_audioDevice.isEmpty() &&
           !m_onDefaultInstead && isOutputFailure(event);
}

void MpvPlayer::fallBackToDefaultOutput()
{
    m_onDefaultInstead = true;
    setDeckDevices(QString());
    qCWarning(logPlayer).noquote()
        << QStringLiteral("sound output %1 cannot be opened; playing on the default output")
               .arg(m_audioDevice);
    reportOutputLost(lostOutput());
}

// Only an output the sound server lists again is tried again, so a bell never waits for a
// device that is still gone.
void MpvPlayer::returnToChosenOutputWhenBack()
{
    if (!m_onDefaultInstead) {
        return;
    }
    const QList<AudioDevice> devices =
        parseAudioDeviceList(active().mpv->property("audio-device-list").toUtf8());
    if (std::any_of(devices.begin(), devices.end(),
                    [this](const AudioDevice& d) { return d.name == m_audioDevice; })) {
        m_onDefaultInstead = false;
        setDeckDevices(m_audioDevice);
        qCInfo(logPlayer).noquote() << "sound output" << m_audioDevice << "is back";
    }
}

QString MpvPlayer::lostOutput() const
{
    return m_onDefaultInstead ? m_descriptions.value(m_audioDevice, m_audioDevice) : QString();
}

void MpvPlayer::setDeckDevices(const QString& name)
{
    for (Deck& deck : m_decks) {
        if (deck.mpv && deck.mpv->get()) {
            deck.mpv->setProperty("audio-device", name.isEmpty() ? QStringLiteral("auto") : name);
        }
    }
}

QString MpvPlayer::audioDevice() const
{
    return isValid() ? active().mpv->property("audio-device") : m_audioDevice;
}

void MpvPlayer::setAudioDevice(const QString& name)
{
    m_audioDevice = name; // for an instance made later
    m_onDefaultInstead = false;
    setDeckDevices(name);
}

} // namespace quorlin
