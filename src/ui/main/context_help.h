#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace quorlin {

class BalloonTip;

// The balloons F1 shows over the current page or the open task editor. A new F1 shows them
// afresh; they follow the main window when it moves.
class ContextHelp : public QObject
{
    Q_OBJECT

public:
    // programDir: named in the about text, so a caretaker knows where the timetables live.
    ContextHelp(QWidget* window, QString programDir);

    // page: the main window's current page; editor: the open task editor, or null.
    void ShowContextHelp(int page, const QWidget* editor);
    // The main window has moved to `origin` (its screen position).
    void follow(const QPoint& origin);
    int openBalloons() const;
    QList<QPoint> balloonPositions() const;

private:
    void show(const QPoint& at, const QString& text);
    void closeBalloons();
    QPoint controlOrigin(const char* name) const;

    QWidget* m_window;

    QString m_programDir;
    QPoint m_origin;
    QList<QPointer<BalloonTip>> m_balloons;
};

} // namespace quorlin
