/*
 * Converts media paths between the stored backslash form and local paths, and picks display names
 * out of path list text. The two conversions are plain string work and do not look at the disk.
 */
#include "media_path.h"

#include "timetable_parser.h"

#include <algorithm>

namespace quorlin {

QString resolveStoredPath(const QString& programDir, const QString& stored)
{
    if (!stored.startsWith(u'\\')) {
        return stored;
    }
    return programDir + QString(stored).replace(u'\\', u'/');
}

QString toStoredPath(const QString& programDir, const QString& local)
{
    const QString prefix = programDir + u'/';
    // The slash in the prefix keeps a sibling such as "/opt/bell2" from passing as inside
    // "/opt/bell". The program directory itself becomes an empty string.
    if (!local.startsWith(prefix) && local != programDir) {
        return local;
    }
    return QString(local).sliced(programDir.size()).replace(u'/', u'\\');
}

bool isFolderPath(QStringView path)
{
    return path.endsWith(u'\\') || path.endsWith(u'/');
}

bool hasPathItems(QStringView pathList)
{
    return !ParsePathList(pathList).isEmpty();
}

QString firstEntryName(QStringView pathList)
{
    const qsizetype end = pathList.indexOf(u"<pathend>");
    if (end < 0) {
        return {};
    }
    // The last separator before the path's final character, never reaching back past the
    // "<path>" tag.
    const qsizetype before = std::max<qsizetype>(end - 2, 0);
    // For "<path>音乐\<pathend>" the end is 9, so the search starts at 7, skips the trailing
    // backslash at 8 and stops at the tag's ">" at 5, giving "音乐\".
    const qsizetype from =
        std::max({pathList.lastIndexOf(u'\\', before), pathList.lastIndexOf(u'/', before),
                  pathList.lastIndexOf(u'>', before)}) +
        1;
    return pathList.sliced(from, end - from).toString();
}

QString taskCaption(const Task& task)
{
    const QString content = task.name.isEmpty() ? firstEntryName(task.paths) : task.name;
    const qsizetype cut = std::max(content.lastIndexOf(u'\\'), content.lastIndexOf(u'/'));
    return content.mid(cut + 1);
}

} // namespace quorlin
