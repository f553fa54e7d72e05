#pragma once

#include <QString>

namespace quorlin {

// Speaks `text` in Mandarin (the speech page's default voice) into a 16 kHz WAV file at
// `wavPath`, written whole or not at all. Returns why it could not, "" when done. Any thread.
QString renderSpeechFile(const QString& text, const QString& wavPath);

} // namespace quorlin
