// A settings file of any content, its values as the configuration load reads them, and one
// setting written into it. Input: the key line, the value line, then the file's bytes.
#include "core/gbk_text.h"
#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "core/settings_values.h"
#include "core/timetable_file.h"
#include "core/timetable_names.h"
#include "fuzz_support.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>

using namespace quorlin;

namespace {

QString lineText(const QByteArray& line)
{
    return decodeStored(line).text;
}

// A key and value the settings page could write: a key that starts no section and holds no
// "=", a value without line breaks or the blanks and quotes that reading takes off.
bool writable(const QString& key, const QString& value)
{
    const auto oneLine = [](const QString& s) {
        return s == s.trimmed() && !s.contains(u'\n') && !s.contains(u'\r');
    };
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    return !key.isEmpty() && oneLine(key) && !key.startsWith(u'[') && !key.contains(u'=') &&
           oneLine(value) && !quoted;
}

using Values = QList<std::pair<QString, QString>>;

// Every key the program reads and the first keys the file names, but the one written, with its
// value.
Values readOthers(const SettingsFile& file, const QByteArray& bytes, const QString& written)
{
    static const QStringView known[] = {
        keys::Timetable,        keys::CustomNames,     keys::NameList,      keys::AutoStart,
        keys::ToTray,           keys::ShutdownTime,    keys::BlockShutdown, keys::SignalTime,
        keys::StatutoryHoliday, keys::TempPlayWeekday, keys::WeatherUpdate, keys::UpdateCycle,
        keys::NoPlayWeather,    keys::Province,        keys::City,          keys::County,
        keys::Password,         keys::Ciphertext,      keys::AudioDevice,   keys::HelpSite,
        keys::WeatherSite,      keys::SpeechAppId,     keys::SpeechServer,  keys::TimeSite,
        keys::NtpServer,
    };
    QStringList names;
    for (QStringView key : known) {
        names.append(key.toString());
    }
    // Each read goes through the whole file: a few of the file's own keys keep a run quick.
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = lineText(line);
        const qsizetype eq = text.indexOf(u'=');
        if (eq > 0 && names.size() < std::ssize(known) + 8) {
            names.append(text.first(eq).trimmed());
        }
    }
    Values values;
    for (const QString& name : names) {
        if (name.compare(written, Qt::CaseInsensitive) != 0) {
            values.append({name, file.read(name)});
        }
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString home = fuzz::programDir();
    const SettingsFile file(home);

    QByteArrayList parts = fuzz::bytesOf(data, size).split('\n');
    if (parts.size() < 3) {
        return 0;
    }
    const QString key = lineText(parts.takeFirst());
    const QString value = lineText(parts.takeFirst());
    const QByteArray bytes = parts.join('\n');
    fuzz::writeFile(file.path(), bytes);

    const SettingsValues values = readSettingsValues(file);
    // The settings page shows a shutdown time as three boxes and saves what they hold.
    if (values.shutdownTime > 0) {
        QUORLIN_REQUIRE(secondsFromParts(clockParts(values.shutdownTime)) == values.shutdownTime);
    }

    // Whatever the file names as the active timetable, its file lies in the program directory.
    const QString active = timetableNamesFromSettings(values).activeName();
    if (const auto path = TimetablePath(home, active)) {
        QUORLIN_REQUIRE(QFileInfo(*path).path() == home && QDir::cleanPath(*path) == *path);
    }

    if (!writable(key, value)) {
        return 0;
    }
    const Values before = readOthers(file, bytes, key);
    QUORLIN_REQUIRE(file.write(key, value).ok());
    QUORLIN_REQUIRE(file.read(key) == value);
    QUORLIN_REQUIRE(readOthers(file, bytes, key) == before);
    return 0;
}
