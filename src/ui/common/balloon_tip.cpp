#include "balloon_tip.h"

#include <QTimer>

namespace quorlin {

BalloonTip::BalloonTip(const QString& text, QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("balloon"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setTextFormat(Qt::TextFormat(Qt::AutoText));
    // Plain notices keep their line breaks; HTML ones bring their own.
    setText(Qt::mightBeRichText(text) ? text
                                      : text.toHtmlEscaped()
                                            .replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
                                            .replace(u'\n', QStringLiteral("<br>")));
    setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid "
                                 "#767676; border-radius: 6px; padding: 6px; }"));
    setWordWrap(false);
    adjustSize();
}

BalloonTip* BalloonTip::showText(const QString& text, const QPoint& screenPoint, QWidget* owner,
                                 int closeAfterMs)
{
    auto* tip = new BalloonTip(text, owner);
    tip->move(screenPoint);
    tip->show();
    QTimer::singleShot(closeAfterMs, tip, &QWidget::close);
    return tip;
}

void BalloonTip::mousePressEvent(QMouseEvent*)
{
    close();
}

} // namespace quorlin
