#include "control_request.h"

#include "core/emergency_text.h"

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
    return line({{"emergency", "stop"}});
}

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
    if (spoken.toString().size() > kEmergencyTextLimit) {
        return QStringLiteral("紧急广播的文字不能超过 %1 个字").arg(kEmergencyTextLimit);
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
