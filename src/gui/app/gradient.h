#pragma once

#include <QColor>

class QWidget;

/// The two colours of the vertical background gradient every window of the program uses.
QColor gradientTopColor();
QColor gradientBottomColor();
/// Gives the widget the program's gradient background (top to bottom).
void applyGradientBackground(QWidget *widget);
