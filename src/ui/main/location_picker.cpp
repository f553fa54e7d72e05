#include "location_picker.h"

#include "core/settings_file.h"
#include "core/settings_keys.h"
#include "services/weather/place_codes.h"
#include "services/weather/weather_service.h"

#include <QComboBox>

namespace quorlin {

LocationPicker::LocationPicker(QComboBox* province, QComboBox* city, QComboBox* county,
                               const SettingsFile& settings, WeatherService& weather,
                               QString programDir, QObject* parent)
    : QObject(parent), m_province(province), m_city(city), m_county(county), m_settings(settings),
      m_weather(weather), m_programDir(std::move(programDir))
{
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
    m_province->setCurrentIndex(province);
    OnProvinceChosen();
    m_city->setCurrentIndex(city);
    OnCityChosen();
    m_county->setCurrentIndex(county);
    OnCountyChosen();
}

void LocationPicker::OnProvinceChosen()
{
    m_provinceCode = m_province->currentData().toInt();
    m_city->clear();
    m_city->addItems(citiesOf(placeText(), m_provinceCode));
    m_city->setCurrentIndex(m_city->count() > 0 ? 0 : -1);
    OnCityChosen();
    m_settings.write(keys::Province, QString::number(m_province->currentIndex()));
}

void LocationPicker::OnCityChosen()
{
    m_county->clear();
    for (const County& c : countiesOf(placeText(), m_provinceCode, m_city->currentText())) {
        m_county->addItem(c.name, c.code);
    }
    if (m_county->currentIndex() < 0 && m_county->count() > 0) {
        m_county->setCurrentIndex(0);
    }
    m_settings.write(keys::City, QString::number(m_city->currentIndex()));
}

void LocationPicker::OnCountyChosen()
{
    if (m_county->currentIndex() < 0 && m_county->count() > 0) {
        m_county->setCurrentIndex(0);
    }
    m_weather.SetWeatherLocation(m_county->currentText(), m_county->currentData().toInt());
    m_settings.write(keys::County, QString::number(m_county->currentIndex()));
    m_weather.RestartWeatherRefresh();
}

} // namespace quorlin
