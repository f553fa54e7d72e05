#pragma once

#include <QLabel>
#include <QPoint>

namespace quorlin {

// A balloon tip: a small frameless rich-text note at a screen point, kept on the screen. Several
// may be open at once; each closes on a click, after its time, or when its owner's window hides
// or closes. It can follow its anchor when the window moves.
class BalloonTip : public QLabel
{
    Q_OBJECT

public:
    // Shows text (simple HTML or plain text with line breaks) with its top-left at screenPoint.
    static BalloonTip* showText(const QString& text, const QPoint& screenPoint,
                                QWidget* owner = nullptr, int closeAfterMs = 15000);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BalloonTip(const QString& text, QWidget* owner);
};

} // namespace quorlin
