#include "core/engines/enginetemplate.h"
#include "core/submission/requestbuilder.h"
#include "core/text/inifile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRequestBuilder final : public QObject
{
    Q_OBJECT

private:
    static SubmissionContact contact()
    {
        SubmissionContact c;
        c.email = u"info@beispiel.test"_s;
        c.lastName = u"Müller"_s;
        c.firstName = u"Anna"_s;
        c.password = u"geheim"_s;
        c.street = u"Hauptstraße 1"_s;
        c.town = u"Wien"_s;
        c.country = u"Österreich"_s;
        c.fax = u"01 2"_s;
        c.company = u"Beispiel GmbH"_s;
        c.postcode = u"1010"_s;
        c.telephone = u"01 1"_s;
        return c;
    }

private Q_SLOTS:
    void build_data()
    {
        // Template keys: an absent key is written as a null QString and left out of the file.
        QTest::addColumn<QString>("basicUrl");
        QTest::addColumn<QString>("slash");
        QTest::addColumn<QString>("colon");
        QTest::addColumn<QString>("dot");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("referer");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("expected");

        const QString page = u"http://www.beispiel.test/a/b.html"_s;
        QTest::newRow("defaults insert the address unchanged")
            << u"http://e.test/add?url=KTQURL&mail=KTQMAIL"_s << QString() << QString() << QString() << QString()
            << QString() << QString() << u"http://e.test/add?url="_s + page + u"&mail=info@beispiel.test"_s;
        QTest::newRow("only the slash replaced")
            << u"http://e.test/add?url=KTQURL"_s << u"%2F"_s << QString() << QString() << QString() << QString()
            << QString() << u"http://e.test/add?url=http:%2F%2Fwww.beispiel.test%2Fa%2Fb.html"_s;
        QTest::newRow("replacements may be long or empty")
            << u"KTQURL"_s << u"[s]"_s << u""_s << u"_"_s << QString() << QString() << QString()
            << u"http[s][s]www_beispiel_test[s]a[s]b_html"_s;
        QTest::newRow("every placeholder in order, no encoding")
            << u"?n=KTQNAME&v=KTQSURNAME&t=KTQSEITENTITEL&k=KTQSHORTDESC&l=KTQLONGDESC&w=KTQKEYS&p=KTQPASSWORT"
               u"&s=KTQSTREET&o=KTQORT&c=KTQLAND&f=KTQFAX&fi=KTQFIRMA&z=KTQPLZ&tel=KTQTELEFON"_s
            << QString() << QString() << QString() << QString() << QString() << QString()
            << u"?n=Müller&v=Anna&t=Titel & mehr&k=Kurz&l=Lang&w=a, b&p=geheim&s=Hauptstraße 1&o=Wien"
               u"&c=Österreich&f=01 2&fi=Beispiel GmbH&z=1010&tel=01 1"_s;
        QTest::newRow("a company called KTQURL is replaced again")
            << u"?firma=KTQFIRMA"_s << QString() << QString() << QString() << QString() << QString() << u"KTQURL"_s
            << u"?firma="_s + page;
        QTest::newRow("placeholders are case-sensitive")
            << u"?u=ktqurl&m=KtqMail"_s << QString() << QString() << QString() << QString() << QString() << QString()
            << u"?u=ktqurl&m=KtqMail"_s;
        QTest::newRow("Post in lower case")
            << u"http://e.test/p?u=KTQURL"_s << QString() << QString() << QString() << u"true"_s << QString()
            << QString() << u"http://e.test/p?u="_s + page + u"|post"_s;
        QTest::newRow("post with referer") << u"http://e.test/p?u=KTQURL"_s << QString() << QString() << QString()
                                           << u"TRUE"_s << u"http://e.test/form.html"_s << QString()
                                           << u"http://e.test/p?u="_s + page + u"|post|http://e.test/form.html"_s;
        QTest::newRow("a referer without Post is a GET")
            << u"http://e.test/g?u=KTQURL"_s << QString() << QString() << QString() << QString() << u"http://e.test/"_s
            << QString() << u"http://e.test/g?u="_s + page;
        QTest::newRow("an unknown Post value is a GET") << u"http://e.test/g"_s << QString() << QString() << QString()
                                                        << u"ja"_s << QString() << QString() << u"http://e.test/g"_s;
        QTest::newRow("no BasicURL gives an empty request")
            << QString() << QString() << QString() << QString() << QString() << QString() << QString() << QString();
    }
    void build()
    {
        QFETCH(QString, basicUrl);
        QFETCH(QString, slash);
        QFETCH(QString, colon);
        QFETCH(QString, dot);
        QFETCH(QString, post);
        QFETCH(QString, referer);
        QFETCH(QString, company);
        QFETCH(QString, expected);

        QTemporaryDir root;
        const QString folder = root.path() + u"/Templates/"_s;
        QDir().mkpath(folder);
        IniFile ini(folder + u"Engine_DE.ini"_s);
        const QString section = u"SETTINGS"_s;
        ini.writeString(section, u"Dummy"_s, u"1"_s);
        const QList<QPair<QString, QString>> keys = { { u"BasicURL"_s, basicUrl },
            { u"ReplaceSlashInURL"_s, slash },
            { u"ReplaceDoppelpunktInURL"_s, colon },
            { u"ReplacePunktInURL"_s, dot },
            { u"Post"_s, post },
            { u"Referer"_s, referer } };
        for (const auto &[key, value] : keys) {
            if (!value.isNull())
                ini.writeString(section, key, value);
        }
        QVERIFY(ini.save());

        SubmissionContact c = contact();
        if (!company.isNull())
            c.company = company;
        const QString request = BuildSubmissionRequest(folder,
            u"Engine_DE"_s,
            c,
            u"http://www.beispiel.test/a/b.html"_s,
            u"Titel & mehr"_s,
            u"Kurz"_s,
            u"Lang"_s,
            u"a, b"_s);
        QCOMPARE(request, expected);
    }

    void cutsPageDataToTheEngineLengths()
    {
        EngineTemplate tpl;
        tpl.basicUrl = u"KTQSEITENTITEL|KTQSHORTDESC|KTQLONGDESC|KTQKEYS"_s;
        const QString text(200, u'x');
        const QStringList parts
            = BuildSubmissionRequest(tpl, {}, u"http://a.test/"_s, text, text, text, text).split(u'|');
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0).size(), 80);
        QCOMPARE(parts.at(1).size(), 80);
        QCOMPARE(parts.at(2).size(), 160);
        QCOMPARE(parts.at(3).size(), 80);
    }

    void requestTravelsAsStructAndReadsBackFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("referer");
        QTest::newRow("GET") << u"http://a.test/add?t=Bäckerei & Söhne+%#"_s
                             << u"http://a.test/add?t=Bäckerei & Söhne+%#"_s << false << QString();
        QTest::newRow("POST") << u"http://a.test/add?url=x|post"_s << u"http://a.test/add?url=x"_s << true << QString();
        QTest::newRow("POST with referer")
            << u"http://a.test/add?url=x|post|http://a.test/form?a=1|b"_s << u"http://a.test/add?url=x"_s << true
            << u"http://a.test/form?a=1|b"_s;
    }

    void requestTravelsAsStructAndReadsBackFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(bool, post);
        QFETCH(QString, referer);
        const SubmissionRequest request = SubmissionRequest::fromText(text);
        QCOMPARE(request.address, address);
        QCOMPARE(request.post, post);
        QCOMPARE(request.referer, referer);
        QCOMPARE(request.toText(), text);

        EngineTemplate tpl;
        tpl.basicUrl = address;
        if (post) {
            tpl.post = u"TRUE"_s;
            tpl.referer = referer;
        }
        QCOMPARE(buildSubmissionRequest(tpl, {}, u"http://a.test/"_s, {}, {}, {}, {}), request);
        QCOMPARE(BuildSubmissionRequest(tpl, {}, u"http://a.test/"_s, {}, {}, {}, {}), text);
    }
};

QTEST_GUILESS_MAIN(TestRequestBuilder)
#include "tst_requestbuilder.moc"
