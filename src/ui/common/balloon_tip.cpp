/*
 * Shows a note near a screen point and lets it clean up after itself. The static function builds
 * the label, shifts it so that it stays within the free area of the screen, shows it and starts
 * its closing timer. A click, the timer and the owner's window hiding or closing all end in
 * close(), which also deletes the object, so a pointer kept by a caller is good only while the
 * balloon is open.
 */
#include "balloon_tip.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

namespace quorlin {

BalloonTip::BalloonTip(const QString& text, QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("balloon"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Line breaks and indents count in plain notices and in the simple HTML of the help balloons
    // alike.
    static const QRegularExpression tag(QStringLiteral("<(b|i|u|br|font)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Text without a known tag is escaped, so "a < b" shows its sign instead of being parsed as
    // markup.
    QString html = text.contains(tag) ? text : text.toHtmlEscaped();
    // The pair goes first: replacing the lone \n earlier would leave a stray \r before each break.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
        .replace(u'\n', QStringLiteral("<br>"))
        .replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
    setTextFormat(Qt::RichText);
    setText(html);
    setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid "
                                 "#767676; border-radius: 6px; padding: 6px; }"));
    setWordWrap(false);
    // The size has to be final here, because showText reads width and height to keep the balloon
    // on the screen.
    adjustSize();
    // A balloon is a window of its own: hiding the owner's window would leave it behind.
    if (owner) {
        owner->window()->installEventFilter(this);
    }
}

BalloonTip* BalloonTip::showText(const QString& text, const QPoint& screenPoint, QWidget* owner,
                                 int closeAfterMs)
{
    auto* tip = new BalloonTip(text, owner);
    QScreen* screen = QGuiApplication::screenAt(screenPoint);
    const QRect area = (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    // With an area from 0 to 1919 and a balloon 300 wide, x is held to 0…1619. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp forbids, when the balloon
    // is larger than the screen.
    tip->move(std::clamp(screenPoint.x(), area.left(),
                         std::max(area.left(), area.right() - tip->width())),
              std::clamp(screenPoint.y(), area.top(),
                         std::max(area.top(), area.bottom() - tip->height())));
    tip->show();
    // The balloon is the timer's context object, so one closed and deleted earlier gets no late
    // call.
    QTimer::singleShot(closeAfterMs, tip, &QWidget::close);
    return tip;
}

void BalloonTip::mousePressEvent(QMouseEvent*)
{
    close();
}

bool BalloonTip::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
        close();
    }
    // The event is only observed; the owner's window still handles it.
    return false;
}

} // namespace quorlin
