#pragma once

#include "audio_outputs.h"

#include <QList>

namespace quorlin {

// The sound server's sources from `pactl --format=json list sources`: its inputs (a microphone,
// a line in) and the monitors of its outputs, in its order. The text comes from outside: at most
// kMaxSoundSources are read, names longer than kMaxSourceName are left out and descriptions cut.
inline constexpr int kMaxSoundSources = 64;
inline constexpr int kMaxSourceName = 200;
QList<AudioDevice> parseSoundSources(const QByteArray& json);

// Where a live announcement's microphone can be chosen from.
class SoundSources
{
public:
    virtual ~SoundSources() = default;
    // Asks the sound server; none when it does not answer. Blocks for a while: call it off the
    // UI thread.
    virtual QList<AudioDevice> sources() = 0;
};

// Asks the sound server through its own client, pactl.
class PactlSoundSources : public SoundSources
{
public:
    QList<AudioDevice> sources() override;
};

} // namespace quorlin
