#pragma once

#include <QObject>

class QComboBox;

namespace quorlin {

class SettingsModel;
class UserDialogs;
class WeatherService;
struct WriteResult;

// The three cascading lists of the school's place: choosing a county sets the weather location
// and starts a refresh. The place-code file is read afresh for every rebuild. A choice that
// cannot be stored is shown and the lists go back to the stored place.
class LocationPicker : public QObject
{
    Q_OBJECT

public:
    LocationPicker(QComboBox* province, QComboBox* city, QComboBox* county,
                   SettingsModel& settings, WeatherService& weather, UserDialogs& dialogs,
                   QString programDir, QObject* parent);

    void LoadProvinces();
    // Shows the stored place, sets the weather location and stores the indices as shown (an
    // index past the end of its list becomes the first entry).
    void RestoreLocation(int province, int city, int county);
    void OnProvinceChosen();
    void OnCityChosen();
    void OnCountyChosen();

private:
    QString placeText() const;
    void showPlace(int province, int city, int county, const QString& countyName);
    void showCities();
    void showCounties();
    void useCounty();
    // False, after telling the user and showing the stored place again, when the write failed.
    bool stored(const WriteResult& written);

    QComboBox* m_province;
    QComboBox* m_city;
    QComboBox* m_county;
    SettingsModel& m_settings;
    WeatherService& m_weather;
    UserDialogs& m_dialogs;
    QString m_programDir;
    int m_provinceCode = 0;
};

} // namespace quorlin
