#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

/// One row of a submission-state grid as the reports read it.
struct GridReportRow
{
    bool checked = false;
    QString name; ///< the engine's name, or the page address
    QString kind; ///< the engine's kind ("Suchmaschine" …); unused by the webmaster report
    QDate date; ///< the last confirmed submission; invalid when never submitted
};

/// The two reports made from a grid of submission states.
enum class GridReportKind {
    SemiAuto, ///< the semi-automatic engine list for one page
    Webmaster, ///< the webmaster-tools page grid of a project
};

/// The fixed texts of a report kind.
struct GridReportTexts
{
    QString logMessage; ///< without the project name
    QString titlePrefix; ///< the heading is this followed by the subject
    QString reportType; ///< %BERICHTSTYP% of the file name
};
GridReportTexts gridReportTexts(GridReportKind kind);

/// The complete HTML report: the report head with `subject` in the heading and today's date,
/// a table with a numbered row per grid row (numbers 1, 2, 3 … whether ticked or not), the
/// date as "dd.mm.yyyy" or "nicht angemeldet", and the footer. Names and kinds are escaped;
/// nothing in them is replaced. An empty grid gives the table head alone.
QStringList buildGridReport(GridReportKind kind,
    const QList<GridReportRow> &rows,
    const QString &programFolder,
    const QString &subject,
    const QDate &today = QDate::currentDate());
