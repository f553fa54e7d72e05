#include "control_client.h"

#include "core/runtime_paths.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace quorlin {

ControlReply sendControlRequest(const QString& programDir, const ControlRequest& request,
                                int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(homeSocketPath(programDir, QStringLiteral("control")));
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return {false, QStringLiteral("没有正在运行的 Quorlin（%1）").arg(socket.errorString())};
    }
    socket.write(requestLine(request));
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= kControlLineLimit &&
           socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(int(deadline.remainingTime()))) {
            answer += socket.readAll();
        }
    }
    answer += socket.readAll();
    if (answer.isEmpty()) {
        return {false, deadline.hasExpired() ? QStringLiteral("正在运行的程序没有及时回答")
                                             : QStringLiteral("正在运行的程序没有给出回答")};
    }
    return parseReplyLine(answer);
}

} // namespace quorlin
