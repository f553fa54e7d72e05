/*
 * Converts text from left to right, trying the longest place name at each position before falling
 * back to single characters. Both tables are loaded from resources on the first call and shared by
 * later ones.
 */
#include "pinyin.h"

#include <QFile>
#include <QHash>

namespace quorlin {
namespace {

struct Tables
{
    QHash<QChar, QString> readings;
    QHash<QString, QString> placeNames;
    qsizetype longestName = 1;
};

void readPairs(const QString& resource,
               const std::function<void(const QString&, const QString&)>& add)
{
    QFile file(resource);
    // An unreadable table stays empty, so its lookups miss and ToPinyin falls back to the
    // character itself.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype space = line.indexOf(u' ');
        // Skips comments, blank lines and lines without a key and a space.
        if (line.startsWith(u'#') || space <= 0) {
            continue;
        }
        add(line.left(space), line.mid(space + 1).trimmed());
    }
}

const Tables& tables()
{
    static const Tables loaded = [] {
        Tables t;
        // Only the key's first character counts, and a later line for the same character replaces
        // the earlier one.
        readPairs(QStringLiteral(":/data/pinyin.txt"),
                  [&](const QString& ch, const QString& py) { t.readings.insert(ch.front(), py); });
        readPairs(QStringLiteral(":/data/pinyin_place_names.txt"),
                  [&](const QString& name, const QString& py) {
                      t.placeNames.insert(name, py);
                      t.longestName = std::max(t.longestName, name.size());
                  });
        return t;
    }();
    return loaded;
}

} // namespace

QString ToPinyin(const QString& text)
{
    const Tables& t = tables();
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype matched = 0;
        // With a longest name of 4 and 3 characters left, this tries lengths 3, 2 and 1, so a long
        // name wins over a shorter one that begins it.
        for (qsizetype length = std::min(t.longestName, text.size() - i); length > 0; --length) {
            const auto name = t.placeNames.constFind(text.mid(i, length));
            if (name != t.placeNames.constEnd()) {
                out += *name;
                matched = length;
                break;
            }
        }
        if (matched == 0) {
            out += t.readings.value(text[i], QString(text[i]));
            matched = 1;
        }
        i += matched;
    }
    return out;
}

} // namespace quorlin
