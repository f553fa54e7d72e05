#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorlin {

// A sound the program plays of its own (the alarm, the announcement chime), by name: the
// program directory's 铃声/NAME.mp3 or .wav, which the caretaker may replace; the one installed
// with the program; else `made()` written there, so it is never silent.
QString schoolSound(const QString& programDir, const QString& name,
                    const std::function<QByteArray()>& made);

} // namespace quorlin
