#pragma once

#include "core/analysis/lookupclient.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

/// What the offsite analysis gathered for one site.
struct OffsiteFigures
{
    QHash<Metric, LookupResult> results;
    /// Whether the site shows the same content with and without "www."; nothing when the
    /// check could not be made.
    std::optional<bool> duplicateContent;

    LookupResult result(Metric metric) const { return results.value(metric); }
};

/// The report and its scores.
struct OffsiteReport
{
    QStringList lines;
    /// The section scores in report order: Google, Bing, reputation, social media,
    /// directories, miscellaneous.
    QList<int> sectionScores;
    /// The visibility total the final verdict is taken from.
    qint64 visibility = 0;
    /// Whether any figure that counts towards the visibility total was obtained.
    bool visibilityMeasured = false;
    /// How many lookups gave no data, out of how many.
    int unavailable = 0;
    int lookups = 0;
};

/// The lookups of the offsite analysis in the order they run.
QList<Metric> offsiteMetrics();
/// Lookups of one run: the metrics plus the duplicate-content check.
int offsiteLookupCount();
/// The progress maximum of the offsite analysis.
constexpr int OffsiteProgressMaximum = 33;

/// What a metric is asked about for the analysed address: the site text, the site text
/// without "www.", the host, or a full address, as each service expects.
QString offsiteMetricInput(Metric metric, const QString &address);

/// Writes the offsite report for `address` from the figures. Figures that were not
/// available show "Daten nicht verfügbar!" and get no verdict and no points; the final
/// verdict is taken over the obtained figures, and the result section says how many lookups
/// gave no data. Every fetched text goes in through ReportText.
OffsiteReport BuildOffsiteReport(const QString &address,
    const OffsiteFigures &figures,
    const QString &programFolder,
    bool asBar,
    const QDate &today = QDate::currentDate());

/// Runs the offsite analysis: the lookups one after the other on the client's access
/// manager (the window stays responsive), then the report into the analysis report file.
class OffsiteAnalysis final : public QObject
{
    Q_OBJECT

public:
    OffsiteAnalysis(LookupClient *client, QString programFolder, QString tempFolder, QObject *parent = nullptr);

    bool isRunning() const { return m_running; }
    /// Starts a run; false (and nothing happens) while one is running.
    bool start(const QString &address, bool asBar);
    /// Abandons a run; no report is written.
    void cancel();

    /// The last run's report (for the caller and the tests).
    const OffsiteReport &lastReport() const { return m_report; }

Q_SIGNALS:
    void progressChanged(int position, int maximum);
    /// The run ended; `saved` is false when the report file could not be written (`error`
    /// says why).
    void finished(bool saved, const QString &reportFile, const QString &error);

private:
    void runStep(int index);
    void finish();

    LookupClient *m_client;
    QString m_programFolder;
    QString m_tempFolder;
    QString m_address;
    bool m_asBar = true;
    bool m_running = false;
    quint64 m_run = 0;
    OffsiteFigures m_figures;
    OffsiteReport m_report;
};
