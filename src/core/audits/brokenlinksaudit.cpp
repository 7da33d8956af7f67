#include "brokenlinksaudit.h"

#include "core/collection/pagecollection.h"

using namespace Qt::StringLiterals;

void BrokenLinksAudit::pageReceived(const QString &, const QString &url)
{
    addLine(u"OK: "_s + url);
    countFirst();
}

void BrokenLinksAudit::errorFound(const QString &url, const QString &referrer)
{
    // Named as the page wrote it: a redirect chain's hops are not what the author must mend.
    THttpScan *crawler = scan();
    const QString link = crawler ? crawler->errorLinkUrl() : url;
    const bool file = crawler && crawler->errorIsFile();
    // "$" marks addresses built by scripts; they are no links a visitor follows.
    if (link.contains(u'$') || (!file && !PageCollection::qualifiesAsPage(link)))
        return;
    addLine(u"Broken Link ----- Die URL "_s + link + u" wird nicht gefunden! (Quelle: "_s + referrer + u")"_s);
    m_broken.append(link);
    countSecond();
}

void BrokenLinksAudit::takeCrawler(THttpScan *scan)
{
    scan->setCheckFiles(m_checkFiles);
}

void BrokenLinksAudit::releaseCrawler(THttpScan *scan)
{
    // The crawler serves other purposes next; none of them wants the files fetched.
    scan->setCheckFiles(false);
}

void BrokenLinksAudit::runEnded()
{
    addLine(QString());
    if (!m_broken.isEmpty()) {
        addLine(QString());
        addLine(u"Folgende Brokenlinks wurden gefunden:"_s);
        addLine(QString());
        for (const QString &url : std::as_const(m_broken))
            addLine(url);
        addLine(QString());
    }
    const QString done = u"Fertig: "_s + QString::number(firstCount()) + u" Links sind OK. "_s
        + QString::number(secondCount()) + u" Links sind defekt."_s;
    addLine(done);
    addMessage(done);
    end().saveReportType = u"Broken-Links"_s;
}
