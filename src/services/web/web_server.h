#pragma once

#include "web_api.h"
#include "web_plans.h"
#include "web_sessions.h"
#include "web_status.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>

namespace quorlin {

class Clock;
class Engine;
class WebHost;

// The office web page: the page itself, login and logout, and the JSON API behind a session
// cookie and a CSRF token. It runs on the UI thread beside the engine and answers at once, so a
// request never waits on a bell nor a bell on a request for longer than one answer takes.
class WebServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    WebServer(Engine& engine, WebHost& host, const Clock& clock, QString programDir,
              QObject* parent = nullptr);

    // Listens as the settings file says (WebPort, WebAddress, WebCertificate, WebKey). Returns
    // a line for the status panel: where the page is, or why it does not run; empty when the
    // page is switched off.
    QString start();
    // The port listened on; 0 when not listening.
    quint16 port();

    void setWeather(const QString& place, const QString& text) { m_status.setWeather(place, text); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Reply;
    Reply answer(const QHttpServerRequest& request);
    Reply login(const QHttpServerRequest& request);
    Reply logout(const QHttpServerRequest& request);
    Reply api(const QHttpServerRequest& request, const QString& path);
    QString refuse(const QString& why);

    QString m_programDir;
    WebStatus m_status;
    WebPlans m_plans;
    WebApi m_api;
    WebSessions m_sessions;
    LoginLimiter m_limiter;
    QElapsedTimer m_uptime; // the sessions' and the login limit's clock
    bool m_tls = false;
};

} // namespace quorlin
