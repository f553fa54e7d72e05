#include "main_toolbar.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

namespace quorlin {
namespace {

// Images are squares as high as the strip: 100 pixels wide and 32 high gives three, at 0, 32 and
// 64, and drops the last 4 pixels. A picture that fails to load has height 0, and the size test
// then ends a loop that would never advance.
QList<QIcon> loadImageList()
{
    const QPixmap strip(QStringLiteral(":/icons/toolbar.png"));
    const int size = strip.height();
    QList<QIcon> images;
    for (int x = 0; size > 0 && x + size <= strip.width(); x += size) {
        images.append(QIcon(strip.copy(x, 0, size, size)));
    }
    return images;
}

struct ButtonSpec
{
    int index;
    const char* caption;
    const char* tooltip;
    int image;
};

} // namespace

MainToolbar::MainToolbar(QWidget* parent) : QToolBar(parent), m_images(loadImageList())
{
    setObjectName(QStringLiteral("工具条2"));
    setMovable(false);
    // The strip is 55 pixels tall, with the status panel right below: icon and caption must fit
    // in it whole, or the captions lose their bottom strokes ("工具" reads "丅具").
    setIconSize(QSize(28, 28));
    setStyleSheet(QStringLiteral("QToolBar { padding: 0px; }"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const ButtonSpec buttons[] = {
        {New, "新增", "新添加定时播放的音乐", 9},
        {Run, "运行", "开始运行Quorlin", kStoppedImage},
        {Stop, "停止播放", "停止播放当前正在播放的音乐", 5},
        {SongDesk, "点歌", "进行单曲点播", 6},
        {Settings, "设置", "进行软件的设置", 20},
        {Help, "帮助", "", 22},
        {Tools, "工具", "", 24},
        {Exit, "退出", "", 4},
    };
    m_buttons.resize(10);
    addSeparator(); // button 0
    for (const ButtonSpec& button : buttons) {
        if (button.index == Exit) {
            addSeparator(); // button 8
        }
        QAction* action =
            addAction(m_images.value(button.image), QString::fromUtf8(button.caption));
        action->setToolTip(QString::fromUtf8(button.tooltip));
        action->setObjectName(QStringLiteral("工具条2_%1").arg(button.index));
        const int index = button.index;
        connect(action, &QAction::triggered, this, [this, index] { emit buttonClicked(index); });
        m_buttons[index] = action;
    }
    m_buttons[Run]->setCheckable(true);

    // Red and large, so it is found at a glance in a hurry; its own style, not the strip's.
    m_emergency = new QToolButton(this);
    m_emergency->setObjectName(QStringLiteral("按钮_紧急广播"));
    m_emergency->setToolTip(QStringLiteral("所有分区立即播放紧急警报（Ctrl+Shift+E）"));
    m_emergency->setStyleSheet(QStringLiteral(
        "QToolButton { background: #d00000; color: white; font-size: 16px; font-weight: bold;"
        " border: 2px solid #700000; border-radius: 4px; }"
        "QToolButton:hover { background: #f01010; }"
        "QToolButton:pressed { background: #900000; }"));
    connect(m_emergency, &QToolButton::clicked, this, &MainToolbar::emergencyClicked);
    showEmergency(false);
}

void MainToolbar::showEmergency(bool on)
{
    m_emergency->setText(on ? QStringLiteral("停止紧急广播") : QStringLiteral("紧急广播"));
}

void MainToolbar::setRunImage(int image)
{
    m_runImage = image;
    m_buttons[Run]->setIcon(m_images.value(image));
}

void MainToolbar::mousePressEvent(QMouseEvent* event)
{
    if (event->position().x() > 470) {
        emit pressedRightOfButtons();
    }
    QToolBar::mousePressEvent(event);
}

} // namespace quorlin
