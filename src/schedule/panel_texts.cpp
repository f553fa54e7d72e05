/*
 * Turns names, counts and missed bells into short Chinese display texts, keeping no state between
 * calls. Name limits count GBK bytes, not UTF-16 units, and the missed-bell list is built from the
 * single-bell text.
 */
#include "panel_texts.h"

#include "core/clock_text.h"
#include "core/gbk_text.h"
#include "edges.h"

namespace quorlin {

QString nextTaskContentCut(const QString& content)
{
    return cutToGbkBytes(content, 8);
}

QString playingText(const QString& name)
{
    constexpr qsizetype kTailBytes = 20;
    const QString prefix = QStringLiteral("正在播放:");
    if (gbkByteLength(name) <= kTailBytes) {
        return prefix + name;
    }
    qsizetype from = name.size();
    qsizetype bytes = 0;
    // Walks back from the end until the tail reaches the limit: a one-byte letter after two-byte
    // characters gives 1, 3, … 19, 21, so 21 bytes stay.
    while (from > 0 && bytes < kTailBytes) {
        // A surrogate pair is taken whole; the `from >= 2` test keeps a lone low surrogate at the
        // start from driving `from` below zero.
        const qsizetype step = from >= 2 && name.at(from - 1).isLowSurrogate() ? 2 : 1;
        from -= step;
        bytes += gbkByteLength(QStringView(name).sliced(from, step));
    }
    return prefix + QStringLiteral("...") + name.mid(from);
}

QString timetableReloadedText(int tasksLost)
{
    const QString reloaded = QStringLiteral("作息表已重新载入");
    return tasksLost > 0 ? reloaded + QStringLiteral("：少了 %1 个任务").arg(tasksLost) : reloaded;
}

QString missedBellText(const MissedBell& bell, const QDate& today)
{
    const QString time = FormatClock(bell.secondOfDay) + u' ' + bell.caption;
    return bell.date.isValid() && bell.date != today
               ? bell.date.toString(QStringLiteral("MM-dd ")) + time
               : time;
}

QString missedWhileNotRunningText(const QList<MissedBell>& bells)
{
    constexpr int kListed = 10;
    QStringList texts;
    for (const MissedBell& bell : bells.first(std::min<qsizetype>(bells.size(), kListed))) {
        // Passing the bell's own date as today leaves the date out.
        texts.append(missedBellText(bell, bell.date));
    }
    return QStringLiteral("程序未运行时错过 %1 个铃声：").arg(bells.size()) +
           texts.join(QStringLiteral("、")) + (bells.size() > kListed ? QStringLiteral("等") : QString());
}

QString outputLostText(const QString& output)
{
    return QStringLiteral("声音输出“%1”不可用，已改用默认输出").arg(output);
}

} // namespace quorlin
