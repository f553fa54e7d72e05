#pragma once

#include <QString>

namespace quorlin {

// Why a bell due now does not play. The engine reports the kind; the words the panel, the
// console and the history use are made here, in one place.
struct SkipReason
{
    enum class Kind {
        SameSecond,  // another task of the same second rings; detail: its caption
        Overtaken,   // a later bell due in the same stall rings; second: that bell's second
        SilentHours, // detail: the silence's name ("高考")
        NoRainList,  // bad weather, and the task has no rain list
        Held,        // a higher sound holds its zones; detail: what ("紧急广播中")
    };
    Kind kind = Kind::SameSecond;
    QString detail;
    int second = 0;

    // "与任务“上课铃声”在同一秒", "被 08:00:02 的任务取代（程序停顿）", "静音时段：高考",
    // "天气不宜，没有雨天的替代".
    QString text() const;
    // Told to the caretaker as it happens (a balloon, a console line): a bell lost to a stall,
    // kept silent by the calendar, or held by a higher sound.
    bool toldAsItHappens() const
    {
        return kind == Kind::Overtaken || kind == Kind::SilentHours || kind == Kind::Held;
    }
};

// Whether a stored reason says a stall let a later bell overtake this one.
bool isOvertakenReason(const QString& reason);

} // namespace quorlin
