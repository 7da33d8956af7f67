#include "gradient.h"

#include <QLinearGradient>
#include <QPalette>
#include <QWidget>

QColor gradientTopColor()
{
    return QColor(255, 255, 255);
}

QColor gradientBottomColor()
{
    return QColor(226, 231, 238);
}

void applyGradientBackground(QWidget *widget)
{
    QLinearGradient gradient(0.0, 0.0, 0.0, 1.0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.0, gradientTopColor());
    gradient.setColorAt(1.0, gradientBottomColor());
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, QBrush(gradient));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
