#pragma once

#include "core/collection/crawlcoordinator.h"
#include "core/collection/crawlhandler.h"
#include "core/projects/contactfrompage.h"

#include <QPointer>
#include <QString>

/// "einlesen starten" on the contact page: fetches one page of the project with the
/// window's first crawler and reads title, description and keywords from its head tags.
/// It serves the purpose ContactDataPage of the coordinator it is built on; the read runs
/// in the background, so the crawl controls stay as they are.
class ContactReader final : public CrawlHandler
{
    Q_OBJECT

public:
    /// Registers itself with the coordinator for ContactDataPage.
    explicit ContactReader(CrawlCoordinator *coordinator, QObject *parent = nullptr);
    ~ContactReader() override;

    /// Starts the read of `address` (the page "Von Seite:" shows).
    CrawlCoordinator::StartResult start(const QString &address);

    /// What the last read found.
    const ContactPageValues &values() const { return m_contact.values(); }
    /// The last read has ended; the page it read is below, with an empty url when no page came.
    bool pageFetched() const { return m_pageFetched; }
    const CrawledPage &fetchedPage() const { return m_page; }

    CrawlTraits crawlTraits() const override;
    CrawlDecision handlePage(const CrawledPage &page) override;
    void handleMetaTag(const QString &url, const HtmlMetaTag &tag) override;
    void handleEnd(bool unanswered) override;

Q_SIGNALS:
    /// Contact data read from the page: the edits to overwrite.
    void contactValuesRead(const ContactPageValues &values);

private:
    QPointer<CrawlCoordinator> m_coordinator;
    ContactFromPage m_contact;
    QString m_address;
    bool m_pageFetched = false;
    CrawledPage m_page;
};
