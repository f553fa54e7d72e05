#include "play_request.h"

namespace quorlin {

// A new bell stops what plays, and so does anything played by hand; the pre-bell signal yields
// to whatever plays.
Preemption preemption(SoundSource playing, SoundSource incoming)
{
    Q_UNUSED(playing);
    return incoming == SoundSource::Signal ? Preemption::Refuse : Preemption::Replace;
}

QString replacedBy(SoundSource source)
{
    switch (source) {
    case SoundSource::Bell:
    case SoundSource::Signal:
        return QStringLiteral("下一个任务");
    case SoundSource::PlayNow:
        return QStringLiteral("手动播放");
    case SoundSource::Web:
        return QStringLiteral("网页播放");
    case SoundSource::SongDesk:
        return QStringLiteral("手动停止或点播");
    }
    return {};
}

} // namespace quorlin
