/*
 * Measures how heavy a web page and the resources it loads are, and writes a German HTML report
 * with size ratings and theoretical load times for several connection types.
 * LoadTimeAnalysis::start checks the address and fetches the page. The body is then parsed by
 * parseOffThread, where ReadPageReferences walks the Gumbo tree to collect src attributes,
 * stylesheet links, <base href> and framesets. onReferences turns the resulting addresses into
 * LoadedElement entries marked internal or external by host. fetchNext fetches these one after
 * another and records their sizes, and writeReport renders LoadTimeReport and saves it. m_job
 * holds the single fetch in flight, and m_generation with m_running lets the parse callback
 * recognise a run that cancel() or a new start() has replaced.
 */
#include "core/analysis/loadtime.h"

#include "core/analysis/htmlparse.h"
#include "core/analysis/onsiterules.h"
#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"
#include "core/spider/urlutil.h"

#include "core/net/fetchjob.h"

#include <gumbo.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Failure text for finished(), used both for an address that is not a web URL and for a page that
// could not be fetched; onPage may append the fetch reason on a second line.
const QString Unreachable = u"Die angegebene Internetseite existiert nicht, oder ist momentan nicht erreichbar!"_s;

// Reads node->v.element, so the node must be an element. An absent attribute and one that holds
// only whitespace both come back as an empty string, and callers treat both as "not set".
QString attribute(const GumboNode *node, const char *name)
{
    const GumboAttribute *a = gumbo_get_attribute(&node->v.element.attributes, name);
    return a ? QString::fromUtf8(a->value).trimmed() : QString();
}

// What one node adds; true when its children are read as well.
bool collect(const GumboNode *node, QUrl &base, QStringList &refs, bool &frameset)
{
    // The document node adds nothing itself but returns true, so the walk goes on into <html>.
    if (node->type == GUMBO_NODE_DOCUMENT)
        return true;
    // Text, comment and other non-element nodes are not descended into and add nothing.
    if (node->type != GUMBO_NODE_ELEMENT)
        return false;
    const GumboElement &e = node->v.element;
    // Once set, the flag stays true for the rest of the walk; a single <frameset> anywhere marks
    // the page.
    if (e.tag == GUMBO_TAG_FRAMESET)
        frameset = true;
    // Each <base href> is resolved against the base in force so far, so a relative base still
    // works. Every collected reference is resolved only after the walk, so the last base applies
    // to all references, including those that came before it in the document.
    if (e.tag == GUMBO_TAG_BASE && !attribute(node, "href").isEmpty())
        base = base.resolved(QUrl(attribute(node, "href")));
    // Any element with a src attribute counts (img, script, iframe, frame and others), whatever
    // its tag.
    const QString src = attribute(node, "src");
    if (!src.isEmpty())
        refs << src;
    const QString href = attribute(node, "href");
    // Of href attributes, only <link> ones count, and only when rel mentions stylesheet or the
    // address contains ".css". <a href> and <link rel="icon" href="/favicon.ico"> are therefore
    // skipped.
    if (e.tag == GUMBO_TAG_LINK && !href.isEmpty()
        && (attribute(node, "rel").toLower().contains(u"stylesheet"_s) || href.toLower().contains(u".css"_s)))
        refs << href;
    return true;
}

// The result is at most `length` characters including the ellipsis: a 125-character name cut to
// 120 keeps its first 117 characters plus "...". Text already short enough is returned unchanged.
QString cut(const QString &text, int length)
{
    return text.size() > length ? text.left(length - 3) + u"..."_s : text;
}

} // namespace

PageReferences ReadPageReferences(const QString &html, const QUrl &pageUrl)
{
    // ParsedHtml may refuse a page, for example one that is too large or nested too deeply. The
    // refusal text is then returned with no elements and frameset left false.
    const ParsedHtml parsed(html);
    PageReferences result;
    if (!parsed.document()) {
        result.refusal = parsed.refusal();
        return result;
    }
    QUrl base = pageUrl;
    QStringList refs;
    // collect's return value decides whether walkHtml descends into a node's children; base, refs
    // and result.frameset are filled in as the walk goes.
    walkHtml(parsed.document(), [&](const GumboNode *node) { return collect(node, base, refs, result.frameset); });
    QStringList seen;
    for (const QString &ref : std::as_const(refs)) {
        // A reference with a query is dropped before it is resolved, so "app.js?v=2" is never
        // counted or fetched.
        if (ref.contains(u'?') || ref.contains(u'&'))
            continue;
        QUrl url = base.resolved(QUrl(ref));
        // Dropping the fragment makes "x.png#a" and "x.png#b" one address, as a browser would
        // fetch it once.
        url.setFragment(QString());
        // Only what a browser fetches over the web; never a local file.
        if (!isWebUrl(url))
            continue;
        // Duplicates are judged on the fully encoded form, so the same address written with and
        // without percent-encoding is kept once. The lookup in `seen` is linear.
        const QString key = url.toString(QUrl::FullyEncoded);
        if (seen.contains(key))
            continue;
        seen << key;
        result.elements << url;
    }
    // Sorted case-insensitively by the display string; the report lists elements in this order and
    // fetchNext fetches them in it.
    std::sort(result.elements.begin(), result.elements.end(), [](const QUrl &a, const QUrl &b) {
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
    });
    return result;
}

// Raw byte thresholds for the page source alone: 49999 is "sehr gut", 75000 is "gut", 300000 is
// "ungenügend".
QString SourceSizeRating(qint64 bytes)
{
    if (bytes < 50000)
        return u"sehr gut"_s;
    if (bytes < 100000)
        return u"gut"_s;
    if (bytes < 300000)
        return u"befriedigend"_s;
    return u"ungenügend"_s;
}

// Thresholds for page plus all elements, ten times those of the source: 1200000 bytes is "gut".
QString TotalSizeRating(qint64 bytes)
{
    if (bytes < 500000)
        return u"sehr gut"_s;
    if (bytes < 1500000)
        return u"gut"_s;
    if (bytes < 3000000)
        return u"befriedigend"_s;
    return u"ungenügend"_s;
}

QString LoadTimeText(qint64 totalBytes, int kilobytesPerSecond)
{
    // Both divisions truncate. For 700000 bytes at 128: 700000 / 1024 = 683, and 683 / 128 = 5,
    // giving "5 Sekunden". Anything under one whole second reads "weniger als eine Sekunde".
    const qint64 seconds = totalBytes / 1024 / kilobytesPerSecond;
    return seconds == 0 ? u"weniger als eine Sekunde"_s : QString::number(seconds) + u" Sekunden"_s;
}

QStringList LoadTimeReport(const QString &programFolder,
    const QString &address,
    qint64 sourceBytes,
    const QList<LoadedElement> &elements,
    bool frameset)
{
    // Collects HTML fragments in order: head, explanation, optional frameset notice, source table,
    // element table with total and rating, load-time table, footer. The caller saves them as the
    // report.
    QStringList l;
    WriteReportHead(l, programFolder, u"Ladezeit-Analysebericht für "_s + ReportText(address), true);
    l << u"<br><br><table ID=CUSTOM><tr><th><big>"_s << u"Ist die Ladezeit wirklich so wichtig?"_s
      << u"</big></th></tr>"_s << u"<tr><td valign=\"top\">"_s
      << u"Auch wenn die Anzahl von Breitbandinternetanschl&uuml;ssen stetig steigt, ist eine schnelle Ladezeit immer noch ein wichtiger Faktor. Dies hat mehrere Gr&uuml;nde:<br><br>"_s
      << u"<li> schnelle Ladezeiten bilden mittlerweile eine Rankingkriterium bei Sumaschinen</li>"_s
      << u"<li> eine Seite die mit kurzem Quelltext wird öfter und besser von Suchmaschinen indexiert</li>"_s
      << u"<li> eine Seite die schnell l&auml;dt, animiert den User auch dazu mehr Inhalte auf dieser Webseite anzusehen</li>"_s
      << u"<br><br>Deshalb sp&uuml;ren Sie mit dieser Funktion das Nadel&ouml;hr an Ihrer Seite auf, ob es nun der Quelltext selbst, ein Bild oder ein Skript ist."_s
      << u"</td></tr>"_s << u"</table><br>"_s << u"<br>"_s;
    if (frameset) {
        l << u"<table ID=CUSTOM><tr><th><big>"_s << u"HINWEIS! Frameset-Seite erkannt!"_s << u"</big></th></tr>"_s
          << u"<tr><td valign=\"top\">"_s
          << u"Ihre Seite benutzt scheinbar zum Seitenaufbau Frames. Gemessen wird nur die Frameset-Seite selbst; analysieren Sie die Seiten der einzelnen Frames am besten getrennt."_s
          << u"</td></tr>"_s << u"</table><br>"_s << u"<br>"_s;
    }
    l << u"<table ID=CUSTOM><tr><th colspan=\"3\"><big>"_s << u"Seitenquelltext"_s << u"</big></td></tr><tr>"_s
      << u"<td width=\"25%\"><b>Name</b></td>"_s << u"<td width=\"25%\"><b>Gr&ouml;&szlig;e</b></td> "_s
      << u"<td width=\"25%\"><b>Bewertung</b></td></tr>"_s
      << u"<tr><td valign=\"top\">Seitenquelltext</td><td valign=\"top\">"_s
      << u"&nbsp;"_s + QString::number(sourceBytes) + u" Bytes"_s << u"</td><td width=\"25%\">"_s
      << SourceSizeRating(sourceBytes) << u"</td></tr>"_s << u"</table><br>"_s << u"<br>"_s;
    l << u"<table ID=CUSTOM><tr><th colspan=\"4\"><big>"_s << u"Seitenelemente"_s << u"</big></th></tr><tr>"_s
      << u"<td width=\"25%\"><b>Name</b></td>"_s << u"<td width=\"25%\"><b>Gr&ouml;&szlig;e</b></td> "_s
      << u"<td width=\"25%\"><b>Dateityp</b></td>"_s << u"<td width=\"25%\"><b>Intern/Extern</b></td></tr>"_s;
    // The total starts with the source bytes and adds every element. Elements that failed keep 0
    // bytes and add nothing, while an oversized one adds the fetch limit.
    qint64 total = sourceBytes;
    for (const LoadedElement &e : elements) {
        total += e.bytes;
        const QString name = e.url.toString();
        const QString path = e.url.path();
        const qsizetype dot = path.lastIndexOf(u'.');
        // The type is the extension after the last dot of the path, upper-cased, provided no slash
        // follows that dot: "/img/logo.png" gives ".PNG". "/v1.2/script" has a slash after its
        // dot, so the whole path "/V1.2/SCRIPT" is shown; a path without a dot is also shown
        // whole.
        const QString type = dot >= 0 && !path.mid(dot).contains(u'/') ? path.mid(dot).toUpper() : path.toUpper();
        l << u"<tr><td valign=\"top\">"_s + ReportText(cut(name, 120)) + u"</td><td valign=\"top\">"_s
          << u"&nbsp;"_s + QString::number(e.bytes) + u" Bytes"_s << u"</td><td width=\"25%\">"_s
          << ReportText(cut(type, 80)) << u"</td><td bgcolor=\"#ffffff\" width=\"25%\">"_s
          << (e.external ? u"Extern"_s : u"Intern"_s) << u"</td></tr>"_s;
    }
    l << u"<tr><td valign=\"top\"><b>Gesamt:</b></td><td valign=\"top\">"_s
      << u"&nbsp;<b>"_s + QString::number(total) + u" Bytes</b>"_s
      << u"</td><td colspan=\"2\"><b>Bewertung: "_s + TotalSizeRating(total) + u"</b></td></tr>"_s << u"</table>"_s
      << u"<br>"_s;
    // The divisor is passed to LoadTimeText as kilobytes per second; for DSL1000 it is 1024 kbit /
    // 8 = 128. The speed column is display text only.
    static const struct
    {
        const char16_t *name;
        const char16_t *speed;
        int divisor;
    } connections[] = { { u"ISDN", u"64 kbs", 7 },
        { u"DSL1000", u"1024 kbs", 128 },
        { u"DSL2000", u"2048 kbs", 256 },
        { u"DSL6000", u"6128 kbs", 766 },
        { u"DSL16000", u"16384 kbs", 2048 },
        { u"vDSL50000", u"51200 kbs", 6250 },
        { u"Mobilfunk GPRS", u"53,6 kbs", 7 },
        { u"Mobilfunk EDGE", u"217,6 kbs", 27 },
        { u"Mobilfunk UMTS", u"384 kbs", 48 },
        { u"Mobilfunk LTE", u"7200 kbs", 900 } };
    l << u"<table ID=CUSTOM><tr><th colspan=\"3\"><big>"_s << u"Theoretische Ladezeit"_s << u"</big></td></tr><tr>"_s
      << u"<td width=\"25%\"><b>Theoretische Ladezeit</b></td>"_s << u"<td width=\"25%\"><b>Geschwindigkeit</b></td> "_s
      << u"<td width=\"25%\"><b>Zeit</b></td></tr>"_s;
    // One row per entry, in table order, each computed from the same total.
    for (const auto &c : connections) {
        l << u"<tr><td valign=\"top\">"_s + QString::fromUtf16(c.name) + u"</td><td valign=\"top\">"_s
          << QString::fromUtf16(c.speed) << u"</td><td width=\"25%\">"_s << LoadTimeText(total, c.divisor)
          << u"</td></tr>"_s;
    }
    l << u"</table><br>"_s << u"<br>"_s;
    WriteReportFooter(l);
    return l;
}

LoadTimeAnalysis::LoadTimeAnalysis(
    QNetworkAccessManager *manager, const QString &programFolder, const QString &tempFolder, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_programFolder(programFolder)
    , m_tempFolder(tempFolder)
{ }

LoadTimeAnalysis::~LoadTimeAnalysis()
{
    // Cancels any fetch in flight and bumps the generation, so a parse still running finds its run
    // gone when it finishes.
    cancel();
}

void LoadTimeAnalysis::cancel()
{
    // A parse still running beside the window is not stopped, but its result is dropped.
    ++m_generation;
    m_running = false;
    // m_job is a QPointer, so it is already null if the job has gone away; cancel() may then run
    // any number of times.
    if (m_job)
        m_job->cancel();
    m_job = nullptr;
}

void LoadTimeAnalysis::fetch(const QUrl &url, const FetchPolicy &policy, std::function<void(const FetchResult &)> done)
{
    // m_job is cleared before done runs because done may start the next fetch, which sets m_job
    // anew. Clearing it afterwards would lose the pointer to that new job, and cancel() could no
    // longer reach it.
    m_job = FetchJob::start(m_manager, FetchRequest::get(url), policy, this, [this, done](const FetchResult &r) {
        m_job = nullptr;
        done(r);
    });
}

void LoadTimeAnalysis::start(const QString &address)
{
    // Ends any earlier run first, so its late parse result is ignored and its job is cancelled.
    cancel();
    m_running = true;
    m_address = address.trimmed();
    m_elements.clear();
    m_next = 0;
    m_sourceBytes = 0;
    m_frameset = false;
    // StrictMode parsing; an address that fails it, or that is not http(s), goes to the error
    // branch.
    const QUrl url(m_address, QUrl::StrictMode);
    if (!isWebUrl(url)) {
        // Queued so finished() arrives after start() has returned, just as it does when a real
        // fetch runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_running = false;
                Q_EMIT finished(false, Unreachable);
            },
            Qt::QueuedConnection);
        return;
    }
    fetch(url, FetchPolicies::analysisPage(), [this](const FetchResult &page) { onPage(page); });
}

void LoadTimeAnalysis::onPage(const FetchResult &page)
{
    // An empty body counts as failure too, since there would be nothing to measure.
    if (!page.ok() || page.body.isEmpty()) {
        m_running = false;
        // A page that is too large or too slow exists: the reason says what went wrong.
        Q_EMIT finished(false,
            page.answered() && !page.ok() && page.error != FetchResult::Error::HttpError
                ? Unreachable + u"\n"_s + page.reason
                : Unreachable);
        return;
    }
    // The source size is the raw body byte count, taken before any decoding.
    m_sourceBytes = page.body.size();
    // The page is read beside the window: a hostile page must not make the window wait.
    const quint64 generation = m_generation;
    parseOffThread<PageReferences>(
        this,
        [body = page.body, contentType = page.contentType, url = page.finalUrl] {
            // Decoding honours the content type before parsing, and references resolve against the
            // final URL after redirects.
            return ReadPageReferences(Onsite::DecodePage(body, contentType), url);
        },
        [this, generation, pageUrl = page.finalUrl](PageReferences refs) {
            // The result is dropped if cancel() or a new start() came in the meantime.
            if (generation == m_generation && m_running)
                onReferences(refs, pageUrl);
        });
}

void LoadTimeAnalysis::onReferences(const PageReferences &refs, const QUrl &pageUrl)
{
    // The page could not be read: the run ends with the parser's refusal text and no report.
    if (!refs.refusal.isEmpty()) {
        m_running = false;
        Q_EMIT finished(false, refs.refusal);
        return;
    }
    m_frameset = refs.frameset;
    for (const QUrl &url : refs.elements) {
        LoadedElement e;
        e.url = url;
        e.external = url.host().compare(pageUrl.host(), Qt::CaseInsensitive) != 0;
        m_elements << e;
    }
    fetchNext();
}

void LoadTimeAnalysis::fetchNext()
{
    // Also reached at once when the page refers to nothing, so a report is written with the source
    // alone.
    if (m_next >= m_elements.size()) {
        writeReport();
        return;
    }
    // Elements are fetched strictly one at a time; m_next indexes the element whose fetch is in
    // flight.
    fetch(m_elements.at(m_next).url, FetchPolicies::analysisElement(), [this](const FetchResult &element) {
        // An error page is no element: only a 2xx answer has a size. One past the limit
        // counts with the limit: at least that much is loaded with the page.
        if (element.ok())
            m_elements[m_next].bytes = element.body.size();
        else if (element.error == FetchResult::Error::TooLarge)
            m_elements[m_next].bytes = FetchPolicies::analysisElement().maxBodyBytes;
        // On any other failure the element keeps bytes 0, and the run moves on to the next element
        // rather than aborting.
        ++m_next;
        fetchNext();
    });
}

void LoadTimeAnalysis::writeReport()
{
    // Marked finished before saving, so isRunning() is already false when finished() fires from
    // either branch.
    m_running = false;
    QString error;
    if (!SaveReport(analysisReportFile(m_tempFolder),
            LoadTimeReport(m_programFolder, m_address, m_sourceBytes, m_elements, m_frameset),
            &error)) {
        Q_EMIT finished(false, u"Der Analysebericht konnte nicht gespeichert werden:\n"_s + error);
        return;
    }
    Q_EMIT finished(true, QString());
}
