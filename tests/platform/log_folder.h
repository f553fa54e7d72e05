#pragma once

#include "core/log.h"

#include <QFile>
#include <QTemporaryDir>

namespace quorlin::test {

// The program's logging, into a temporary program directory for as long as this lives.
class LogFolder
{
public:
    LogFolder() { installLogging(m_home.path(), false); }
    ~LogFolder() { qInstallMessageHandler(nullptr); }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    QString text() const
    {
        QFile log(m_home.filePath(QStringLiteral("日志/quorlin.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    QTemporaryDir m_home;
};

} // namespace quorlin::test
