#pragma once

#include "schedule/status_model.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

class QLabel;

namespace quorlin {

// The black strip that shows the scheduler's state, red while the emergency broadcast is on. It
// draws what the engine's status model holds; every drawing operation paints into a retained
// canvas, so what the widget shows after any repaint is exactly the sequence of operations.
class StatusPanelWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 65;

    explicit StatusPanelWidget(QWidget* parent = nullptr);

    // The label beside the panel that shows the wall-clock time.
    void setClockLabel(QLabel* label) { m_clockLabel = label; }

    // Shows the model from now on: whatever it holds is drawn at once and at every change.
    void watch(const StatusModel& model);
    // What the caretaker should know about the statutory holiday data, "" when nothing: a row
    // of its own under the message line, so that neither hides the other.
    void showCalendarNotice(const QString& notice);
    // That the microphone is live and where it is heard, "" once it is closed: in the same row,
    // before the calendar's notice, which waits.
    void showLiveNotice(const QString& notice);

    void DrawPanelFrame();
    void ShowRunState(bool running, bool fromLoad);
    void ShowBanner();
    void ShowClock(int secondsOfDay);
    void ShowCountdown(int seconds);
    void ShowNextTask(int time, const QString& content);
    void ShowAllDone();
    void ShowHoliday(const QString& holiday);
    void ShowWeatherSkip(bool noAlternative);
    void ClearDayRows();
    void ShowPlayState(const QString& text);
    void ClearPlayLine();
    void ClearMessageAfterStop();
    void ClearMessage();
    void ShowEmergency();

    // The texts now visible (not erased since they were drawn), in drawing order.
    QStringList visibleTexts() const;
    const QImage& canvas() const { return m_canvas; }

signals:
    // A left click on the panel: the window returns to its first page.
    void clicked();
    // A left click on the countdown: the user asks what has rung.
    void countdownClicked();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event);
    void paintEvent(QPaintEvent* event);
    void resizeEvent(QResizeEvent* event);

private:
    enum class Face { Song, Hei };
    void setFont(Face face, int points);
    void setColour(const QColor& colour);
    bool emergencyOn() const { return m_model && m_model->emergency(); }
    QColor background() const;
    // The whole panel again, on the background of the moment.
    void redrawAll();
    void erase(int left, int top, int width, int height);
    void text(int x, int y, const QString& text);
    // The rows below the headers: the message line, the countdown and the next bell.
    void redrawDay();
    // The small row under the message line: the emergency's problem while it is on, else the
    // live microphone, else the notice about the statutory holiday data.
    QString noticeRowText() const;
    void drawNoticeRow();
    // The row again after one of its notices changed; with a model, the day's rows around it.
    void redrawNoticeRow();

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
    const StatusModel* m_model = nullptr;
    QString m_calendarNotice;
    QString m_liveNotice;
};

} // namespace quorlin
