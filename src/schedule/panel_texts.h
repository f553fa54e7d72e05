#pragma once

#include <QString>

namespace quorlin {

// The next task's content as its column shows it: at most 8 stored bytes, no character split.
QString nextTaskContentCut(const QString& content);

// "正在播放:" and the media name; a name over 20 stored bytes shows as "..." and its last 20
// bytes, or 21 when 20 would split a character.
QString playingText(const QString& name);

} // namespace quorlin
