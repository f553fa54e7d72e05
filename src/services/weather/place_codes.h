#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorlin {

// Reading the place-code file "地名编码.txt" (provinces 10–43, a city block, a county block).
struct Province
{
    QString name;
    int code = 0;
};

struct County
{
    QString name;
    int code = 0;
    bool operator==(const County&) const = default;
};

// The place-code file of the program directory, or the bundled one when it has none; "" when
// neither can be read.
QString readPlaceCodes(const QString& programDir);

// The 34 province entries in code order; a missing entry gives an empty name.
QList<Province> LoadProvinces(const QString& text);
// The city names of a province, in file order.
QStringList citiesOf(const QString& text, int provinceCode);
// The counties of a city (the city's own entry first), in file order.
QList<County> countiesOf(const QString& text, int provinceCode, const QString& city);

} // namespace quorlin

namespace quorlin {

// The county that saved province, city and county indices name; the first county when the
// county index is past the end; nullopt when the province or city has none.
std::optional<County> savedCounty(const QString& text, int province, int city, int county);

} // namespace quorlin
