#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// The descriptive data sent for one page: title, short and long description, keywords.
struct PageData
{
    QString title;
    QString shortDescription;
    QString longDescription;
    QString keywords;

    /// The same data cut to the lengths the engines accept (80, 80, 160 and 80 characters).
    PageData cutForSubmission() const;
    bool operator==(const PageData &) const = default;
};

/// One page data line: page + "æ" + title + "æ" + short + "æ" + long + "æ" + keywords.
struct PageDataEntry
{
    QString page;
    PageData data;

    QString line() const;
};

/// The page data collected for a run, looked up by page.
class PageDataList final
{
public:
    void add(const QString &page, const PageData &data);
    /// The data of the last entry added for exactly this page (compared trimmed). A page
    /// address that merely contains another one (".../a" and ".../a/b") never borrows its
    /// neighbour's data. A page without entry gets empty data.
    PageData find(const QString &page) const;
    bool contains(const QString &page) const;
    int count() const { return m_entries.count(); }
    const QList<PageDataEntry> &entries() const { return m_entries; }
    QStringList lines() const;

private:
    QList<PageDataEntry> m_entries;
};

/// One job of a run: one page sent to one engine.
struct SubmissionJob
{
    QString page;
    QString engine;
    /// The address with its query (GET) or "address?body" (POST), exactly as sent.
    QString requestAddress;
    /// "post" for a POST request, empty for GET.
    QString postMarker;
    QString referer;
    /// The request address as shown in the job list and the result-pages report: any
    /// account password the template put into it is masked.
    QString displayAddress;
    /// File name of the result page inside "reports/": engine + "_" + safe page name + ".html".
    QString resultFileName;

    bool isPost() const { return !postMarker.isEmpty(); }
    /// The job line: page " æ " engine " æ " address [" æ post" [" æ " referer]], with the
    /// display address so that it may be shown and stored.
    QString jobLine() const;
};

/// The job line of a page, an engine and a request text, as the job list holds it.
QString makeJobLine(const QString &page, const QString &engine, const QString &requestText);

/// Reads a job line back: its fields split at "æ" and trimmed.
SubmissionJob parseJobLine(const QString &line);

/// Sorts jobs as text by their job line: by page address, then engine.
void sortJobs(QList<SubmissionJob> &jobs);

/// The job lines of a job list, in order.
QStringList jobLines(const QList<SubmissionJob> &jobs);

struct SubmissionContact;

/// What the jobs of a run are built from.
struct JobBuildContext
{
    /// "Projects/Templates/" below the program folder.
    QString templateFolder;
    /// The project's contact values; the password is sent but never shown.
    const SubmissionContact *contact = nullptr;
    /// The page data collected while preparing the pages.
    const PageDataList *pageData = nullptr;
};

/// The text that stands in for the account password wherever a request address is shown.
inline constexpr QStringView MaskedPassword = u"********";

/// One job: the engine's template filled with the contact values and the page's data (cut to
/// the lengths the engines accept), its display address with the password masked, and its
/// result page name.
SubmissionJob makeSubmissionJob(const JobBuildContext &context, const QString &page, const QString &engine);

/// The jobs of a normal run: every engine (in grid order) with every page (in record order),
/// sorted by job line.
QList<SubmissionJob> buildSubmissionJobs(
    const JobBuildContext &context, const QStringList &engines, const QStringList &pages);

/// The jobs of a proactive run: one per (page, engine) pair, pages and engines trimmed,
/// sorted by job line.
QList<SubmissionJob> buildSubmissionJobs(
    const JobBuildContext &context, const QList<QPair<QString, QString>> &pageEnginePairs);
