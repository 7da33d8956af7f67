#pragma once

#include <QString>
#include <QStringList>

/// Draws the keyword distribution of the onsite report: a pie of the ten highest counts
/// from "count | keyword" lines (ascending), 700 × 321 pixels, the largest slice pulled out,
/// no labels. Saved as a bitmap and as a JPEG (quality 80); false when either failed.
bool DrawKeywordChart(const QStringList &chartLines, const QString &bmpPath, const QString &jpgPath);
