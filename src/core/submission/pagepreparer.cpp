#include "pagepreparer.h"

#include "core/spider/httpscan.h"
#include "core/text/convert.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QString cleanMetaValue(const QString &value)
{
    QString text = WideToAnsiRepaired(value);
    text.remove(u'&');
    return text;
}

// Pages put the language before the content now and then (name, lang, content): the
// second value is then "DE" or the tag's own name and the third one holds the text.
QString pickValue(const QString &name, const QString &second, const QString &third)
{
    const QString upper = second.toUpper();
    return upper == u"DE"_s || upper == name ? third : second;
}
} // namespace

PagePreparer::PagePreparer(THttpScan *crawler, QObject *parent)
    : QObject(parent)
    , m_crawler(crawler)
{ }

PagePreparer::~PagePreparer()
{
    disconnectCrawler();
}

bool PagePreparer::captureMetaTag(const QString &tagType,
    const QString &firstValue,
    const QString &secondValue,
    const QString &thirdValue,
    PageData *captured)
{
    const QString type = tagType.toUpper();
    if (type == u"TITLE"_s) {
        captured->title = cleanMetaValue(firstValue);
        return true;
    }
    if (type != u"META"_s)
        return false;
    const QString name = firstValue.toUpper();
    if (name == u"DESCRIPTION"_s || firstValue.toLower() == u"metadescription"_s) {
        captured->shortDescription = cleanMetaValue(pickValue(u"DESCRIPTION"_s, secondValue, thirdValue));
        captured->longDescription = captured->shortDescription;
        return true;
    }
    if (name == u"KEYWORDS"_s || firstValue.toLower() == u"metakeywords"_s) {
        captured->keywords = cleanMetaValue(pickValue(u"KEYWORDS"_s, secondValue, thirdValue));
        return true;
    }
    return false;
}

void PagePreparer::start(const QList<Item> &items, const PageData &projectData)
{
    disconnectCrawler();
    m_items = items;
    m_projectData = projectData;
    m_pageData = PageDataList();
    m_index = -1;
    m_cancelled = false;
    m_running = true;
    if (m_crawler) {
        m_connections.append(connect(m_crawler, &THttpScan::OnPageReceived, this, &PagePreparer::pageReceived));
        m_connections.append(connect(
            m_crawler, &THttpScan::OnMetaTag, this, [this](const QString &, const QString &, const HtmlMetaTag &tag) {
                if (m_index >= 0)
                    captureMetaTag(tag.tagType, tag.value1, tag.value2, tag.value3, &m_captured);
            }));
        m_connections.append(connect(m_crawler, &THttpScan::OnWorking, this, [this](bool working) {
            if (!working)
                crawlEnded();
        }));
    }
    QTimer::singleShot(0, this, &PagePreparer::next);
}

void PagePreparer::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    if (m_crawler && m_crawler->Working())
        m_crawler->Stop();
}

void PagePreparer::next()
{
    if (!m_running)
        return;
    ++m_index;
    if (m_cancelled || m_index >= m_items.size()) {
        m_running = false;
        disconnectCrawler();
        Q_EMIT finished(m_cancelled);
        return;
    }
    const QString page = m_items.at(m_index).page.trimmed();
    m_captured = PageData();
    m_pageReceived = false;
    Q_EMIT pageStarted(page);
    m_waiting = m_crawler && m_crawler->Start(page);
    if (!m_waiting)
        completeCurrent(false);
}

void PagePreparer::pageReceived()
{
    if (m_index < 0 || !m_running)
        return;
    m_pageReceived = true;
    // One page is all that is wanted; the head tags of this page are reported right after
    // this signal, in the same step, so the crawl is stopped only once they are in.
    QTimer::singleShot(0, this, [this]() {
        if (m_crawler && m_crawler->Working())
            m_crawler->Stop();
    });
}

void PagePreparer::crawlEnded()
{
    if (m_running && m_waiting)
        completeCurrent(m_pageReceived);
}

void PagePreparer::completeCurrent(bool fetched)
{
    m_waiting = false;
    const Item &item = m_items.at(m_index);
    const PageData captured = fetched ? m_captured : PageData();
    PageData data;
    data.title = captured.title.isEmpty() ? m_projectData.title : captured.title;
    data.shortDescription
        = captured.shortDescription.isEmpty() ? m_projectData.shortDescription : captured.shortDescription;
    data.longDescription
        = captured.longDescription.isEmpty() ? m_projectData.longDescription : captured.longDescription;
    data.keywords = captured.keywords.isEmpty() ? m_projectData.keywords : captured.keywords;
    m_pageData.add(item.page, data);
    Q_EMIT pagePrepared(item.page.trimmed(), data, qBound(0, item.percent, 100));
    QTimer::singleShot(0, this, &PagePreparer::next);
}

void PagePreparer::disconnectCrawler()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}
