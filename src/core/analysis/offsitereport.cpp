#include "core/analysis/offsitereport.h"

#include "core/analysis/lookuptext.h"
#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"

#include <QFile>
#include <QLocale>
#include <QUrl>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString NotAvailable = u"Daten nicht verfügbar!"_s;
const QString NoEntries = u"Keine Einträge vohanden!"_s;
constexpr qint64 Beyond = std::numeric_limits<qint64>::max();

// One range of a figure with its verdict and the points it gives its section.
struct Band
{
    qint64 low;
    qint64 high;
    QString verdict;
    int points;
};

QString verdict(const QString &text)
{
    return u"<b>Bewertung:</b> "_s + text + u"<br><br>"_s;
}

qint64 numberOf(const QString &text)
{
    const QString digits = Lookup::DigitsOnly(text);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : Beyond; // more digits than fit: as large as it gets
}

QString grouped(qint64 value)
{
    return ReportNumber(value);
}

const Band *bandFor(const QList<Band> &bands, qint64 value)
{
    for (const Band &band : bands) {
        if (value >= band.low && value <= band.high)
            return &band;
    }
    return nullptr;
}

QString figureLine(const QString &label, const QString &figure, const QString &verdictText)
{
    return u"<font size=\"+1\">"_s + label + figure + u"</font><br><br>"_s + verdictText;
}

qint64 addCapped(qint64 a, qint64 b)
{
    return (b > 0 && a > Beyond - b) ? Beyond : a + b;
}

qint64 mulCapped(qint64 value, qint64 factor)
{
    return value > Beyond / factor ? Beyond : value * factor;
}

class Writer
{
public:
    Writer(const OffsiteFigures &figures, OffsiteReport &report)
        : m_figures(figures)
        , m_report(report)
    { }

    // A number figure with ranges. `visibilityFactor` 0 adds nothing to the total.
    void number(Metric metric,
        const QString &label,
        const QList<Band> &bands,
        qint64 visibilityFactor,
        const QString &prefix = QString(),
        const QString &suffix = QString())
    {
        const LookupResult result = taken(metric);
        if (!result.available) {
            line(figureLine(label, NotAvailable, QString()));
            return;
        }
        const qint64 value = numberOf(result.text);
        const Band *band = bandFor(bands, value);
        line(figureLine(label, prefix + grouped(value) + suffix, band ? verdict(band->verdict) : QString()));
        if (band)
            m_score += band->points;
        addVisibility(value, visibilityFactor);
    }

    // A text figure: written as it came (or "Keine Einträge vohanden!"), judged by its value.
    void text(Metric metric, const QString &label, const QList<Band> &bands, bool allDigitsOnly)
    {
        const LookupResult result = taken(metric);
        if (!result.available) {
            line(figureLine(label, NotAvailable, QString()));
            return;
        }
        const QString shown = result.text.isEmpty() ? NoEntries : ReportText(result.text);
        qint64 value = 0;
        bool digits = !result.text.isEmpty();
        for (const QChar c : result.text)
            digits = digits && c.isDigit();
        if (digits || !allDigitsOnly)
            value = result.text.isEmpty() ? 0 : numberOf(result.text);
        const Band *band = bandFor(bands, value);
        line(figureLine(label, shown, band ? verdict(band->verdict) : QString()));
        if (band)
            m_score += band->points;
        addVisibility(value, 1);
    }

    // A figure shown without points; `obtained` and `empty` pick the verdict.
    void plain(Metric metric, const QString &label, const QString &whenFound, const QString &whenEmpty)
    {
        const LookupResult result = taken(metric);
        if (!result.available) {
            line(figureLine(label, NotAvailable, QString()));
            return;
        }
        if (result.text.isEmpty())
            line(figureLine(label, NotAvailable, whenEmpty));
        else
            line(figureLine(label, ReportText(result.text), whenFound));
    }

    LookupResult taken(Metric metric)
    {
        ++m_report.lookups;
        const LookupResult result = m_figures.result(metric);
        if (!result.available)
            ++m_report.unavailable;
        return result;
    }

    void addVisibility(qint64 value, qint64 factor)
    {
        if (factor <= 0)
            return;
        m_report.visibilityMeasured = true;
        m_report.visibility = addCapped(m_report.visibility, mulCapped(value, factor));
    }

    void line(const QString &text) { m_report.lines << text; }
    void points(int p) { m_score += p; }
    int closeSection()
    {
        const int score = m_score;
        m_report.sectionScores << score;
        m_score = 0;
        return score;
    }
    int score() const { return m_score; }

private:
    const OffsiteFigures &m_figures;
    OffsiteReport &m_report;
    int m_score = 0;
};

void sectionHead(QStringList &lines, const QString &tableTag, const QString &title)
{
    lines << tableTag << u"\t\t\t\t\t<TR><TH><BIG>"_s + title + u"</BIG></TH></TR>"_s
          << u"\t\t\t\t\t<TR valign=\"top\"><TD>"_s;
}

const QString FirstTable = u"\t\t<TABLE id=custom>"_s;
const QString NextTable = u"\t\t<TABLE ID=CUSTOM>"_s;
const QString WideTable = u"\t<TABLE ID=CUSTOM>"_s;

QString finalVerdict(const OffsiteReport &report)
{
    const QString head = u"<b>Gesamtbewertung:</b><br><br>"_s;
    if (!report.visibilityMeasured) {
        return head
            + u"Für eine Gesamtbewertung liegen keine Daten vor: Keiner der Dienste, die die Verbreitung "
              "Ihrer Seite messen, lieferte ein Ergebnis. Prüfen Sie Ihre Internetverbindung und "
              "die Einstellungen der Abfragedienste und starten Sie die Analyse erneut."_s;
    }
    const qint64 v = report.visibility;
    if (v <= 1199) {
        return head
            + u"Ihre Seite weist leider eine nur mangelhafte Verlinkung und Verbreitung im Internet auf. "
              "Tragen Sie Ihre Seite in Suchmaschinen und Webverzeichnisse ein und sorgen Sie für "
              "Links von themenverwandten Seiten."_s;
    }
    if (v <= 7499) {
        return head
            + u"Ihre Seite ist noch nicht ideal optimiert und weisst auch nur eine geringe Verbreitung im "
              "Internet auf. Mehr Einträge und eingehende Links werden Ihre Sichtbarkeit deutlich "
              "verbessern."_s;
    }
    if (v <= 24999) {
        return head
            + u"Ihre Webseite weisst schon passable Einträge in den grossen Suchmaschinen auf. Bauen Sie "
              "Ihre Verlinkung weiter aus, um die Sichtbarkeit zu steigern."_s;
    }
    if (v <= 99999) {
        return head
            + u"Ihre Webseite scheint eine recht gute Verbreitung im Netz zu haben, die Suchmaschinen "
              "kennen viele Ihrer Seiten und Links."_s;
    }
    if (v <= 199999) {
        return head
            + u"Ihre Webseite scheint eine hohe Verbreitung im Netz zu haben, Ihre Seite ist in den "
              "Suchmaschinen sehr gut vertreten."_s;
    }
    return head
        + u"Diese Webseite hat eine extrem hohe Sichtbarkeit in Suchmaschinen. Pflegen Sie Ihre Inhalte "
          "und Links weiter so sorgfältig."_s;
}

} // namespace

QList<Metric> offsiteMetrics()
{
    return { Metric::GoogleSiteCount,
        Metric::GoogleLinkCount,
        Metric::GoogleCacheDate,
        Metric::PageRank,
        Metric::GooglePlusLinks,
        Metric::BingSiteCount,
        Metric::WotReputation,
        Metric::YandexSiteCount,
        Metric::BaiduSiteCount,
        Metric::GooglePluses,
        Metric::PinterestPins,
        Metric::StumbleUponViews,
        Metric::DmozEntries,
        Metric::WikipediaMentions,
        Metric::TwitterMentions,
        Metric::FacebookMentions,
        Metric::AlexaRank,
        Metric::TechnoratiMentions,
        Metric::DomainAge,
        Metric::W3CErrorCount };
}

int offsiteLookupCount()
{
    return static_cast<int>(offsiteMetrics().size()) + 1;
}

QString offsiteMetricInput(Metric metric, const QString &address)
{
    const QString site = Lookup::SiteText(address);
    const QString bare = Lookup::SiteTextWithoutWww(address);
    switch (metric) {
    case Metric::PageRank:
    case Metric::BingSiteCount:
    case Metric::WotReputation:
    case Metric::DmozEntries:
    case Metric::TwitterMentions:
    case Metric::FacebookMentions:
    case Metric::TechnoratiMentions:
    case Metric::CompeteRank:
    case Metric::KledyMentions:
    case Metric::YiggMentions:
    case Metric::MisterWongMentions:
        return bare;
    case Metric::AlexaRank:
        return Lookup::HostOfSite(bare);
    case Metric::DomainAge:
        // Registration records know the registered name in its ASCII form.
        return QString::fromLatin1(QUrl::toAce(Lookup::HostOfSite(bare)));
    case Metric::GooglePluses:
        return u"http://"_s + site;
    case Metric::PinterestPins:
        return site.toLower().contains(u"http"_s) ? site : u"http://"_s + site;
    case Metric::WikipediaMentions:
        return site.toLower();
    case Metric::W3CErrorCount: {
        const bool secure = address.trimmed().startsWith(u"https://"_s, Qt::CaseInsensitive);
        return (secure ? u"https://"_s : u"http://"_s) + site;
    }
    default:
        return site;
    }
}

OffsiteReport BuildOffsiteReport(
    const QString &address, const OffsiteFigures &figures, const QString &programFolder, bool asBar, const QDate &today)
{
    OffsiteReport report;
    Writer w(figures, report);
    QStringList &lines = report.lines;
    const QString siteBare = Lookup::SiteTextWithoutWww(address);

    WriteReportHead(lines, programFolder, u"Erweiterter Analysebericht für "_s + ReportText(siteBare), true, today);
    lines << u"<table width=\"100%\" border=\"0\"><tr valign=\"top\">"_s << u"<td width=\"33%\">"_s;

    // GOOGLE
    sectionHead(lines, FirstTable, u"GOOGLE"_s);
    w.number(Metric::GoogleSiteCount,
        u"Seiten im Index: "_s,
        { { 1,
              19,
              u"Ihre Seite hat eine geringe Sichtbarkeit in Google&copy;. Sorgen Sie für mehr eigene Inhalte und "
              "dafür, dass alle Unterseiten verlinkt und erreichbar sind."_s,
              10 },
            { 21,
                499,
                u"Ihre Seite hat eine mittlere Sichtbarkeit in Google&copy;. Mit weiteren guten Inhalten lässt "
                "sich die Zahl der Seiten im Index noch steigern."_s,
                20 },
            { 501,
                Beyond,
                u"Ihre Seite hat eine hohe Sichtbarkeit in Google&copy;. Halten Sie Ihre Inhalte aktuell."_s,
                35 } },
        1);
    w.number(Metric::GoogleLinkCount,
        u"eingehende Links: "_s,
        { { 1,
              9,
              u"Ihre Seite hat nur eine geringe Anzahl eingehender Links. Links von themenverwandten Seiten "
              "gehören zu den wichtigsten Rankingfaktoren."_s,
              10 },
            { 11,
                299,
                u"Ihre Seite hat eine mittlere Anzahl eingehender Links. Weitere Links von themenverwandten "
                "Seiten stärken Ihre Position."_s,
                20 },
            { 301,
                Beyond,
                u"Ihre Seite hat eine große Anzahl eingehender Links. Achten Sie weiter auf die Qualität "
                "der verlinkenden Seiten."_s,
                35 } },
        1);
    w.plain(Metric::GoogleCacheDate,
        u"Cache Datum: "_s,
        verdict(u"An diesem Datum wurde die Seite letzmalig in den Google Cache aufgenommen und indexiert! Je "
                "aktueller das Datum, desto öfter wird Ihre Seite besucht."_s),
        verdict(u"Diese Seite scheint sich nicht im Google Cache zu befinden! Prüfen Sie, ob Ihre Seite für "
                "Suchmaschinen erreichbar ist."_s));
    {
        const LookupResult rank = w.taken(Metric::PageRank);
        const QString label = u"PageRank® (seit 2013 kein Rankingfaktor mehr): "_s;
        if (!rank.available) {
            lines << figureLine(label, NotAvailable, QString());
        } else {
            const qint64 value = numberOf(rank.text);
            QString text;
            if (value <= 2)
                text = u"Der PageRank&copy; Ihrer Seite ist relativ niedrig. Mehr Links von angesehenen Seiten heben "
                       "ihn an."_s;
            else if (value <= 5)
                text = u"Ihr PageRank&copy; ist recht respektabel. Ihre Seite wird von anderen Seiten gut verlinkt."_s;
            else
                text = u"Ihre Seite hat einen guten PageRank&copy;, sie wird von vielen angesehenen Seiten "
                       "verlinkt."_s;
            lines << figureLine(label, u"Rank: "_s + QString::number(value), verdict(text));
            w.addVisibility(value, 100);
        }
    }
    w.number(Metric::GooglePlusLinks,
        u"Links aus Google&copy; Plus: "_s,
        { { 0, 9, u"Ihre Seite hat keine oder nur eine geringe Anzahl eingehender Links aus Google Plus."_s, 14 },
            { 11, 299, u"Ihre Seite hat eine mittlere Anzahl eingehender Links aus Google Plus."_s, 30 },
            { 301, Beyond, u"Ihre Seite hat eine große Anzahl eingehender Links von Google Plus."_s, 50 } },
        1);
    lines << CreateCompleteStatus(u"Google Gesamtbewertung"_s, w.closeSection(), asBar);
    lines << u"</TD></TR></TABLE>"_s << u"</TD><Td width=\"33%\">"_s;

    // BING
    sectionHead(lines, NextTable, u"BING/MSN/LIVE&copy;"_s);
    w.number(Metric::BingSiteCount,
        u"Seiten in Bing/MSN/Live&copy;: "_s,
        { { 0,
              19,
              u"Ihre Seite hat eine geringe Sichtbarkeit in Bing&copy;. Melden Sie Ihre Seite bei Bing an."_s,
              25 },
            { 21, 499, u"Ihre Seite hat eine mittlere Sichtbarkeit in Bing&copy;."_s, 50 },
            { 501, Beyond, u"Ihre Seite hat eine hohe Sichtbarkeit in Bing&copy;."_s, 100 } },
        1);
    lines << CreateCompleteStatus(u"Bing Gesamtbewertung"_s, w.closeSection(), asBar);
    lines << u"  </TD></TR></TABLE><br>"_s;

    // SEITENREPUTATION
    sectionHead(lines, NextTable, u"SEITENREPUTATION"_s);
    w.text(Metric::WotReputation,
        u"Reputation bei Web of Trust: "_s,
        { { 0, 19, u"Ihre Seite hat eine schlechte Reputation bei Web of Trust!"_s, 10 },
            { 21, 59, u"Ihre Seite hat eine mittlere Reputation bei Web of Trust."_s, 50 },
            { 62, Beyond, u"Ihre Seite hat eine gute Reputation bei Web of Trust."_s, 100 } },
        false);
    lines << CreateCompleteStatus(u"Reputation Gesamtbewertung"_s, w.closeSection(), asBar);
    lines << u"  </TD></TR></TABLE><BR>"_s;

    // AUSLÄNDISCHE SUMA´s
    sectionHead(lines, NextTable, u"AUSLÄNDISCHE SUMA´s"_s);
    w.number(Metric::YandexSiteCount, u"Seiten in Yandex (Rußland):</font> "_s, { { 0, Beyond, QString(), 0 } }, 0);
    // The foreign engines are only described, never judged.
    lines.last().replace(u"<b>Bewertung:</b> <br><br>"_s,
        u"<b>Keine Bewertung:</b> Yandex ist der Suchmaschinenplatzhirsch in Russland. Wenn Sie Besucher aus "
        "Russland ansprechen, sollte Ihre Seite dort gut vertreten sein.<br><br>"_s);
    w.number(Metric::BaiduSiteCount, u"Seiten in BaiDu (China):</font>"_s, { { 0, Beyond, QString(), 0 } }, 0);
    lines.last().replace(u"<b>Bewertung:</b> <br><br>"_s,
        u"<b>Keine Bewertung:</b> BaiDu ist meistverwendete Suchmaschine in China. Für Besucher aus China ist ein "
        "Eintrag dort unverzichtbar.<br><br>"_s);
    w.closeSection();
    report.sectionScores.removeLast(); // no rating of its own
    lines << u"  </TD></TR></TABLE></TD><td width=\"33%\">"_s;

    // SOCIAL MEDIA
    sectionHead(lines, NextTable, u"SOCIAL MEDIA ANALYSE:"_s);
    lines << u"<b>ACHTUNG</b> Diese Ergebnisse wirken sich (noch) nicht direkt auf die Suchmaschinenpositionen aus. "
             "Sie zeigen aber, wie oft Ihre Seite in sozialen Netzwerken empfohlen wird.<br><br>"_s;
    w.text(Metric::GooglePluses,
        u"Google&copy; Pluses: "_s,
        { { 0, 9, u"Ihre Seite hat nur eine geringe Anzahl Plus-Markierungen bei Google."_s, 7 },
            { 11, 299, u"Ihre Seite hat einen mittleren Wert an Google Plus Markierungen."_s, 13 },
            { 301, Beyond, u"Ihre Seite hat eine große Anzahl von Plus-Markierungen bei Google."_s, 25 } },
        true);
    w.text(Metric::PinterestPins,
        u"Pinterest Pins: "_s,
        { { 0, 19, u"Ihre Seite sehr wenig gepint."_s, 2 },
            { 20, 99, u"Ihre Seite hat eine mittlere Rate an Pins bei Pinterest."_s, 7 },
            { 100, Beyond, u"Ihre Seite hat viele Erwähnungen bei Pinterest."_s, 15 } },
        false);
    w.text(Metric::StumbleUponViews,
        u"StumbleUpon Recommends: "_s,
        { { 0, 24, u"Ihre Seite hat eine geringe Empfehlungsrate bei StumbleUpon."_s, 2 },
            { 25, 249, u"Ihre Seite hat eine mittlere Empfehlungsrate bei StumbleUpon."_s, 8 },
            { 250, Beyond, u"Ihre Seite hat eine hohe Empfehlungsrate bei StumbleUpon."_s, 15 } },
        false);
    lines << CreateCompleteStatus(u"Social Media Gesamtbewertung"_s, w.closeSection(), asBar);
    lines << u"  </TD></TR></TABLE></td></TR><TR valign=\"top\"><TD width=\"33%\">"_s;

    // WEBVERZEICHNISSE UND SOZIALE MEDIEN
    sectionHead(lines, NextTable, u"WEBVERZEICHNISSE UND SOZIALE MEDIEN"_s);
    w.number(Metric::DmozEntries,
        u"Einträge in DMOZ: "_s,
        { { 0, 0, u"Sie haben keinen Eintrag bei DMOZ!"_s, 5 },
            { 1,
                2,
                u"Sie haben bereits einen Eintrag bei DMOZ, weitere Einträge in passenden Kategorien stärken Ihre "
                "Seite."_s,
                10 },
            { 3, Beyond, u"Sie haben bereits mehrere Einträge bei DMOZ."_s, 25 } },
        100);
    w.number(Metric::WikipediaMentions,
        u"Einträge in Wikipedia: "_s,
        { { 0, 0, u"Sie haben keinen Eintrag bei Wikipedia."_s, 5 },
            { 1, 1, u"Sie haben bereits einen Eintrag in Wikipedia, das spricht für die Bedeutung Ihrer Seite."_s, 10 },
            { 3, Beyond, u"Sie haben bereits mehrere Einträge in Wikipedia."_s, 25 } },
        10);
    w.number(Metric::TwitterMentions,
        u"Backlinks in Twitter&copy;: "_s,
        { { 0, 0, u"Ihre URL wird scheinbar auf Twitter nicht erwähnt."_s, 5 },
            { 1,
                9,
                u"Ihre URL wird bereits auf Twitter erwähnt, weitere Erwähnungen machen Ihre Seite bekannter."_s,
                10 },
            { 11, Beyond, u"Sie haben bereits mehrere Erwähnungen bei Twitter."_s, 25 } },
        10);
    lines << u"<b>Hinweis:</b> Durch die Verwendung des nofollow-Attributs weist Twitter die Suchmaschinen zwar an "
             "diese Links nicht weiterzuverfolgen, Erwähnungen tragen aber trotzdem zur Bekanntheit Ihrer Seite "
             "bei.<br><br>"_s;
    w.number(Metric::FacebookMentions,
        u"Backlinks von Facebook&copy;: "_s,
        { { 0, 0, u"Ihre URL wird scheinbar auf Facebook nicht erwähnt."_s, 5 },
            { 1,
                20,
                u"Ihre URL wird bereits auf Facebook erwähnt, weitere Erwähnungen machen Ihre Seite bekannter."_s,
                10 },
            { 21, Beyond, u"Sie haben bereits mehrere Erwähnungen bei Facebook."_s, 25 } },
        10);
    lines << CreateCompleteStatus(u"Webverzeichnisse Gesamtbewertung"_s, w.closeSection(), asBar);
    lines << u"  </TD></TR></TABLE></TD><Td width=\"33%\">"_s;

    // VERSCHIEDENES
    sectionHead(lines, WideTable, u"VERSCHIEDENES"_s);
    w.number(Metric::AlexaRank,
        u"Alexa® Traffic Rank: "_s,
        { { 1, 19999, u"Ihre Seite hat ein sehr gutes Ranking in Alexa!"_s, 66 },
            { 20001, 149999, u"Ihre Seite hat einen relativ guten Traffic Rank bei Alexa."_s, 35 },
            { 150001, Beyond, u"Ihre Seite hat wenig Traffic Rank laut Alexa."_s, 15 } },
        0);
    w.number(Metric::TechnoratiMentions,
        u"Blogverlinkungen lt. Technorati:<br>"_s,
        { { 0, 0, u"Sie haben keine oder wenige Blogeinträge bei Technorati!"_s, 10 },
            { 1,
                9,
                u"Sie haben bereits Blogeinträge bei Technorati, weitere Blogeinträge verbessern Ihre Verbreitung."_s,
                20 },
            { 10, Beyond, u"Sie haben bereits eine gute Anzahl von Blogeinträge bei Technorati."_s, 34 } },
        10,
        QString(),
        u" Bookmarks"_s);
    w.plain(Metric::DomainAge,
        u"Alter Ihrer Domain: <br>"_s,
        verdict(u"Wie sich häufig zeigt profitieren ältere Domains gerade bei Google&copy;. Eine Domain, die schon "
                "lange besteht, genießt mehr Vertrauen als eine neue."_s),
        QString());
    {
        const LookupResult errors = w.taken(Metric::W3CErrorCount);
        const QString label = u"Syntaxüberprüfung:<br>"_s;
        const QString explanation
            = verdict(u"Der offizielle HTML-Validator des W3C-Konsortium ist der wohl strengste Syntaxcheck, "
                      "fehlerfreier Code erleichtert Suchmaschinen das Lesen Ihrer Seite."_s);
        if (!errors.available) {
            lines << figureLine(label, NotAvailable, QString());
        } else {
            const qint64 count = errors.text.isEmpty() ? 0 : numberOf(errors.text);
            if (count > 0) {
                lines << figureLine(
                    label, u"Ihre Seite enthält "_s + grouped(count) + u" Fehler laut W3C-Validator!"_s, explanation);
            } else {
                lines << figureLine(label, u"Ihre Seite scheint keine Fehler zu enthalten!"_s, explanation);
                w.points(33);
            }
        }
    }
    {
        ++report.lookups;
        const QString label = u"<font size=\"+1\">Überprüfung auf Duplicate Content:<br>"_s;
        if (!figures.duplicateContent) {
            ++report.unavailable;
            lines << label + NotAvailable + u"</font><br><br>"_s;
        } else if (*figures.duplicateContent) {
            lines
                << label
                    + u"Achtung!</font><br><br><b>Bewertung:</b> Diese Seite liefert sowohl mit als auch ohne \"www\" "
                      "die gleichen Inhalte zurück. Leiten Sie eine der beiden Adressen dauerhaft (301) auf die andere "
                      "um."_s
                << u"</font><br><br>"_s
                << u"<b>Hinweis:</b> Doppelter Inhalt aufgrund einer Fehlkonfiguration kann zu erheblichen Nachteilen "
                   "in Suchmaschinen führen und sollte auf jeden Fall vermieden werden!<br><br>"_s;
        } else {
            lines << label
                    + u"Alles OK!</font><br><br><b>Bewertung:</b> Diese Seite liefert ohne \"www\" einen anderen "
                      u"Inhalt "
                      "aus als mit. Suchmaschinen sehen hier keinen doppelten Inhalt."_s
                  << u"</font><br><br>"_s;
        }
    }
    lines << CreateCompleteStatus(u"Gesamtbewertung Diverses"_s, w.closeSection(), asBar);
    lines << u"  </TD></TR></TABLE></TD><td width=\"33%\">"_s;

    // ALLGEMEINE HINWEISE
    sectionHead(lines, NextTable, u"ALLGEMEINE HINWEISE"_s);
    lines << u"Die sogenannten OffSite-Faktoren sind mindestens genauso wichtig wie OnSite-Faktoren, denn "
             "Suchmaschinen bewerten eine Seite auch danach, wie sie im übrigen Internet verlinkt und erwähnt wird."_s
          << u"          <BR><BR>"_s
          << u"Diese Analyse der Offsite-Faktoren stellt eine Momentaufnahme zum Analysezeitpunkt dar. Die Werte "
             "der einzelnen Dienste ändern sich laufend; wiederholen Sie die Analyse daher in regelmäßigen "
             "Abständen."_s;
    lines << u"  </TD></TR></TABLE></td></TR><TR><TD width=\"100%\" colspan=\"3\">"_s;

    // ERGEBNIS
    sectionHead(lines, WideTable, u"ERGEBNIS"_s);
    QString result = finalVerdict(report);
    if (report.unavailable > 0) {
        result += u"<br><br>"_s + QString::number(report.unavailable) + u" von "_s + QString::number(report.lookups)
            + (report.unavailable == 1 ? u" Abfragen lieferte keine Daten"_s : u" Abfragen lieferten keine Daten"_s)
            + u" (Dienst abgeschaltet oder nicht erreichbar); sie gehen nicht in die Bewertung ein."_s;
    }
    lines << result;
    lines << u"</TD></TR></TABLE><BR><BR>"_s;
    WriteReportFooter(lines);
    return report;
}

OffsiteAnalysis::OffsiteAnalysis(LookupClient *client, QString programFolder, QString tempFolder, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_programFolder(std::move(programFolder))
    , m_tempFolder(std::move(tempFolder))
{ }

bool OffsiteAnalysis::start(const QString &address, bool asBar)
{
    if (m_running)
        return false;
    m_running = true;
    ++m_run;
    m_address = address.trimmed();
    m_asBar = asBar;
    m_figures = OffsiteFigures();
    Q_EMIT progressChanged(0, OffsiteProgressMaximum);
    runStep(0);
    return true;
}

void OffsiteAnalysis::cancel()
{
    if (!m_running)
        return;
    ++m_run;
    m_running = false;
    m_client->cancel();
}

void OffsiteAnalysis::runStep(int index)
{
    const QList<Metric> metrics = offsiteMetrics();
    const quint64 run = m_run;
    const auto advance = [this, index, run] {
        if (run != m_run)
            return false;
        // The bar has 33 steps and the run fewer lookups: each lookup moves it its share.
        Q_EMIT progressChanged((index + 1) * OffsiteProgressMaximum / offsiteLookupCount(), OffsiteProgressMaximum);
        return true;
    };
    if (index < metrics.size()) {
        const Metric metric = metrics.at(index);
        m_client->lookup(
            metric, offsiteMetricInput(metric, m_address), [this, metric, index, advance](const LookupResult &r) {
                if (!advance())
                    return;
                m_figures.results.insert(metric, r);
                runStep(index + 1);
            });
        return;
    }
    m_client->HasDuplicateContent(Lookup::SiteText(m_address), [this, advance](std::optional<bool> duplicate) {
        if (!advance())
            return;
        m_figures.duplicateContent = duplicate;
        finish();
    });
}

void OffsiteAnalysis::finish()
{
    m_report = BuildOffsiteReport(m_address, m_figures, m_programFolder, m_asBar);
    const QString file = analysisReportFile(m_tempFolder);
    QFile::remove(file);
    QString error;
    const bool saved = SaveReport(file, m_report.lines, &error);
    m_running = false;
    Q_EMIT progressChanged(0, OffsiteProgressMaximum);
    Q_EMIT finished(saved, file, error);
}
