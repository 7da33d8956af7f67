#pragma once

#include <QList>
#include <QString>

/// One analysis of the analysis page: its navigation label, the report type its saved
/// reports are named after, and the description shown under the label.
struct AnalysisKind
{
    int kind = 0; ///< 1..12; 0 means none chosen yet
    QString caption;
    QString reportType;
    QString description;
};

/// The twelve kinds in kind order (1..12).
const QList<AnalysisKind> &analysisKinds();
/// The kind with that number, or nullptr.
const AnalysisKind *findAnalysisKind(int kind);
/// The kind numbers in the order their labels stand in the group "Seitenanalysen".
QList<int> analysisNavigationOrder();
/// The report type for file names: the kind's own, "Analyse" for none.
QString reportTypeForKind(int kind);
/// Kinds whose result is a text in the memo instead of a report in the browser pane.
bool isTextResultKind(int kind);
