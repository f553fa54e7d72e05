/*
 * Holds the chosen zone names and shows them twice, as the button's caption and as ticks in its
 * popup menu. New zones rebuild the whole menu, while a new choice only refreshes caption and
 * ticks. picked is emitted from the menu actions alone, so changes made by code stay silent.
 */
#include "zone_chooser.h"

#include <QAction>
#include <QMenu>

namespace quorlin {

ZoneChooser::ZoneChooser(QWidget* parent, std::vector<Zone> zones, QString label)
    : QToolButton(parent), m_label(std::move(label)), m_zones(std::move(zones))
{
    setObjectName(QStringLiteral("按钮_分区"));
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(QStringLiteral("这个任务在哪些分区播放"));
    setMenu(new QMenu(this));
    buildMenu();
}

void ZoneChooser::setZones(std::vector<Zone> zones)
{
    m_zones = std::move(zones);
    ZoneChoice kept;
    for (const Zone& zone : m_zones) {
        if (m_choice.contains(zone.name)) {
            kept.append(zone.name);
        }
    }
    m_choice = kept;
    buildMenu();
}

void ZoneChooser::buildMenu()
{
    QMenu* menu = this->menu();
    // Also deletes the old actions, and with them their connections.
    menu->clear();
    auto* every = menu->addAction(QStringLiteral("全部分区"));
    every->setObjectName(QStringLiteral("分区_全部"));
    connect(every, &QAction::triggered, this, [this] {
        // An empty choice stands for all zones, so unticking the last zone leads to the same
        // state.
        setChoice({});
        emit picked();
    });
    menu->addSeparator();
    for (const Zone& zone : m_zones) {
        auto* action = menu->addAction(zone.name);
        action->setObjectName(QStringLiteral("分区_") + zone.name);
        action->setCheckable(true);
        // The name is captured by value, because setZones can replace the vector while the menu
        // lives on.
        connect(action, &QAction::triggered, this, [this, name = zone.name](bool ticked) {
            ZoneChoice zones = m_choice;
            if (ticked && !zones.contains(name)) {
                zones.append(name);
            } else if (!ticked) {
                zones.removeAll(name);
            }
            setChoice(zones);
            emit picked();
        });
    }
    setVisible(!m_zones.empty());
    showChoice();
}

void ZoneChooser::setChoice(const ZoneChoice& zones)
{
    // Kept in the school's order, so the same choice is always written the same way.
    ZoneChoice ordered;
    for (const Zone& zone : m_zones) {
        if (zones.contains(zone.name)) {
            ordered.append(zone.name);
        }
    }
    // A zone the school no longer has stays with the task until it is chosen anew.
    for (const QString& name : zones) {
        if (!ordered.contains(name)) {
            ordered.append(name);
        }
    }
    // With zones A, B, C, a choice of C, X, A becomes A, C, X.
    m_choice = ordered;
    showChoice();
}

void ZoneChooser::showChoice()
{
    setText(m_label + zonesCaption(m_choice));
    for (QAction* action : menu()->actions()) {
        if (action->isCheckable()) {
            // setChecked doesn't emit triggered, so this can't call setChoice again.
            action->setChecked(m_choice.contains(action->text()));
        }
    }
}

} // namespace quorlin
