#include "core/spider/httpscan.h"
#include "core/submission/pagepreparer.h"
#include "testhttpserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSubmissionRunPrepare final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metaTags_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<PageData>("expected");
        QTest::newRow("title, & removed") << u"TITLE"_s << QStringList { u"Kaffee & Kuchen"_s, QString(), QString() }
                                          << PageData { u"Kaffee  Kuchen"_s, QString(), QString(), QString() };
        QTest::newRow("description name-content")
            << u"META"_s << QStringList { u"description"_s, u"Frische Ware"_s, QString() }
            << PageData { QString(), u"Frische Ware"_s, u"Frische Ware"_s, QString() };
        QTest::newRow("description name-lang-content")
            << u"META"_s << QStringList { u"Description"_s, u"de"_s, u"Deutsch"_s }
            << PageData { QString(), u"Deutsch"_s, u"Deutsch"_s, QString() };
        QTest::newRow("keywords repeated name")
            << u"META"_s << QStringList { u"metakeywords"_s, u"KEYWORDS"_s, u"a, b"_s }
            << PageData { QString(), QString(), QString(), u"a, b"_s };
        QTest::newRow("robots ignored") << u"META"_s << QStringList { u"robots"_s, u"index"_s, QString() }
                                        << PageData {};
    }

    void metaTags()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, values);
        QFETCH(PageData, expected);
        PageData captured;
        PagePreparer::captureMetaTag(type, values.at(0), values.at(1), values.at(2), &captured);
        QCOMPARE(captured, expected);
    }

    void pagesTakeTheirOwnDataOrTheProjects()
    {
        QTemporaryDir dir;
        TestHttpServer site;
        site.server().Get("/full", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><head><title>Volle Seite</title>"
                            "<meta name=\"description\" content=\"Seitenbeschreibung\">"
                            "<meta name=\"keywords\" content=\"eins, zwei\"></head>"
                            "<body><a href=\"/other\">x</a></body></html>",
                "text/html");
        });
        site.server().Get("/bare", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><head><title>Nur Titel</title></head><body></body></html>", "text/html");
        });
        QVERIFY(site.start());
        THttpScan crawler;
        crawler.setFileOfResults(dir.filePath(u"results.bin"_s));
        crawler.setSeekRobotsTxt(false);
        crawler.setRetries(0);
        crawler.setTimeOut(5);
        QStringList fetched;
        connect(&crawler, &THttpScan::OnPageReceived, this, [&](const QString &, const QString &url) {
            fetched.append(url);
        });

        PagePreparer preparer(&crawler);
        QSignalSpy prepared(&preparer, &PagePreparer::pagePrepared);
        QSignalSpy finished(&preparer, &PagePreparer::finished);
        const PageData project { u"Projekttitel"_s, u"Projekt kurz"_s, u"Projekt lang"_s, u"projekt"_s };
        const QString missing = u"http://127.0.0.1:1/none"_s;
        preparer.start({ { site.url(u"/full"_s), 33 }, { site.url(u"/bare"_s), 67 }, { missing, 100 } }, project);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(prepared.size(), 3);

        const PageDataList &data = preparer.pageData();
        QCOMPARE(data.find(site.url(u"/full"_s)),
            (PageData { u"Volle Seite"_s, u"Seitenbeschreibung"_s, u"Seitenbeschreibung"_s, u"eins, zwei"_s }));
        QCOMPARE(data.find(site.url(u"/bare"_s)),
            (PageData { u"Nur Titel"_s, u"Projekt kurz"_s, u"Projekt lang"_s, u"projekt"_s }));
        QCOMPARE(data.find(missing), project);
        QCOMPARE(prepared.at(1).at(2).toInt(), 67);
        // One page each: links on the pages are not followed.
        QCOMPARE(fetched, (QStringList { site.url(u"/full"_s), site.url(u"/bare"_s) }));
    }
};

QTEST_GUILESS_MAIN(TestSubmissionRunPrepare)
#include "tst_submissionrunprepare.moc"
