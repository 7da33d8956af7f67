#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The common skeleton of every HTML report: a fixed head with the embedded style sheet and the
// header image, a heading block, the body the caller appends, and a fixed footer. A report is
// built as a list of lines and saved with SaveReport() (Windows-1252, CR LF; the head
// declares ISO-8859-1). Texts are inserted as they are, without escaping: callers pass HTML.

/// Appends the head: doctype, style sheet, header image and the heading block. The inner
/// table of the heading block stays open; the body goes into its cell and WriteReportFooter()
/// closes it. `programFolder` ends in "/" and is written into the image paths unchanged.
/// With `withDate` a line "<br>Datum: dd.mm.yyyy" of `today` follows the heading.
void WriteReportHead(QStringList &lines,
    const QString &programFolder,
    const QString &heading,
    bool withDate,
    const QDate &today = QDate::currentDate());

/// Appends the footer: closes the heading block's table, the credit line, body and html.
void WriteReportFooter(QStringList &lines);

/// The score graphic as one HTML line. As a bar: a coloured bar (green above 66, orange from
/// 34 to 66, red up to 33) uncovered to `value` percent; as text: "Bewertung: n von 10
/// Punkten" with n = value / 10, at most 10.
QString CreateCompleteStatus(const QString &caption, int value, bool asBar);

/// The address part of a report file name: "https://", "http://" and "www." removed (first
/// occurrence each, case-sensitive), "." and "/" turned into "_", everything from the first
/// "?" cut off. "http://www.host.test/shop/index.php?id=3" gives "host_test_shop_index_php".
QString CleanUrlForFileName(const QString &address);

/// What the placeholders of the report file-name format stand for.
struct ReportNameFields
{
    QString format; ///< the setting, e.g. "%BERICHTSTYP%_%URL%_%DATUM%"
    QString address; ///< the analysed address (%URL%, cleaned)
    QString projectName; ///< %PROJEKT%
    QString companyName; ///< %FIRMA%: the contact name field of the open project
    QDate date = QDate::currentDate(); ///< %DATUM%
};

/// The default file-name format of saved reports.
QString defaultReportFileNameFormat();

/// The report file name without extension: every occurrence of each placeholder replaced,
/// case-sensitively. The caller appends ".pdf" or ".txt".
QString MakeReportFileName(const QString &reportType, const ReportNameFields &fields);

/// Today's date as reports show it: "dd.mm.yyyy".
QString reportDate(const QDate &date);

/// Saves a report: Windows-1252 with CR LF, written atomically. Characters Windows-1252 cannot
/// hold are written as numeric character references, so no text is lost.
bool SaveReport(const QString &path, const QStringList &lines, QString *error = nullptr);

/// The analysis report file: the latest report of the single-page analyses; the PDF export
/// of the analysis page converts this file. `tempFolder` ends in "/".
inline QString analysisReportFile(const QString &tempFolder)
{
    return tempFolder + QStringLiteral("analyse.html");
}
