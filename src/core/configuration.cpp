#include "configuration.h"

#include "settings_file.h"
#include "timetable_file.h"
#include "timetable_parser.h"

namespace quorlin {

LoadedTimetable loadTimetable(const QString& programDir, const QString& name)
{
    LoadedTimetable loaded;
    const auto path = TimetablePath(programDir, name);
    if (!path) {
        return loaded;
    }
    loaded.path = *path;
    const TimetableFile file(*path);
    loaded.fileExists = file.exists();
    if (!loaded.fileExists) {
        return loaded;
    }
    const DecodedText text = file.readText();
    loaded.hadInvalidBytes = text.hadInvalidBytes;
    loaded.table.records = ParseTimetable(text.text);
    return loaded;
}

LoadedConfiguration LoadConfiguration(const QString& programDir)
{
    LoadedConfiguration config;
    config.settings = readSettingsValues(SettingsFile(programDir));
    config.names = timetableNamesFromSettings(config.settings);
    config.weatherPeriodSeconds = weatherPeriodSeconds(config.settings.updateCycleIndex);
    config.timetable = loadTimetable(programDir, config.names.activeName());
    return config;
}

} // namespace quorlin
