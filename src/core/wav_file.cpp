/*
 * Builds a WAV file in memory, header fields first in little-endian order, then the audio
 * unchanged.
 */
#include "wav_file.h"

namespace quorlin {

QByteArray wavFile(const QByteArray& audio, int sampleRate)
{
    QByteArray wav;
    const auto le32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) {
            wav.append(char((v >> (8 * i)) & 0xff));
        }
    };
    const auto le16 = [&](quint16 v) { wav.append(char(v & 0xff)).append(char(v >> 8)); };
    wav.append("RIFF");
    // The size leaves out the 8 bytes of "RIFF" and itself: 44 - 8 = 36.
    le32(quint32(audio.size()) + 36);
    wav.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(quint32(sampleRate));
    le32(quint32(sampleRate) * 2);
    le16(2);
    le16(16);
    wav.append("data");
    le32(quint32(audio.size()));
    return wav + audio;
}

} // namespace quorlin
