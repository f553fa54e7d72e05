#pragma once

#include <QFile>
#include <QString>

// This process's resident memory as /proc reports it ("36848 kB").
inline QString residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return QString::fromLatin1(line.mid(6).trimmed());
        }
    }
    return {};
}
