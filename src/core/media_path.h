#pragma once

#include "task.h"

#include <QString>

namespace quorlin {

// Stored media paths: one that begins with "\" lies in the program directory and uses "\" as
// its separator; any other stored path is used as it is. A path ending in "\" or "/" is a folder.
QString resolveStoredPath(const QString& programDir, const QString& stored);

// The stored form of a local path: program-relative ("\铃声\上课.mp3") when it lies inside the
// program directory, otherwise unchanged.
QString toStoredPath(const QString& programDir, const QString& local);

bool isFolderPath(QStringView path);

// True when a path list text holds at least one whole "<path>…<pathend>…<mode>" item.
bool hasPathItems(QStringView pathList);

// Last component of the first item of a path list text, a folder keeping its trailing
// separator ("音乐\\"); empty when the list holds no item.
QString firstEntryName(QStringView pathList);

// What the panel and messages call a task: its name, or else its first item's name, without
// any folder part.
QString taskCaption(const Task& task);

} // namespace quorlin
