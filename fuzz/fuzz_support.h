#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken property is a finding like a crash: say which one and stop.
#define QUORLIN_REQUIRE(condition)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace quorlin::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Typed text as the windows hand it over: any UTF-16 units, lone surrogates included
// (little-endian pairs of bytes; an odd last byte is dropped).
inline QString typedText(const uint8_t* data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    }
    return text;
}

// A program directory of the run's own, made once and removed at exit.
inline QString programDir()
{
    static const QTemporaryDir dir;
    if (!dir.isValid()) {
        std::abort(); // never fall back to writing anywhere else
    }
    return dir.path();
}

// Puts bytes into a file of the program directory, as another program might have left them.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::abort(); // the temporary folder itself failed
    }
}

} // namespace quorlin::fuzz
