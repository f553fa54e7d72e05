#pragma once

#include "schedule/edges.h"

#include <QDBusConnection>

namespace quorlin {

// Powers the machine off through logind on the system bus, without asking. A refusal is logged.
class LogindPower : public Power
{
public:
    explicit LogindPower(const QDBusConnection& bus = QDBusConnection::systemBus());

    void shutdownNow() override;

private:
    QDBusConnection m_bus;
};

} // namespace quorlin
