#pragma once

#include "core/audits/siteaudit.h"

/// "Wettbewerber Analyse": the keyword meta tags of a (competitor's) site, one line each.
/// Its result file holds the single keywords; removeDuplicateKeywords() then tidies it.
class CompetitorKeywordsAudit final : public SiteAudit
{
    Q_OBJECT

public:
    using SiteAudit::SiteAudit;

    /// Every memo line split at ",", each trimmed non-empty part one line of the file.
    bool save(const QString &path, QString *error = nullptr) const override;
    /// "Doppelte Keywörter in der Datei entfernen?" answered yes: rewrites the file sorted
    /// (ignoring case), keeping of lines equal ignoring case and surrounding blanks only the
    /// first, and makes the file's lines the memo.
    bool removeDuplicateKeywords(const QString &path, QString *error = nullptr);

    static const QString &duplicatesQuestion();
    /// The sorted, de-duplicated keyword lines (pure, for the file rewrite).
    static QStringList withoutDuplicates(const QStringList &lines);

protected:
    void pageReceived(const QString &host, const QString &url) override;
    void tagFound(const QString &url, const HtmlMetaTag &tag) override;
    void runEnded() override;
};
