#include "core/analysis/pageviews.h"

#include "core/analysis/htmlparse.h"
#include "core/analysis/noframescontent.h"
#include "core/analysis/onsiterules.h"
#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"
#include "core/spider/urlutil.h"

#include "core/net/fetchjob.h"

#include <QRegularExpression>

#include <gumbo.h>

using namespace Qt::StringLiterals;

namespace {

const GumboVector *childrenOf(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        return &node->v.element.children;
    return nullptr;
}

QString attribute(const GumboNode *node, const char *name)
{
    const GumboAttribute *a = gumbo_get_attribute(&node->v.element.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

struct Walker
{
    SpiderView view;
    QUrl base;
    bool pageNoFollow = false;
    // The body (or frameset) being read: text counts only inside it.
    const GumboNode *body = nullptr;
    bool inNoframes = false;
    QStringList links[4];

    bool enter(const GumboNode *node)
    {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA) {
            if (!body)
                return false;
            static const QRegularExpression space(u"\\s+"_s);
            QString text = QString::fromUtf8(node->v.text.text);
            text.replace(space, u" "_s);
            text = text.trimmed();
            if (!text.isEmpty())
                view.text << text;
            return false;
        }
        if (!childrenOf(node))
            return false; // comments, white space
        if (node->type == GUMBO_NODE_ELEMENT) {
            const GumboTag tag = node->v.element.tag;
            // A crawler reads neither code nor style sheets as text.
            if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_NOSCRIPT
                || tag == GUMBO_TAG_TEMPLATE)
                return false;
            if (tag == GUMBO_TAG_FRAMESET || tag == GUMBO_TAG_FRAME)
                view.frameset = true;
            if (tag == GUMBO_TAG_NOFRAMES) {
                readNoframes(node);
                return false;
            }
            if ((tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_FRAMESET) && !body)
                body = node;
            if (tag == GUMBO_TAG_A || tag == GUMBO_TAG_AREA)
                addLink(node);
        }
        return true;
    }

    void leave(const GumboNode *node)
    {
        if (node == body)
            body = nullptr;
    }

    // What a crawler reads behind the frames: text and links, as if it stood in the body. A
    // nested <noframes> stays raw text, so a hostile page cannot make the parse recurse.
    void readNoframes(const GumboNode *node)
    {
        if (inNoframes)
            return;
        const GumboNode *outerBody = body;
        body = node;
        inNoframes = true;
        NoframesContent(node).forEachNode([this](const GumboNode *child) {
            walkHtml(
                child,
                [this](const GumboNode *inner) { return enter(inner); },
                [this](const GumboNode *inner) { leave(inner); });
        });
        inNoframes = false;
        body = outerBody;
    }

    void addLink(const GumboNode *node)
    {
        const QString href = attribute(node, "href").trimmed();
        if (href.isEmpty() || href.contains(u'#'))
            return;
        const QUrl reference(href);
        // "http://h:12a/" and the like lead nowhere; resolved they would become an empty link.
        if (!reference.isValid())
            return;
        const QUrl url = base.resolved(reference);
        if (!url.isValid())
            return;
        const QString scheme = url.scheme().toLower();
        // mailto:, tel:, javascript: and the like lead to no page.
        if ((scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
            return;
        const bool internal = url.host().compare(base.host(), Qt::CaseInsensitive) == 0
            && url.port(scheme == u"https"_s ? 443 : 80) == base.port(base.scheme() == u"https"_s ? 443 : 80);
        const QString address = url.toString(QUrl::FullyEncoded);
        if (internal && url.path().toLower().endsWith(u".css"_s))
            return;
        const bool noFollow = pageNoFollow || attribute(node, "rel").toLower().contains(u"nofollow"_s);
        links[(internal ? 0 : 2) + (noFollow ? 1 : 0)] << address;
    }
};

void readBaseAndRobots(const GumboNode *node, QUrl &base, bool &noFollow)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    if (node->v.element.tag == GUMBO_TAG_BASE) {
        const QString href = attribute(node, "href").trimmed();
        if (!href.isEmpty())
            base = base.resolved(QUrl(href));
    } else if (node->v.element.tag == GUMBO_TAG_META
        && attribute(node, "name").trimmed().compare(u"robots"_s, Qt::CaseInsensitive) == 0
        && attribute(node, "content").toLower().contains(u"nofollow"_s)) {
        noFollow = true;
    }
}

void section(QStringList &l, const QString &title, const QStringList &body)
{
    l << u"<table ID=CUSTOM><tr><th><big>"_s + title << u"</big></th></tr>"_s << u"<tr><td valign=\"top\">"_s;
    l << body;
    l << u"</td></tr>"_s << u"</table><br>"_s << u"<br>"_s;
}

QStringList linkLines(const QStringList &links)
{
    if (links.isEmpty())
        return { u"Keine passenden Links gefunden!"_s };
    QStringList lines;
    for (const QString &link : links)
        lines << ReportLink(link) + u"<br>"_s;
    return lines;
}

QString kilobytes(qint64 bytes)
{
    return QString::number(bytes) + u" Bytes = "_s + QString::number(bytes / 1024) + u" Kilobytes"_s;
}

} // namespace

SpiderView ReadSpiderView(const QString &html, const QUrl &pageUrl)
{
    const ParsedHtml parsed(html);
    Walker walker;
    if (!parsed.document()) {
        walker.view.refusal = parsed.refusal();
        return walker.view;
    }
    walker.base = pageUrl;
    walkHtml(parsed.document(), [&walker](const GumboNode *node) {
        readBaseAndRobots(node, walker.base, walker.pageNoFollow);
        return true;
    });
    walkHtml(
        parsed.document(),
        [&walker](const GumboNode *node) { return walker.enter(node); },
        [&walker](const GumboNode *node) { walker.leave(node); });
    for (QStringList &list : walker.links) {
        list.removeDuplicates();
        list.sort();
    }
    walker.view.internalFollowed = walker.links[0];
    walker.view.internalNotFollowed = walker.links[1];
    walker.view.externalFollowed = walker.links[2];
    walker.view.externalNotFollowed = walker.links[3];
    return walker.view;
}

int TextCodeRatio(qint64 sourceBytes, qint64 textBytes)
{
    if (sourceBytes <= 0)
        return 0;
    return int(textBytes * 100 / sourceBytes);
}

QStringList TextCodeVerdict(int ratio)
{
    if (ratio < 10) {
        return {
            u"Das ermittelte Verh&auml;ltnis zeigt auf, dass der Grossteil Ihres Seitenquelltextes aus HTML und sonstigem Code besteht. Da die meisten Suchmaschinen nur den Inhalt einer Seite bewerten, ist dies nicht optimal!"_s,
            u"<br><br>F&uuml;gen Sie unbedingt mehr relevanten Text auf dieser Seite ein, um Ihr Ranking zu verbessern!"_s
        };
    }
    if (ratio < 20) {
        return { u"Das ermittelte Verh&auml;ltnis ist noch nicht optimal!"_s,
            u"<br><br>F&uuml;gen Sie mehr relevanten Text auf dieser Seite ein, um Ihr Ranking zu verbessern!"_s };
    }
    return {
        u"Ihre Seite weist ein gutes Ver&auml;ltnis zwischen Text und Code auf. Dies bildet zusammen mit guten und relevanten Texten eine sehr gute Basis, um ein dauerhaft"_s,
        u"gutes Ranking zu erm&ouml;glichen.<br><br>Selbstverst&auml;ndlich kann diese Analyse keine Auskunft &uuml;ber die Qualit&auml;t und die Relevanz Ihres Textes geben!"_s
    };
}

QStringList SpiderViewReport(const QString &programFolder, const QString &address, const SpiderView &view)
{
    QStringList l;
    WriteReportHead(l, programFolder, u"Spider Vorschau für "_s + ReportText(address), true);
    l << u"<br><br><table ID=CUSTOM><tr><th><big>"_s << u"Wie sieht ein Suchmaschinen Robot / Spider Ihre Webseite?"_s
      << u"</big></th></tr>"_s << u"<tr><td valign=\"top\">"_s
      << u"Grundsätzlich entspricht ein Suchmaschinenspider (diese werden auch Robot genannt) einem Minimalbrowser, der rein textbasiert arbeitet. Bilder, Skripte, Stylesheets und Animationen sieht er nicht; er liest den Text der Seite und folgt ihren Links."_s
      << u"<br><br>Deshalb zeigt diese Vorschau wie ein Suchmaschinenspider Ihre Webseite sieht und was in seinen Index aufgenommen wird.<br>"_s
      << u"</td></tr>"_s << u"</table><br>"_s << u"<br>"_s;
    if (view.frameset) {
        section(l,
            u"HINWEIS! Frameset-Seite erkannt!"_s,
            { u"Ihre Seite benutzt scheinbar zum Seitenaufbau Frames. Bei dieser Art des Seitenaufbaues ist die Spider Vorschau leider nicht 100%ig aussagekräftig, da die Inhalte in eigenen Seiten liegen. Analysieren Sie die Seiten der einzelnen Frames am besten getrennt."_s });
    }
    QStringList text;
    for (const QString &line : view.text)
        text << ReportText(line) + u"<br>"_s;
    if (text.isEmpty())
        text << u"Kein Text auf Webseite gefunden!"_s;
    section(l, u"Text Ihrer Webseite, der indexiert werden w&uuml;rde:"_s, text);
    section(l,
        u"Interne Links auf dieser Seite, die weiterverfolgt werden würden ("_s
            + QString::number(view.internalFollowed.size()) + u"):"_s,
        linkLines(view.internalFollowed));
    section(l,
        u"Interne Links auf dieser Seite, die <b>nicht</b> weiterverfolgt werden würden ("_s
            + QString::number(view.internalNotFollowed.size()) + u"):"_s,
        linkLines(view.internalNotFollowed));
    section(l,
        u"Externe Links auf dieser Seite, die weiterverfolgt werden würden ("_s
            + QString::number(view.externalFollowed.size()) + u"):"_s,
        linkLines(view.externalFollowed));
    section(l,
        u"Externe Links auf dieser Seite, die <b>nicht</b> weiterverfolgt werden würden ("_s
            + QString::number(view.externalNotFollowed.size()) + u"):"_s,
        linkLines(view.externalNotFollowed));
    section(l,
        u"HINWEIS! Der robots.txt dieser Webseite wird hier nicht berücksichtigt!"_s,
        { u"Falls Sie bestimmte Links per Robots.txt ausgeschlossen haben, wird dies in dieser Ausgabe nicht berücksichtigt, ein Suchmaschinenspider hält sich jedoch an diese Angaben."_s });
    l << u"<br>"_s;
    WriteReportFooter(l);
    return l;
}

QStringList TextCodeReport(const QString &programFolder, const QString &address, qint64 sourceBytes, qint64 textBytes)
{
    const int ratio = TextCodeRatio(sourceBytes, textBytes);
    QStringList l;
    WriteReportHead(l, programFolder, u"Text zu Code Verhältnis-Bericht für "_s + ReportText(address), true);
    l << u"<br><br><table ID=CUSTOM><tr><th><big>"_s << u"Warum ist das Text zu Code Ratio so wichtig?"_s
      << u"</big></th></tr>"_s << u"<tr><td valign=\"top\">"_s
      << u"Das Text zu Code Verh&auml;ltnis stellt den Prozentsatz des tats&auml;chlichen Textes in einer Web-Seite dar. Der Rest ist HTML-Code, Skripte und Formatierung.<br><br>"_s
         u"Das Text zu Code-Verh&auml;ltnis wird bei nahezu allen Suchmaschinen verwendet, um die Relevanz einer Webseite zu berechnen.<br><br>"_s
         u"Der Grossteil aller Suchmaschinen verwendet dieses Verh&auml;ltnis in ihrem Index-Algorithmus. Eine Seite mit mehr Text hat grundsätzlich bessere Chancen auf ein gutes Ranking."_s
      << u"</td></tr>"_s << u"</table><br>"_s << u"<br>"_s;
    l << u"<table ID=CUSTOM><tr><th><big>"_s << u"Seitendaten"_s << u"</big></th></tr><tr>"_s << u"<td>"_s
      << u"<b>Gesamtgr&ouml;&szlig;e des Webseitenquelltextes:<br><br></b>"_s << kilobytes(sourceBytes)
      << u"<b><br><br>Gr&ouml;&szlig;e des hinterlegten Codes:<br><br></b>"_s
      << kilobytes(sourceBytes - textBytes) + u" "_s
      << u"<b><br><br>Gr&ouml;&szlig;e des eigentlichen Textes:<br><br></b>"_s << kilobytes(textBytes) + u" "_s
      << u"<br><br></td></tr></table></td></tr></table><br>"_s;
    l << u"<table ID=CUSTOM><tr><th><big>"_s << u"Ergebnis"_s << u"</big></th></tr><tr>"_s << u"<td><br>"_s
      << u"<font size=\"+1\"> Das Text zu Code Verh&auml;ltnis Ihrer Seite betr&auml;gt:"_s
      << QString::number(ratio) + u" %</font>"_s << u"<br><br></td></tr></table><br>"_s;
    l << u"<table ID=CUSTOM><tr><th><big>"_s << u"Bewertung"_s << u"</big></th></tr><tr>"_s << u"<td>"_s
      << TextCodeVerdict(ratio) << u"<br><br></td></tr></table><br>"_s;
    l << u"<table ID=CUSTOM><tr><th><big>"_s << u"Unser Tipp"_s << u"</big></th></tr><tr>"_s << u"<td>"_s
      << u"Verschlanken Sie einfach Ihren Quelltext durch die Verwendung von modernen Webtechnologien wie tabellenloses Webdesign und Formatierungen mittels CSS. Dadurch "_s
      << u"schrumpft nicht nur das Verh&auml;ltnis des Codes zum Text, nebenbei erh&ouml;hen Sie auch die Ladezeiten Ihrer Webseite!"_s
      << u"<br><br></td></tr></table><br>"_s << u"<br>"_s;
    WriteReportFooter(l);
    return l;
}

PageViewAnalysis::PageViewAnalysis(
    QNetworkAccessManager *manager, const QString &programFolder, const QString &tempFolder, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_programFolder(programFolder)
    , m_tempFolder(tempFolder)
{ }

PageViewAnalysis::~PageViewAnalysis()
{
    cancel();
}

void PageViewAnalysis::cancel()
{
    // A parse still running beside the window is not stopped, but its result is dropped.
    ++m_generation;
    m_parsing = false;
    if (m_job)
        m_job->cancel();
    m_job = nullptr;
}

void PageViewAnalysis::start(View view, const QString &address)
{
    cancel();
    m_view = view;
    m_address = address.trimmed();
    const QUrl url(m_address, QUrl::StrictMode);
    if (!isWebUrl(url)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT finished(
                    false, u"Die angegebene Internetseite existiert nicht, oder ist momentan nicht erreichbar!"_s);
            },
            Qt::QueuedConnection);
        return;
    }
    m_job = FetchJob::start(
        m_manager, FetchRequest::get(url), FetchPolicies::analysisPage(), this, [this](const FetchResult &page) {
            onReply(page);
        });
}

void PageViewAnalysis::onReply(const FetchResult &page)
{
    m_job = nullptr;
    if (!page.ok() || page.body.trimmed().isEmpty()) {
        QString message = u"Die angegebene Internetseite existiert nicht, oder ist momentan nicht erreichbar!"_s;
        // A page that is too large or too slow exists: the reason says what went wrong.
        if (page.answered() && !page.ok() && page.error != FetchResult::Error::HttpError)
            message += u"\n"_s + page.reason;
        Q_EMIT finished(false, message);
        return;
    }
    // The page is read beside the window: a hostile page must not make the window wait.
    struct Reading
    {
        SpiderView view;
        qint64 textBytes = 0;
    };
    const quint64 generation = m_generation;
    m_parsing = true;
    parseOffThread<Reading>(
        this,
        [body = page.body, contentType = page.contentType, url = page.finalUrl] {
            Reading reading;
            reading.view = ReadSpiderView(Onsite::DecodePage(body, contentType), url);
            // Both sides in the page's own encoding: the source as delivered (as the load-time
            // report counts it), its text as it would be delivered.
            reading.textBytes
                = Onsite::EncodedSize(reading.view.text.join(u"\r\n"_s), Onsite::PageCharset(body, contentType));
            return reading;
        },
        [this, generation, sourceBytes = qint64(page.body.size())](Reading reading) {
            if (generation != m_generation)
                return;
            m_parsing = false;
            writeReport(reading.view, sourceBytes, reading.textBytes);
        });
}

void PageViewAnalysis::writeReport(const SpiderView &view, qint64 sourceBytes, qint64 textBytes)
{
    if (!view.refusal.isEmpty()) {
        Q_EMIT finished(false, view.refusal);
        return;
    }
    const QStringList lines = m_view == View::Spider
        ? SpiderViewReport(m_programFolder, m_address, view)
        : TextCodeReport(m_programFolder, m_address, sourceBytes, textBytes);
    QString error;
    if (!SaveReport(analysisReportFile(m_tempFolder), lines, &error)) {
        Q_EMIT finished(false, u"Der Analysebericht konnte nicht gespeichert werden:\n"_s + error);
        return;
    }
    Q_EMIT finished(true, QString());
}
