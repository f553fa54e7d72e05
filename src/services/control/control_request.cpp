#include "control_request.h"

#include "core/spoken_notice.h"
#include "core/zones.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorlin {
namespace {

constexpr qsizetype kPathLimit = 4096;

QByteArray line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QByteArray requestLine(const ControlRequest& request)
{
    if (const auto* start = std::get_if<EmergencyStart>(&request)) {
        QJsonObject object{{"emergency", "start"}};
        if (!start->file.isEmpty()) {
            object.insert("file", start->file);
        }
        if (!start->text.isEmpty()) {
            object.insert("text", start->text);
        }
        return line(object);
    }
    if (const auto* live = std::get_if<LiveStart>(&request)) {
        return line({{"live", "start"}, {"zones", QJsonArray::fromStringList(live->zones)}});
    }
    if (std::holds_alternative<LiveStop>(request)) {
        return line({{"live", "stop"}});
    }
    return line({{"emergency", "stop"}});
}

namespace {

std::variant<ControlRequest, QString> parseLive(const QJsonObject& object)
{
    const QJsonValue action = object.value("live");
    if (action == QJsonValue("stop")) {
        return ControlRequest{LiveStop{}};
    }
    if (action != QJsonValue("start")) {
        return QStringLiteral("不认识的命令");
    }
    const QJsonValue zones = object.value("zones");
    if (zones.isUndefined()) {
        return ControlRequest{LiveStart{}};
    }
    const auto names = zoneNamesOf(zones);
    if (const auto* why = std::get_if<QString>(&names)) {
        return *why;
    }
    return ControlRequest{LiveStart{std::get<ZoneChoice>(names)}};
}

} // namespace

std::variant<ControlRequest, QString> parseRequestLine(const QByteArray& text)
{
    if (text.size() > kControlLineLimit) {
        return QStringLiteral("请求太长");
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed(), &error);
    if (!document.isObject()) {
        return QStringLiteral("请求不是 JSON 对象");
    }
    const QJsonObject object = document.object();
    if (object.contains("live")) {
        return parseLive(object);
    }
    const QJsonValue action = object.value("emergency");
    if (action == QJsonValue("stop")) {
        return ControlRequest{EmergencyStop{}};
    }
    if (action != QJsonValue("start")) {
        return QStringLiteral("不认识的命令");
    }
    const QJsonValue file = object.value("file");
    const QJsonValue spoken = object.value("text");
    if ((!file.isUndefined() && !file.isString()) || (!spoken.isUndefined() && !spoken.isString())) {
        return QStringLiteral("file 和 text 应为文字");
    }
    if (file.toString().size() > kPathLimit) {
        return QStringLiteral("文件路径太长");
    }
    if (spoken.toString().size() > kSpokenTextLimit) {
        return QStringLiteral("紧急广播的文字不能超过 %1 个字").arg(kSpokenTextLimit);
    }
    return ControlRequest{EmergencyStart{file.toString(), spoken.toString()}};
}

QByteArray replyLine(const ControlReply& reply)
{
    return line({{"ok", reply.ok}, {"message", reply.message}});
}

ControlReply parseReplyLine(const QByteArray& text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.trimmed()).object();
    if (!object.value("ok").isBool()) {
        return {false, QStringLiteral("正在运行的程序没有给出回答")};
    }
    return {object.value("ok").toBool(), object.value("message").toString()};
}

} // namespace quorlin
