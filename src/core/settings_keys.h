#pragma once

#include <QStringView>

// The keys of section SYSTEM of the settings file.
namespace quorlin::keys {

inline constexpr QStringView Timetable = u"作息表";
inline constexpr QStringView CustomNames = u"自定义作息名称";
inline constexpr QStringView NameList = u"列表";
inline constexpr QStringView AutoStart = u"自动启动";
inline constexpr QStringView ToTray = u"到托盘";
inline constexpr QStringView ShutdownTime = u"关机时间";
inline constexpr QStringView BlockShutdown = u"禁止关机";
inline constexpr QStringView SignalTime = u"SignalTime";
inline constexpr QStringView StatutoryHoliday = u"法定班休";
inline constexpr QStringView TempPlayWeekday = u"班休替换作息表";
inline constexpr QStringView WeatherUpdate = u"开启更新";
inline constexpr QStringView UpdateCycle = u"UpdateCycle";
inline constexpr QStringView NoPlayWeather = u"不播放天气词";
inline constexpr QStringView Province = u"省";
inline constexpr QStringView City = u"市";
inline constexpr QStringView County = u"县";
// The chosen county's name, so a saved index that a newer place file moves still finds it.
inline constexpr QStringView CountyName = u"县名";
inline constexpr QStringView Password = u"Password";
inline constexpr QStringView Ciphertext = u"ciphertext";
// The sound output the bells go to (an mpv audio-device name); empty = the system default.
inline constexpr QStringView AudioDevice = u"AudioDevice";
// The sound server's source a live announcement speaks from; empty = its default one.
inline constexpr QStringView Microphone = u"Microphone";
// The online help page the help links open; empty hides the links.
inline constexpr QStringView HelpSite = u"HelpSite";
// The weather site's base URL, ending with "/"; empty = no weather updates.
inline constexpr QStringView WeatherSite = u"WeatherSite";
// The speech service's application id and address (kept for the login text).
inline constexpr QStringView SpeechAppId = u"SpeechAppId";
inline constexpr QStringView SpeechServer = u"SpeechServer";
// The holiday site's base URL, ending with "/"; empty = the statutory holidays are not fetched.
inline constexpr QStringView HolidaySite = u"HolidaySite";
// The time page's base URL for clock calibration; empty = ask the NTP server instead.
inline constexpr QStringView TimeSite = u"TimeSite";
// The NTP server ("host" or "host:port"); empty = cn.pool.ntp.org.
inline constexpr QStringView NtpServer = u"NtpServer";

// The office web page: its TCP port (0 or absent = off), the address it listens on (empty =
// 127.0.0.1), and PEM files of a TLS certificate and key (both set = HTTPS).
inline constexpr QStringView WebPort = u"WebPort";
inline constexpr QStringView WebAddress = u"WebAddress";
inline constexpr QStringView WebCertificate = u"WebCertificate";
inline constexpr QStringView WebKey = u"WebKey";

} // namespace quorlin::keys
