#pragma once

#include "core/zones.h"

#include <QToolButton>

#include <vector>

namespace quorlin {

// The editor's choice of the zones a task plays in: a button that names the choice and opens a
// list of the school's zones to tick, with "全部分区" for every zone. A school without zones
// does not see it, and a task keeps the choice it came with.
class ZoneChooser : public QToolButton
{
    Q_OBJECT

public:
    ZoneChooser(QWidget* parent, std::vector<Zone> zones);

    void setChoice(const ZoneChoice& zones);
    const ZoneChoice& choice() const { return m_choice; }
    // The school's zones it offers.
    const std::vector<Zone>& zones() const { return m_zones; }

private:
    void showChoice();

    std::vector<Zone> m_zones;
    ZoneChoice m_choice;
};

} // namespace quorlin
