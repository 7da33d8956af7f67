#include "core/analysis/onsiteanalysis.h"

#include "core/analysis/htmlparse.h"

#include "core/analysis/lookupclient.h"
#include "core/analysis/lookuptext.h"
#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"
#include "core/text/linefile.h"

#include "core/net/fetchjob.h"

#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const QByteArray UserAgent = "Mozilla/5.0 (compatible; Quorbit)";

const QString RowOpenLeft
    = u"</big><br></th></tr><tr><td bgcolor=\"#ffffff\" width=\"15%\" colspan=\"1\" align=\"left\" valign=\"top\">"_s;
const QString TechRowSeparator
    = u"</td></tr><tr><td bgcolor=\"#ffffff\" width=\"10%\" colspan=\"1\" align=\"right\" valign=\"top\">"_s;
const QString NoProblems = u"<span class=\"X_good\">Keine Probleme festgestellt!</span><br>"_s;

FetchRequest makeRequest(const QUrl &url, FetchRequest::Method method)
{
    FetchRequest request = FetchRequest::get(url);
    request.method = method;
    request.userAgent = UserAgent;
    return request;
}

bool writeWorkFile(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lines.join(u"\r\n"_s).toUtf8());
    return file.commit();
}

} // namespace

OnsiteAnalysis::OnsiteAnalysis(LookupClient *client,
    QNetworkAccessManager *manager,
    const QString &programFolder,
    const QString &tempFolder,
    QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_manager(manager)
    , m_programFolder(programFolder)
    , m_tempFolder(tempFolder)
{ }

OnsiteAnalysis::~OnsiteAnalysis()
{
    cancel();
}

void OnsiteAnalysis::cancel()
{
    ++m_generation;
    if (m_job)
        m_job->cancel();
    m_job = nullptr;
    if (m_running && m_pendingLookups > 0)
        m_client->cancel();
    m_pendingLookups = 0;
    m_running = false;
}

void OnsiteAnalysis::start(const QString &address, const QString &googleTemplate, const QString &bingTemplate)
{
    cancel();
    m_running = true;
    m_address = address.trimmed();
    m_google = googleTemplate;
    m_bing = bingTemplate;
    m_facts = {};
    m_host.clear();
    m_requestHeader.clear();
    m_textLines.clear();
    m_language.clear();
    m_textWords = 0;
    m_favicon = m_severalTitles = m_deprecatedTags = m_usesCss = m_tableLayout = m_generatorMarker = false;
    m_rank.clear();
    m_rankAvailable = m_rankAsked = false;
    m_w3cErrors.clear();
    m_domainAge.clear();

    m_url = QUrl(m_address, QUrl::StrictMode);
    const QString scheme = m_url.scheme().toLower();
    if (!m_url.isValid() || m_url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s)) {
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == m_generation)
                    finish(false, u"Die Adresse \""_s + m_address + u"\" ist keine gültige Internetadresse."_s);
            },
            Qt::QueuedConnection);
        return;
    }
    // The status table shows the request as it went out.
    const QString path = m_url.path(QUrl::FullyEncoded).isEmpty() ? u"/"_s : m_url.path(QUrl::FullyEncoded);
    m_requestHeader << u"GET "_s + path + (m_url.hasQuery() ? u"?"_s + m_url.query(QUrl::FullyEncoded) : QString())
            + u" HTTP/1.1"_s
                    << u"Host: "_s + m_url.host(QUrl::EncodeUnicode)
            + (m_url.port() > 0 ? u":"_s + QString::number(m_url.port()) : QString())
                    << u"User-Agent: "_s + QString::fromLatin1(UserAgent);
    m_job = FetchJob::start(m_manager,
        makeRequest(m_url, FetchRequest::Method::Get),
        FetchPolicies::analysisPage(),
        this,
        [this](const FetchResult &page) { onPage(page); });
}

void OnsiteAnalysis::onPage(const FetchResult &page)
{
    m_job = nullptr;
    if (page.error == FetchResult::Error::HttpError) {
        finish(false,
            u"Die Seite "_s + m_address + u" antwortet mit dem Status "_s + QString::number(page.status)
                + u" und kann nicht analysiert werden."_s);
        return;
    }
    if (!page.ok()) {
        finish(false, u"Die Seite "_s + m_address + u" konnte nicht geladen werden:\n"_s + page.reason);
        return;
    }
    if (page.body.trimmed().isEmpty()) {
        finish(false, u"Die Seite "_s + m_address + u" ist leer und kann nicht analysiert werden."_s);
        return;
    }
    // A redirect leads the analysis to the page that was delivered.
    m_url = page.finalUrl;
    m_host = m_url.host();

    // The analyses' own reading: the declared charset, plus the repair of umlauts read as two
    // characters on pages decoded as Windows-1252.
    const QString html = Onsite::DecodePage(page.body, page.contentType);
    const QStringList source = html.split(QRegularExpression(u"\r\n|\r|\n"_s));
    int tables = 0;
    int titles = 0;
    static const QStringList deprecated { u"<applet"_s,
        u"<basefont"_s,
        u"<center"_s,
        u"<dir"_s,
        u"<isindex"_s,
        u"<menu"_s,
        u"<s "_s,
        u"<strike"_s,
        u"<u "_s };
    for (const QString &line : source) {
        const QString lower = line.toLower();
        if (lower.contains(u".ico"_s))
            m_favicon = true;
        if (lower.contains(u"<table"_s))
            ++tables;
        if (lower.contains(u"name=\"generator\" content=\"vantrelpage"_s))
            m_generatorMarker = true;
        if (lower.contains(u"<title>"_s))
            ++titles;
        for (const QString &tag : deprecated) {
            if (lower.contains(tag))
                m_deprecatedTags = true;
        }
        if (lower.contains(u"rel=\"stylesheet\""_s) || lower.contains(u"type=\"text/css\""_s))
            m_usesCss = true;

        const QString upper = line.toUpper();
        const qsizetype alt = upper.indexOf(u"ALT="_s);
        if (alt >= 0 && alt + 4 < upper.size()) {
            const QChar quote = upper.at(alt + 4);
            if ((quote == u'"' && !upper.contains(u"ALT=\"\""_s)) || (quote == u'\'' && !upper.contains(u"ALT=''"_s)))
                m_facts.altTextsPresent = true;
        }
        if (upper.contains(u"<H1"_s) || upper.contains(u"<H2"_s) || upper.contains(u"<H3"_s))
            m_facts.headingsPresent = true;
    }
    m_tableLayout = tables >= 4;
    m_severalTitles = titles >= 2;

    // The page is parsed beside the window; the analysis goes on here with what was found.
    const quint64 generation = m_generation;
    parseOffThread<Onsite::ParsedPage>(
        this,
        [text = html] { return Onsite::ParsePage(text); },
        [this, generation](Onsite::ParsedPage parsed) {
            if (generation == m_generation && m_running)
                onParsed(parsed);
        });
}

void OnsiteAnalysis::onParsed(const Onsite::ParsedPage &parsed)
{
    if (!parsed.refusal.isEmpty()) {
        finish(false, u"Die Seite "_s + m_address + u" kann nicht analysiert werden: "_s + parsed.refusal);
        return;
    }
    const Onsite::PageMeta &meta = parsed.meta;
    m_facts.title = meta.title;
    m_facts.description = meta.description;
    m_facts.keywords = meta.keywords;
    m_facts.robots = meta.robots;
    m_facts.author = meta.author;
    m_language = meta.language;

    m_textLines = parsed.text;
    m_textWords = Onsite::CountWords(m_textLines);
    m_facts.reportWords = m_textWords;
    // The extracted text as work files, as the tools that read them expect.
    writeWorkFile(m_tempFolder + u"HTML-Code.html"_s, m_textLines);
    writeWorkFile(m_tempFolder + u"temp.html"_s, m_textLines);

    if (m_favicon) {
        onFavicon(true);
        return;
    }
    // The site's own scheme and port: the favicon lives beside the page.
    const QUrl favicon = m_url.resolved(QUrl(u"/favicon.ico"_s));
    m_job = FetchJob::start(m_manager,
        makeRequest(favicon, FetchRequest::Method::Head),
        FetchPolicies::favicon(),
        this,
        [this](const FetchResult &head) {
            m_job = nullptr;
            onFavicon(head.ok());
        });
}

void OnsiteAnalysis::onFavicon(bool present)
{
    m_favicon = present;
    askLookups();
}

void OnsiteAnalysis::askLookups()
{
    const QString site = Lookup::SiteText(m_address);
    const quint64 generation = m_generation;
    m_rankAsked = !m_address.toUpper().contains(u"HTTPS"_s);
    m_pendingLookups = m_rankAsked ? 3 : 2;
    if (m_rankAsked) {
        m_client->lookup(Metric::PageRank, u"http://"_s + site, [this, generation](const LookupResult &r) {
            if (generation != m_generation)
                return;
            m_rankAvailable = r.available && !r.text.trimmed().isEmpty();
            m_rank = r.text.trimmed();
            lookupDone();
        });
    }
    m_client->lookup(Metric::W3CErrorCount, site, [this, generation](const LookupResult &r) {
        if (generation != m_generation)
            return;
        m_w3cErrors = r.available ? r.text.trimmed() : QString();
        lookupDone();
    });
    m_client->lookup(Metric::DomainAge, site, [this, generation](const LookupResult &r) {
        if (generation != m_generation)
            return;
        m_domainAge = r.available ? r.text.trimmed() : QString();
        lookupDone();
    });
}

void OnsiteAnalysis::lookupDone()
{
    if (--m_pendingLookups == 0)
        writeReport();
}

void OnsiteAnalysis::writeReport()
{
    QStringList l;
    WriteReportHead(l, m_programFolder, u"Seite: "_s + ReportText(m_address), true);
    l << u"<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\" bgcolor=\"#ffffff\"><tr><td width=\"100%\">"_s
      << u"<span class=\"Z_error\">Farbe</span> = <em><b>Fehler</b></em> &nbsp; <span class=\"Y_warn\">Farbe</span> = <em><b>Warnung</b></em>&nbsp; <span class=\"X_good\">Farbe</span> = <em><b>Gut</b></em>"_s
      << u"</td></tr></table><br>"_s;

    // Status
    l << u"<table id=custom><tr><th><big> "_s << u"Status: "_s + ReportText(m_host)
      << u"</big><br></th></tr><tr><td width=\"15%\" colspan=\"1\" align=\"left\" valign=\"top\">"_s;
    for (const QString &line : std::as_const(m_requestHeader)) {
        if (!line.trimmed().isEmpty())
            l << ReportText(line.trimmed()) + u"<br>"_s;
    }
    l << u"</td></tr></table><br>"_s;

    // Basis Facts
    l << u"<table id=custom><tr><th colspan=\"3\"><big>"_s << u"Basis Facts"_s << u"</big></th>"_s;
    if (m_rankAsked) {
        l << u"</tr><tr valign=\"top\"><td width=\"10%\" align=\"right\">Google PageRank®</td><td>"_s;
        bool numeric = false;
        const int rank = m_rank.toInt(&numeric);
        if (!m_rankAvailable || !numeric) {
            // A failed lookup is no rank of 0.
            l << u"Daten nicht verfügbar!</td><td>"_s;
        } else {
            l << QString::number(rank) + u"</td><td>"_s;
            if (rank <= 2)
                l << u"Der PageRank&copy; Ihrer Seite ist relativ niedrig. Allerdings wird dieser bei Seiten die nach 2013 in den Index aufgenommen wurden, auch nicht mehr vergeben."_s;
            else if (rank <= 5)
                l << u"Ihr PageRank&copy; ist recht respektabel. Ihre Seite scheint gut optimiert zu sein. Erhöhen Sie den PageRank&copy; weiter durch qualitativ gute und möglichst themenrelevante Backlinks auf Ihre Seite."_s;
            else
                l << u"Ihre Seite hat einen guten PageRank&copy;, allerdings kann dieser auch wieder abfallen, sichern Sie die Linkpopularität Ihrer Seite auch weiterhin mit qualitativ guten und möglichst themenrelevanten Backlinks auf Ihre Seite."_s;
        }
    }
    l << u"</tr><tr valign=\"top\">"_s << u"<td width=\"10%\" align=\"right\">W3C Validator</td><td>"_s;
    l << (m_w3cErrors.isEmpty() ? u"Daten nicht verfügbar!"_s : ReportText(m_w3cErrors) + u" Fehler"_s);
    l << u"</td><td>"_s;
    if (!m_w3cErrors.isEmpty())
        l << u"Der offizielle HTML-Validator des W3C-Konsortium ist der wohl strengste Syntaxcheck, für HTML/XHTML-Dokumente. Idealerweise sollte Ihre Seite keine Fehler enthalten, da dies möglicherweise die Indizierung eines Teils oder des gesamten Webauftrittes verhindern könnte. Es ist in der Praxis allerdings recht schwer ist. Minimieren Sie trotzdem HTML-Fehler auf ein Minimum!"_s;
    l << u"</tr><tr valign=\"top\">"_s << u"<td width=\"10%\" align=\"right\">Domainalter</td><td>"_s;
    l << (m_domainAge.isEmpty() ? u"Daten nicht verfügbar!"_s : ReportText(m_domainAge));
    l << u"</td><td>"_s;
    if (!m_domainAge.isEmpty())
        l << u"Wie sich häufig zeigt profitieren ältere Domains gerade bei Google&copy;. Eine Domain, die über mehrere Jahre gepflegt und erweitert wurde, wird von Allgemeinen von Google&copy; als verlässlich und somit bedeutsamer gewertet als z.B. eine neue Domain."_s;
    l << u"</td></tr></table><br>"_s;

    // Metatags Report
    l << u"<table id=custom><tr><th colspan=\"3\"><big>"_s << u"Metatags Report"_s << u"</big></th></tr><tr>"_s
      << u"<td bgcolor=\"#ffffff\" width=\"10%\" align=\"right\"><b>Metatag</b></td>"_s
      << u"<td bgcolor=\"#ffffff\" width=\"6%\" align=\"right\"><b>L&auml;nge</b></td> "_s
      << u"<td bgcolor=\"#ffffff\" width=\"84%\"><b>Text</b></td></tr>"_s;
    const std::pair<QString, QString> metas[] = { { u"Title"_s, m_facts.title },
        { u"Description"_s, m_facts.description },
        { u"Keywords"_s, m_facts.keywords },
        { u"Author"_s, m_facts.author } };
    for (const auto &[name, text] : metas) {
        l << u"<tr><td bgcolor=\"#ffffff\" width=\"10%\" align=\"right\" valign=\"top\">"_s + name
                + u":</td><td bgcolor=\"#ffffff\" width=\"6%\" align=\"right\" valign=\"top\">"_s
          << u"&nbsp;"_s + QString::number(text.size()) << u"</td><td bgcolor=\"#ffffff\" width=\"84%\">"_s
          << ReportText(text) << u"</td></tr>"_s;
    }
    l << u"</table><br>"_s;

    // Metatag Analyse
    const Onsite::RatedRows rated = Onsite::MetatagAnalysis(m_facts);
    l << rated.lines;

    // Seitentechnik
    l << u"<table id=custom><tr><th colspan=\"3\"><big>Seitentechnik</big>"_s
      << u"</th></tr><tr><td bgcolor=\"#ffffff\" width=\"10%\" colspan=\"1\" align=\"right\" valign=\"top\">"_s;
    const auto techRow
        = [&l](const QString &name) { l << u"<b>"_s + name + u":</b></td><td bgcolor=\"#ffffff\" colspan=\"2\">"_s; };
    techRow(u"Doppelter Seitentitel"_s);
    l << (m_severalTitles
            ? u"<span class=\"Z_error\">Achtung! Es wurde mehr als ein Seitentitel-Tag erkannt. Da dieser Text in den Suchergebnisseiten dargestellt wird, kann es hier zu Problemen kommen, bitte dringend beheben!!</span><br>"_s
            : NoProblems);
    l << TechRowSeparator;
    techRow(u"Tabellen"_s);
    l << (m_tableLayout && !m_generatorMarker
            ? u"<span class=\"Y_warn\">Diese Seite ist scheinbar mit Tabellenkonstrukten gebaut. Dies ist kein direkter SEO Nachteil, aber die Verwendung von Tabellen kann zu einem langsameren Seitenaufbau und schlechterer Indexierbarkeit durch den erhöhten Code-Overhead führen.</span><br>"_s
            : NoProblems);
    l << TechRowSeparator;
    techRow(u"Verwendung von CSS"_s);
    l << (m_usesCss
            ? u"<span class=\"X_good\">Ihre Seite verwendet CSS zur Seitenformatierung.</span><br>"_s
            : u"<span class=\"Y_warn\">Es konnte keine Integration von CSS festgestellt werden. Hierdurch könnte Ladezeit und Indexierbarkeit signifikant verbessert werden.</span><br>"_s);
    l << TechRowSeparator;
    techRow(u"Veraltete HTML-Tags"_s);
    l << (m_deprecatedTags
            ? u"<span class=\"Y_warn\">Ihre Seite verwendet HTML-Tags die mittlerweile als veraltet gelten und nicht mehr benutzt werden sollten, hierzu zählen: center, dir, menu, s, strike, applet, u, basefont, isindex.</span><br>"_s
            : NoProblems);
    l << TechRowSeparator;
    techRow(u"Fav Icon"_s);
    l << (m_favicon
            ? u"<span class=\"X_good\">Diese Seite besitzt ein sog. Favicon. Dieses erhöht die Benutzerfreundlichkeit und kann als solches auch von Suchmaschinen positiv gewertet werden.</span><br>"_s
            : u"<span class=\"Y_warn\">Ihre Seite hat keinen Verweis auf ein Favicon. Dieses dient der Benutzerfreundlichkeit und kann von Suchmaschinen als nachteiliger Faktor gewertet werden.</span><br>"_s);
    l << u"</td></tr></table><br>"_s;

    // Keyworddichte
    const Onsite::Density density
        = Onsite::KeywordDensity(m_facts.keywords, m_textLines, m_textWords, m_google, m_bing);
    const QString noKeywords = u"<span class=\"Z_error\">Keine Keywords festgelegt im Keywords-Metatag</span>"_s;
    l << u"Wir empfehlen eine Keyworddichte von ca. 3%<br>"_s << u"<table id=custom><tr><th><big> "_s
      << u"Keyworddichte Analyse - Insgesamt "_s + QString::number(m_textWords)
            + u" Keywords im Inhaltsbereich:</big>"_s
      << RowOpenLeft;
    if (density.lines.isEmpty())
        l << noKeywords;
    else
        l << density.lines;
    l << u"</td></tr></table><br>"_s;

    // Keywordverteilung
    const QString bmp = m_programFolder + u"reports/kwdichte.bmp"_s;
    const QString jpg = m_programFolder + u"reports/kwdichte.jpg"_s;
    bool chart = false;
    if (!density.chartLines.isEmpty()) {
        QString error;
        writeLineFile(m_tempFolder + u"test.txt"_s, density.chartLines, &error);
        chart = m_painter && m_painter(density.chartLines, bmp, jpg);
    }
    l << u"<table id=custom><tr><th><big> "_s << u"Keywordverteilung der ersten 10 Topkeywords:</big>"_s << RowOpenLeft;
    if (chart)
        l << u"<br><img src=\""_s + m_programFolder + u"reports/kwdichte.bmp\">"_s;
    else if (density.chartLines.isEmpty())
        l << noKeywords;
    else
        l << u"<span class=\"Y_warn\">Die Grafik konnte nicht erstellt werden.</span>"_s;
    l << u"</td></tr></table><br>"_s;

    // Gesamtbewertung
    l << u"<table id=custom><tr><th><big> "_s << u"Gesamtbewertung: "_s + ReportText(m_host) << RowOpenLeft << u"<br>"_s
      << u"<big><font size=7><b>"_s + Onsite::GradeFor(rated.points) + u"</b></font></big>"_s << u"<br><br>"_s
      << u"</td></tr></table><br>"_s;

    l << Onsite::ReadabilitySection(Onsite::MeasureReadability(m_textLines, m_language));

    WriteReportFooter(l);
    QString error;
    if (!SaveReport(analysisReportFile(m_tempFolder), l, &error)) {
        finish(false, u"Der Analysebericht konnte nicht gespeichert werden:\n"_s + error);
        return;
    }
    finish(true, QString());
}

void OnsiteAnalysis::finish(bool saved, const QString &error)
{
    m_running = false;
    Q_EMIT finished(saved, error);
}

SearchTemplates ReadSearchTemplates(const QString &engineListPath)
{
    SearchTemplates templates;
    bool ok = false;
    const QStringList lines = readLineFile(engineListPath, &ok);
    for (const QString &line : lines) {
        const QString upper = line.toUpper();
        const QString address = line.section(u'|', 0, 0).trimmed();
        if (address.isEmpty())
            continue;
        if (upper.contains(u"GOOGLE.DE"_s) || upper.contains(u"GOOGLE DEUTSCHLAND"_s))
            templates.google = address;
        else if (upper.contains(u"BING.DE"_s) || upper.contains(u"MSN.DE"_s) || upper.contains(u"BING DEUTSCHLAND"_s))
            templates.bing = address;
    }
    return templates;
}
