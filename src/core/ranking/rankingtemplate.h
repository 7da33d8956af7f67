#pragma once

#include "core/engines/enginetemplate.h"

#include <QString>
#include <QStringList>

/// One ranking template: the "SETTINGS" section of "Projects/Templates/<engine>.ran". It names
/// the address of an engine's result page with the placeholders KTQKEYWORD (the search term)
/// and KTQPOS (the position number of the page).
struct RankingTemplate
{
    /// The sane ranges of "Offset" and "Step"; a template value outside is refused when read
    /// and the default kept, so no page position can overflow.
    static constexpr int MinOffset = -1000;
    static constexpr int MaxOffset = 100000;
    static constexpr int MaxStep = 1000;

    QString basicUrl;
    /// Put in place of each blank of the search term.
    QString replaceSlashInUrl = QStringLiteral("+");
    /// Put in place of each double quote of the search term.
    QString replaceAnfuehrungszeichen = QStringLiteral("\"");
    /// Added to the position number.
    int offset = 10;
    /// Read for completeness; the query does not use it.
    int startPos = 0;
    /// The factor between two pages' position numbers; 10 unless the template sets it.
    int step = 10;
    /// The template names a "Step" of its own (an engine that numbers its pages, not its
    /// results, sets "Step=1").
    bool hasStep = false;

    /// The position number of page index i (0 = first page): i × factor + Offset, the factor
    /// being the template's Step when it sets a positive one, else 10; held within int.
    int position(int pageIndex) const;
    /// The keys whose values were refused when the template was read ("Offset", "Step").
    QStringList refusedKeys;
};

/// The ranking template files ("*.ran", any case) of the template folder, in the order the
/// folder lists them (by name, without regard to case).
QStringList rankingTemplateFiles(const QString &templateFolder);

/// Reads an engine's ranking template with its defaults; a missing file gives an empty
/// address (whose fetch then fails).
RankingTemplate ReadRankingTemplate(const QString &templateFolder, const QString &engineName);

/// The engine's name as shown: every run of "_" turned into "." ("web_de" shows as "web.de").
QString rankingDisplayName(const QString &engineName);

/// The search term as it goes into a query address: UTF-8 percent-encoding of every character
/// outside the unreserved set (A–Z, a–z, 0–9, "-", ".", "_", "~"), except that each blank
/// becomes the template's ReplaceSlashInURL text and each double quote its
/// ReplaceAnfuehrungszeichen text. "&", "#", "+" and "%" thus never change the query.
QString EncodeRankingTerm(const QString &term, const RankingTemplate &tmpl);

/// The query address of page index i: the first KTQKEYWORD of BasicURL replaced by the encoded
/// term and the first KTQPOS by the position number. Both are found in the template itself,
/// so a term that happens to read "KTQPOS" stays a term.
QString RankingQueryAddress(const RankingTemplate &tmpl, const QString &term, int pageIndex);

/// The site address as the window keeps it: lower-cased, and only its last part after a "/"
/// (runs of "/" count as one; a trailing "/" gives the part before it). `hadScheme` tells
/// whether the text held "//" (a pasted "http://..."), which the window warns about once.
QString reduceSiteAddress(const QString &text, bool *hadScheme = nullptr);

/// "Ranking_" + SafeFileName(project name) + ".html" in the reports folder (ends in "/").
QString rankingReportFile(const QString &reportsFolder, const QString &projectName);
