#include "core/tools/openengines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestOpenEngines final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheList()
    {
        QTemporaryDir dir;
        const QString path = openEnginesFile(dir.path() + u'/');
        QVERIFY(path.endsWith(u"/OpenEngines.ini"_s));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Windows-1252 with CR LF; a blank line, an empty address and a line without name.
        file.write(" http://127.0.0.1:1/suche?q=KTQKEYWORD | Suchdienst M\xfcnchen \r\n"
                   "\r\n"
                   "   |Leer\r\n"
                   "http://127.0.0.1:2/?q=KTQKEYWORD&hl=de|Google Deutschland\r\n"
                   "http://127.0.0.1:3/start\r\n");
        file.close();

        const QList<OpenEngine> engines = ReadOpenEngines(path);
        QCOMPARE(engines.size(), 3);
        QCOMPARE(engines.at(0).queryAddress, u"http://127.0.0.1:1/suche?q=KTQKEYWORD"_s);
        QCOMPARE(engines.at(0).name, u"Suchdienst München"_s);
        QCOMPARE(engines.at(1).name, u"Google Deutschland"_s);
        QCOMPARE(engines.at(2).queryAddress, u"http://127.0.0.1:3/start"_s);
        QCOMPARE(engines.at(2).name, QString());

        QVERIFY(ReadOpenEngines(dir.path() + u"/fehlt.ini"_s).isEmpty());
    }

    void multiSearchAddress_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("expected");
        QTest::newRow("umlauts and blanks") << u"http://127.0.0.1/s?q=KTQKEYWORD"_s << u"Bäcker in München"_s
                                            << u"http://127.0.0.1/s?q=B%C3%A4cker%20in%20M%C3%BCnchen"_s;
        QTest::newRow("characters that would change the query")
            << u"http://127.0.0.1/s?q=KTQKEYWORD&x=1"_s << u"A&B #1 +2 50%"_s
            << u"http://127.0.0.1/s?q=A%26B%20%231%20%2B2%2050%25&x=1"_s;
        QTest::newRow("first placeholder only")
            << u"http://127.0.0.1/KTQKEYWORD?q=KTQKEYWORD"_s << u"ß"_s << u"http://127.0.0.1/%C3%9F?q=KTQKEYWORD"_s;
        QTest::newRow("no placeholder") << u"http://127.0.0.1/start"_s << u"egal"_s << u"http://127.0.0.1/start"_s;
    }

    void multiSearchAddress()
    {
        QFETCH(QString, query);
        QFETCH(QString, term);
        QTEST(MultiSearchAddress(query, term), "expected");
    }

    void lookupByEntryName()
    {
        const QList<OpenEngine> engines = {
            { u"http://127.0.0.1:1/?q=KTQKEYWORD"_s,
                u"Google Deutschland"_s,
                u"http://127.0.0.1:1/?q=KTQKEYWORD|Google Deutschland"_s },
            { u"http://127.0.0.1:2/?q=KTQKEYWORD"_s, u"Bing"_s, u"http://127.0.0.1:2/?q=KTQKEYWORD|Bing"_s },
            { u"http://127.0.0.1:3/?q=KTQKEYWORD"_s,
                u"google deutschland"_s,
                u"http://127.0.0.1:3/?q=KTQKEYWORD|google deutschland"_s },
        };
        // Compared in upper case; a later matching line replaces an earlier one.
        QCOMPARE(OpenEngineQueryAddress(engines, u"Google Deutschland"_s), u"http://127.0.0.1:3/?q=KTQKEYWORD"_s);
        QCOMPARE(OpenEngineQueryAddress(engines, u"bing"_s), u"http://127.0.0.1:2/?q=KTQKEYWORD"_s);
        QCOMPARE(OpenEngineQueryAddress(engines, u"Yahoo"_s), QString());
    }

    void caption()
    {
        QCOMPARE(MultiSearchCaption(u"Suche"_s, u"Bäcker & Söhne"_s), u"Suche  Suchbegriff(e): Bäcker & Söhne"_s);
    }
};

QTEST_GUILESS_MAIN(TestOpenEngines)
#include "tst_openengines.moc"
