#pragma once

#include "schedule/status_panel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

class QLabel;

namespace quorlin {

// The black strip that shows the scheduler's state. Every operation paints into a retained
// canvas, so what the widget shows after any repaint is exactly the sequence of operations.
class StatusPanelWidget : public QWidget, public StatusPanel
{
    Q_OBJECT

public:
    static constexpr int kHeight = 65;

    explicit StatusPanelWidget(QWidget* parent = nullptr);

    // The label beside the panel that shows the wall-clock time.
    void setClockLabel(QLabel* label) { m_clockLabel = label; }

    void DrawPanelFrame() override;
    void ShowRunState(bool running, bool fromLoad) override;
    void ShowBanner() override;
    void ShowClock(int secondsOfDay) override;
    void ShowCountdown(int seconds) override;
    void ShowNextTask(int time, const QString& content) override;
    void ShowAllDone() override;
    void ShowHoliday(const QString& holiday) override;
    void ShowWeatherSkip(bool noAlternative) override;
    void ClearDayRows() override;
    void ShowPlayState(const QString& text) override;
    void ClearPlayLine() override;
    void ClearMessageAfterStop() override;
    void ClearMessage() override;

    // The texts now visible (not erased since they were drawn), in drawing order.
    QStringList visibleTexts() const;
    const QImage& canvas() const { return m_canvas; }

signals:
    // A left click on the panel: the window returns to its first page.
    void clicked();
    // A left click on the countdown: the user asks what has rung.
    void countdownClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Face { Song, Hei };
    void setFont(Face face, int points);
    void setColour(const QColor& colour) { m_colour = colour; }
    void erase(int left, int top, int width, int height);
    void text(int x, int y, const QString& text);

    struct Painted
    {
        QString text;
        QRect rect;
    };

    QImage m_canvas;
    QImage m_frame; // the captured empty frame: the background that an erase restores
    QFont m_font;
    QColor m_colour = Qt::white;
    QList<Painted> m_texts;
    QLabel* m_clockLabel = nullptr;
};

} // namespace quorlin
