#include "joblist.h"

#include "requestbuilder.h"
#include "core/text/convert.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString kSeparator = u"æ"_s;
const QString kSpacedSeparator = u" æ "_s;
} // namespace

PageData PageData::cutForSubmission() const
{
    return PageData { title.left(80), shortDescription.left(80), longDescription.left(160), keywords.left(80) };
}

QString PageDataEntry::line() const
{
    return page % kSeparator % data.title % kSeparator % data.shortDescription % kSeparator % data.longDescription
        % kSeparator % data.keywords;
}

void PageDataList::add(const QString &page, const PageData &data)
{
    m_entries.append(PageDataEntry { page.trimmed(), data });
}

PageData PageDataList::find(const QString &page) const
{
    const QString wanted = page.trimmed();
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->page == wanted)
            return it->data;
    }
    return PageData {};
}

bool PageDataList::contains(const QString &page) const
{
    const QString wanted = page.trimmed();
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const PageDataEntry &e) { return e.page == wanted; });
}

QStringList PageDataList::lines() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const PageDataEntry &entry : m_entries)
        result.append(entry.line());
    return result;
}

QString SubmissionJob::jobLine() const
{
    QString line = page % kSpacedSeparator % engine % kSpacedSeparator % displayAddress;
    if (isPost()) {
        line += kSpacedSeparator % postMarker;
        if (!referer.isEmpty())
            line += kSpacedSeparator % referer;
    }
    return line;
}

namespace {
void applyRequest(const SubmissionRequest &request, QString *address, QString *postMarker, QString *referer)
{
    *address = request.address;
    *postMarker = request.post ? u"post"_s : QString();
    *referer = request.post ? request.referer : QString();
}
} // namespace

QString makeJobLine(const QString &page, const QString &engine, const QString &requestText)
{
    SubmissionJob job;
    job.page = page;
    job.engine = engine;
    applyRequest(SubmissionRequest::fromText(requestText), &job.displayAddress, &job.postMarker, &job.referer);
    return job.jobLine();
}

SubmissionJob parseJobLine(const QString &line)
{
    const QStringList fields = line.split(kSeparator);
    auto field = [&](int i) { return i < fields.size() ? fields.at(i).trimmed() : QString(); };
    SubmissionJob job;
    job.page = field(0);
    job.engine = field(1);
    job.requestAddress = field(2);
    job.displayAddress = job.requestAddress;
    job.postMarker = field(3);
    job.referer = field(4);
    return job;
}

void sortJobs(QList<SubmissionJob> &jobs)
{
    QList<QPair<QString, SubmissionJob>> keyed;
    keyed.reserve(jobs.size());
    for (SubmissionJob &job : jobs)
        keyed.append({ job.jobLine(), std::move(job) });
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        jobs[i] = std::move(keyed[i].second);
}

QStringList jobLines(const QList<SubmissionJob> &jobs)
{
    QStringList lines;
    lines.reserve(jobs.size());
    for (const SubmissionJob &job : jobs)
        lines.append(job.jobLine());
    return lines;
}

namespace {
class TemplateCache
{
public:
    explicit TemplateCache(const QString &folder)
        : m_folder(folder)
    { }
    const EngineTemplate &get(const QString &engine)
    {
        auto it = m_templates.find(engine);
        if (it == m_templates.end())
            it = m_templates.insert(engine, ReadEngineTemplate(m_folder, engine));
        return it.value();
    }

private:
    QString m_folder;
    QHash<QString, EngineTemplate> m_templates;
};

SubmissionJob makeJob(
    const JobBuildContext &context, const EngineTemplate &tpl, const QString &page, const QString &engine)
{
    const SubmissionContact contact = context.contact ? *context.contact : SubmissionContact {};
    const PageData data = (context.pageData ? context.pageData->find(page) : PageData {}).cutForSubmission();
    auto build = [&](const SubmissionContact &c) {
        return buildSubmissionRequest(
            tpl, c, page, data.title, data.shortDescription, data.longDescription, data.keywords);
    };
    SubmissionJob job;
    job.page = page;
    job.engine = engine;
    applyRequest(build(contact), &job.requestAddress, &job.postMarker, &job.referer);
    if (contact.password.isEmpty()) {
        job.displayAddress = job.requestAddress;
    } else {
        // Built a second time with the mask as password, so exactly the places the template
        // gave the password are hidden and nothing else that happens to look like it.
        SubmissionContact masked = contact;
        masked.password = MaskedPassword.toString();
        QString maskedPost;
        QString maskedReferer;
        applyRequest(build(masked), &job.displayAddress, &maskedPost, &maskedReferer);
    }
    job.resultFileName = engine % u"_"_s % SafeFileName(page) % u".html"_s;
    return job;
}
} // namespace

SubmissionJob makeSubmissionJob(const JobBuildContext &context, const QString &page, const QString &engine)
{
    return makeJob(context, ReadEngineTemplate(context.templateFolder, engine), page, engine);
}

QList<SubmissionJob> buildSubmissionJobs(
    const JobBuildContext &context, const QStringList &engines, const QStringList &pages)
{
    TemplateCache templates(context.templateFolder);
    QList<SubmissionJob> jobs;
    jobs.reserve(engines.size() * pages.size());
    for (const QString &engine : engines) {
        for (const QString &page : pages)
            jobs.append(makeJob(context, templates.get(engine), page, engine));
    }
    sortJobs(jobs);
    return jobs;
}

QList<SubmissionJob> buildSubmissionJobs(
    const JobBuildContext &context, const QList<QPair<QString, QString>> &pageEnginePairs)
{
    TemplateCache templates(context.templateFolder);
    QList<SubmissionJob> jobs;
    jobs.reserve(pageEnginePairs.size());
    for (const auto &[rawPage, rawEngine] : pageEnginePairs) {
        const QString page = rawPage.trimmed();
        const QString engine = rawEngine.trimmed();
        jobs.append(makeJob(context, templates.get(engine), page, engine));
    }
    sortJobs(jobs);
    return jobs;
}
