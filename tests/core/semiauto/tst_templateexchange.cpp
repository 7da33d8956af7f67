/*
 * Tests TemplateExchange, which offers own-engine templates to a collection service. nextStep()
 * picks nothing, asking for consent or sending from the configured address and the stored consent;
 * setConsent() stores the answer in the program settings file. offer() hands the upload body to a
 * sender callback and reports the outcome through the sent and failed signals. The last test plugs
 * in fetchSender over a real QNetworkAccessManager against a local HTTP server and checks the
 * exact request.
 */
#include "core/app/programsettings.h"
#include "core/semiauto/ownengines.h"
#include "core/semiauto/templateexchange.h"
#include "core/text/inifile.h"
#include "testhttpserver.h"

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTemplateExchange final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepFollowsAddressAndConsent_data();
    void stepFollowsAddressAndConsent();
    void consentIsRemembered();
    void onlyAgreedTemplatesGoOutAndFailuresAreTold();
    void loopbackServiceReceivesTheExactTemplate();
};

void TestTemplateExchange::stepFollowsAddressAndConsent_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("consent");
    QTest::addColumn<int>("step");
    using C = ProgramSettings::UploadConsent;
    using S = TemplateExchange::Step;
    // Consent and step travel as int, so the columns need no metatype registration for the two
    // enums.
    QTest::newRow("no address, agreed") << QString() << int(C::Agreed) << int(S::Nothing);
    // A non-web scheme counts as no address, even with consent given.
    QTest::newRow("not a web address") << u"file:///tmp/x"_s << int(C::Agreed) << int(S::Nothing);
    // A usable address with consent never asked leads to the question.
    QTest::newRow("not asked yet") << u"http://127.0.0.1:1/vorlagen"_s << int(C::NotAsked) << int(S::AskConsent);
    QTest::newRow("declined") << u"http://127.0.0.1:1/vorlagen"_s << int(C::Declined) << int(S::Nothing);
    QTest::newRow("agreed") << u"http://127.0.0.1:1/vorlagen"_s << int(C::Agreed) << int(S::Send);
}

void TestTemplateExchange::stepFollowsAddressAndConsent()
{
    QFETCH(QString, address);
    QFETCH(int, consent);
    QFETCH(int, step);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Program.ini"_s);
    IniFile ini(path);
    // The settings come from an ini file written first, so the test goes through the same load
    // path as the program.
    ini.writeString(u"SETTINGS"_s, u"TemplateCollectionUrl"_s, address);
    ini.writeInteger(u"SETTINGS"_s, u"TemplateUploadConsent"_s, consent);
    QVERIFY(ini.save());
    ProgramSettings settings(dir.path() + u"/"_s);
    settings.load(path);
    // The sender does nothing here; nextStep() only decides and sends nothing.
    TemplateExchange exchange(&settings, [](const QUrl &, const QByteArray &, auto) {});
    QCOMPARE(int(exchange.nextStep()), step);
}

void TestTemplateExchange::consentIsRemembered()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Program.ini"_s);
    ProgramSettings settings(dir.path() + u"/"_s);
    settings.load(path);
    settings.setTemplateCollectionUrl(QUrl(u"https://vorlagen.test/neu"_s));
    TemplateExchange exchange(&settings, [](const QUrl &, const QByteArray &, auto) {});
    // Declining is written to the file at once, with no separate save call; the -1 default would
    // show a missing key.
    exchange.setConsent(false);
    QCOMPARE(IniFile(path).readInteger(u"SETTINGS"_s, u"TemplateUploadConsent"_s, -1), 2);
    exchange.setConsent(true);
    // A fresh settings object loaded from the same file sees the agreement and the collection
    // address set earlier, so both were written.
    ProgramSettings again(dir.path() + u"/"_s);
    again.load(path);
    QCOMPARE(again.templateUploadConsent(), ProgramSettings::UploadConsent::Agreed);
    QCOMPARE(again.templateCollectionUrl(), QUrl(u"https://vorlagen.test/neu"_s));
}

void TestTemplateExchange::onlyAgreedTemplatesGoOutAndFailuresAreTold()
{
    QTemporaryDir dir;
    // These settings are never loaded from a file; consent starts out not asked.
    ProgramSettings settings(dir.path() + u"/"_s);
    settings.setTemplateCollectionUrl(QUrl(u"http://127.0.0.1:1/vorlagen"_s));
    int calls = 0;
    QByteArray body;
    bool succeed = false;
    // The fake sender counts calls, keeps the body and reports the outcome at once through done.
    TemplateExchange exchange(&settings, [&](const QUrl &, const QByteArray &b, auto done) {
        ++calls;
        body = b;
        done(succeed, succeed ? QString() : u"Verbindung abgelehnt"_s);
    });
    const QStringList lines = buildOwnEngineTemplate(u"https://k.test/?a=1&b=2"_s, { u"f |Firma"_s });
    // Without consent offer() returns false and the sender is never called.
    QVERIFY(!exchange.offer(u"Katalog"_s, u"https://k.test/?a=1&b=2"_s, lines)); // not asked yet
    settings.setTemplateUploadConsent(ProgramSettings::UploadConsent::Declined);
    QVERIFY(!exchange.offer(u"Katalog"_s, u"https://k.test/?a=1&b=2"_s, lines));
    QCOMPARE(calls, 0);

    settings.setTemplateUploadConsent(ProgramSettings::UploadConsent::Agreed);
    QSignalSpy sent(&exchange, &TemplateExchange::sent);
    QSignalSpy failed(&exchange, &TemplateExchange::failed);
    // true means the template went to the sender; how the sending went comes only through the
    // signals.
    QVERIFY(exchange.offer(u"Katalog"_s, u"https://k.test/?a=1&b=2"_s, lines));
    // The body is exactly what ownEngineUploadBody builds from the same three values.
    QCOMPARE(body, ownEngineUploadBody(u"Katalog"_s, u"https://k.test/?a=1&b=2"_s, lines));
    QCOMPARE(sent.size(), 0);
    QCOMPARE(failed.size(), 1);
    // The failure's second argument carries the sender's message.
    QCOMPARE(failed.first().at(1).toString(), u"Verbindung abgelehnt"_s);
    succeed = true;
    QVERIFY(exchange.offer(u"Katalog"_s, u"https://k.test/?a=1&b=2"_s, lines));
    // With the sender reporting success, sent fires and failed stays at one.
    QCOMPARE(sent.size(), 1);
}

void TestTemplateExchange::loopbackServiceReceivesTheExactTemplate()
{
    // The server answers on its own threads, so everything its handlers touch is guarded by the
    // mutex.
    TestHttpServer server;
    QMutex mutex;
    QList<QByteArray> bodies; // guarded by mutex
    QByteArray contentType; // guarded by mutex
    server.server().Post("/vorlagen", [&](const httplib::Request &req, httplib::Response &res) {
        QMutexLocker lock(&mutex);
        bodies.append(QByteArray::fromStdString(req.body));
        contentType = QByteArray::fromStdString(req.get_header_value("Content-Type"));
        res.set_content("danke", "text/plain");
    });
    // This path always answers with status 500.
    server.server().Post("/kaputt", [](const httplib::Request &, httplib::Response &res) { res.status = 500; });
    QVERIFY(server.start());

    QTemporaryDir dir;
    ProgramSettings settings(dir.path() + u"/"_s);
    QNetworkAccessManager network;
    // Built with an empty sender, then given the network sender, which is owned by the exchange.
    TemplateExchange exchange(&settings, {});
    exchange.setSender(TemplateExchange::fetchSender(&network, &exchange));
    const QString name = u"Groß & Söhne=Katalog"_s;
    const QString address = u"https://katalog.test/eintragen?a=1&b=2+3#oben"_s;
    // The rule names hold brackets and a label ends in '|', characters the body must carry
    // unchanged.
    const QStringList lines = buildOwnEngineTemplate(address, { u"f[1] |Firma"_s, u"info |100% & mehr|"_s });

    // Without an address nothing goes out, whatever was agreed.
    settings.setTemplateUploadConsent(ProgramSettings::UploadConsent::Agreed);
    // The collection address is not set yet, so nothing goes out.
    QVERIFY(!exchange.offer(name, address, lines));
    // No consent, no request.
    settings.setTemplateCollectionUrl(server.qurl(u"/vorlagen"_s));
    settings.setTemplateUploadConsent(ProgramSettings::UploadConsent::Declined);
    QVERIFY(!exchange.offer(name, address, lines));

    settings.setTemplateUploadConsent(ProgramSettings::UploadConsent::Agreed);
    QSignalSpy sent(&exchange, &TemplateExchange::sent);
    QVERIFY(exchange.offer(name, address, lines));
    // QTRY_COMPARE runs the event loop until the reply arrives or its timeout passes.
    QTRY_COMPARE(sent.size(), 1);
    QByteArray body;
    {
        QMutexLocker lock(&mutex);
        QCOMPARE(bodies.size(), 1);
        body = bodies.first();
        // The request is sent as a URL-encoded form.
        QCOMPARE(contentType, QByteArray("application/x-www-form-urlencoded"));
    }
    QHash<QByteArray, QString> values;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        values.insert(pair.left(eq), QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    QCOMPARE(values.value("name"), name);
    QCOMPARE(values.value("url"), address);
    // Same encoding rule as the body built directly: lines joined with '|' and wrapped in '|'.
    QCOMPARE(values.value("inhalt"), u"|"_s + lines.join(u'|') + u'|');

    // A refusing service is told as a failure, never as success.
    settings.setTemplateCollectionUrl(server.qurl(u"/kaputt"_s));
    QSignalSpy failed(&exchange, &TemplateExchange::failed);
    QVERIFY(exchange.offer(name, address, lines));
    // The 500 answer arrives as failed with a non-empty message; sent stays at the one earlier
    // success.
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(!failed.first().at(1).toString().isEmpty());
    QCOMPARE(sent.size(), 1);
}

QTEST_GUILESS_MAIN(TestTemplateExchange)
#include "tst_templateexchange.moc"
