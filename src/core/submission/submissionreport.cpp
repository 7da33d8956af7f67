#include "submissionreport.h"

#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"
#include "core/submission/submissionrecords.h"
#include "core/text/convert.h"
#include "core/text/linefile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString engineDisplayName(const QString &engine)
{
    return engine.split(u'_', Qt::SkipEmptyParts).join(u'.');
}

QString submissionReportLine(const QString &recordLine)
{
    const QStringList fields = recordLine.split(u'|', Qt::SkipEmptyParts);
    const QString line = fields.mid(0, 2).join(u' ');
    return line.contains(u"00.00.00"_s) ? QString() : line;
}

QStringList submissionReportBody(const QString &projectFolder, const QStringList &tickedEngines)
{
    QString folder = projectFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    QStringList lines;
    for (const QString &engine : tickedEngines) {
        const QString recordFile = folder + engine + u".ser"_s;
        if (!QFileInfo::exists(recordFile))
            continue;
        lines << u"<table width=\"100%\" ID=CUSTOM><tr><th><big> "_s
              << u"Suchmaschine: "_s + ReportText(engineDisplayName(engine))
              << u"</big><br></th></tr><tr><td width=\"15%\" colspan=\"1\" align=\"left\" valign=\"top\">"_s << u" "_s
              << u"<span class=\"X_good\">Datum&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Seite</span><br>"_s;
        for (const QString &recordLine : readRecordFileLines(recordFile)) {
            if (recordLine.trimmed().isEmpty())
                continue;
            // Record files come from backups and address lists as well: what they hold is
            // shown as text, never as markup.
            const QString line = submissionReportLine(recordLine);
            if (!line.isEmpty())
                lines << ReportText(line) + u"<br>"_s;
        }
        lines << u"</td></tr></table><br>"_s;
    }
    return lines;
}

QStringList submissionReport(const QString &programFolder,
    const QString &projectName,
    const QString &projectFolder,
    const QStringList &tickedEngines,
    const QDate &today)
{
    QStringList lines;
    WriteReportHead(lines, programFolder, u"Projekt: "_s + ReportText(projectName), true, today);
    lines << submissionReportBody(projectFolder, tickedEngines);
    lines << u"<br><br><br>"_s;
    WriteReportFooter(lines);
    return lines;
}

QString submissionReportPath(const QString &programFolder)
{
    return programFolder + u"reports/MeldeBericht.html"_s;
}

QString resultPagesReportPath(const QString &programFolder, const QString &projectName)
{
    return programFolder + u"reports/"_s + SafeFileName(projectName) + u".html"_s;
}
