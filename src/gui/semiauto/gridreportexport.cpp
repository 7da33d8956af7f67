/*
 * Writes a grid report as HTML into the temporary folder, asks for a PDF target, converts the HTML
 * into it and reports each outcome in a message box. The chooser and converter can be replaced;
 * without a chooser a save dialog is shown. Settings and log may be null, and defaults take the
 * place of settings.
 */
#include "gridreportexport.h"

#include "core/analysis/reportframe.h"
#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/pdfexport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

GridReportExport::GridReportExport(const DataPaths &paths, ProgramSettings *settings, ActivityLog *log)
    : m_paths(paths)
    , m_settings(settings)
    , m_log(log)
    , m_converter(&ConvertHtmlToPdf)
{ }

bool GridReportExport::run(QWidget *parent,
    GridReportKind kind,
    const QList<GridReportRow> &rows,
    const QString &subject,
    const QString &fileSubject,
    const QString &projectName)
{
    const GridReportTexts texts = gridReportTexts(kind);
    const QString html = htmlPath();
    // The temporary folder may not exist yet, and SaveReport writes into it.
    QDir().mkpath(m_paths.tempFolder);
    QString error;
    if (!SaveReport(html, buildGridReport(kind, rows, m_paths.programFolder, subject), &error)) {
        MessageBox::critical(parent, u"Fehler"_s, u"Der Bericht konnte nicht erstellt werden:\n"_s + error);
        return false;
    }
    // The intermediate report never outlives this call, whatever the user chooses.
    struct Cleanup
    {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup { html };

    ReportNameFields fields;
    // Without settings, the default name format and the documents folder are used.
    fields.format = m_settings ? m_settings->filenameFormat() : defaultReportFileNameFormat();
    fields.address = fileSubject;
    fields.projectName = projectName;
    const QString suggested = MakeReportFileName(texts.reportType, fields) + u".pdf"_s;
    const QString folder = m_settings ? m_settings->defaultFolder() : m_paths.documentsFolder;

    QString target;
    if (m_chooser) {
        target = m_chooser(folder, suggested);
    } else {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(u"PDF-Datei (*.pdf)"_s);
        dialog.setDefaultSuffix(u"pdf"_s);
        dialog.setDirectory(folder);
        dialog.selectFile(suggested);
        // The question below is ours, in our words.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            target = dialog.selectedFiles().constFirst();
    }
    // An empty path means the user cancelled; nothing is written or logged.
    if (target.isEmpty())
        return false;
    if (QFileInfo::exists(target)
        && MessageBox::question(parent, programTitle(), u"Datei besteht bereits, wollen Sie diese überschreiben?"_s)
            != QMessageBox::Yes) {
        return false;
    }
    // The converter replaces the file only once the new PDF is complete, so the old one
    // stays until then instead of being deleted up front.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_converter(html, target);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        MessageBox::critical(parent, u"Fehler"_s, u"PDF Datei konnte nicht erzeugt werden!"_s);
        return false;
    }
    // The entry is written only when a log and settings exist and the settings enable logging.
    if (m_log && m_settings && m_settings->logFile())
        m_log->writeLogEntry(texts.logMessage + projectName);
    MessageBox::information(parent, u"Information"_s, u"PDF Datei wurde erzeugt!"_s);
    return true;
}
