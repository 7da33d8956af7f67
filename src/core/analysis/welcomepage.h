#pragma once

#include <QString>
#include <QStringList>

/// The welcome page of the analysis page: a report head without heading, a greeting and
/// twelve tiles explaining what the page offers, then the report footer.
QStringList welcomePageLines(const QString &programFolder);

/// The file the welcome page is written to: programFolder + "reports/defaultpage.html".
QString welcomePageFile(const QString &programFolder);

/// Writes the welcome page (overwriting it), creating "reports/" when missing.
bool writeWelcomePage(const QString &programFolder, QString *error = nullptr);
