#include "live_control.h"

#include "ui/editor/zone_chooser.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace quorlin {
namespace {

// Red like the emergency button, so nobody misses that the school hears the room.
const QString kLiveStyle = QStringLiteral(
    "QToolButton { background: #d00000; color: white; font-weight: bold;"
    " border: 2px solid #700000; border-radius: 4px; }");

} // namespace

LiveControl::LiveControl(std::vector<Zone> zones, QWidget* parent)
    : QWidget(parent), m_talk(new QToolButton(this)),
      m_zones(new ZoneChooser(this, std::move(zones), QString()))
{
    setObjectName(QStringLiteral("实时广播"));
    m_talk->setObjectName(QStringLiteral("按钮_开始讲话"));
    m_talk->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_talk, &QToolButton::clicked, this, &LiveControl::talkClicked);
    m_zones->setObjectName(QStringLiteral("按钮_讲话分区"));
    m_zones->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_zones, &ZoneChooser::picked, this, &LiveControl::keepChoice);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_talk);
    column->addWidget(m_zones);
    keepChoice();
    showSpeaking(false);
}

void LiveControl::setZones(std::vector<Zone> zones)
{
    m_zones->setChoice(m_chosen);
    m_zones->setZones(std::move(zones));
    keepChoice();
}

void LiveControl::keepChoice()
{
    m_chosen = m_zones->choice();
    m_zones->setToolTip(QStringLiteral("讲话时在这些分区播放：") + zonesCaption(m_chosen));
}

const ZoneChoice& LiveControl::choice() const
{
    return m_chosen;
}

void LiveControl::showSpeaking(bool on, const ZoneChoice& zones)
{
    m_talk->setText(on ? QStringLiteral("结束讲话") : QStringLiteral("开始讲话"));
    m_talk->setToolTip(on ? QStringLiteral("话筒已打开：再按一下关闭话筒")
                          : QStringLiteral("打开话筒，向选中的分区讲话（先响提示音）"));
    m_talk->setStyleSheet(on ? kLiveStyle : QString());
    m_zones->setChoice(on ? zones : m_chosen);
    m_zones->setEnabled(!on);
}

} // namespace quorlin
