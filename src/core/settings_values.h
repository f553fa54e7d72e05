#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace quorlin {

class SettingsFile;

// The five weather words, in stored order: 雨, 雪, 阴, 云, 晴.
using WeatherWords = std::array<bool, 5>;

// Every setting the full configuration load reads, converted once.
struct SettingsValues
{
    int timetableIndex = 0;
    bool customNames = false;
    QStringList customNameList;
    bool autoStart = false;
    bool toTray = false;
    int shutdownTime = 0; // seconds of day; 0 = off
    bool blockShutdown = false;
    // The shutdown time that counts: blocking shutdown wins over it.
    int effectiveShutdownTime() const { return blockShutdown ? 0 : shutdownTime; }
    bool signalTicked = false; // ticked unless the stored text is exactly "0"
    int signalLeadSeconds = 0;
    bool statutoryHoliday = false;
    int tempPlayWeekdayIndex = 0; // 0 = Sunday … 6 = Saturday
    bool weatherUpdate = false;
    int updateCycleIndex = 0; // 0 = "1小时" … 11 = "12小时"
    WeatherWords noPlayWeather{};
    int province = 0;
    int city = 0;
    int county = 0;
    bool passwordProtection = false;
    QString audioDevice;
    QString helpSite;
};

SettingsValues readSettingsValues(const SettingsFile& file);

// Weather update interval of a period-list index; 0 when the index selects no item.
int weatherPeriodSeconds(int updateCycleIndex);

WeatherWords parseWeatherWords(QStringView text);
QString weatherWordsText(const WeatherWords& words);

// "列表": each name followed by ","; empty pieces are dropped on reading.
QStringList parseNameList(QStringView text);
QString nameListText(const QStringList& names);

// The shutdown time as the three edit-box texts (hours, minutes, seconds) and back.
struct ClockParts
{
    QString hours;
    QString minutes;
    QString seconds;
};
ClockParts clockParts(int seconds);
int secondsFromParts(const ClockParts& parts);

} // namespace quorlin
