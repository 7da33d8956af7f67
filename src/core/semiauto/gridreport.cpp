#include "gridreport.h"

#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCellStart = u"<td style=\"border:1px solid #eeeeee; padding:5px;\">"_s;

QString headCell(const QString &text)
{
    return kCellStart + u"<b>"_s + text + u"</b></td>"_s;
}

QString cell(const QString &text)
{
    return kCellStart + ReportText(text) + u"</td>"_s;
}

} // namespace

GridReportTexts gridReportTexts(GridReportKind kind)
{
    if (kind == GridReportKind::Webmaster) {
        return { u" Generated Google Webmastertools Submission Report for "_s,
            u"Google Webmaster Tools Anmeldungen zum Projekt "_s,
            u"Google Anmeldungsreport"_s };
    }
    return { u" Generated Halfautomated Submission PDF-Report for "_s,
        u"Halbautomatische Anmeldungen für "_s,
        u"Halbautomatische Anmeldung - Report"_s };
}

QStringList buildGridReport(GridReportKind kind,
    const QList<GridReportRow> &rows,
    const QString &programFolder,
    const QString &subject,
    const QDate &today)
{
    const bool semiAuto = kind == GridReportKind::SemiAuto;
    QStringList lines;
    WriteReportHead(lines, programFolder, ReportText(gridReportTexts(kind).titlePrefix + subject), true, today);

    QString head = u"<br><br><table width=\"100%\" style=\"border-collapse:collapse;\"><tr>"_s + headCell(u"Nummer:"_s)
        + headCell(u"URL:"_s);
    head += semiAuto ? headCell(u"Typ:"_s) + headCell(u"Letzte Anmeldung:"_s) : headCell(u"Status:"_s);
    head += u"</tr>"_s;
    lines << head;

    int number = 0;
    for (const GridReportRow &row : rows) {
        ++number;
        QString line = u"<tr>"_s + cell(QString::number(number)) + cell(row.name);
        if (semiAuto)
            line += cell(row.kind);
        line += cell(row.date.isValid() ? reportDate(row.date) : u"nicht angemeldet"_s);
        line += u"</tr>"_s;
        lines << line;
    }
    lines << u"</table><br><br>"_s;
    WriteReportFooter(lines);
    return lines;
}
