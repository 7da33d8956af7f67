#include "gui/analysis/keywordchart.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QtMath>

#include <algorithm>

namespace {

bool saveImage(const QImage &image, const QString &path, const char *format, int quality)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return image.save(&file, format, quality) && file.commit();
}

} // namespace

bool DrawKeywordChart(const QStringList &chartLines, const QString &bmpPath, const QString &jpgPath)
{
    static const QColor colours[] = { QColor(0xC0, 0xDC, 0xC0),
        QColor(0xA6, 0xCA, 0xF0),
        QColor(0x00, 0x00, 0xFF),
        QColor(0xC0, 0xC0, 0xC0),
        QColor(0x80, 0x80, 0x00),
        QColor(0xFF, 0xFF, 0x00),
        QColor(0xFF, 0x00, 0xFF),
        QColor(0x00, 0xFF, 0xFF),
        QColor(0x80, 0x80, 0x80),
        QColor(0x00, 0x80, 0x80) };
    QList<int> values;
    for (qsizetype i = chartLines.size() - 1; i >= 0 && values.size() < 10; --i)
        values << chartLines.at(i).section(u'|', 0, 0).trimmed().toInt();
    int total = 0;
    for (const int v : std::as_const(values))
        total += v;

    QImage image(700, 321, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (total > 0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        const qreal radius = 130;
        const QPointF centre(350, 160.5);
        const int largest = int(std::max_element(values.cbegin(), values.cend()) - values.cbegin());
        qreal start = 90.0; // Qt counts from three o'clock; the first slice starts at twelve
        for (int i = 0; i < values.size(); ++i) {
            const qreal span = 360.0 * values.at(i) / total;
            QPointF at = centre;
            if (i == largest && values.size() > 1) {
                // Pulled out by 15 percent of the radius along the slice's middle.
                const qreal middle = qDegreesToRadians(start - span / 2);
                at += QPointF(std::cos(middle), -std::sin(middle)) * radius * 0.15;
            }
            const QRectF box(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius);
            painter.setBrush(colours[i]);
            if (span >= 360.0)
                painter.drawEllipse(box);
            else
                painter.drawPie(box, int(start * 16), int(-span * 16));
            start -= span;
        }
    }
    return saveImage(image, bmpPath, "BMP", -1) && saveImage(image, jpgPath, "JPG", 80);
}
