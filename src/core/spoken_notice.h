#pragma once

#include "atomic_file.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace quorlin {

// A notice a task speaks at its second. The timetable names the WAV file it is spoken into,
// 朗读/<name>.wav in the program directory, so the record keeps a file path any copy can play;
// its text is kept beside it in 朗读/<name>.txt. The name is the text's first words and a hash
// of the text and the voice, so the same notice is spoken once.

// The most characters a text to speak may hold, a notice's or an emergency's, whoever sends it.
constexpr qsizetype kSpokenTextLimit = 500;

struct SpokenNotice
{
    QString wav; // the file to play
    QString text;
};

// The folder of the program directory the notices are spoken into.
QString spokenFolder(const QString& programDir);
// The notice a media path speaks; none when it is a file of its own.
std::optional<SpokenNotice> spokenNoticeOf(const QString& programDir, const QString& path);
// Keeps a notice's text and returns where it is to be spoken; why not when it cannot be kept.
std::variant<SpokenNotice, QString> keepSpokenNotice(const QString& programDir,
                                                     const QString& text);
// Not yet spoken, or spoken before its text was changed.
bool needsSpeaking(const SpokenNotice& notice);
// What the media list shows for it: "朗读：…".
QString spokenCaption(const QString& text);
// Whether every item of a path list text is a spoken notice (the task is a notice, not a bell).
bool speaksOnly(const QString& programDir, const QString& pathList);

} // namespace quorlin
