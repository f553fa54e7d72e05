#pragma once

#include <QByteArray>

namespace quorlin {

// A 44-byte WAV header for 16-bit mono PCM at `sampleRate`, followed by the audio.
QByteArray wavFile(const QByteArray& audio, int sampleRate);

} // namespace quorlin
