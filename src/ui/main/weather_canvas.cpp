#include "weather_canvas.h"

#include "core/gbk_text.h"
#include "services/weather/pinyin.h"
#include "services/weather/weather_text.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace quorlin {

QPixmap weatherCanvas(const QString& programDir, const QString& county, const QString& weather)
{
    // The program directory's own pictures when it has them, else the bundled ones.
    const QString own = programDir + QStringLiteral("/天气图片");
    const QString folder = QDir(own).exists() ? own : QStringLiteral(":/data/天气图片");
    QString picture = folder + u'/' + ToPinyin(weather) + QStringLiteral(".PNG");
    if (!QFileInfo::exists(picture)) {
        picture = folder + u'/' + ToPinyin(ClassifyWeather(weather)) + QStringLiteral(".PNG");
    }
    QPixmap canvas(78, 63);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, QPixmap(picture));
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(1, 1 + painter.fontMetrics().ascent(), county);
    // Right-aligned by its stored length: 12 pixels a Chinese character, 8 to spare.
    const int x = int(canvas.width() - 6 * gbkByteLength(weather) - 8);
    painter.drawText(x, 50 + painter.fontMetrics().ascent() - 12, weather);
    return canvas;
}

} // namespace quorlin
