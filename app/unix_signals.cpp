/*
 * Brings SIGTERM, SIGINT and SIGHUP into the Qt event loop: the handler only writes the signal
 * number to a socket, and the notifier at the other end reads it and emits reload or terminate,
 * whose slots may do what a handler must not.
 */
#include "unix_signals.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace quorlin {
namespace {

int g_fds[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(g_fds[0], &byte, 1);
}

} // namespace

UnixSignals::UnixSignals(QObject* parent) : QObject(parent)
{
    // Without the sockets no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(g_fds[1], &byte, 1) != 1) {
            return;
        }
        if (byte == SIGHUP) {
            emit reload();
        } else {
            emit terminate();
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace quorlin
