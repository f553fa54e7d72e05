#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

namespace quorlin {

// What the page refused or cut off (locked-out logins, connections past the cap, requests over
// their bounds, clients too slow), told in the log once a minute as one line an address, so a
// flood of refusals cannot flood the log.
class WebRefusals : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 60'000;
    static constexpr int kAddressesTold = 10;     // the rest are summed up in one line
    static constexpr qsizetype kAddressesKept = 1000; // beyond this, counted together

    explicit WebRefusals(QObject* parent = nullptr);

    void note(const QHostAddress& peer, const QString& what);
    // Logs what was noted since the last time and starts counting afresh.
    void flush();

private:
    QHash<QString, QHash<QString, int>> m_byAddress; // address → what → how many
    int m_others = 0;                                 // from addresses past kAddressesKept
    QTimer m_timer{this};
};

} // namespace quorlin
