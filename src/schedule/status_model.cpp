/*
 * Holds the engine's state and announces its changes. Setters compare, store and then emit, so a
 * slot reading the model sees the new value and repeated calls with the same one stay silent. The
 * clear and show methods build whole-day states from these setters, and lineText() puts the line
 * into words, with an emergency laid over the stored line.
 */
#include "status_model.h"

#include "panel_texts.h"

#include <utility>

namespace quorlin {

QString StatusModel::lineText() const
{
    // Overrides the text only: m_line keeps following what plays underneath, ready for when the
    // emergency ends.
    if (m_emergency) {
        return m_emergencyProblem.isEmpty() ? QStringLiteral("紧急广播中")
                                            : QStringLiteral("紧急广播中——") + m_emergencyProblem;
    }
    switch (m_line) {
    case Line::None:
        return {};
    case Line::Playing:
        return playingText(m_lineDetail);
    case Line::Paused:
        return QStringLiteral("播放暂停");
    case Line::PlayEnded:
        return QStringLiteral("播放结束");
    case Line::DayDone:
        return QStringLiteral("今天任务已全部完成");
    case Line::DayOff:
        return m_lineDetail.isEmpty() ? QStringLiteral("今天放假啦!")
                                      : QStringLiteral("今天放假啦! ") + m_lineDetail;
    case Line::WeatherSkip:
        return QStringLiteral("因天气原因不播放");
    }
    return {};
}

void StatusModel::setEmergency(bool on, const QString& problem)
{
    if (on == m_emergency && problem == m_emergencyProblem) {
        return;
    }
    m_emergency = on;
    m_emergencyProblem = problem;
    emit emergencyChanged(on, problem);
    // This also makes up for line changes that setLine() stored without a signal during the
    // emergency.
    emit lineChanged(m_line, m_lineDetail); // the line reads otherwise now
}

void StatusModel::setRunning(bool running)
{
    if (std::exchange(m_running, running) != running) {
        emit runningChanged(running);
    }
}

void StatusModel::setClock(int secondOfDay)
{
    if (std::exchange(m_clock, secondOfDay) != secondOfDay) {
        emit clockChanged(secondOfDay);
    }
}

void StatusModel::setCountdown(int seconds)
{
    if (std::exchange(m_countdown, seconds) != seconds) {
        emit countdownChanged(seconds);
    }
}

void StatusModel::setNextBell(int secondOfDay, const QString& content)
{
    if (secondOfDay == m_nextTime && content == m_nextContent) {
        return;
    }
    // Both parts are stored before the one signal, so no listener sees a new time with the old
    // content.
    m_nextTime = secondOfDay;
    m_nextContent = content;
    emit nextBellChanged(secondOfDay, content);
}

void StatusModel::setLine(Line line, const QString& detail)
{
    if (line == m_line && detail == m_lineDetail) {
        return;
    }
    m_line = line;
    m_lineDetail = detail;
    if (!m_emergency) { // the line says the emergency whatever plays; told again at its end
        emit lineChanged(line, detail);
    }
}

void StatusModel::setRingingTask(int task)
{
    if (std::exchange(m_ringingTask, task) != task) {
        emit ringingTaskChanged(task);
    }
}

bool StatusModel::soundsNow() const
{
    // A paused sound counts too, so clearing the day leaves its line standing.
    return m_line == Line::Playing || m_line == Line::Paused;
}

void StatusModel::clearDay()
{
    setCountdown(-1);
    setNextBell(0, {});
    if (!soundsNow()) {
        setLine(Line::None);
    }
}

// While a sound plays on, the line says so; its end says the day is done.
void StatusModel::showDayDone()
{
    setCountdown(-1);
    setNextBell(0, {});
    if (!soundsNow()) {
        setLine(Line::DayDone);
    }
}

void StatusModel::showDayOff(const QString& holiday)
{
    setCountdown(-1);
    setNextBell(0, {});
    // Set without asking soundsNow(), so a day off replaces the line even while a sound plays.
    setLine(Line::DayOff, holiday);
}

} // namespace quorlin
