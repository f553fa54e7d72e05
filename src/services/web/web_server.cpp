#include "web_server.h"

#include "core/log.h"
#include "core/password_hash.h"
#include "core/password_protection.h"
#include "core/settings_model.h"
#include "schedule/engine.h"
#include "web_page.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrlQuery>

namespace quorlin {
namespace {

const QByteArray kCookieName = "quorlin_session";

// A request header by name, whatever its letter case.
QByteArray header(const QHttpServerRequest& request, const QByteArray& name)
{
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QByteArray sessionCookie(const QHttpServerRequest& request)
{
    for (const QByteArray& part : header(request, "Cookie").split(';')) {
        const QByteArray cookie = part.trimmed();
        if (cookie.startsWith(kCookieName + '=')) {
            return cookie.mid(kCookieName.size() + 1);
        }
    }
    return {};
}

// A field of an application/x-www-form-urlencoded body.
QString formField(const QByteArray& body, const QString& name)
{
    QByteArray plusAsSpace = body;
    plusAsSpace.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(plusAsSpace))
        .queryItemValue(name, QUrl::FullyDecoded);
}

std::optional<QSslKey> readKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray pem = file.readAll();
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        if (QSslKey key(pem, algorithm); !key.isNull()) {
            return key;
        }
    }
    return std::nullopt;
}

} // namespace

struct WebServer::Reply
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QByteArray setCookie;

    Reply(ApiReply api)
        : status(api.status), contentType("application/json; charset=utf-8"),
          body(QJsonDocument(api.body).toJson(QJsonDocument::Compact))
    {
    }
    Reply(PageFile file) : contentType(std::move(file.contentType)), body(std::move(file.bytes)) {}
};

WebServer::WebServer(Engine& engine, WebHost& host, const Clock& clock, QString programDir,
                     QObject* parent)
    : QAbstractHttpServer(parent), m_programDir(std::move(programDir)),
      m_status(engine, host, clock), m_plans(m_programDir),
      m_api(engine, host, m_status, m_plans, m_programDir)
{
    m_uptime.start();
    connect(&engine, &Engine::tableChanged, &m_plans, &WebPlans::forget);
    connect(&engine, &Engine::calendarChanged, &m_plans, &WebPlans::forget);
}

QString WebServer::refuse(const QString& why)
{
    const QString line = QStringLiteral("网页遥控未开启：") + why;
    qCWarning(logServices, "%s", qUtf8Printable(line));
    return line;
}

QString WebServer::start()
{
    const SettingsModel settings(m_programDir);
    const WebSettings web = settings.web();
    if (web.port <= 0) {
        return {};
    }
    if (web.port > 65535) {
        return refuse(QStringLiteral("WebPort %1 不是有效的端口").arg(web.port));
    }
    // Without a password anyone who reaches the port could stop the bells.
    if (!passwordIsSet(settings.file())) {
        return refuse(QStringLiteral("请先在设置页启用密码保护并设置程序密码"));
    }
    const QHostAddress address(web.address);
    if (address.isNull()) {
        return refuse(QStringLiteral("WebAddress “%1” 不是 IP 地址").arg(web.address));
    }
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
        sslSetup(chain.first(), *key);
        m_tls = true;
    }
    if (listen(address, quint16(web.port)) == 0) {
        return refuse(QStringLiteral("无法在 %1 端口 %2 上监听（端口已被占用？）")
                          .arg(web.address)
                          .arg(web.port));
    }
    const QString where = QStringLiteral("%1://%2:%3/")
                              .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                              .arg(address.protocol() == QAbstractSocket::IPv6Protocol
                                       ? u'[' + web.address + u']'
                                       : web.address)
                              .arg(port());
    qCInfo(logServices, "Office web page listening on %s", qUtf8Printable(where));
    return QStringLiteral("网页遥控已开启：") + where;
}

quint16 WebServer::port()
{
    const QList<quint16> ports = serverPorts();
    return ports.isEmpty() ? 0 : ports.first();
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const Reply reply = answer(request);
    QHttpServerResponse response(reply.contentType, reply.body,
                                 QHttpServerResponse::StatusCode(reply.status));
    // Answers hold the state of the bells: never cached, never framed, never sniffed.
    response.setHeader("Cache-Control", "no-store");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("X-Frame-Options", "DENY");
    response.setHeader("Content-Security-Policy",
                       "default-src 'self'; frame-ancestors 'none'; form-action 'self'");
    response.setHeader("Referrer-Policy", "no-referrer");
    if (!reply.setCookie.isEmpty()) {
        response.setHeader("Set-Cookie", reply.setCookie);
    }
    if (reply.status == 429) {
        response.setHeader("Retry-After", QByteArray::number(LoginLimiter::kWindowMs / 1000));
    }
    response.write(makeResponder(request, socket));
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

WebServer::Reply WebServer::answer(const QHttpServerRequest& request)
{
    const QString path = request.url().path();
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (path.startsWith(u"/api/")) {
        return api(request, path.mid(5));
    }
    if (path == u"/login" && post) {
        return login(request);
    }
    if (path == u"/logout" && post) {
        return logout(request);
    }
    if (get) {
        if (std::optional<PageFile> file = pageFile(path)) {
            return *file;
        }
    }
    return ApiReply{404, {{"error", QStringLiteral("没有这个页面")}}};
}

WebServer::Reply WebServer::login(const QHttpServerRequest& request)
{
    const QString from = request.remoteAddress().toString();
    const qint64 now = m_uptime.elapsed();
    if (!m_limiter.tryBegin(from, now)) {
        qCWarning(logServices, "Web login from %s refused: too many failed tries",
                  qUtf8Printable(from));
        return ApiReply{429, {{"error", QStringLiteral("密码错误次数太多，请一分钟后再试")}}};
    }
    const SettingsFile settings(m_programDir);
    if (!passwordIsSet(settings) ||
        !passwordMatches(formField(request.body(), QStringLiteral("password")),
                         storedPassword(settings))) {
        qCWarning(logServices, "Web login from %s failed", qUtf8Printable(from));
        return ApiReply{401, {{"error", QStringLiteral("密码不对")}}};
    }
    m_limiter.succeeded(from, now);
    const WebSessions::Session session = m_sessions.open(now);
    qCInfo(logServices, "Web login from %s", qUtf8Printable(from));
    Reply reply(ApiReply{200, {{"ok", true}}});
    reply.setCookie = kCookieName + '=' + session.token +
                      "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                      QByteArray::number(WebSessions::kLifetimeMs / 1000) +
                      (m_tls ? "; Secure" : "");
    return reply;
}

WebServer::Reply WebServer::logout(const QHttpServerRequest& request)
{
    m_sessions.close(sessionCookie(request));
    Reply reply(ApiReply{200, {{"ok", true}}});
    reply.setCookie = kCookieName + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0";
    return reply;
}

WebServer::Reply WebServer::api(const QHttpServerRequest& request, const QString& path)
{
    const auto session = m_sessions.find(sessionCookie(request), m_uptime.elapsed());
    if (!session) {
        return ApiReply{401, {{"error", QStringLiteral("请先登录")}}};
    }
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        if (path == u"session") {
            return ApiReply{200, {{"csrf", QString::fromLatin1(session->csrf)}}};
        }
        return m_api.get(path, request.query());
    case QHttpServerRequest::Method::Post:
        if (!equalInConstantTime(header(request, "X-CSRF-Token"), session->csrf)) {
            return ApiReply{403, {{"error", QStringLiteral("缺少或错误的 X-CSRF-Token")}}};
        }
        return m_api.post(path, request.body());
    default:
        return ApiReply{405, {{"error", QStringLiteral("只接受 GET 和 POST")}}};
    }
}

} // namespace quorlin
