#pragma once

#include "core/collection/crawlcoordinator.h"
#include "core/collection/crawlhandler.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

/// "Seite(n) hinzufügen": collecting a site's pages for the open project and adding them to
/// it. It serves the purpose CollectPages of the coordinator it is built on: the pages of
/// that crawl qualify for the collected list until the page limit is reached, and the list
/// goes into the project when the run stops or ends.
class PageCollection final : public CrawlHandler
{
    Q_OBJECT

public:
    enum class AddResult {
        Nothing, ///< the collected list was empty
        Added,
        MissingScheme, ///< a line without "http://" or "https://": nothing added, list emptied
        RefusedHost, ///< DomainEncode refused the host: nothing added, list kept
        NoProject, ///< no project is open: nothing added, list kept
        /// Lines that are no http/https address with a host were refused and named to the
        /// user; the other lines were added. List emptied.
        RefusedLines,
    };
    /// Where add-to-project puts the pages: the open project's records.
    struct ProjectPages
    {
        std::function<bool()> isOpen;
        std::function<void(const QStringList &addresses)> add;
    };

    /// Registers itself with the coordinator for CollectPages.
    explicit PageCollection(CrawlCoordinator *coordinator, QObject *parent = nullptr);
    ~PageCollection() override;

    void setProjectPages(ProjectPages pages) { m_projectPages = std::move(pages); }

    /// The address the user last entered (`URLEdit`).
    QString currentSiteAddress() const { return m_siteAddress; }
    void setCurrentSiteAddress(const QString &address);
    /// How many addresses a collection may gather, start address included (`MaxPagesEdit`).
    int pageLimit() const { return m_pageLimit; }
    void setPageLimit(int limit) { m_pageLimit = limit; }
    /// The collected addresses (`ErgMemo`); line 1 is the start address.
    QStringList collectedList() const { return m_collected; }
    void setCollectedList(const QStringList &lines);

    static QString missingSchemeMessage();
    /// An address worth collecting: a known page extension, a final "/", or a last path
    /// part without ".".
    static bool qualifiesAsPage(const QString &url);

    /// "Seite mit Unterseiten hinzufügen" after the address check: when the connection is
    /// there, a crawl of the current site address collects up to pageLimit() addresses and
    /// adds them to the project when it ends.
    CrawlCoordinator::StartResult startCollection();
    /// "Seite hinzufügen": the address alone is added to the project.
    AddResult addSinglePage(const QString &address);
    /// Add-to-project on the collected list.
    AddResult addToProject();

    void handleStart(const QString &address) override;
    CrawlDecision handlePage(const CrawledPage &page) override;
    void handleStop(bool byUser) override;
    void handleEnd(bool unanswered) override;

Q_SIGNALS:
    void collectedListChanged(const QStringList &lines);
    void currentSiteAddressChanged(const QString &address);

private:
    bool siteAddressMatches(const QString &address) const;

    QPointer<CrawlCoordinator> m_coordinator;
    ProjectPages m_projectPages;
    QString m_siteAddress;
    int m_pageLimit = 10;
    QStringList m_collected;
    bool m_refusedThisRun = false;
};
