#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

/// The submission report ("Anmeldebericht"): for every ticked engine that has a record file,
/// the pages of the project with the date each was last submitted to it.

/// The name an engine is shown under: the name split at "_" (empty parts skipped) and
/// joined with "." ("suche_de" shows as "suche.de").
QString engineDisplayName(const QString &engine);

/// One report line of a record line: its first and second "|"-separated fields as they
/// stand (empty fields skipped), joined by one space. Empty for a never-submitted line.
QString submissionReportLine(const QString &recordLine);

/// The report body: one table per ticked engine (in list order) whose record file exists in
/// the project folder.
QStringList submissionReportBody(const QString &projectFolder, const QStringList &tickedEngines);

/// The whole report "MeldeBericht.html" as lines: head with the project name, the body, the
/// footer. Project name, engine names and record lines are shown as text, whatever they hold.
QStringList submissionReport(const QString &programFolder,
    const QString &projectName,
    const QString &projectFolder,
    const QStringList &tickedEngines,
    const QDate &today = QDate::currentDate());

/// The report file: program folder + "reports/MeldeBericht.html".
QString submissionReportPath(const QString &programFolder);

/// The results page of a project: program folder + "reports/" + safe project name + ".html".
QString resultPagesReportPath(const QString &programFolder, const QString &projectName);
