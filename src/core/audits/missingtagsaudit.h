#pragma once

#include "core/audits/siteaudit.h"

/// "Fehlende Tags ermitteln": the pages of a site without a title, a description or
/// keywords. Every page received counts, also one whose head holds none of the tags.
class MissingTagsAudit final : public SiteAudit
{
    Q_OBJECT

public:
    using SiteAudit::SiteAudit;

    QStringList withoutTitle() const { return m_noTitle; }
    QStringList withoutDescription() const { return m_noDescription; }
    QStringList withoutKeywords() const { return m_noKeywords; }

protected:
    void reset() override;
    void pageReceived(const QString &host, const QString &url) override;
    void tagFound(const QString &url, const HtmlMetaTag &tag) override;
    void runEnded() override;

private:
    void notePage(const QString &url);

    QString m_lastPage;
    QStringList m_noTitle;
    QStringList m_noDescription;
    QStringList m_noKeywords;
};
