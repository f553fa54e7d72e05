/*
 * Turns the settings file's stored texts into typed values and converts some of them back to the
 * text that is stored or shown. One pass over the keys fills a SettingsValues, with numbers going
 * through storedInt and switches through isOn, so malformed text becomes a value rather than an
 * error. The weather words, the name list and the clock parts each have a reading and a writing
 * function that must agree on the format.
 */
#include "settings_values.h"

#include "clock_text.h"
#include "settings_file.h"
#include "settings_keys.h"
#include "stored_number.h"

#include <algorithm>
#include <limits>

namespace quorlin {

SettingsValues readSettingsValues(const SettingsFile& file)
{
    const auto number = [&](QStringView key) { return storedInt(file.read(key)); };
    const auto on = [&](QStringView key) { return isOn(file.read(key)); };

    SettingsValues v;
    v.timetableIndex = number(keys::Timetable);
    v.customNames = on(keys::CustomNames);
    v.customNameList = parseNameList(file.read(keys::NameList));
    v.autoStart = on(keys::AutoStart);
    v.toTray = on(keys::ToTray);
    v.shutdownTime = number(keys::ShutdownTime);
    v.blockShutdown = on(keys::BlockShutdown);
    const QString signal = file.read(keys::SignalTime);
    // Only the exact text "0" unticks the signal: "00" or an empty text stays ticked with a lead
    // of 0 seconds.
    v.signalTicked = signal != u"0";
    v.signalLeadSeconds = storedInt(signal);
    v.statutoryHoliday = on(keys::StatutoryHoliday);
    v.tempPlayWeekdayIndex = number(keys::TempPlayWeekday);
    v.weatherUpdate = on(keys::WeatherUpdate);
    v.updateCycleIndex = number(keys::UpdateCycle);
    v.noPlayWeather = parseWeatherWords(file.read(keys::NoPlayWeather));
    v.province = number(keys::Province);
    v.city = number(keys::City);
    v.county = number(keys::County);
    v.passwordProtection = on(keys::Password);
    v.audioDevice = file.read(keys::AudioDevice);
    v.helpSite = file.read(keys::HelpSite);
    return v;
}

int weatherPeriodSeconds(int updateCycleIndex)
{
    constexpr int kItems = 12;
    if (updateCycleIndex < 0 || updateCycleIndex >= kItems) {
        return 0;
    }
    // Index 0 is one hour, so index 11 gives 12 * 3600 = 43200 seconds.
    return (updateCycleIndex + 1) * 3600;
}

WeatherWords parseWeatherWords(QStringView text)
{
    WeatherWords words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A text shorter than five characters leaves the remaining words off and extra characters
        // are ignored: "101" sets the first and third word.
        words[i] = qsizetype(i) < text.size() && text[i] == u'1';
    }
    return words;
}

QString weatherWordsText(const WeatherWords& words)
{
    QString text;
    for (bool word : words) {
        text += word ? u'1' : u'0';
    }
    return text;
}

QStringList parseNameList(QStringView text)
{
    QStringList names;
    for (QStringView piece : text.split(u',', Qt::SkipEmptyParts)) {
        names.append(piece.toString());
    }
    return names;
}

QString nameListText(const QStringList& names)
{
    QString text;
    for (const QString& name : names) {
        text += name + u',';
    }
    return text;
}

ClockParts clockParts(int seconds)
{
    const QString clock = FormatClock(seconds);
    // Hours beyond 99 make the text longer; the minutes and seconds are always its last five.
    return {clock.first(clock.size() - 6), clock.mid(clock.size() - 5, 2), clock.right(2)};
}

int secondsFromParts(const ClockParts& parts)
{
    // The parts are not limited to 59, so "1", "90", "0" gives 3600 + 5400 = 9000. The sum is
    // 64-bit because large hours times 3600 would overflow an int before the clamp.
    const long long seconds = storedInt(parts.hours) * 3600LL + storedInt(parts.minutes) * 60LL +
                              storedInt(parts.seconds);
    return int(std::clamp<long long>(seconds, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

} // namespace quorlin
