#include "siteaudit.h"

#include "core/text/linefile.h"

using namespace Qt::StringLiterals;

SiteAudit::SiteAudit(QObject *parent)
    : CrawlListener(parent)
{ }

void SiteAudit::begin(THttpScan *scan, const QString &analysisAddress, const QDate &today)
{
    m_memo.clear();
    m_first = 0;
    m_second = 0;
    m_address = analysisAddress;
    m_today = today;
    m_end = AuditEndReport();
    reset();
    Q_EMIT memoReplaced(m_memo);
    attach(scan);
}

bool SiteAudit::save(const QString &path, QString *error) const
{
    return writeLineFile(path, m_memo, error);
}

const QString &SiteAudit::saveQuestion()
{
    static const QString text = u"Ergebnis in eine Datei speichern?"_s;
    return text;
}

void SiteAudit::addLine(const QString &line)
{
    m_memo.append(line);
    Q_EMIT memoLineAdded(line);
}

void SiteAudit::replaceMemo(const QStringList &lines)
{
    m_memo = lines;
    Q_EMIT memoReplaced(m_memo);
}

void SiteAudit::addMessage(const QString &text, AuditMessage::Icon icon)
{
    m_end.messages.append({ icon, text });
}

QString SiteAudit::noTagsMessage(const QString &lead, const QString &address)
{
    return lead + address
        + u"\n\nBitte bauen Sie zur Suchmaschinenoptimierung Metatags in die Seite ein, insofern dies ihre Seite ist!\n"
          u"Benutzen Sie hierzu den Metatag-Generator."_s;
}
