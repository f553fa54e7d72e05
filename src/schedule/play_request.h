#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorlin {

// Who asks for a sound.
enum class SoundSource {
    Bell,     // a task firing at its second
    Signal,   // the pre-bell signal
    PlayNow,  // a task played by hand from the window
    Web,      // a task played from the office page
    SongDesk, // the song desk
    Preview,  // the tools' audition (the MP3 cutter, the speech test), an output's try-out
    Notice,   // a task that speaks a notice at its second
    Live,     // a live announcement from a microphone
    Emergency, // the emergency broadcast: every zone, until stopped
};

// One sound asked of the sound router.
struct PlayRequest
{
    SoundSource source = SoundSource::Bell;
    QStringList items;
    int passes = 1; // the whole list this many times; 0 = until stopped
    QDateTime due;  // the second a bell was due; invalid for a sound played by hand
    QStringList zones; // the zones it plays in, by name; empty = every zone
};

using RequestId = quint64; // 0 = no request

// How a request ended.
struct PlayEnd
{
    enum class How {
        Finished, // it played to its end
        Stopped,  // `by` stopped it
        Failed,   // not one of its items could be played (each was told)
    };
    How how = How::Finished;
    QString by;
};

// What the router does with a new request while another one plays.
enum class Preemption {
    Replace, // the playing one is stopped, the new one plays
    Refuse,  // the playing one goes on, the new one does not play
};
// The one priority table: emergency > live announcement > bell and pre-bell signal > spoken
// notice > everything played by hand. A request replaces one of its own rank or lower.
Preemption preemption(SoundSource playing, SoundSource incoming);

// Why a request does not play while `playing` holds its zone, in the user's words
// ("紧急广播中").
QString heldBy(SoundSource playing);

// Who stopped a request, as the history says it, when `source` replaced it.
QString replacedBy(SoundSource source);

} // namespace quorlin
