#include "outgoinglinksaudit.h"

#include "core/spider/urlutil.h"

using namespace Qt::StringLiterals;

QString OutgoingLinksAudit::siteHost(const QString &address)
{
    QString text = address.trimmed();
    const qsizetype scheme = text.indexOf(u"://"_s);
    if (scheme < 0)
        return QString();
    text = text.mid(scheme + 3);
    qsizetype endOfHost = text.size();
    for (const QChar c : { u'/', u'?', u'#' }) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0 && at < endOfHost)
            endOfHost = at;
    }
    QString host = text.left(endOfHost);
    const qsizetype credentials = host.lastIndexOf(u'@');
    if (credentials >= 0)
        host = host.mid(credentials + 1);
    const qsizetype port = host.lastIndexOf(u':');
    if (port >= 0 && !host.endsWith(u']'))
        host.truncate(port);
    host = host.toLower();
    if (host.startsWith(u"www."_s))
        host = host.mid(4);
    return host;
}

bool OutgoingLinksAudit::isOutgoing(const QString &link, const QString &analysisAddress)
{
    const QString lower = link.trimmed().toLower();
    if (!lower.startsWith(u"http://"_s) && !lower.startsWith(u"https://"_s))
        return false;
    QString site = analysisAddress.trimmed();
    if (!site.contains(u"://"_s))
        site = u"http://"_s + site;
    const QString host = siteHost(link);
    return !host.isEmpty() && host != siteHost(site);
}

void OutgoingLinksAudit::linkFound(const HtmlScanLink &link)
{
    if (!isOutgoing(link.urlFound, analysisAddress()))
        return;
    countFirst();
    QString host = link.urlFound.mid(link.urlFound.indexOf(u"://"_s) + 3);
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0)
        host.truncate(slash);
    host = host.toUpper();
    addLine(u"Ausgehender Link auf "_s + link.fromUrl + u": "_s + link.urlFound + u" - Linktyp: "_s + link.typeLink);
    if (!m_domains.contains(host))
        m_domains.append(host);
    setSecondCount(int(m_domains.size()));
}

void OutgoingLinksAudit::runEnded()
{
    if (firstCount() == 0 && secondCount() == 0)
        return;
    addLine(QString());
    const QString done = u"Fertig: "_s + QString::number(firstCount()) + u" Links zu "_s
        + QString::number(secondCount()) + u" unterschiedlichen Domains, gehen von Ihrer Seite aus."_s;
    addLine(done);
    addMessage(done);
    end().saveReportType = u"Ausgehende Links"_s;
}
