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
    // "$" marks addresses built by scripts; they are no links a visitor follows.
    if (url.contains(u'$') || !PageCollection::qualifiesAsPage(url))
        return;
    addLine(u"Broken Link ----- Die URL "_s + url + u" wird nicht gefunden! (Quelle: "_s + referrer + u")"_s);
    m_broken.append(url);
    countSecond();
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
