#pragma once

#include <QObject>

class QComboBox;

namespace quorlin {

class SettingsModel;
class Station;
class UserDialogs;
struct WriteResult;

// The three cascading lists of the school's place: a county chosen is stored and the station's
// weather follows it. The place-code file is read afresh for every rebuild. A choice that
// cannot be stored is shown and the lists go back to the stored place.
class LocationPicker : public QObject
{
    Q_OBJECT

public:
    LocationPicker(QComboBox* province, QComboBox* city, QComboBox* county, Station& station,
                   UserDialogs& dialogs, QObject* parent);

    void LoadProvinces();
    // Shows the stored place and stores the indices as shown (an index past the end of its list
    // becomes the first entry), unannounced.
    void RestoreLocation(int province, int city, int county);
    void OnProvinceChosen();
    void OnCityChosen();
    void OnCountyChosen();

private:
    QString placeText() const;
    void showPlace(int province, int city, int county, const QString& countyName);
    void showCities();
    void showCounties();
    // False, after telling the user and showing the stored place again, when the write failed.
    bool stored(const WriteResult& written);

    QComboBox* m_province;
    QComboBox* m_city;
    QComboBox* m_county;
    Station& m_station;
    SettingsModel& m_settings;
    UserDialogs& m_dialogs;
    QString m_programDir;
    int m_provinceCode = 0;
};

} // namespace quorlin
