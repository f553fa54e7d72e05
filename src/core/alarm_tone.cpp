#include "alarm_tone.h"

#include "wav_file.h"

#include <cmath>
#include <numbers>

namespace quorlin {

QByteArray alarmToneWav()
{
    constexpr int kRate = 16000;
    constexpr int kTones = 8;             // high, low, high, low…
    constexpr int kToneSamples = kRate / 2;
    constexpr double kPitch[] = {960.0, 770.0};
    QByteArray audio;
    audio.reserve(kTones * kToneSamples * 2);
    double phase = 0;
    for (int tone = 0; tone < kTones; ++tone) {
        const double step = 2 * std::numbers::pi * kPitch[tone % 2] / kRate;
        for (int i = 0; i < kToneSamples; ++i) {
            phase += step; // carried over, so the pitch changes without a click
            const auto sample = qint16(std::lround(0.6 * 32767 * std::sin(phase)));
            audio.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
        }
    }
    return wavFile(audio, kRate);
}

} // namespace quorlin
