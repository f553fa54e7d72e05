/*
 * Computes two fixed sounds sample by sample, the siren with a running phase and the chime from
 * the time within each note, and wraps the 16-bit samples as WAV.
 */
#include "alarm_tone.h"

#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorlin {
namespace {

// A sample of -1 … 1 as 16-bit little-endian PCM.
void appendSample(QByteArray& audio, double value)
{
    // Needs a value within ±1 to fit 16 bits; the callers peak at 0.6 (about 19660) and 0.5.
    const auto sample = qint16(std::lround(value * 32767));
    audio.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
}

} // namespace

QByteArray alarmToneWav()
{
    constexpr int kRate = 16000;
    constexpr int kTones = 8;             // high, low, high, low…
    constexpr int kToneSamples = kRate / 2;
    constexpr double kPitch[] = {960.0, 770.0};
    QByteArray audio;
    // 8 tones of 8000 samples, 2 bytes each: 128000 bytes for 4 seconds.
    audio.reserve(kTones * kToneSamples * 2);
    double phase = 0;
    for (int tone = 0; tone < kTones; ++tone) {
        const double step = 2 * std::numbers::pi * kPitch[tone % 2] / kRate;
        for (int i = 0; i < kToneSamples; ++i) {
            phase += step; // carried over, so the pitch changes without a click
            appendSample(audio, 0.6 * std::sin(phase));
        }
    }
    return wavFile(audio, kRate);
}

QByteArray chimeWav()
{
    constexpr int kRate = 16000;
    constexpr int kNoteSamples = kRate * 2 / 5;
    constexpr double kPitch[] = {659.25, 880.0};
    QByteArray audio;
    for (const double pitch : kPitch) {
        for (int i = 0; i < kNoteSamples; ++i) {
            const double t = double(i) / kRate;
            // Each note rises from zero over 10 ms; at its end, 0.4 s, the decay has reached about
            // 0.2, so little is cut off.
            const double fade = std::min(1.0, t / 0.01) * std::exp(-4.0 * t); // struck, not cut
            appendSample(audio, 0.5 * fade * std::sin(2 * std::numbers::pi * pitch * t));
        }
    }
    return wavFile(audio, kRate);
}

} // namespace quorlin
