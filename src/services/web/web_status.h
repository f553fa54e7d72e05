#pragma once

#include "schedule/quiet_edges.h"

#include <QJsonObject>
#include <QString>

namespace quorlin {

class Clock;
class Engine;
class WebHost;

// What the page's status area shows, gathered from the engine: its state, the play line it
// draws and the weather last found. It watches the engine as a status panel, for as long as it
// lives.
class WebStatus : private QuietPanel
{
public:
    WebStatus(Engine& engine, const WebHost& host, const Clock& clock);
    ~WebStatus() override;

    void setWeather(const QString& place, const QString& text);

    // running, playing, next task, countdown, timetable, day kind, temporary play, weather.
    QJsonObject json() const;

private:
    void ShowPlayState(const QString& text) override;
    void ClearPlayLine() override { m_playLine.clear(); }

    Engine& m_engine;
    const WebHost& m_host;
    const Clock& m_clock;
    QString m_playLine;
    QString m_weather;
};

} // namespace quorlin
