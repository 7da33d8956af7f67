#include "core/collection/crawlcoordinator.h"
#include "core/projects/contactfrompage.h"
#include "core/projects/contactreader.h"
#include "core/spider/httpscan.h"
#include "core/text/entities.h"
#include "testhttpserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Serves each page of the table under its path, in UTF-8 unless the path says latin1.
class PageServer
{
public:
    explicit PageServer(QHash<QString, QByteArray> pages)
        : m_pages(std::move(pages))
    {
        m_server.server().Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            const QString path = QString::fromStdString(request.path);
            const QByteArray body = m_pages.value(path);
            if (body.isNull()) {
                response.status = 404;
                response.set_content("<html>fehlt</html>", "text/html");
                return;
            }
            response.set_content(body.toStdString(), "text/html");
        });
    }
    bool start() { return m_server.start(); }
    QString url(const QString &path) const { return m_server.url(path); }

private:
    TestHttpServer m_server;
    const QHash<QString, QByteArray> m_pages; // read-only once serving
};

} // namespace

class TstContactFromPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("named, any case") << u"A &AMP; B &lt;C&gt; &quot;D&quot;&nbsp;E"_s << u"A & B <C> \"D\" E"_s;
        QTest::newRow("umlauts exact case") << u"Gr&uuml;&szlig;e aus K&Ouml;ln"_s << u"Grüße aus KÖln"_s;
        QTest::newRow("umlaut entity in wrong case stays") << u"&UUML;"_s << u"&UUML;"_s;
        QTest::newRow("misread utf-8") << u"M\u00C3\u00BCller Stra\u00C3\u0178e"_s << u"Müller Straße"_s;
        QTest::newRow("plain") << u"nichts zu tun"_s << u"nichts zu tun"_s;
    }
    void entities()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(DecodeEntities(text), decoded);
    }

    void tagRules_data()
    {
        QTest::addColumn<QStringList>("tag"); // type, attrib1, value1, attrib2, value2, attrib3, value3
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shortDescription");
        QTest::addColumn<QString>("keywords");

        QTest::newRow("title") << QStringList { u"TITLE"_s, u"TITLE"_s, u"Bäcker &amp; Café"_s, {}, {}, {}, {} }
                               << u"Bäcker & Café"_s << QString() << QString();
        QTest::newRow("empty title") << QStringList { u"TITLE"_s, u"TITLE"_s, QString(), {}, {}, {}, {} } << QString()
                                     << QString() << QString();
        QTest::newRow("name, content")
            << QStringList { u"META"_s, u"NAME"_s, u"description"_s, u"CONTENT"_s, u"Frisches Brot"_s, {}, {} }
            << QString() << u"Frisches Brot"_s << QString();
        QTest::newRow("name, lang, content")
            << QStringList { u"META"_s, u"NAME"_s, u"Description"_s, u"LANG"_s, u"de"_s, u"CONTENT"_s, u"Brötchen"_s }
            << QString() << u"Brötchen"_s << QString();
        QTest::newRow("content, name") << QStringList {
            u"META"_s, u"CONTENT"_s, u"brot, kuchen"_s, u"NAME"_s, u"keywords"_s, {}, {}
        } << QString() << QString() << u"brot, kuchen"_s;
        QTest::newRow("metakeywords") << QStringList {
            u"META"_s, u"NAME"_s, u"metakeywords"_s, u"CONTENT"_s, u"torte"_s, {}, {}
        } << QString() << QString() << u"torte"_s;
        QTest::newRow("keywords named twice")
            << QStringList { u"META"_s, u"NAME"_s, u"KEYWORDS"_s, u"NAME"_s, u"KEYWORDS"_s, u"CONTENT"_s, u"a, b"_s }
            << QString() << QString() << u"a, b"_s;
        QTest::newRow("robots is ignored")
            << QStringList { u"META"_s, u"NAME"_s, u"robots"_s, u"CONTENT"_s, u"noindex"_s, {}, {} } << QString()
            << QString() << QString();
    }
    void tagRules()
    {
        QFETCH(QStringList, tag);
        QFETCH(QString, title);
        QFETCH(QString, shortDescription);
        QFETCH(QString, keywords);
        ContactFromPage reader;
        reader.readTag(tag[0], tag[1], tag[2], tag[3], tag[4], tag[5], tag[6]);
        QCOMPARE(reader.values().pageTitle.value_or(QString()), title);
        QCOMPARE(reader.values().shortDescription.value_or(QString()), shortDescription);
        QCOMPARE(reader.values().longDescription.value_or(QString()), shortDescription);
        QCOMPARE(reader.values().keywords.value_or(QString()), keywords);
    }

    void lengthsAreCut()
    {
        ContactFromPage reader;
        const QString long400 = QString(400, u'x');
        reader.readTag(u"TITLE"_s, u"TITLE"_s, long400, {}, {}, {}, {});
        reader.readTag(u"META"_s, u"NAME"_s, u"description"_s, u"CONTENT"_s, long400, {}, {});
        reader.readTag(u"META"_s, u"NAME"_s, u"keywords"_s, u"CONTENT"_s, long400, {}, {});
        QCOMPARE(reader.values().pageTitle->size(), 120);
        QCOMPARE(reader.values().shortDescription->size(), 120);
        QCOMPARE(reader.values().longDescription->size(), 300);
        QCOMPARE(reader.values().keywords->size(), 200);
    }

    void readsContactDataFromALoopbackPage_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("keywords");

        QTest::newRow("name before content")
            << QByteArray("<title>B&auml;ckerei M&uuml;ller &amp; S&ouml;hne</title>\n"
                          "<meta name=\"description\" content=\"Frische Br&ouml;tchen &quot;t&auml;glich&quot;\">\n"
                          "<meta name=\"keywords\" content=\"b&auml;cker, brot &amp; kuchen\">")
            << u"Bäckerei Müller & Söhne"_s << u"Frische Brötchen \"täglich\""_s << u"bäcker, brot & kuchen"_s;
        QTest::newRow("content before name, and a language between")
            << QByteArray("<TITLE>Gr\xC3\xBC\xC3\x9F"
                          "e</TITLE>\n"
                          "<meta content=\"Torten &lt;hausgemacht&gt;\" name=\"description\">\n"
                          "<meta name=\"KEYWORDS\" lang=\"de\" content=\"torte, sahne\">")
            << u"Grüße"_s << u"Torten <hausgemacht>"_s << u"torte, sahne"_s;
    }
    void readsContactDataFromALoopbackPage()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, keywords);

        PageServer server(
            { { u"/"_s, "<html><head>" + head + "</head><body><a href=\"/weiter.html\">w</a></body></html>" },
                { u"/weiter.html"_s, "<html><head><title>Falsch</title></head></html>" } });
        QVERIFY(server.start());
        QTemporaryDir dir;
        THttpScan scan1;
        THttpScan scan2;
        CrawlCoordinator::configureMainCrawler(&scan1, dir.path() + u"/"_s, false);
        CrawlCoordinator crawls(&scan1, &scan2);
        ContactReader reader(&crawls);
        crawls.setConnectionGate([] { return true; });
        ContactPageValues applied;
        connect(&reader, &ContactReader::contactValuesRead, this, [&applied](const ContactPageValues &v) {
            if (v.pageTitle)
                applied.pageTitle = v.pageTitle;
            if (v.shortDescription)
                applied.shortDescription = v.shortDescription;
            if (v.longDescription)
                applied.longDescription = v.longDescription;
            if (v.keywords)
                applied.keywords = v.keywords;
        });
        QSignalSpy ended(&crawls, &CrawlCoordinator::runEnded);
        QStringList messages;
        connect(&crawls,
            &CrawlCoordinator::userMessage,
            this,
            [&messages](CrawlCoordinator::Icon, const QString &, const QString &text) { messages << text; });

        QCOMPARE(reader.start(server.url(u"/"_s)), CrawlCoordinator::StartResult::Started);
        QCOMPARE(int(crawls.crawlPurpose()), int(CrawlPurpose::ContactDataPage));
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
        QCOMPARE(int(ended.first().first().value<CrawlPurpose>()), int(CrawlPurpose::ContactDataPage));
        QVERIFY(messages.isEmpty());
        QCOMPARE(applied.pageTitle.value_or(QString()), title);
        QCOMPARE(applied.shortDescription.value_or(QString()), description);
        QCOMPARE(applied.longDescription.value_or(QString()), description);
        QCOMPARE(applied.keywords.value_or(QString()), keywords);
        QVERIFY(reader.pageFetched());
        QCOMPARE(reader.fetchedPage().url, server.url(u"/"_s));
        // One page only: the crawl was stopped after the start page.
        QVERIFY(crawls.statusText().contains(u"    stopping..."_s));
    }

    void unreachablePageChangesNothing()
    {
        QTemporaryDir dir;
        THttpScan scan1;
        THttpScan scan2;
        CrawlCoordinator::configureMainCrawler(&scan1, dir.path() + u"/"_s, false);
        scan1.setTimeOut(1);
        scan1.setRetries(1);
        CrawlCoordinator crawls(&scan1, &scan2);
        ContactReader reader(&crawls);
        QSignalSpy values(&reader, &ContactReader::contactValuesRead);
        QSignalSpy ended(&crawls, &CrawlCoordinator::runEnded);
        QStringList messages;
        connect(&crawls,
            &CrawlCoordinator::userMessage,
            this,
            [&messages](CrawlCoordinator::Icon, const QString &, const QString &text) { messages << text; });
        PageServer server({});
        QVERIFY(server.start());
        QCOMPARE(reader.start(server.url(u"/fehlt.html"_s)), CrawlCoordinator::StartResult::Started);
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
        QVERIFY(values.isEmpty());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().contains(u"konnte nicht geladen werden"_s));
    }
};

QTEST_GUILESS_MAIN(TstContactFromPage)
#include "tst_contactfrompage.moc"
