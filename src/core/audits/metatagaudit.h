#pragma once

#include "core/audits/siteaudit.h"

/// "Metatag Analyse": the title, description and keywords of every page of the site.
class MetaTagAudit final : public SiteAudit
{
    Q_OBJECT

public:
    using SiteAudit::SiteAudit;

protected:
    void reset() override { m_lastPage.clear(); }
    void tagFound(const QString &url, const HtmlMetaTag &tag) override;
    void runEnded() override;

private:
    QString m_lastPage;
};
