/*
 * Draws the scheduler's state into a retained image that paint events copy to the screen. Once
 * watch() has a model, its signals redraw the run state, the clock or the day's rows, and a change
 * of emergency redraws the whole panel. The drawing operations go through erase and text, which
 * keep the image and the list of visible texts in step. They share one current font and colour, so
 * both have to be set before text is called, and some operations leave them set for the next.
 * DrawPanelFrame captures the lines and headers that later erases put back.
 */
#include "status_panel_widget.h"

#include "core/clock_text.h"
#include "schedule/panel_texts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QToolTip>

namespace quorlin {
namespace {

const QColor kGreen(0x00, 0xff, 0x00);
const QColor kRed(0xff, 0x00, 0x00);
const QColor kYellow(0xff, 0xff, 0x00);
const QColor kWhite(0xff, 0xff, 0xff);
const QColor kLine(0x80, 0x80, 0x80);
const QColor kEmergencyRed(0xb0, 0x00, 0x00);
// Serves both the drawing and the click test. ClearDayRows and ShowHoliday repeat these numbers in
// their erases, so a change here has to be made there too.
constexpr QRect kCountdownCell(270, 25, 125, 50);
// The notices (the live microphone, the statutory data): the bottom of the message cell, below
// the message line, and above the pages, which cover the panel's last 7 pixels.
constexpr QRect kNoticeRow(0, 44, 266, 14);

// The panel's layout was made for 宋体 and 黑体 at 96 dpi; other systems take the nearest face.
QFont panelFont(const QStringList& families, int points)
{
    QFont font;
    font.setFamilies(families + QStringList{QStringLiteral("WenQuanYi Micro Hei")});
    // Integer division rounds down: 15 points give 20 pixels, 10 give 13. A size in pixels keeps
    // the text in step with the fixed coordinates whatever the screen's dpi.
    font.setPixelSize(points * 96 / 72);
    return font;
}

} // namespace

StatusPanelWidget::StatusPanelWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("画板"));
    // Qt no longer clears the widget before a repaint, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_canvas = QImage(1085, kHeight, QImage::Format_RGB32);
    m_canvas.fill(Qt::black);
    setFont(Face::Song, 15);
}

void StatusPanelWidget::setFont(Face face, int points)
{
    m_font = face == Face::Song
                 ? panelFont({QStringLiteral("SimSun"), QStringLiteral("宋体")}, points)
                 : panelFont({QStringLiteral("SimHei"), QStringLiteral("黑体")}, points);
}

void StatusPanelWidget::setColour(const QColor& colour)
{
    // Red writing would vanish on the emergency's red.
    m_colour = colour == kRed && emergencyOn() ? kWhite : colour;
}

QColor StatusPanelWidget::background() const
{
    return emergencyOn() ? kEmergencyRed : QColor(Qt::black);
}

// Restores the empty panel in the area: background first, then the captured frame, so a divider
// crossed by the area comes back, as the one at x 266 does when the message cell is erased up to
// 270. Before DrawPanelFrame has run there is no frame and only the flat background is left.
void StatusPanelWidget::erase(int left, int top, int width, int height)
{
    const QRect area(left, top, width, height);
    QPainter painter(&m_canvas);
    painter.fillRect(area, background());
    if (!m_frame.isNull()) {
        painter.drawImage(area.topLeft(), m_frame, area);
    }
    // A text only partly erased still shows its rest (a clipped countdown): it stays listed.
    m_texts.removeIf([&](const Painted& p) { return area.contains(p.rect); });
    update(area);
}

// Draws over what is there, so callers erase first; y is the top of the line, not its baseline.
void StatusPanelWidget::text(int x, int y, const QString& text)
{
    QPainter painter(&m_canvas);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    // The bounding rectangle counts from the baseline, hence the shift by the ascent. The
    // one-pixel rectangle gives an empty text a place too: QRect::contains is false for a null
    // rectangle, so no erase would ever take such a text off the list.
    const QFontMetrics metrics(m_font);
    // The ink of the glyphs: an erase that misses it leaves the text visible.
    const QRect drawn =
        metrics.tightBoundingRect(text).translated(x, y + metrics.ascent()) | QRect(x, y, 1, 1);
    painter.drawText(QRect(x, y, m_canvas.width(), m_canvas.height()), Qt::AlignLeft | Qt::AlignTop,
                     text);
    m_texts.append({text, drawn});
    update(drawn);
}

void StatusPanelWidget::watch(const StatusModel& model)
{
    // Set before the first drawing, which reads the model through this pointer. Only the address
    // is kept, so the model has to outlive its use here.
    m_model = &model;
    redrawAll();
    connect(&model, &StatusModel::runningChanged, this,
            [this](bool running) { ShowRunState(running, false); });
    connect(&model, &StatusModel::clockChanged, this, [this](int secondOfDay) {
        ShowClock(secondOfDay);
        if (m_model->running()) {
            ShowBanner();
        }
    });
    connect(&model, &StatusModel::countdownChanged, this, &StatusPanelWidget::redrawDay);
    connect(&model, &StatusModel::nextBellChanged, this, &StatusPanelWidget::redrawDay);
    connect(&model, &StatusModel::lineChanged, this, &StatusPanelWidget::redrawDay);
    // The background changes colour with the emergency, so the frame has to be captured anew and
    // not just the day's rows.
    connect(&model, &StatusModel::emergencyChanged, this, &StatusPanelWidget::redrawAll);
}

void StatusPanelWidget::redrawAll()
{
    // Has to come first: it wipes the canvas and the list of texts.
    DrawPanelFrame();
    ShowRunState(m_model->running(), false);
    redrawDay();
}

// All of the day's rows at once, so no state leaves a stale row of another behind.
void StatusPanelWidget::redrawDay()
{
    using Line = StatusModel::Line;
    const StatusModel& model = *m_model;
    ClearDayRows();
    if (model.emergency()) {
        ShowEmergency();
    } else {
        switch (model.line()) {
        case Line::None:
            break;
        case Line::DayOff:
            ShowHoliday(model.lineDetail());
            break;
        case Line::DayDone:
            ShowAllDone();
            break;
        case Line::WeatherSkip:
            ShowPlayState(QString()); // in the message line's font and colour
            ShowWeatherSkip(true);
            break;
        case Line::Playing:
        case Line::Paused:
        case Line::PlayEnded:
            ShowPlayState(model.lineText());
            break;
        }
    }
    // Drawn after the message line, because ShowAllDone and ShowHoliday clear the countdown cell.
    // A countdown of 0 is still shown, a negative one is not.
    if (model.countdown() >= 0) {
        ShowCountdown(model.countdown());
    }
    if (model.nextBellTime() > 0) {
        ShowNextTask(model.nextBellTime(), model.nextBellContent());
    }
    // A day off fills the whole cell with its large text; the calendar's notice returns with the
    // next day, a live microphone is told over it.
    if (model.emergency() || !m_liveNotice.isEmpty() || model.line() != Line::DayOff) {
        // Drawn last, since the erases of the message cell run from y 25 to the bottom and would
        // take this row, which starts at 44, with them.
        drawNoticeRow();
    }
}

void StatusPanelWidget::showCalendarNotice(const QString& notice)
{
    m_calendarNotice = notice;
    redrawNoticeRow();
}

void StatusPanelWidget::showLiveNotice(const QString& notice)
{
    m_liveNotice = notice;
    redrawNoticeRow();
}

// The large text of a day off reaches into this row, so erasing the row alone would cut through
// it; with a model the whole day is drawn again.
void StatusPanelWidget::redrawNoticeRow()
{
    if (m_model) {
        redrawDay();
    } else {
        drawNoticeRow();
    }
}

// During an emergency only its own problem counts: the other notices stay hidden even when that
// text is empty.
QString StatusPanelWidget::noticeRowText() const
{
    if (emergencyOn()) {
        return m_model->emergencyProblem();
    }
    return m_liveNotice.isEmpty() ? m_calendarNotice : m_liveNotice;
}

// Small and cut to the cell; the whole text is its tooltip (and the calendar's notice is on the
// settings page).
void StatusPanelWidget::drawNoticeRow()
{
    // Runs for an empty notice too, so that a withdrawn one disappears.
    erase(kNoticeRow.x(), kNoticeRow.y(), kNoticeRow.width(), kNoticeRow.height());
    const QString notice = noticeRowText();
    if (notice.isEmpty()) {
        return;
    }
    // Set before the text is cut, because the cut is measured with m_font: 266 less a margin of 2
    // on either side leaves 262 pixels.
    setFont(Face::Song, 9);
    setColour(kYellow);
    const int x = 2;
    text(x, kNoticeRow.y() + 1,
         QFontMetrics(m_font).elidedText(notice, Qt::ElideRight,
                                         kNoticeRow.width() - 2 * x));
}

void StatusPanelWidget::DrawPanelFrame()
{
    m_frame = QImage();
    m_texts.clear();
    m_canvas.fill(background());
    {
        // The block ends this painter before text() opens its own; a QImage takes one active
        // painter at a time.
        QPainter painter(&m_canvas);
        painter.setPen(kLine);
        painter.drawLine(106, 0, 106, 22);
        painter.drawLine(0, 22, 266, 22);
        for (int x : {266, 393, 515, 630}) {
            painter.drawLine(x, 0, x, 65);
        }
    }
    setFont(Face::Song, 15);
    setColour(kWhite);
    text(280, 2, QStringLiteral("距下次时间"));
    text(400, 2, QStringLiteral("下一次时间"));
    text(520, 2, QStringLiteral("下一次内容"));
    m_frame = m_canvas.copy();
    m_texts.clear(); // the headers belong to the background now
    update();
}

// With fromLoad the state is written in green whatever it is, and without an erase, so the cell
// has to be empty by then.
void StatusPanelWidget::ShowRunState(bool running, bool fromLoad)
{
    setFont(Face::Song, 15);
    const QString state = running ? QStringLiteral("运行中") : QStringLiteral("已停止运行");
    if (fromLoad) {
        setColour(kGreen);
    } else {
        setColour(running ? kGreen : kRed);
        erase(0, 0, 150, 25);
    }
    text(2, 2, state);
}

void StatusPanelWidget::ShowBanner()
{
    setFont(Face::Song, 15);
    setColour(kGreen);
    erase(0, 0, 150, 25);
    // The upper bound is exclusive, so x is 1 to 10. Each call moves the text, which is why the
    // old one is erased first.
    text(QRandomGenerator::global()->bounded(1, 11), 2, QStringLiteral("Θ运行中Θ"));
}

void StatusPanelWidget::ShowClock(int secondsOfDay)
{
    if (m_clockLabel) {
        m_clockLabel->setText(FormatClock(secondsOfDay));
    }
}

void StatusPanelWidget::ShowCountdown(int seconds)
{
    setFont(Face::Hei, 20);
    setColour(kRed);
    erase(kCountdownCell.x(), kCountdownCell.y(), kCountdownCell.width(), kCountdownCell.height());
    text(275, 25, FormatClock(seconds));
}

void StatusPanelWidget::ShowNextTask(int time, const QString& content)
{
    setFont(Face::Song, 20);
    setColour(kGreen);
    // One erase covers both cells, the time at 395 and the content at 519; the dividers between
    // come back from the frame.
    erase(395, 25, 350, 30);
    text(395, 25, FormatClock(time));
    text(519, 25, nextTaskContentCut(content));
}

void StatusPanelWidget::ShowAllDone()
{
    setFont(Face::Song, 10);
    setColour(kYellow);
    ClearDayRows(); // nothing counts down to anything now
    text(2, 25, QStringLiteral("今天任务已全部完成"));
}

void StatusPanelWidget::ShowHoliday(const QString& holiday)
{
    erase(270, 25, 125, 50);
    setFont(Face::Song, 20);
    setColour(kGreen);
    erase(0, 25, 270, 40);
    const QString dayOff = QStringLiteral("今天放假啦!");
    text(2, 30, dayOff);
    if (!holiday.isEmpty()) {
        // The holiday's name beside it, small, so it fits the rest of the cell.
        const int x = 2 + QFontMetrics(m_font).horizontalAdvance(dayOff) + 6;
        // The switch to the small font has to follow the computation of x, which measures the
        // large text in the font it was drawn with.
        setFont(Face::Song, 12);
        setColour(kYellow);
        text(x, 38, holiday);
    }
}

void StatusPanelWidget::ShowWeatherSkip(bool noAlternative)
{
    // Reaches to x 285 and so into the countdown cell, whose text starts at 275; the countdown has
    // to be drawn after this, as redrawDay does.
    erase(0, 25, 285, 40);
    if (noAlternative) {
        text(2, 25, QStringLiteral("因天气原因不播放")); // in the font and colour left set
    }
}

void StatusPanelWidget::ClearDayRows()
{
    erase(270, 25, 125, 50);
    erase(0, 25, 270, 40);
    erase(395, 25, 350, 30);
}

void StatusPanelWidget::ShowPlayState(const QString& state)
{
    setFont(Face::Song, 10);
    setColour(kYellow);
    // An empty state sets only the font and colour and leaves the message cell as it is.
    if (state.isEmpty()) {
        return;
    }
    erase(0, 25, 270, 40);
    text(2, 30, state);
}

void StatusPanelWidget::ClearPlayLine()
{
    erase(0, 30, 150, 25);
}

void StatusPanelWidget::ClearMessageAfterStop()
{
    setFont(Face::Song, 20);
    setColour(kYellow);
    erase(0, 25, 270, 40); // the message cell, not a slice of the countdown beside it
}

void StatusPanelWidget::ClearMessage()
{
    erase(0, 25, 270, 40);
}

void StatusPanelWidget::ShowEmergency()
{
    setFont(Face::Hei, 16);
    setColour(kWhite);
    erase(0, 25, 270, 40);
    text(2, 25, QStringLiteral("紧急广播中"));
}

QStringList StatusPanelWidget::visibleTexts() const
{
    QStringList texts;
    for (const Painted& p : m_texts) {
        texts.append(p.text);
    }
    return texts;
}

bool StatusPanelWidget::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const QString notice = noticeRowText();
        !notice.isEmpty() && kNoticeRow.contains(help->pos())) {
        // The row's rectangle fits the mouse position directly because the canvas is painted
        // unscaled at the origin. Qt hides the tip once the cursor leaves it.
        QToolTip::showText(help->globalPos(), notice, this, kNoticeRow);
    } else {
        QToolTip::hideText();
    }
    return true;
}

void StatusPanelWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A click on the countdown emits both signals, this one first.
        emit clicked();
        if (kCountdownCell.contains(event->position().toPoint())) {
            emit countdownClicked();
        }
    }
}

void StatusPanelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Covers what the canvas does not reach when the widget is larger than it.
    painter.fillRect(rect(), background());
    painter.drawImage(0, 0, m_canvas);
}

// The canvas only grows, so narrowing the widget loses nothing. Going from 1085 to 1300 keeps the
// old pixels and fills 215 new columns with the background.
void StatusPanelWidget::resizeEvent(QResizeEvent*)
{
    if (width() <= m_canvas.width()) {
        return;
    }
    QImage wider(width(), kHeight, QImage::Format_RGB32);
    wider.fill(background());
    // The temporary painter ends with this statement, before the image is handed on.
    QPainter(&wider).drawImage(0, 0, m_canvas);
    m_canvas = wider;
    if (!m_frame.isNull()) {
        QImage frame(width(), kHeight, QImage::Format_RGB32);
        frame.fill(background());
        QPainter(&frame).drawImage(0, 0, m_frame);
        m_frame = frame;
    }
}

} // namespace quorlin
