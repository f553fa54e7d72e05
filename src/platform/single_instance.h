#pragma once

#include <QLockFile>
#include <QObject>

class QLocalServer;

namespace quorlin {

// Holds the lock that marks the one running copy of the program for the user; a lock left by a
// killed process is taken over. Beside the lock the running copy listens on a local socket, so a
// second start can ask it to come to the front instead of leaving without a word.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // programDir names the socket, so copies kept in other directories never answer each other.
    explicit SingleInstance(const QString& programDir, QObject* parent = nullptr);

    // False when another copy runs.
    bool acquired() const { return m_acquired; }
    // From a second copy: asks the running one to show its window; false when none answered.
    bool askRunningCopyToShow() const;

signals:
    // Another start asked this copy to show its window.
    void showRequested();

private:
    void listen();

    QString m_socketName;
    QLockFile m_lock;
    bool m_acquired = false;
    QLocalServer* m_server = nullptr;
};

} // namespace quorlin
