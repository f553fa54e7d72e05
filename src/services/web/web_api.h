#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QUrlQuery;

namespace quorlin {

class Engine;
class WebHost;
class WebPlans;
class WebStatus;

// An answer of the JSON API: an HTTP status and its body; errors carry {"error": text}.
struct ApiReply
{
    int status = 200;
    QJsonObject body;
};

// The JSON API under /api/ for a logged-in browser. Every action takes the path the window's
// own controls take: the engine's commands, and the host's for timetables and temporary play,
// so the ring history records it the same way.
class WebApi
{
public:
    WebApi(Engine& engine, WebHost& host, WebStatus& status, WebPlans& plans,
           QString programDir);

    // path is the part after "/api/".
    ApiReply get(const QString& path, const QUrlQuery& query);
    ApiReply post(const QString& path, const QByteArray& body);

private:
    ApiReply plan(const QUrlQuery& query);
    ApiReply history(const QUrlQuery& query);
    ApiReply timetables() const;
    ApiReply tasks() const;
    ApiReply play(const QJsonObject& request);
    ApiReply running(const QJsonObject& request);
    ApiReply timetable(const QJsonObject& request);
    ApiReply temporary(const QJsonObject& request);
    ApiReply calendar(const QJsonObject& request);

    Engine& m_engine;
    WebHost& m_host;
    WebStatus& m_status;
    WebPlans& m_plans;
    QString m_programDir;
};

} // namespace quorlin
