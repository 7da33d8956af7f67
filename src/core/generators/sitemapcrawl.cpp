/*
 * Runs the sitemap generator's crawl. start() resets the rows, adds the start address as the first
 * row and starts the THttpScan. Each page the scan reports goes through onPage(), which filters it
 * with qualifiesAsPage(), makes it readable with readableAddress(), may cut its session part, and
 * appends it unless m_known already holds the address. onError() records why the start address
 * failed, and onWorking(false) ends the run: it empties the rows when no page was read and emits
 * finished(). addRow(), setRow() and clearRows() keep m_rows and m_known in step, and endMessage()
 * is meant for after finished().
 */
#include "sitemapcrawl.h"

#include "core/net/webrules.h"
#include "core/spider/httpscan.h"

using namespace Qt::StringLiterals;

SitemapCrawl::SitemapCrawl(const QString &tempFolder, QObject *parent)
    : QObject(parent)
    , m_scan(new THttpScan(this))
{
    m_scan->setObjectName(u"HttpScanXML"_s);
    // The file name is appended directly, so the folder must already end in "/".
    m_scan->setFileOfResults(tempFolder + u"quorbit3.bin"_s);
    m_scan->setDepthSearchLevel(DefaultDepth);
    m_scan->setLinkScan(scanInitialSite);
    m_scan->setMaxQueueSize(500);
    m_scan->setTimeOut(DownloadTimeOutSeconds);
    // The lambdas drop the scan's first string argument; only the received address, and the error
    // code and text, are used here.
    connect(m_scan, &THttpScan::OnPageReceived, this, [this](const QString &, const QString &url) { onPage(url); });
    connect(m_scan, &THttpScan::OnError, this, [this](const QString &, quint32 code, const QString &message) {
        onError(code, message);
    });
    connect(m_scan, &THttpScan::OnWorking, this, &SitemapCrawl::onWorking);
}

SitemapCrawl::~SitemapCrawl() = default;

void SitemapCrawl::setSessionPattern(bool enabled, const QString &pattern)
{
    m_sessionEnabled = enabled;
    m_sessionPattern = pattern;
}

bool SitemapCrawl::isWorking() const
{
    return m_scan->Working();
}

bool SitemapCrawl::qualifiesAsPage(const QString &url)
{
    // The extension search runs on the whole upper-cased address, query included, while the PDF
    // test looks only at the part before "?". So "…/a.pdf?x=1" is refused, "…/list.php?cat=2"
    // qualifies, "…/about" qualifies because its last part has no ".", and "…/logo.png" does not.
    const QString upper = url.toUpper();
    QString path = upper;
    const qsizetype query = path.indexOf(u'?');
    if (query >= 0)
        path.truncate(query);
    if (path.endsWith(u".PDF"_s))
        return false;
    static const QStringList extensions
        = { u".HTM"_s, u".SHTM"_s, u".PHP"_s, u".ASP"_s, u".CFM"_s, u".PHTML"_s, u".JSP"_s };
    for (const QString &extension : extensions) {
        if (upper.contains(extension))
            return true;
    }
    if (url.endsWith(u'/'))
        return true;
    const QStringList parts = url.split(u'/');
    return parts.size() >= 2 && !parts.last().contains(u'.');
}

QString SitemapCrawl::cutSession(const QString &url, const QString &pattern)
{
    // An empty pattern cuts nothing.
    if (pattern.isEmpty())
        return url;
    const qsizetype star = pattern.indexOf(u'*');
    // Without "*", the first occurrence of the pattern is removed and the rest is kept: pattern
    // "sid=1" turns "/a?sid=1&b=2" into "/a?&b=2".
    if (star < 0) {
        QString result = url;
        const qsizetype at = result.indexOf(pattern);
        if (at >= 0)
            result.remove(at, pattern.size());
        return result;
    }
    // With "*", the star is dropped and everything after the first character of the remaining text
    // is cut. Pattern "?oscId=*" turns "/p.php?oscId=abc" into "/p.php?", and a pattern of "*"
    // alone cuts nothing.
    QString needle = pattern;
    needle.remove(star, 1);
    if (needle.isEmpty())
        return url;
    const qsizetype at = url.indexOf(needle);
    return at < 0 ? url : url.left(at + 1);
}

QString SitemapCrawl::readableAddress(const QString &url)
{
    // Only escaped bytes above 127 are decoded (as UTF-8): an escaped "&", "?" or "/" keeps
    // its meaning, and the writer escapes the umlauts again.
    QString out;
    out.reserve(url.size());
    qsizetype i = 0;
    while (i < url.size()) {
        QByteArray bytes;
        qsizetype j = i;
        // Collects a run of escapes whose bytes are 0x80 or above, so a multi-byte character such
        // as "%C3%BC" is decoded as a whole to "ü".
        while (j + 2 < url.size() && url.at(j) == u'%') {
            bool ok = false;
            const int byte = url.mid(j + 1, 2).toInt(&ok, 16);
            if (!ok || byte < 0x80)
                break;
            bytes.append(char(byte));
            j += 3;
        }
        if (!bytes.isEmpty()) {
            const QString decoded = QString::fromUtf8(bytes);
            // A run that is not valid UTF-8, such as a lone "%FC", decodes to the replacement
            // character. Then only the "%" is copied and the loop moves on one character, so the
            // escape stays as written.
            if (!decoded.contains(QChar::ReplacementCharacter)) {
                out += decoded;
                i = j;
                continue;
            }
        }
        out += url.at(i);
        ++i;
    }
    // Spaces come last because 0x20 is below 0x80 and the byte loop leaves "%20" alone.
    out.replace(u"%20"_s, u" "_s);
    return out;
}

bool SitemapCrawl::start(const QString &sourceText)
{
    // A running crawl is not restarted; the caller gets false and the rows stay.
    if (m_scan->Working())
        return false;
    m_source = sourceText.trimmed();
    QString start = m_source;
    // The start row always ends in "/", and onPage() compares against both forms of m_source to
    // recognise it.
    if (!start.endsWith(u'/'))
        start += u'/';
    // The counters and start-failure fields are reset before the new run, so endMessage() never
    // reports an earlier one.
    clearRows();
    m_pagesRead = 0;
    m_startFailed = false;
    m_startStatus = 0;
    m_startStatusRefused = false;
    SitemapRow first;
    first.url = start;
    first.frequency = u"daily"_s;
    first.priority = u"1.0"_s;
    addRow(first);
    // When the scan refuses to start, the start row is removed again, so no row is left standing
    // without a crawl.
    if (!m_scan->Start(start)) {
        clearRows();
        return false;
    }
    return true;
}

void SitemapCrawl::stop()
{
    m_scan->Stop();
}

void SitemapCrawl::setRow(int index, const SitemapRow &row)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The old address leaves m_known before the new one enters, so after an edit the crawl can
    // list the old address again.
    m_known.remove(m_rows.at(index).url);
    m_rows[index] = row;
    m_known.insert(row.url);
    Q_EMIT rowChanged(index);
}

void SitemapCrawl::clearRows()
{
    m_rows.clear();
    m_known.clear();
    Q_EMIT rowsReset();
}

void SitemapCrawl::addRow(const SitemapRow &row)
{
    m_rows.append(row);
    m_known.insert(row.url);
    Q_EMIT rowAdded(int(m_rows.size() - 1));
}

void SitemapCrawl::onPage(const QString &received)
{
    // Every received page counts towards siteRead(), including pages that do not qualify as rows.
    ++m_pagesRead;
    if (!qualifiesAsPage(received))
        return;
    // The header is read while the signal is being handled, so it belongs to this page; a missing
    // or unreadable date gives an empty lastmod.
    const QString lastmod = SitemapWriter::w3cFromHttpDate(m_scan->pageLastModified());
    QString url = readableAddress(received);
    if (url == m_source || url == m_source + u'/') {
        // The start row was added before the crawl; its date comes with the page.
        if (!m_rows.isEmpty() && m_rows.first().lastmod.isEmpty() && !lastmod.isEmpty()) {
            m_rows.first().lastmod = lastmod;
            Q_EMIT rowChanged(0);
        }
        return;
    }
    // The session cut runs before the m_known test, so "/p?oscId=1" and "/p?oscId=2" both become
    // "/p?" and only the first is listed.
    if (m_sessionEnabled)
        url = cutSession(url, m_sessionPattern);
    if (m_known.contains(url))
        return;
    SitemapRow row;
    row.url = url;
    row.lastmod = lastmod;
    addRow(row);
    // The limit counts all rows, the start row included.
    if (m_rows.size() >= m_rowLimit)
        m_scan->Stop();
}

void SitemapCrawl::onError(quint32 code, const QString &message)
{
    // The start address is its own referrer; only its failure explains an empty crawl.
    if (m_pagesRead > 0 || m_scan->errorLinkUrl() != m_scan->errorReferrer())
        return;
    // The message's presence decides m_startStatusRefused, which endMessage() reads as the status
    // itself being the error.
    m_startFailed = true;
    m_startStatus = code;
    m_startStatusRefused = !message.isEmpty();
}

void SitemapCrawl::onWorking(bool working)
{
    Q_EMIT workingChanged(working);
    if (working)
        return;
    // A run that read no page holds only the start row, and that row is removed.
    if (m_pagesRead == 0)
        clearRows();
    Q_EMIT finished(int(m_rows.size()));
}

QString SitemapCrawl::endMessage() const
{
    if (siteRead())
        return u"Es wurden "_s + QString::number(m_rows.size()) + u" Seiten von der Domain "_s + m_source
            + u" eingelesen!\n\nTauchen nicht alle Seiten Ihrer Domain auf, sind diese wahrscheinlich nicht richtig "
              u"verlinkt und würden von Suchmaschinen auch nicht gefunden!"_s;
    QString reason;
    // The reason is chosen in order. With no recorded failure, the text says no HTML page was
    // found. A refused redirect status means too many redirects, and a refused status or any
    // status of 400 or more is quoted. Anything else, such as status 0 from a broken transfer,
    // gets the timeout text with the scan's TimeOut().
    if (!m_startFailed)
        reason = u"Unter dieser Adresse wurde keine HTML-Seite gefunden."_s;
    else if (m_startStatusRefused && WebRules::isRedirectStatus(int(m_startStatus)))
        reason = u"Die Adresse leitet zu oft weiter."_s;
    else if (m_startStatusRefused || m_startStatus >= 400)
        reason = u"Der Server antwortet mit dem Status "_s + QString::number(m_startStatus) + u"."_s;
    else
        reason = u"Der Server antwortet nicht oder nicht vollständig innerhalb von "_s
            + QString::number(m_scan->TimeOut()) + u" Sekunden."_s;
    return u"Die Webseite "_s + m_source + u" konnte nicht eingelesen werden.\n\n"_s + reason;
}
