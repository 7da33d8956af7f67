#include "joblist.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString kSeparator = u"æ"_s;
const QString kSpacedSeparator = u" æ "_s;
const QString kPostWithReferer = u"|post|"_s;
const QString kPost = u"|post"_s;
} // namespace

PageData PageData::cutForSubmission() const
{
    return PageData{title.left(80), shortDescription.left(80), longDescription.left(160), keywords.left(80)};
}

QString PageDataEntry::line() const
{
    return page % kSeparator % data.title % kSeparator % data.shortDescription % kSeparator % data.longDescription
        % kSeparator % data.keywords;
}

void PageDataList::add(const QString &page, const PageData &data)
{
    m_entries.append(PageDataEntry{page.trimmed(), data});
}

PageData PageDataList::find(const QString &page) const
{
    const QString wanted = page.trimmed();
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->page == wanted)
            return it->data;
    }
    return PageData{};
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

void splitRequestText(const QString &requestText, QString *address, QString *postMarker, QString *referer)
{
    const int withReferer = requestText.indexOf(kPostWithReferer);
    if (withReferer >= 0) {
        *address = requestText.left(withReferer);
        *postMarker = u"post"_s;
        *referer = requestText.mid(withReferer + kPostWithReferer.size());
    } else if (requestText.endsWith(kPost)) {
        *address = requestText.chopped(kPost.size());
        *postMarker = u"post"_s;
        referer->clear();
    } else {
        *address = requestText;
        postMarker->clear();
        referer->clear();
    }
}

QString makeJobLine(const QString &page, const QString &engine, const QString &requestText)
{
    SubmissionJob job;
    job.page = page;
    job.engine = engine;
    splitRequestText(requestText, &job.displayAddress, &job.postMarker, &job.referer);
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
    std::stable_sort(jobs.begin(), jobs.end(), [](const SubmissionJob &a, const SubmissionJob &b) {
        return QString::compare(a.jobLine(), b.jobLine(), Qt::CaseInsensitive) < 0;
    });
}

QStringList jobLines(const QList<SubmissionJob> &jobs)
{
    QStringList lines;
    lines.reserve(jobs.size());
    for (const SubmissionJob &job : jobs)
        lines.append(job.jobLine());
    return lines;
}
