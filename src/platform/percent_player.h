#pragma once

#include "mpv_handle.h"

#include <QObject>

#include <functional>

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
    // Asked before each play, which stays silent when it answers false; told when what plays
    // stops or ends by itself.
    void setGate(std::function<bool()> mayStart, std::function<void()> ended);
    void play(const QString& path, int percent = 0);
    void pause();
    void stop();

signals:
    void progress(int percent);
    // A play the gate did not let start.
    void refused();

private:
    void drainEvents();

    void tellEnded();

    MpvHandle m_mpv;
    std::function<bool()> m_mayStart;
    std::function<void()> m_ended;
    int m_lastPercent = -1;
};

} // namespace quorlin
