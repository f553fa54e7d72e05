/*
 * Turns a plain frame into a captioned window inside its parent, with a title label and a close
 * button as its children. Closing it deletes the frame, and the children with it.
 */
#include "child_window.h"

#include "widget_placing.h"

#include <QFrame>
#include <QToolButton>

namespace quorlin {

int decorateChildWindow(QFrame* window, const QString& caption, const QRect& client)
{
    constexpr int kCaptionHeight = 22;
    window->setFrameShape(QFrame::Panel);
    window->setFrameShadow(QFrame::Raised);
    window->setAutoFillBackground(true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Tab and Shift+Tab go round its own controls, never into the main window behind it.
    window->setWindowFlags(Qt::SubWindow);
    window->setWindowTitle(caption);
    // The frame grows upwards by the strip: a client area at y 100, 200 high, gives a frame at y
    // 78, 222 high. Controls placed in the frame therefore start below the returned height.
    window->setGeometry(client.x(), client.y() - kCaptionHeight, client.width(),
                        client.height() + kCaptionHeight);
    auto* title = place<QLabel>(window, "标题", {0, 0, client.width(), kCaptionHeight}, caption);
    title->setStyleSheet(QStringLiteral("background: #2b579a; color: white; padding-left: 6px;"
                                        " font-weight: bold;"));
    // Made after the title, so it lies on top of the label that spans the whole width.
    auto* close = place<QToolButton>(
        window, "关闭", {client.width() - kCaptionHeight, 0, kCaptionHeight, kCaptionHeight},
        QStringLiteral("×"));
    QObject::connect(close, &QToolButton::clicked, window, &QWidget::close);
    return kCaptionHeight;
}

} // namespace quorlin
