#pragma once

#include "core/analysis/lookupclient.h"

#include <QDate>
#include <QObject>
#include <QStringList>

/// One row of the page comparison: its label cell and the lookup behind it.
struct ComparisonRow
{
    QString labelCell;
    Metric metric;
};

/// The eighteen rows in report order.
const QList<ComparisonRow> &comparisonRows();
/// What a row's lookup is asked about for an address (the host, the host without "www.",
/// "http://" + host …).
QString comparisonInput(Metric metric, const QString &address);
/// The value a row shows for a lookup result: "Daten nicht verfügbar!" when the lookup gave
/// no data, else the row's own rule ("0" for an empty count, "nicht vorhanden" for an empty
/// cache date, the year digits of the domain age …), escaped for the report.
QString comparisonValue(Metric metric, const LookupResult &result);

/// The comparison report of two addresses; `valuesA` and `valuesB` hold the shown values
/// of the rows in order.
QStringList BuildPageComparison(const QString &addressA,
    const QString &addressB,
    const QStringList &valuesA,
    const QStringList &valuesB,
    const QString &programFolder,
    const QDate &today = QDate::currentDate());

/// Runs the page comparison: row by row, first host A then host B, asynchronously; then
/// the report into the analysis report file.
class PageComparison final : public QObject
{
    Q_OBJECT

public:
    PageComparison(LookupClient *client, QString programFolder, QString tempFolder, QObject *parent = nullptr);

    /// The progress maximum: one step per lookup.
    static int progressMaximum();

    bool isRunning() const { return m_running; }
    bool start(const QString &addressA, const QString &addressB);
    void cancel();
    const QStringList &lastReport() const { return m_lines; }

Q_SIGNALS:
    void progressChanged(int position, int maximum);
    void finished(bool saved, const QString &reportFile, const QString &error);

private:
    void runStep(int index);
    void finish();

    LookupClient *m_client;
    QString m_programFolder;
    QString m_tempFolder;
    QString m_addressA;
    QString m_addressB;
    QStringList m_valuesA;
    QStringList m_valuesB;
    QStringList m_lines;
    bool m_running = false;
    quint64 m_run = 0;
};
