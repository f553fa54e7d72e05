/*
 * Fills three combo boxes in which each list depends on the one above it, and hands the user's
 * picks to the settings. A pick rebuilds the lists below it first and is written afterwards, so
 * the indices stored are those on screen. Rows carry a name and a code, but the settings get row
 * numbers plus the county's name. LoadProvinces has to run before RestoreLocation, because a
 * province index means nothing while that list is empty.
 */
#include "location_picker.h"

#include "core/settings_model.h"
#include "services/weather/place_codes.h"
#include "station/station.h"
#include "ui/common/user_dialogs.h"

#include <QComboBox>

namespace quorlin {

LocationPicker::LocationPicker(QComboBox* province, QComboBox* city, QComboBox* county,
                               Station& station, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), m_province(province), m_city(city), m_county(county), m_station(station),
      m_settings(station.settings()), m_dialogs(dialogs), m_programDir(station.programDir())
{
    // activated fires for a user's pick and not for setCurrentIndex, so showPlace can move the
    // lists without writing anything back.
    connect(province, &QComboBox::activated, this, &LocationPicker::OnProvinceChosen);
    connect(city, &QComboBox::activated, this, &LocationPicker::OnCityChosen);
    connect(county, &QComboBox::activated, this, &LocationPicker::OnCountyChosen);
}

QString LocationPicker::placeText() const
{
    return readPlaceCodes(m_programDir);
}

void LocationPicker::LoadProvinces()
{
    for (const Province& p : quorlin::LoadProvinces(placeText())) {
        m_province->addItem(p.name, p.code);
    }
}

void LocationPicker::RestoreLocation(int province, int city, int county)
{
    showPlace(province, city, county, m_settings.countyName());
    // The place shown goes back into the file (a newer place file may have moved the county, a
    // new home has none yet): the program's own doing, not a setting anybody changed.
    if (const WriteResult written = m_settings.setLocation(
            m_province->currentIndex(), m_city->currentIndex(), m_county->currentIndex(),
            m_county->currentText(), SettingsModel::Announce::No);
        !written.ok()) {
        m_dialogs.showError(QStringLiteral("提示..."), written.error);
    }
}

void LocationPicker::showPlace(int province, int city, int county, const QString& countyName)
{
    // Order matters from here: showCities reads the code of the selected province, and
    // showCounties the text of the selected city.
    m_province->setCurrentIndex(province);
    showCities();
    m_city->setCurrentIndex(city);
    showCounties();
    // A newer place file may have moved the county (a duplicate or a development zone gone
    // before it): its saved name wins over its saved index.
    const int named = countyName.isEmpty() ? -1 : m_county->findText(countyName);
    // With a saved index of 6 and the saved name found in row 4, row 4 is shown; a name that is
    // not found leaves row 6.
    m_county->setCurrentIndex(named >= 0 ? named : county);
    if (m_county->currentIndex() < 0 && m_county->count() > 0) {
        m_county->setCurrentIndex(0);
    }
}

void LocationPicker::showCities()
{
    // With no province selected the data is an invalid QVariant, and the code becomes 0.
    m_provinceCode = m_province->currentData().toInt();
    m_city->clear();
    m_city->addItems(citiesOf(placeText(), m_provinceCode));
    m_city->setCurrentIndex(m_city->count() > 0 ? 0 : -1);
    showCounties();
}

void LocationPicker::showCounties()
{
    m_county->clear();
    for (const County& c : countiesOf(placeText(), m_provinceCode, m_city->currentText())) {
        m_county->addItem(c.name, c.code);
    }
    if (m_county->currentIndex() < 0 && m_county->count() > 0) {
        m_county->setCurrentIndex(0);
    }
}

bool LocationPicker::stored(const WriteResult& written)
{
    if (written.ok()) {
        return true;
    }
    m_dialogs.showError(QStringLiteral("提示..."), written.error);
    const SettingsValues v = m_settings.values();
    showPlace(v.province, v.city, v.county, m_settings.countyName());
    return false;
}

void LocationPicker::OnProvinceChosen()
{
    showCities();
    stored(m_settings.setProvinceAndCity(m_province->currentIndex(), m_city->currentIndex()));
}

void LocationPicker::OnCityChosen()
{
    showCounties();
    stored(m_settings.setCity(m_city->currentIndex()));
}

void LocationPicker::OnCountyChosen()
{
    // Only a county that was really stored moves the weather; after a failed write the old place
    // is back in the lists.
    if (stored(m_settings.setCounty(m_county->currentIndex(), m_county->currentText()))) {
        m_station.followWeatherPlace();
    }
}

} // namespace quorlin
