#pragma once

#include "core/zones.h"

#include <QToolButton>

#include <vector>

namespace quorlin {

// What a task's chooser says before its choice.
inline const QString kTaskZonesLabel = QStringLiteral("分区：");

// The choice of the zones a task (or a live announcement) plays in: a button that names the
// choice and opens a list of the school's zones to tick, with "全部分区" for every zone. A school
// without zones does not see it, and a task keeps the choice it came with.
class ZoneChooser : public QToolButton
{
    Q_OBJECT

public:
    // label: what stands before the choice on the button ("分区：").
    ZoneChooser(QWidget* parent, std::vector<Zone> zones, QString label);

    // The zones offered from now on; a chosen zone the school no longer has is let go.
    void setZones(std::vector<Zone> zones);

    void setChoice(const ZoneChoice& zones);
    const ZoneChoice& choice() const { return m_choice; }
    // The school's zones it offers.
    const std::vector<Zone>& zones() const { return m_zones; }

signals:
    // The user changed the choice in the list.
    void picked();

private:
    void buildMenu();
    void showChoice();

    QString m_label;
    std::vector<Zone> m_zones;
    ZoneChoice m_choice;
};

} // namespace quorlin
