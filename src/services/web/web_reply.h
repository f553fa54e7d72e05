#pragma once

#include <QJsonObject>
#include <QString>

namespace quorlin {

// An answer of the JSON API: an HTTP status and its body; errors carry {"error": text}.
struct ApiReply
{
    int status = 200;
    QJsonObject body;
};

inline ApiReply apiOk(QJsonObject body = {{"ok", true}})
{
    return {200, std::move(body)};
}

inline ApiReply apiError(int status, const QString& message)
{
    return {status, {{"error", message}}};
}

// A task named by an identity the table no longer holds (edited or deleted since).
inline QString taskGoneText()
{
    return QStringLiteral("这个任务已不在当前作息表中，请刷新页面");
}

} // namespace quorlin
