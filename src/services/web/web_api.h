#pragma once

#include "web_reply.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <variant>

class QUrlQuery;

namespace quorlin {

class HistoryStore;
class WebCommands;
class WebSnapshot;

// The JSON API under /api/ for a logged-in browser, on the page's thread. What it can answer
// from the snapshot and the files it answers at once; an action is checked here and handed back
// as a call for the engine's thread.
class WebApi
{
public:
    using EngineCall = std::function<ApiReply(WebCommands&)>;
    using Answer = std::variant<ApiReply, EngineCall>;

    WebApi(const WebSnapshot& snapshot, const HistoryStore& history, QString programDir);

    // path is the part after "/api/".
    ApiReply get(const QString& path, const QUrlQuery& query) const;
    Answer post(const QString& path, const QByteArray& body) const;

private:
    Answer playTask(const QJsonObject& request) const;
    ApiReply plan(const QUrlQuery& query) const;
    ApiReply history(const QUrlQuery& query) const;
    ApiReply calendarEntries() const;
    Answer addCalendarDay(const QJsonObject& request) const;
    Answer removeCalendarEntry(const QJsonObject& request) const;
    Answer emergency(const QJsonObject& request) const;

    const WebSnapshot& m_snapshot;
    const HistoryStore& m_history;
    QString m_programDir;
};

} // namespace quorlin
