#include "contactreader.h"

using namespace Qt::StringLiterals;

ContactReader::ContactReader(CrawlCoordinator *coordinator, QObject *parent)
    : CrawlHandler(parent)
    , m_coordinator(coordinator)
{
    coordinator->registerHandler(CrawlPurpose::ContactDataPage, this);
}

ContactReader::~ContactReader() = default;

CrawlTraits ContactReader::crawlTraits() const
{
    CrawlTraits traits;
    traits.onePageOnly = true;
    traits.showsCrawlControls = false;
    return traits;
}

CrawlCoordinator::StartResult ContactReader::start(const QString &address)
{
    using StartResult = CrawlCoordinator::StartResult;
    if (!m_coordinator)
        return StartResult::NotStarted;
    if (address.trimmed().isEmpty()) {
        m_coordinator->showMessage(CrawlCoordinator::Icon::Warning,
            u"Bitte wählen Sie zuerst unter \"Von Seite:\" eine Seite des Projekts aus."_s);
        return StartResult::NotStarted;
    }
    if (m_coordinator->refuseWhileBusy())
        return StartResult::Busy;
    if (!m_coordinator->connectionAvailable())
        return StartResult::NoConnection;
    m_contact.clear();
    m_pageFetched = false;
    m_page = CrawledPage();
    m_address = address;
    if (!m_coordinator->startCrawl(CrawlPurpose::ContactDataPage, address))
        return StartResult::NotStarted;
    m_coordinator->log(u"  Read contact data from "_s + address);
    return StartResult::Started;
}

CrawlDecision ContactReader::handlePage(const CrawledPage &page)
{
    m_page = page;
    return CrawlDecision::Stop;
}

void ContactReader::handleMetaTag(const QString &url, const HtmlMetaTag &tag)
{
    Q_UNUSED(url)
    ContactFromPage read;
    if (!read.readTag(tag.tagType, tag.attrib1, tag.value1, tag.attrib2, tag.value2, tag.attrib3, tag.value3))
        return;
    m_contact.readTag(tag.tagType, tag.attrib1, tag.value1, tag.attrib2, tag.value2, tag.attrib3, tag.value3);
    Q_EMIT contactValuesRead(read.values());
}

void ContactReader::handleEnd(bool unanswered)
{
    m_pageFetched = true;
    if (unanswered && m_coordinator) {
        m_coordinator->showMessage(CrawlCoordinator::Icon::Warning,
            u"Die Seite "_s + m_address + u" konnte nicht geladen werden. Die Kontaktdaten bleiben unverändert."_s);
    }
}
