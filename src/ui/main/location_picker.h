#pragma once

#include <QObject>

class QComboBox;

namespace quorlin {

class SettingsFile;
class WeatherService;

// The three cascading lists of the school's place: choosing a county sets the weather location
// and starts a refresh. The place-code file is read afresh for every rebuild.
class LocationPicker : public QObject
{
    Q_OBJECT

public:
    LocationPicker(QComboBox* province, QComboBox* city, QComboBox* county,
                   const SettingsFile& settings, WeatherService& weather, QString programDir,
                   QObject* parent);

    void LoadProvinces();
    void RestoreLocation(int province, int city, int county);
    void OnProvinceChosen();
    void OnCityChosen();
    void OnCountyChosen();

private:
    QString placeText() const;

    QComboBox* m_province;
    QComboBox* m_city;
    QComboBox* m_county;
    const SettingsFile& m_settings;
    WeatherService& m_weather;
    QString m_programDir;
    int m_provinceCode = 0;
};

} // namespace quorlin
