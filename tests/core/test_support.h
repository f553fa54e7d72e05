#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorlin::test {

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString fixture(const char* name)
{
    return QStringLiteral(QUORLIN_FIXTURES "/") + QString::fromUtf8(name);
}

// A fresh program directory for each test.
class ProgramDirTest : public ::testing::Test
{
protected:
    QTemporaryDir m_tmp;
    QString dir() const { return m_tmp.path(); }
    QString file(const QString& name) const { return m_tmp.filePath(name); }
};

} // namespace quorlin::test
