/*
 * Plays one file at a time through its own mpv instance, once the gate agrees. Events drained from
 * mpv come back as whole-percent progress signals, and a file that ends or fails calls the gate's
 * end callback.
 */
#include "percent_player.h"

#include "mpv_library.h"

#include <cmath>

namespace quorlin {

PercentPlayer::PercentPlayer(const QString& audioDevice, const QString& extraOptions,
                             QObject* parent)
    : QObject(parent), m_mpv(audioDevice, extraOptions)
{
    if (!isValid()) {
        return;
    }
    mpvLibrary().observe_property(m_mpv.get(), 0, "percent-pos", MPV_FORMAT_DOUBLE);
    m_mpv.drainEventsOn(this, [this] { drainEvents(); });
}

void PercentPlayer::setGate(std::function<bool()> mayStart, std::function<void()> ended)
{
    m_mayStart = std::move(mayStart);
    m_ended = std::move(ended);
}

void PercentPlayer::tellEnded()
{
    if (m_ended) {
        m_ended();
    }
}

void PercentPlayer::play(const QString& path, int percent)
{
    if (!isValid()) {
        return;
    }
    if (m_mayStart && !m_mayStart()) {
        emit refused();
        return;
    }
    // No real percentage is -1, so the first position of the new file is reported even if it
    // equals the last one told.
    m_lastPercent = -1;
    // Set before the load so that the file opens at its place, and unpaused because an earlier
    // pause() would otherwise still hold; 130 becomes 100%.
    m_mpv.setProperty("start", QStringLiteral("%1%").arg(std::clamp(percent, 0, 100)));
    m_mpv.setProperty("pause", QStringLiteral("no"));
    m_mpv.loadFile(path, "replace");
}

void PercentPlayer::pause()
{
    if (isValid()) {
        m_mpv.setProperty("pause", QStringLiteral("yes"));
    }
}

void PercentPlayer::stop()
{
    if (isValid()) {
        m_mpv.command({"stop"});
    }
    // Told here because drainEvents() passes over the stop reason mpv gives; it is told even when
    // nothing was playing.
    tellEnded();
}

void PercentPlayer::drainEvents()
{
    while (isValid()) {
        // A timeout of 0 returns at once, and the event is valid only until the next call.
        const mpv_event* event = mpvLibrary().wait_event(m_mpv.get(), 0);
        if (event->event_id == MPV_EVENT_NONE) {
            return;
        }
        if (event->event_id == MPV_EVENT_END_FILE) {
            // Played to its end or failed: a file replaced by the next play is no end.
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_EOF || end->reason == MPV_END_FILE_REASON_ERROR) {
                tellEnded();
            }
            continue;
        }
        if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
            const auto* change = static_cast<const mpv_event_property*>(event->data);
            // Without a position to give, mpv sends no double to read.
            if (change->format == MPV_FORMAT_DOUBLE) {
                const int percent = int(std::floor(*static_cast<const double*>(change->data)));
                // 42.3 and 42.9 both floor to 42, which is told once.
                if (percent != m_lastPercent) {
                    m_lastPercent = percent;
                    emit progress(percent);
                }
            }
        }
    }
}

} // namespace quorlin
