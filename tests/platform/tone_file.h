/*
 * Writes test tones as mono 16-bit PCM WAV files and keeps the Qt event loop turning while a test
 * waits for a condition.
 */
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quorlin::test {

// A short 440 Hz tone as a WAV file.
inline void writeTone(const QString& path, double seconds)
{
    const int rate = 8000;
    const auto samples = quint32(rate * seconds);
    QByteArray data;
    for (quint32 i = 0; i < samples; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    QByteArray wav("RIFF");
    const auto le32 = [&](quint32 x) {
        for (int i = 0; i < 4; ++i) {
            wav.append(char((x >> (8 * i)) & 0xff));
        }
    };
    const auto le16 = [&](quint16 x) { wav.append(char(x & 0xff)).append(char(x >> 8)); };
    // The RIFF size leaves out its own 8-byte chunk head: one second of tone has 16000 data bytes,
    // so 16036 goes here.
    le32(36 + quint32(data.size()));
    wav.append("WAVEfmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(rate);
    le32(rate * 2);
    le16(2);
    le16(16);
    wav.append("data");
    le32(quint32(data.size()));
    wav.append(data);
    QFile file(path);
    // A failure here leaves writeTone only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

inline bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asked once more, so a condition met in the last pass counts even when the time is up.
    return done();
}

} // namespace quorlin::test
