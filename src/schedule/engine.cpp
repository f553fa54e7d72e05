#include "engine.h"

#include "core/configuration.h"
#include "media_player.h"
#include "status_panel.h"

#include <QRandomGenerator>

namespace quorlin {

Engine::Engine(const QString& programDir, Edges edges, const std::atomic<bool>& weatherPermitsPlay)
    : m_edges(edges), m_playback(programDir, m_table, m_state, m_session,
                                 {edges.player, edges.panel, edges.grid, edges.notifier},
                                 *QRandomGenerator::global()),
      m_scheduler(m_table, m_state, m_session, weatherPermitsPlay,
                  {edges.clock, edges.panel, edges.grid, edges.controls, edges.player, m_playback,
                   edges.power, edges.beeper, edges.weather})
{
    m_edges.player.setPlayStateHandler([this](int state) { m_playback.OnPlayStateChange(state); });
}

Engine::~Engine()
{
    m_edges.player.setPlayStateHandler({});
}

void Engine::applySettings(const LoadedConfiguration& config)
{
    m_state.shutdownTime = config.shutdownTime;
    m_state.signalLeadSeconds = config.settings.signalLeadSeconds;
    m_state.weatherPeriodSeconds = config.weatherPeriodSeconds;
}

void Engine::applyTimetable(LoadedTimetable loaded)
{
    m_edges.player.stop();
    m_edges.grid.ResetTaskGrid();
    m_table.records.clear();
    m_scheduler.tableChanged();
    m_state.nextTaskTime = 0;
    m_state.nextTaskContent.clear();
    m_edges.panel.DrawPanelFrame();
    if (!loaded.fileExists) {
        m_state.refreshPending = true;
        return;
    }
    m_table.records = std::move(loaded.table.records);
    m_scheduler.tableChanged();
    for (int k = 1; k <= m_table.size(); ++k) {
        m_edges.grid.ShowTaskRow(k, m_table.records[std::size_t(k - 1)]);
    }
    m_state.refreshPending = true;
    m_state.running = !m_table.empty();
    m_edges.controls.showRunButton(m_state.running);
    m_edges.panel.ShowRunState(m_state.running, true);
}

void Engine::clearTimetable()
{
    m_table.records.clear();
    m_scheduler.tableChanged();
    m_state.running = false;
}

} // namespace quorlin
