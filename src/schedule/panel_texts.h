#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace quorlin {

struct MissedBell;

// The next task's content as its column shows it: at most 8 stored bytes, no character split.
QString nextTaskContentCut(const QString& content);

// "正在播放:" and the media name; a name over 20 stored bytes shows as "..." and its last 20
// bytes, or 21 when 20 would split a character.
QString playingText(const QString& name);

// "作息表已重新载入", and how many tasks went when some did ("作息表已重新载入：少了 3 个任务").
QString timetableReloadedText(int tasksLost);

// A missed bell as the panel lists it: "08:00:00 上课铃声", with its date ("12-14 08:00:00 …")
// when it was due on another day than `today`.
QString missedBellText(const MissedBell& bell, const QDate& today);

// "程序未运行时错过 2 个铃声：08:00:00 上课铃声、08:45:00 下课铃声"; past ten bells, the first ten
// and "等".
QString missedWhileNotRunningText(const QList<MissedBell>& bells);

// "声音输出“X”不可用，已改用默认输出".
QString outputLostText(const QString& output);

} // namespace quorlin
