#include "core/engines/enginetemplate.h"
#include "core/submission/requestbuilder.h"
#include "core/text/inifile.h"
#include "submissionfixture.h"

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
            << QString() << QString() << u"http://e.test/add?url="_s + page + u"&mail=info%40beispiel.test"_s;
        QTest::newRow("only the slash replaced")
            << u"http://e.test/add?url=KTQURL"_s << u"%2F"_s << QString() << QString() << QString() << QString()
            << QString() << u"http://e.test/add?url=http:%2F%2Fwww.beispiel.test%2Fa%2Fb.html"_s;
        QTest::newRow("replacements may be long or empty")
            << u"KTQURL"_s << u"[s]"_s << u""_s << u"_"_s << QString() << QString() << QString()
            << u"http[s][s]www_beispiel_test[s]a[s]b_html"_s;
        QTest::newRow("every placeholder in order, each value percent-encoded in Windows-1252")
            << u"?n=KTQNAME&v=KTQSURNAME&t=KTQSEITENTITEL&k=KTQSHORTDESC&l=KTQLONGDESC&w=KTQKEYS&p=KTQPASSWORT"
               u"&s=KTQSTREET&o=KTQORT&c=KTQLAND&f=KTQFAX&fi=KTQFIRMA&z=KTQPLZ&tel=KTQTELEFON"_s
            << QString() << QString() << QString() << QString() << QString() << QString()
            << u"?n=M%FCller&v=Anna&t=Titel%20%26%20mehr&k=Kurz&l=Lang&w=a%2C%20b&p=geheim&s=Hauptstra%DFe%201&o=Wien"
               u"&c=%D6sterreich&f=01%202&fi=Beispiel%20GmbH&z=1010&tel=01%201"_s;
        QTest::newRow("a company called KTQURL stays that text")
            << u"?firma=KTQFIRMA&u=KTQURL"_s << QString() << QString() << QString() << QString() << QString()
            << u"KTQURL"_s << u"?firma=KTQURL&u="_s + page;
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

    // Every placeholder gets the same awkward value; the template's own "&", "=", "?" and
    // "%2F" stay as they are, and only the values are encoded.
    void encodesEveryValueInTheTemplatesEncoding_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("expectedValue");
        QTest::addColumn<QString>("expectedUrl");
        QTest::newRow("Windows-1252 by default") << QString() << u"B%E4cker%20%26%20S%F6hne%2B%23%25%DF"_s
                                                 << u"http%3A%2F%2Fwww.b%E4ckerei.test%2Fa%20b%3Fx%3D1%26y%3D%C4"_s;
        QTest::newRow("UTF-8 when the template asks for it")
            << u"UTF-8"_s << u"B%C3%A4cker%20%26%20S%C3%B6hne%2B%23%25%C3%9F"_s
            << u"http%3A%2F%2Fwww.b%C3%A4ckerei.test%2Fa%20b%3Fx%3D1%26y%3D%C3%84"_s;
    }
    void encodesEveryValueInTheTemplatesEncoding()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, expectedValue);
        QFETCH(QString, expectedUrl);
        const QString value = u"Bäcker & Söhne+#%ß"_s;
        const SubmissionContact c = contactWithEveryValue(value);
        const QStringList placeholders = valuePlaceholders();
        EngineTemplate tpl;
        if (!encoding.isNull())
            tpl.encoding = encoding;
        tpl.replaceSlashInUrl = u"%2F"_s;
        tpl.replaceDoppelpunktInUrl = u"%3A"_s;
        tpl.basicUrl = u"http://e.test/add?u=KTQURL"_s;
        for (const QString &p : placeholders)
            tpl.basicUrl += u"&"_s + p.toLower() + u"="_s + p;
        const QString request
            = BuildSubmissionRequest(tpl, c, u"http://www.bäckerei.test/a b?x=1&y=Ä"_s, value, value, value, value);
        QString expected = u"http://e.test/add?u="_s + expectedUrl;
        for (const QString &p : placeholders)
            expected += u"&"_s + p.toLower() + u"="_s + expectedValue;
        QCOMPARE(request, expected);
    }

    // A page's title, descriptions and keywords come from the page itself: whatever they
    // read, the engine receives that text and never a contact value in its place.
    void pageDataThatReadsLikeAPlaceholderStaysText_data()
    {
        QTest::addColumn<QString>("placeholder");
        for (const auto *name : { u"KTQPASSWORT",
                 u"KTQTELEFON",
                 u"KTQFIRMA",
                 u"KTQMAIL",
                 u"KTQNAME",
                 u"KTQSURNAME",
                 u"KTQSTREET",
                 u"KTQORT",
                 u"KTQLAND",
                 u"KTQFAX",
                 u"KTQPLZ",
                 u"KTQURL",
                 u"KTQINDEXNOWKEY",
                 u"KTQSEITENTITEL",
                 u"KTQKEYS" }) {
            const QString text = QString::fromUtf16(name);
            QTest::newRow(qPrintable(text)) << text;
        }
    }
    void pageDataThatReadsLikeAPlaceholderStaysText()
    {
        QFETCH(QString, placeholder);
        EngineTemplate tpl;
        tpl.basicUrl = u"http://e.test/add?t=KTQSEITENTITEL&k=KTQSHORTDESC&l=KTQLONGDESC&w=KTQKEYS&p=KTQPASSWORT"_s;
        SubmissionContact c = contact();
        c.indexNowKey = u"schluessel-1234"_s;
        const QString framed = u"vor "_s + placeholder + u" nach"_s;
        const QString value = u"vor%20"_s + placeholder + u"%20nach"_s;
        const QString expected = u"http://e.test/add?t="_s + value + u"&k="_s + value + u"&l="_s + value + u"&w="_s
            + value + u"&p=geheim"_s;
        for (const PasswordForm form : { PasswordForm::Sent, PasswordForm::Masked }) {
            const QString request
                = BuildSubmissionRequest(tpl, c, u"http://www.beispiel.test/"_s, framed, framed, framed, framed, form);
            QCOMPARE(request,
                form == PasswordForm::Sent ? expected : QString(expected).replace(u"p=geheim"_s, u"p=********"_s));
        }
    }

    // The key is typed by the user; a key that reads like a placeholder is sent as typed.
    void indexNowKeyIsSentAsTyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("generated") << u"0123456789abcdef0123456789abcdef"_s;
        QTest::newRow("password placeholder with digits") << u"KTQPASSWORT2024"_s;
        QTest::newRow("telephone placeholder") << u"KTQTELEFON"_s;
        QTest::newRow("address placeholder") << u"KTQURL-KTQMAIL"_s;
    }
    void indexNowKeyIsSentAsTyped()
    {
        QFETCH(QString, key);
        EngineTemplate tpl;
        tpl.basicUrl = u"http://e.test/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s;
        SubmissionContact c = contact();
        c.indexNowKey = key;
        const QString request = BuildSubmissionRequest(tpl, c, u"http://a.test/"_s, {}, {}, {}, {});
        QCOMPARE(request, u"http://e.test/indexnow?url=http://a.test/&key="_s + key);
    }

    void templateTextOutsideAsciiIsEncodedOnly()
    {
        EngineTemplate tpl;
        tpl.basicUrl = u"http://e.test/anmelden?größe=1&n=KTQNAME"_s;
        QCOMPARE(BuildSubmissionRequest(tpl, {}, u"http://a.test/"_s, {}, {}, {}, {}),
            u"http://e.test/anmelden?gr%F6%DFe=1&n="_s);
    }

    void maskedPasswordIsShownAsItIs()
    {
        EngineTemplate tpl;
        tpl.basicUrl = u"http://e.test/a?p=KTQPASSWORT&n=KTQNAME"_s;
        SubmissionContact c;
        c.password = u"g&h"_s;
        c.lastName = u"Müller"_s;
        QCOMPARE(BuildSubmissionRequest(tpl, c, {}, {}, {}, {}, {}, PasswordForm::Masked),
            u"http://e.test/a?p=********&n=M%FCller"_s);
        QCOMPARE(BuildSubmissionRequest(tpl, c, {}, {}, {}, {}, {}), u"http://e.test/a?p=g%26h&n=M%FCller"_s);
    }

    void readsTheEncodingKey()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/"_s;
        IniFile ini(folder + u"E.ini"_s);
        ini.writeString(u"SETTINGS"_s, u"BasicURL"_s, u"x"_s);
        ini.writeString(u"SETTINGS"_s, u"encoding"_s, u"utf-8"_s);
        QVERIFY(ini.save());
        QVERIFY(ReadEngineTemplate(folder, u"E"_s).usesUtf8());
        QVERIFY(!EngineTemplate {}.usesUtf8());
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
        // What the builder makes of the same text as a template: only what an address cannot
        // carry raw (blanks, umlauts) is encoded, in the template's Windows-1252.
        QTest::addColumn<QString>("built");
        QTest::newRow("GET") << u"http://a.test/add?t=Bäckerei & Söhne+%#"_s
                             << u"http://a.test/add?t=Bäckerei & Söhne+%#"_s << false << QString()
                             << u"http://a.test/add?t=B%E4ckerei%20&%20S%F6hne+%#"_s;
        QTest::newRow("POST") << u"http://a.test/add?url=x|post"_s << u"http://a.test/add?url=x"_s << true << QString()
                              << u"http://a.test/add?url=x"_s;
        QTest::newRow("POST with referer")
            << u"http://a.test/add?url=x|post|http://a.test/form?a=1|b"_s << u"http://a.test/add?url=x"_s << true
            << u"http://a.test/form?a=1|b"_s << u"http://a.test/add?url=x"_s;
    }

    void requestTravelsAsStructAndReadsBackFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(bool, post);
        QFETCH(QString, referer);
        QFETCH(QString, built);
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
        SubmissionRequest expected = request;
        expected.address = built;
        QCOMPARE(buildSubmissionRequest(tpl, {}, u"http://a.test/"_s, {}, {}, {}, {}), expected);
        QCOMPARE(BuildSubmissionRequest(tpl, {}, u"http://a.test/"_s, {}, {}, {}, {}), expected.toText());
    }
};

QTEST_GUILESS_MAIN(TestRequestBuilder)
#include "tst_requestbuilder.moc"
