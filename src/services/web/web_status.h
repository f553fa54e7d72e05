#pragma once

#include "schedule/status_panel.h"

#include <QJsonObject>
#include <QString>

namespace quorlin {

class Clock;
class Engine;
class WebHost;

// What the page's status area shows, gathered from the engine: its state, the play line it
// draws and the weather last found. It watches the engine as a status panel, for as long as it
// lives.
class WebStatus : private StatusPanel
{
public:
    WebStatus(Engine& engine, const WebHost& host, const Clock& clock);
    ~WebStatus() override;

    void setWeather(const QString& place, const QString& text);

    // running, playing, next task, countdown, timetable, day kind, temporary play, weather.
    QJsonObject json() const;

private:
    void DrawPanelFrame() override {}
    void ShowRunState(bool, bool) override {}
    void ShowBanner() override {}
    void ShowClock(int) override {}
    void ShowCountdown(int) override {}
    void ShowNextTask(int, const QString&) override {}
    void ShowAllDone() override {}
    void ShowHoliday() override {}
    void ShowWeatherSkip(bool) override {}
    void ClearDayRows() override {}
    void ShowPlayState(const QString& text) override;
    void ClearPlayLine() override { m_playLine.clear(); }
    void ClearMessageAfterStop() override {}
    void ClearMessage() override {}

    Engine& m_engine;
    const WebHost& m_host;
    const Clock& m_clock;
    QString m_playLine;
    QString m_weather;
};

} // namespace quorlin
