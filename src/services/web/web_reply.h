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

} // namespace quorlin
