#pragma once

#include "core/app/datapaths.h"
#include "core/semiauto/gridreport.h"

#include <QString>

#include <functional>

class ActivityLog;
class ProgramSettings;
class QWidget;

/// Turns a submission-state grid into a PDF: the HTML report is written to
/// "grid_print2.html" in the temporary folder, the user chooses the PDF file, the existing
/// converter renders it, and the intermediate file is removed in every case.
///
/// Cancelling the file dialog or declining to overwrite writes nothing and logs nothing; a
/// failed conversion is told and leaves an existing PDF as it was.
class GridReportExport final
{
public:
    /// Answers the chosen PDF path (empty: cancelled) for a start folder and proposed name.
    using Chooser = std::function<QString(const QString &folder, const QString &suggestedName)>;
    /// Renders the HTML file into the PDF file; false when that failed.
    using Converter = std::function<bool(const QString &html, const QString &pdf)>;

    GridReportExport(const DataPaths &paths, ProgramSettings *settings, ActivityLog *log);

    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    void setConverter(Converter converter) { m_converter = std::move(converter); }

    /// `subject` goes into the heading, `fileSubject` into %URL% of the proposed file name,
    /// `projectName` into the log entry and %PROJEKT%. True when a PDF was written.
    bool run(QWidget *parent,
        GridReportKind kind,
        const QList<GridReportRow> &rows,
        const QString &subject,
        const QString &fileSubject,
        const QString &projectName);

    QString htmlPath() const { return m_paths.temp(QStringLiteral("grid_print2.html")); }

private:
    DataPaths m_paths;
    ProgramSettings *m_settings;
    ActivityLog *m_log;
    Chooser m_chooser;
    Converter m_converter;
};
