#include "pagecollection.h"

#include "core/app/programinfo.h"
#include "core/spider/punycode.h"
#include "core/spider/urlutil.h"

using namespace Qt::StringLiterals;

namespace {

bool hasScheme(const QString &lowerLine)
{
    return lowerLine.contains(u"http://"_s) || lowerLine.contains(u"https://"_s);
}

} // namespace

PageCollection::PageCollection(CrawlCoordinator *coordinator, QObject *parent)
    : CrawlHandler(parent)
    , m_coordinator(coordinator)
{
    coordinator->registerHandler(CrawlPurpose::CollectPages, this);
}

PageCollection::~PageCollection() = default;

void PageCollection::setCurrentSiteAddress(const QString &address)
{
    if (address == m_siteAddress)
        return;
    m_siteAddress = address;
    Q_EMIT currentSiteAddressChanged(address);
}

void PageCollection::setCollectedList(const QStringList &lines)
{
    m_collected = lines;
    Q_EMIT collectedListChanged(m_collected);
}

QString PageCollection::missingSchemeMessage()
{
    return u"Sie haben vergessen \"http://\" bzw. \"https://\" vor die Webseite zu schreiben!"_s;
}

bool PageCollection::qualifiesAsPage(const QString &url)
{
    const QString upper = url.toUpper();
    static const QStringList pageExtensions = { u".HTM"_s, u".SHTM"_s, u".PHP"_s, u".ASP"_s, u".CFM"_s, u".JSP"_s };
    for (const QString &extension : pageExtensions) {
        if (upper.contains(extension))
            return true;
    }
    if (url.endsWith(u'/'))
        return true;
    const QStringList parts = url.split(u'/');
    return parts.size() >= 2 && !parts.last().contains(u'.');
}

CrawlCoordinator::StartResult PageCollection::startCollection()
{
    using StartResult = CrawlCoordinator::StartResult;
    if (!m_coordinator)
        return StartResult::NotStarted;
    if (m_coordinator->refuseWhileBusy())
        return StartResult::Busy;
    if (!m_coordinator->connectionAvailable())
        return StartResult::NoConnection;
    m_coordinator->requestStatisticsDisplay();
    if (!m_coordinator->startCrawl(CrawlPurpose::CollectPages, m_siteAddress))
        return StartResult::NotStarted;
    m_coordinator->log(u" "_s + m_siteAddress + u" added with subpages to program"_s);
    return StartResult::Started;
}

PageCollection::AddResult PageCollection::addSinglePage(const QString &address)
{
    setCollectedList({ address });
    const AddResult result = addToProject();
    if (result == AddResult::Added && m_coordinator)
        m_coordinator->log(u" "_s + address + u" added to program"_s);
    return result;
}

PageCollection::AddResult PageCollection::addToProject()
{
    if (m_collected.isEmpty())
        return AddResult::Nothing;
    const auto message = [this](CrawlCoordinator::Icon icon, const QString &caption, const QString &text) {
        if (m_coordinator)
            m_coordinator->showMessage(icon, caption, text);
    };
    if (!m_projectPages.isOpen || !m_projectPages.add || !m_projectPages.isOpen()) {
        message(CrawlCoordinator::Icon::Error,
            programTitle(),
            u"Es ist kein Projekt geöffnet. Bitte legen Sie zuerst ein Projekt an oder öffnen Sie "
            u"eines."_s);
        return AddResult::NoProject;
    }

    bool valid = true;
    for (const QString &line : std::as_const(m_collected)) {
        const QString lower = line.toLower().trimmed();
        if (!lower.isEmpty() && !hasScheme(lower))
            valid = false;
    }
    QString last = m_collected.last().toLower().trimmed();
    if (last.endsWith(u'/')) {
        last.chop(1);
        setCurrentSiteAddress(last);
    }
    if (valid && last.count(u'/') < 3) {
        const QString prefix = last.toUpper().contains(u"HTTPS:"_s) ? u"https://"_s : u"http://"_s;
        QString host = last;
        if (const qsizetype at = host.indexOf(prefix); at >= 0)
            host.remove(at, prefix.size());
        const DomainEncodeResult encoded = DomainEncode(host);
        if (!encoded.ok()) {
            message(CrawlCoordinator::Icon::Error, programTitle(), encoded.error);
            return AddResult::RefusedHost;
        }
        if (encoded.ascii != host) {
            message(CrawlCoordinator::Icon::Error,
                u"Fehler"_s,
                u"Achtung die von Ihnen angegeben URL "_s + last
                    + u" enthält Sonderzeichen und wird nach der IDN-Richtlinie zu "_s + prefix + encoded.ascii
                    + u" umkonvertiert!"_s);
            setCurrentSiteAddress(prefix + encoded.ascii);
        }
    }

    AddResult result = AddResult::Added;
    if (!valid) {
        message(CrawlCoordinator::Icon::Error, programTitle(), missingSchemeMessage());
        result = AddResult::MissingScheme;
    } else {
        // Every road into the project (typed field, address list, crawl) ends here, so this is
        // where an address that would act as markup in a report is stopped.
        QStringList accepted;
        QStringList refused;
        for (const QString &line : std::as_const(m_collected)) {
            if (line.trimmed().isEmpty())
                continue;
            (isProjectAddress(line) ? accepted : refused).append(line);
        }
        if (!accepted.isEmpty())
            m_projectPages.add(accepted);
        if (!refused.isEmpty()) {
            message(CrawlCoordinator::Icon::Error, programTitle(), refusedAddressesMessage(refused));
            result = AddResult::RefusedLines;
        }
    }
    setCollectedList({});
    return result;
}

bool PageCollection::siteAddressMatches(const QString &address) const
{
    const QString site = m_siteAddress;
    const QString candidates[] = { site, site + u'/', u"http://"_s + site, u"http://"_s + site + u'/' };
    for (const QString &candidate : candidates) {
        if (address.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void PageCollection::handleStart(const QString &address)
{
    m_refusedThisRun = false;
    setCollectedList({ address });
}

CrawlDecision PageCollection::handlePage(const CrawledPage &page)
{
    const QString &url = page.url;
    if (qualifiesAsPage(url) && !siteAddressMatches(url) && !url.trimmed().isEmpty()) {
        m_collected.append(url);
        Q_EMIT collectedListChanged(m_collected);
    }
    return m_collected.size() >= m_pageLimit ? CrawlDecision::Stop : CrawlDecision::Continue;
}

void PageCollection::handleStop(bool byUser)
{
    Q_UNUSED(byUser)
    // What was gathered goes into the project at once; the end of the run adds nothing more.
    if (addToProject() == AddResult::RefusedHost)
        m_refusedThisRun = true;
}

void PageCollection::handleEnd(bool unanswered)
{
    if (m_refusedThisRun)
        return;
    const QString start = m_collected.value(0);
    // A refused host keeps the list; the buttons still come back so the user can correct
    // the address and try again.
    if (addToProject() == AddResult::Added && unanswered && m_coordinator) {
        m_coordinator->showMessage(CrawlCoordinator::Icon::Warning,
            programTitle(),
            u"Die Webseite "_s + start
                + u" hat nicht geantwortet; es wurden keine Unterseiten gefunden. Die Startadresse "
                  u"wurde dem Projekt trotzdem hinzugefügt."_s);
    }
}
