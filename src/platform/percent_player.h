#pragma once

#include "mpv_handle.h"

#include <QObject>

namespace quorlin {

// A small player for the tools window: plays a file from a position in per cent and reports the
// position in whole per cent as it plays.
class PercentPlayer : public QObject
{
    Q_OBJECT

public:
    PercentPlayer(const QString& audioDevice, const QString& extraOptions,
                  QObject* parent = nullptr);

    bool isValid() const { return m_mpv.get() != nullptr; }
    void play(const QString& path, int percent = 0);
    void pause();
    void stop();

signals:
    void progress(int percent);

private:
    void drainEvents();

    MpvHandle m_mpv;
    int m_lastPercent = -1;
};

} // namespace quorlin
