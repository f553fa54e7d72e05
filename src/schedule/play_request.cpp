/*
 * Decides which sound wins when two compete, and words the outcome for the user. One private
 * ranking feeds both the decision and the text for a refused request, while the text for a
 * replaced one goes by the source itself.
 */
#include "play_request.h"

namespace quorlin {

namespace {

// heldBy() switches on these numbers, so renumbering a rank here means changing its cases too.
int rank(SoundSource source)
{
    switch (source) {
    case SoundSource::Emergency:
        return 4;
    case SoundSource::Live:
        return 3;
    case SoundSource::Bell:
    case SoundSource::Signal:
        return 2;
    case SoundSource::Notice:
        return 1;
    case SoundSource::PlayNow:
    case SoundSource::Web:
    case SoundSource::SongDesk:
    case SoundSource::Preview:
        // Rank 0 is shared, so these four replace one another freely.
        break;
    }
    return 0;
}

} // namespace

// The pre-bell signal has its own voice and yields to whatever plays; the rest replace what
// plays unless it ranks higher.
Preemption preemption(SoundSource playing, SoundSource incoming)
{
    // A notice (1) during a bell (2) is refused; a second bell gives 2 < 2, false, and replaces
    // the first.
    const bool yields = incoming == SoundSource::Signal || rank(incoming) < rank(playing);
    return yields ? Preemption::Refuse : Preemption::Replace;
}

QString heldBy(SoundSource playing)
{
    switch (rank(playing)) {
    case 4:
        return QStringLiteral("紧急广播中");
    case 3:
        return QStringLiteral("实时广播中");
    case 2:
        return QStringLiteral("正在打铃");
    case 1:
        return QStringLiteral("正在朗读通知");
    }
    // Rank 0: nothing ranks lower, so preemption() refuses only the signal here.
    return QStringLiteral("正在播放");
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
    case SoundSource::Notice:
        return QStringLiteral("朗读通知");
    case SoundSource::Live:
        return QStringLiteral("实时广播");
    case SoundSource::Emergency:
        return QStringLiteral("紧急广播");
    }
    return {};
}

} // namespace quorlin
