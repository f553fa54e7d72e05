/*
 * Puts the page and its API on the network: start() checks the settings and listens, and handle()
 * then receives each request. Ordinary requests pass through answer() to the login, the API or the
 * page's files; upgrades go to live(), which hands the socket to the announcement. Slow or foreign
 * work leaves this thread and returns as a queued call: password checks through the mailbox,
 * actions through callEngine(). Sessions, login limits and known devices are touched on this
 * thread alone and share one clock, m_uptime.
 */
#include "web_server.h"

#include "core/log.h"
#include "core/password_hash.h"
#include "core/password_protection.h"
#include "core/settings_model.h"
#include "platform/thread_priority.h"
#include "web_commands.h"
#include "web_page.h"

#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>

namespace quorlin {
namespace {

const QByteArray kCookieName = "quorlin_session";
const QByteArray kDeviceCookieName = "quorlin_device";
constexpr int kPasswordCheckNice = 15;
constexpr int kPasswordCheckWaitMs = 1000;

QByteArray cookie(const HttpRequest& request, const QByteArray& name)
{
    for (const QByteArray& part : request.header("Cookie").split(';')) {
        const QByteArray cookie = part.trimmed();
        // The '=' is part of the match, so a cookie whose name merely begins with this one is
        // passed over. A missing cookie gives an empty value.
        if (cookie.startsWith(name + '=')) {
            return cookie.mid(name.size() + 1);
        }
    }
    return {};
}

// A field of an application/x-www-form-urlencoded body.
QString formField(const QByteArray& body, const QString& name)
{
    // QUrlQuery leaves '+' as it is, so spaces are restored before the percent codes are decoded:
    // "a+b%2Bc" becomes "a b+c". The other order would turn a typed plus into a space.
    QByteArray plusAsSpace = body;
    plusAsSpace.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(plusAsSpace)).queryItemValue(name, QUrl::FullyDecoded);
}

std::optional<QSslKey> readKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024) {
        return std::nullopt;
    }
    const QByteArray pem = file.readAll();
    // QSslKey must be told the algorithm and is null when the file holds another kind, so both are
    // tried in turn. A key that needs a passphrase also ends as nullopt, as none is given.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        if (QSslKey key(pem, algorithm); !key.isNull()) {
            return key;
        }
    }
    return std::nullopt;
}

HttpResponse json(const ApiReply& reply)
{
    return {reply.status, "application/json; charset=utf-8",
            QJsonDocument(reply.body).toJson(QJsonDocument::Compact), {}};
}

// Answers hold the state of the bells: never cached, never framed, never sniffed.
HttpResponse withSafetyHeaders(HttpResponse response)
{
    // Appended to what the response already carries, so the cookies set by a login or logout stay.
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("X-Frame-Options", "DENY");
    response.headers.emplace_back("Content-Security-Policy",
                             "default-src 'self'; frame-ancestors 'none'; form-action 'self'");
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    return response;
}

} // namespace

WebServer::WebServer(const WebSnapshot& snapshot, const HistoryStore& history,
                     WebCommands& commands, QString programDir)
    : m_programDir(std::move(programDir)), m_commands(commands),
      m_api(snapshot, history, m_programDir)
{
    // A monotonic clock: setting the system's time neither lengthens a session nor cuts it short.
    m_uptime.start();
    // One thread, so password checks queue up and a burst of logins occupies one core at most.
    m_passwordChecks->setMaxThreadCount(1);
}

WebServer::~WebServer()
{
    // Closed first, so a check that finishes from here on has no server to report to; the checks
    // still waiting are then dropped.
    m_mailbox->close();
    m_passwordChecks->clear();
    // A check at low priority on a busy machine may take seconds: the program does not wait for
    // it to end, the check ends with the program.
    if (!m_passwordChecks->waitForDone(kPasswordCheckWaitMs)) {
        qCWarning(logServices, "a password check still runs as the office web page stops");
        // The pool's destructor would wait for the running check without a limit, so the pool is
        // given up instead of destroyed.
        m_passwordChecks.release();
    }
    m_refusals.flush();
}

QString WebServer::refuse(const QString& why)
{
    const QString line = QStringLiteral("网页遥控未开启：") + why;
    qCWarning(logServices, "%s", qUtf8Printable(line));
    return line;
}

QString WebServer::start(int openFiles)
{
    const SettingsModel settings(m_programDir);
    const WebSettings web = settings.web();
    // Port 0 means the page is switched off: the empty text tells the caller there is nothing to
    // report. A negative port stands for a setting that could not be used.
    if (web.port == 0) {
        return {};
    }
    if (web.port < 0) {
        return refuse(QStringLiteral("WebPort “%1” 不是 1 到 65535 之间的端口号").arg(web.portText));
    }
    // Without a password anyone who reaches the port could stop the bells.
    if (!passwordIsSet(settings.file())) {
        return refuse(QStringLiteral("请先在设置页启用密码保护并设置程序密码"));
    }
    const QHostAddress address(web.address);
    if (address.isNull()) {
        return refuse(QStringLiteral("WebAddress “%1” 不是 IP 地址").arg(web.address));
    }
    // Every connection takes one of the process's open files, so the page gets only what remains
    // after the bells' share. With fewer than 8 left it does not start.
    const int connections = std::min(HttpServer::kMaxConnections, openFiles - kFilesForTheBells);
    if (connections < 8) {
        return refuse(QStringLiteral("可打开的文件数上限 %1 太低，网页会占用响铃所需的文件")
                          .arg(openFiles));
    }
    m_http = new HttpServer([this](const HttpRequest& request,
                                   const HttpResponder& respond) { handle(request, respond); },
                            connections, this);
    connect(m_http, &HttpServer::refused, &m_refusals, &WebRefusals::note);
    // One file without the other is refused, so a half-made HTTPS setting does not end up serving
    // plain HTTP.
    if (web.certificate.isEmpty() != web.key.isEmpty()) {
        return refuse(QStringLiteral("HTTPS 需要 WebCertificate 和 WebKey 两个文件"));
    }
    if (!web.certificate.isEmpty()) {
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(web.certificate);
        const std::optional<QSslKey> key = readKey(web.key);
        if (chain.isEmpty() || !key) {
            return refuse(QStringLiteral("证书 %1 或私钥 %2 无法读取（应为 PEM 格式）")
                              .arg(web.certificate, web.key));
        }
        // Done before listening, so the first connection is encrypted already. m_tls later decides
        // the Secure mark on the cookies and the scheme live() expects in the origin.
        m_http->useTls(chain.first(), *key);
        m_tls = true;
    }
    if (!m_http->listen(address, quint16(web.port))) {
        return refuse(QStringLiteral("无法在 %1 端口 %2 上监听（%3）")
                          .arg(web.address)
                          .arg(web.port)
                          .arg(m_http->errorString()));
    }
    const QString where = QStringLiteral("%1://%2:%3/")
                              .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                              .arg(address.protocol() == QAbstractSocket::IPv6Protocol
                                       ? u'[' + web.address + u']'
                                       : web.address)
                              .arg(port());
    qCInfo(logServices, "Office web page listening on %s (at most %d connections)",
           qUtf8Printable(where), connections);
    return QStringLiteral("网页遥控已开启：") + where;
}

quint16 WebServer::port() const
{
    // A start refused after the HTTP server was made leaves m_http set, so its existence alone
    // does not mean the page is up.
    return m_http && m_http->isListening() ? m_http->serverPort() : 0;
}

void WebServer::handle(const HttpRequest& request, const HttpResponder& respond)
{
    // An upgrade needs the responder itself, to take the socket out of it. The others get a
    // wrapped one, so whichever branch answers, now or later, the headers are added.
    if (request.upgrade) {
        return live(request, respond);
    }
    answer(request, [respond](const HttpResponse& response) {
        respond(withSafetyHeaders(response));
    });
}

void WebServer::answer(const HttpRequest& request, const Respond& respond)
{
    const QString& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (path.startsWith(u"/api/")) {
        // Drops the five characters of "/api/": "/api/history" goes on as "history".
        return api(request, path.mid(5), respond);
    }
    if (path == u"/login" && post) {
        return login(request, respond);
    }
    if (path == u"/logout" && post) {
        // The reply is the same when no such session exists. Max-Age=0 makes the browser drop its
        // cookie, for which the name and path must match those set at login.
        m_sessions.close(cookie(request, kCookieName));
        HttpResponse response = json(apiOk());
        response.headers.emplace_back("Set-Cookie", kCookieName +
                                                   "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        return respond(response);
    }
    if (get) {
        // No session is asked for here, since the login itself is made from this page; what needs
        // one lies under /api/.
        if (std::optional<PageFile> file = pageFile(path)) {
            return respond({200, file->contentType, file->bytes, {}});
        }
    }
    respond(json(apiError(404, QStringLiteral("没有这个页面"))));
}

void WebServer::login(const HttpRequest& request, const Respond& respond)
{
    const QString from = request.peer.toString();
    const qint64 now = m_uptime.elapsed();
    const bool known = m_devices.knows(cookie(request, kDeviceCookieName), now);
    // Asked before a check is queued, so a locked-out address costs no hashing. A browser that has
    // logged in before shows its device cookie, and the limiter is told so.
    if (!m_limiter.tryBegin(from, now, known)) {
        m_refusals.note(request.peer, QStringLiteral("login locked out"));
        HttpResponse response =
            json(apiError(429, QStringLiteral("密码错误次数太多，请一分钟后再试")));
        response.headers.emplace_back("Retry-After",
                                      QByteArray::number(LoginLimiter::kWindowMs / 1000));
        return respond(response);
    }
    const SettingsFile settings(m_programDir);
    const QString typed = formField(request.body, QStringLiteral("password"));
    // With protection switched off since the start, the stored password is empty here and the
    // check below fails for whatever was typed.
    const QString stored = passwordIsSet(settings) ? storedPassword(settings) : QString();
    // The worker gets copies and the mailbox, never this object, which may be gone before the
    // check ends.
    m_passwordChecks->start([mailbox = m_mailbox, typed, stored, from, now, respond] {
        lowerThisThreadPriority(kPasswordCheckNice);
        const bool matched = !stored.isEmpty() && passwordMatches(typed, stored);
        mailbox->post([=](WebServer& server) { server.finishLogin(from, now, matched, respond); });
    });
}

void WebServer::finishLogin(const QString& from, qint64 attemptMs, bool matched,
                            const Respond& respond)
{
    if (!matched) {
        qCWarning(logServices, "Web login from %s failed", qUtf8Printable(from));
        return respond(json(apiError(401, QStringLiteral("密码不对"))));
    }
    // Read anew because the check may have waited in the queue: the session's lifetime runs from
    // now, while the limiter is given the time the attempt was made.
    const qint64 now = m_uptime.elapsed();
    m_limiter.succeeded(from, attemptMs);
    const WebSessions::Session session = m_sessions.open(now);
    qCInfo(logServices, "Web login from %s", qUtf8Printable(from));
    const QByteArray secure = m_tls ? "; Secure" : "";
    HttpResponse response = json(apiOk());
    // HttpOnly keeps the token from the page's scripts, and SameSite=Strict keeps it out of
    // requests that other sites start. Max-Age is in seconds, the lifetime in milliseconds.
    response.headers.emplace_back("Set-Cookie", kCookieName + '=' + session.token +
                                               "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                                               QByteArray::number(WebSessions::kLifetimeMs / 1000) +
                                               secure);
    // Its path is /login, so the browser shows the device cookie only when logging in.
    response.headers.emplace_back("Set-Cookie", kDeviceCookieName + '=' + m_devices.add(now) +
                                               "; Path=/login; HttpOnly; SameSite=Strict; Max-Age=" +
                                               QByteArray::number(KnownDevices::kLifetimeMs / 1000) +
                                               secure);
    respond(response);
}

void WebServer::api(const HttpRequest& request, const QString& path, const Respond& respond)
{
    const auto session = m_sessions.find(cookie(request, kCookieName), m_uptime.elapsed());
    if (!session) {
        return respond(json(apiError(401, QStringLiteral("请先登录"))));
    }
    if (request.method == "GET") {
        // Answered here because WebApi knows nothing of sessions. The page needs this token for
        // its POSTs and for the live announcement.
        if (path == u"session") {
            return respond(json(apiOk({{"csrf", QString::fromLatin1(session->csrf)}})));
        }
        return respond(json(m_api.get(path, request.query)));
    }
    if (request.method != "POST") {
        return respond(json(apiError(405, QStringLiteral("只接受 GET 和 POST"))));
    }
    // The session's cookie is sent by the browser on its own, so it does not prove that the page
    // made the request; this header does. The comparison takes the same time wherever the two
    // differ.
    if (!equalInConstantTime(request.header("X-CSRF-Token"), session->csrf)) {
        return respond(json(apiError(403, QStringLiteral("缺少或错误的 X-CSRF-Token"))));
    }
    WebApi::Answer answer = m_api.post(path, request.body);
    if (auto* reply = std::get_if<ApiReply>(&answer)) {
        return respond(json(*reply));
    }
    // An action that passed its checks is answered later, when the engine's thread has run it;
    // respond is copied into the callback to last until then.
    callEngine(std::get<WebApi::EngineCall>(std::move(answer)),
               [respond](const ApiReply& reply) { respond(json(reply)); });
}

// The live announcement's WebSocket: a browser keeps no page from opening one to another site,
// so besides the session and its token (in the address, as a WebSocket has no headers of the
// page's own) it must come from this page.
void WebServer::live(const HttpRequest& request, const HttpResponder& respond)
{
    // These answers bypass the wrapper in handle(), so the headers are added here. Each refusal is
    // also counted for the log's summary.
    const auto refuse = [&](int status, const QString& why) {
        m_refusals.note(request.peer, QStringLiteral("live announcement refused (%1)").arg(status));
        respond(withSafetyHeaders(json(apiError(status, why))));
    };
    if (request.path != u"/api/live") {
        return refuse(404, QStringLiteral("没有这个页面"));
    }
    const auto session = m_sessions.find(cookie(request, kCookieName), m_uptime.elapsed());
    if (!session) {
        return refuse(401, QStringLiteral("请先登录"));
    }
    const QByteArray origin = (m_tls ? "https://" : "http://") + request.header("Host");
    if (request.header("Host").isEmpty() ||
        request.header("Origin").compare(origin, Qt::CaseInsensitive) != 0) {
        return refuse(403, QStringLiteral("只接受本页面发起的讲话"));
    }
    const QByteArray token = request.query.queryItemValue(QStringLiteral("csrf")).toLatin1();
    if (!equalInConstantTime(token, session->csrf)) {
        return refuse(403, QStringLiteral("缺少或错误的 csrf"));
    }
    // take() starts a new session without looking at the old one, so a running one must be ruled
    // out before it.
    if (m_live.busy()) {
        return refuse(409, QStringLiteral("另一台设备正在讲话"));
    }
    // From here WebLive answers the upgrade, and respond is not called on this path.
    if (QTcpSocket* socket = respond.takeSocket()) {
        m_live.take(socket);
    }
}

// The engine's thread runs the call between two bells' ticks; the answer comes back here. The
// commands outlive this server's thread, and this server outlives every call it has made.
void WebServer::callEngine(WebApi::EngineCall call, WebLive::Reply reply)
{
    QMetaObject::invokeMethod(
        &m_commands,
        [this, call = std::move(call), reply = std::move(reply)] {
            const ApiReply answer = call(m_commands);
            // The second hop brings the answer back to this object's thread, so reply may touch
            // the sessions or the announcement without a lock.
            QMetaObject::invokeMethod(this, [reply, answer] { reply(answer); },
                                      Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace quorlin
