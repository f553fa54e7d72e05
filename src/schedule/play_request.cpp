#include "play_request.h"

namespace quorlin {

// A new bell stops what plays, and so does anything played by hand; the pre-bell signal yields
// to whatever plays, and an audition never cuts a bell: the school would hear it.
Preemption preemption(SoundSource playing, SoundSource incoming)
{
    const bool yields = incoming == SoundSource::Signal ||
                        (incoming == SoundSource::Preview && playing == SoundSource::Bell);
    return yields ? Preemption::Refuse : Preemption::Replace;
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
    case SoundSource::Preview:
        return QStringLiteral("试听");
    }
    return {};
}

} // namespace quorlin
