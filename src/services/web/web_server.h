#pragma once

#include "http_server.h"
#include "web_api.h"
#include "web_live.h"
#include "web_mailbox.h"
#include "web_refusals.h"
#include "web_sessions.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <memory>

namespace quorlin {

class HistoryStore;
class WebCommands;
class WebSnapshot;

// The office web page on its own thread: the page itself, login and logout, and the JSON API
// and the live announcement's WebSocket behind a session cookie and a CSRF token. It reads the engine only through the snapshot and
// reaches it only by queued calls to the commands, so no request, however many or however slow,
// can hold the thread that rings the bells. Passwords are checked one at a time on a worker of
// low priority.
class WebServer : public QObject
{
    Q_OBJECT

public:
    // Connections kept free for the bells' own files, the player and the history.
    static constexpr int kFilesForTheBells = 128;

    WebServer(const WebSnapshot& snapshot, const HistoryStore& history, WebCommands& commands,
              QString programDir);
    ~WebServer() override;

    // Listens as the settings file says (WebPort, WebAddress, WebCertificate, WebKey), with at
    // most as many connections as `openFiles` spares. Returns a line for the status panel:
    // where the page is, or why it does not run; empty when the page is switched off.
    QString start(int openFiles);
    quint16 port() const;

private:
    using Respond = std::function<void(const HttpResponse&)>;

    void handle(const HttpRequest& request, const HttpResponder& respond);
    void answer(const HttpRequest& request, const Respond& respond);
    void login(const HttpRequest& request, const Respond& respond);
    void finishLogin(const QString& from, qint64 attemptMs, bool matched,
                     const Respond& respond);
    void api(const HttpRequest& request, const QString& path, const Respond& respond);
    void live(const HttpRequest& request, const HttpResponder& respond);
    void callEngine(WebApi::EngineCall call, WebLive::Reply reply);
    QString refuse(const QString& why);

    QString m_programDir;
    WebCommands& m_commands; // on the engine's thread
    WebApi m_api;
    WebSessions m_sessions;
    KnownDevices m_devices;
    LoginLimiter m_limiter;
    WebRefusals m_refusals{this}; // children, so they move to the page's thread
    WebLive m_live{[this](WebApi::EngineCall call, WebLive::Reply reply) {
                       callEngine(std::move(call), std::move(reply));
                   },
                   this};
    // Where a password check's result goes.
    std::shared_ptr<Mailbox<WebServer>> m_mailbox = Mailbox<WebServer>::of(this);
    std::unique_ptr<QThreadPool> m_passwordChecks = std::make_unique<QThreadPool>();
    QElapsedTimer m_uptime; // the sessions' and the login limit's clock
    HttpServer* m_http = nullptr;
    bool m_tls = false;
};

} // namespace quorlin
