/*
 * Finds provinces, cities and counties by searching the place-code text for its markers on each
 * call, with no parsed table kept. savedCounty chains the lookups: a province index gives a code,
 * the code gives the city names, and a city name gives its counties. The helpers return views into
 * the caller's text, which must outlive them. Missing parts give empty results.
 */
#include "place_codes.h"

#include "core/atomic_file.h"
#include "core/gbk_text.h"

#include <QFileInfo>

namespace quorlin {
namespace {

// The text between `open` and the first "}" after it, or "" when `open` is missing.
QStringView block(QStringView text, QStringView open)
{
    const qsizetype start = text.indexOf(open);
    if (start < 0) {
        return {};
    }
    const qsizetype end = text.indexOf(u'}', start);
    // The result includes `open` and the closing "}"; without a "}" it runs to the end of the
    // text.
    return text.sliced(start, (end < 0 ? text.size() : end + 1) - start);
}

QString key(int code)
{
    return QStringLiteral("[%1]").arg(code);
}

// The name of an entry "a-name-b": between the first and the last "-", without inner "-".
QString middleName(QStringView entry)
{
    // "7-ab-cd-9" gives "abcd"; an entry with fewer than two dashes gives an empty name.
    const qsizetype first = entry.indexOf(u'-');
    const qsizetype last = entry.lastIndexOf(u'-');
    if (first < 0 || last <= first) {
        return {};
    }
    return entry.sliced(first + 1, last - first - 1).toString().remove(u'-');
}

// A province's section of the county block: from the "|" of its key to the next "[".
QStringView countySection(QStringView text, int provinceCode)
{
    const QStringView counties = block(text, u"县{");
    const qsizetype at = counties.indexOf(key(provinceCode));
    if (at < 0) {
        return {};
    }
    // A two-digit key such as "[10]=" is five characters long, so this lands on the "|" after it;
    // std::min covers a block that ends within the key.
    const qsizetype from = std::min(at + 5, counties.size());
    const qsizetype end = counties.indexOf(u'[', from);
    return end < 0 ? QStringView() : counties.sliced(from, end - from);
}

} // namespace

QString readPlaceCodes(const QString& programDir)
{
    const QString own = programDir + QStringLiteral("/地名编码.txt");
    // A file in the program directory is chosen because it exists; if it then cannot be read, the
    // result is empty and the bundled one is not tried.
    const auto bytes =
        readWholeFile(QFileInfo::exists(own) ? own : QStringLiteral(":/data/地名编码.txt"));
    return bytes ? decodeStored(*bytes).text : QString();
}

QList<Province> LoadProvinces(const QString& text)
{
    QList<Province> provinces;
    qsizetype from = 0;
    for (int code = 10; code <= 43; ++code) {
        const QString entry = QStringLiteral("[%1]=|").arg(code);
        const qsizetype at = text.indexOf(entry, from);
        QString name;
        if (at >= 0) {
            const qsizetype start = at + entry.size();
            const qsizetype end = text.indexOf(u'|', start);
            name = text.mid(start, end < 0 ? -1 : end - start).remove(u'|').remove(u'}');
            from = at + 5;
        }
        // Appended even when no entry was found, so index 0 is code 10 and index 33 is code 43;
        // saved province indices depend on this.
        provinces.append({name, code});
    }
    return provinces;
}

QStringList citiesOf(const QString& text, int provinceCode)
{
    const QStringView cities = block(text, u"市{");
    const QString entry = QStringLiteral("[%1]=|").arg(provinceCode);
    const qsizetype at = cities.indexOf(entry);
    if (at < 0) {
        return {};
    }
    const qsizetype start = at + entry.size() - 1;
    // A province's cities stand on one line, so the CRLF ends the list.
    const qsizetype end = cities.indexOf(u"\r\n", start);
    QStringList names;
    const QStringView line = cities.sliced(start, (end < 0 ? cities.size() : end) - start);
    for (QStringView piece : line.split(u'|', Qt::SkipEmptyParts)) {
        names.append(middleName(piece));
    }
    return names;
}

QList<County> countiesOf(const QString& text, int provinceCode, const QString& city)
{
    const QStringView section = countySection(text, provinceCode);
    // The city's key: after the first "-" at or after the first place its name stands.
    const qsizetype at = city.isEmpty() ? -1 : section.indexOf(city);
    const qsizetype dash = at < 0 ? -1 : section.indexOf(u'-', at);
    if (dash < 0) {
        return {};
    }
    const qsizetype bar = section.indexOf(u'|', dash + 1);
    // In "|11-ab-k7|12-cd-k7|13-ef-k8" the city "ab" has the key "k7", which selects ab with code
    // 11 and cd with code 12.
    const QStringView cityKey =
        section.sliced(dash + 1, (bar < 0 ? section.size() : bar) - dash - 1).trimmed();
    QList<County> counties;
    for (QStringView piece : section.split(u'|', Qt::SkipEmptyParts)) {
        // An empty key is contained in every piece and would list the whole province.
        if (cityKey.isEmpty() || !piece.contains(cityKey)) {
            continue;
        }
        const qsizetype first = piece.indexOf(u'-');
        // The code is the number before the first dash, or 0 when there is none.
        counties.append({middleName(piece), first < 0 ? 0 : piece.first(first).trimmed().toInt()});
    }
    return counties;
}

} // namespace quorlin

namespace quorlin {

std::optional<County> savedCounty(const QString& text, int province, int city, int county)
{
    const QList<Province> provinces = LoadProvinces(text);
    if (province < 0 || province >= provinces.size()) {
        return std::nullopt;
    }
    // The saved value is a position in the list, while the text is keyed by code.
    const int code = provinces[province].code;
    const QStringList cities = citiesOf(text, code);
    if (city < 0 || city >= cities.size()) {
        return std::nullopt;
    }
    const QList<County> counties = countiesOf(text, code, cities[city]);
    if (counties.isEmpty()) {
        return std::nullopt;
    }
    // A negative index also falls back to the first county, which exists because the empty list
    // was ruled out above.
    return counties.value(county >= 0 && county < counties.size() ? county : 0);
}

} // namespace quorlin
