#pragma once

#include <QByteArray>

namespace quorlin {

// A two-tone siren, a few seconds of 16 kHz mono WAV: the alarm the emergency broadcast falls
// back on when the school has none, so that it is never silent.
QByteArray alarmToneWav();
// Two soft rising notes, 16 kHz mono WAV: what a live announcement starts with.
QByteArray chimeWav();

} // namespace quorlin
