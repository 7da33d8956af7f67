#include "countryflags.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap stripes(const QList<QColor> &colours, bool vertical)
{
    QPixmap pixmap(24, 16);
    QPainter painter(&pixmap);
    const int count = static_cast<int>(colours.size());
    for (int i = 0; i < count; ++i) {
        if (vertical)
            painter.fillRect(QRect(i * 24 / count, 0, 24 / count + 1, 16), colours.at(i));
        else
            painter.fillRect(QRect(0, i * 16 / count, 24, 16 / count + 1), colours.at(i));
    }
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QPixmap drawFlag(CountryGroup group)
{
    switch (group) {
    case CountryGroup::Germany:
        return stripes({ QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0) }, false);
    case CountryGroup::Austria:
        return stripes({ QColor(200, 16, 46), Qt::white, QColor(200, 16, 46) }, false);
    case CountryGroup::Switzerland: {
        QPixmap pixmap = stripes({ QColor(218, 41, 28) }, false);
        QPainter painter(&pixmap);
        painter.fillRect(QRect(10, 3, 4, 10), Qt::white);
        painter.fillRect(QRect(7, 6, 10, 4), Qt::white);
        return pixmap;
    }
    case CountryGroup::International: {
        QPixmap pixmap = stripes({ QColor(0, 82, 165) }, false);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.2));
        painter.drawEllipse(QRectF(6.5, 2.5, 11, 11));
        painter.drawLine(QPointF(6.5, 8), QPointF(17.5, 8));
        painter.drawEllipse(QRectF(9.5, 2.5, 5, 11));
        return pixmap;
    }
    case CountryGroup::Other:
        break;
    }
    return stripes({ QColor(200, 200, 200) }, false);
}

} // namespace

QIcon countryFlag(CountryGroup group)
{
    return QIcon(drawFlag(group));
}
