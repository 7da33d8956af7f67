#include "core/spider/punycode.h"

#include <QRandomGenerator>
#include <QtTest>

#include <idn2.h>

using namespace Qt::StringLiterals;

namespace {

QString fromCodePoints(std::initializer_list<char32_t> points)
{
    QString out;
    for (char32_t cp : points)
        out += QString::fromUcs4(&cp, 1);
    return out;
}

} // namespace

class TstPunycode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rfcSamples_data();
    void rfcSamples();
    void domainEncode_data();
    void domainEncode();
    void domainEncodeRefuses_data();
    void domainEncodeRefuses();
    void addressToAscii_data();
    void addressToAscii();
    void overflowLeavesLabelUnchanged();
    void agreesWithLibidn2();
};

void TstPunycode::rfcSamples_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("encoded");
    // Samples of RFC 3492, section 7.1 (without case annotation).
    QTest::newRow("B chinese") << fromCodePoints(
        { 0x4ED6, 0x4EEC, 0x4E3A, 0x4EC0, 0x4E48, 0x4E0D, 0x8BF4, 0x4E2D, 0x6587 })
                               << u"ihqwcrb4cv8a8dqg056pqjye"_s;
    QTest::newRow("L mixed") << fromCodePoints({ 0x0033, 0x5E74, 0x0042, 0x7D44, 0x91D1, 0x516B, 0x5148, 0x751F })
                             << u"3B-ww4c5e180e575a65lsy2b"_s;
    QTest::newRow("P") << fromCodePoints({ 0x30D1, 0x30D5, 0x30A3, 0x30FC, 0x0064, 0x0065, 0x30EB, 0x30F3, 0x30D0 })
                       << u"de-jg4avhby1noc0d"_s;
    QTest::newRow("R") << fromCodePoints({ 0x305D, 0x306E, 0x30B9, 0x30D4, 0x30FC, 0x30C9, 0x3067 })
                       << u"d9juau41awczczp"_s;
    QTest::newRow("S ascii only") << u"-> $1.00 <-"_s << u"-> $1.00 <--"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TstPunycode::rfcSamples()
{
    QFETCH(QString, label);
    QFETCH(QString, encoded);
    QString out;
    QVERIFY(punycodeEncode(label, &out));
    QCOMPARE(out, encoded);
}

void TstPunycode::domainEncode_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("ascii");
    QTest::newRow("umlaut label") << u"shop.müller.example"_s << u"shop.xn--mller-kva.example"_s;
    QTest::newRow("münchen") << u"münchen"_s << u"xn--mnchen-3ya"_s;
    QTest::newRow("straße") << u"straße"_s << u"xn--strae-oqa"_s;
    QTest::newRow("ascii unchanged") << u"localhost:8080"_s << u"localhost:8080"_s;
    QTest::newRow("trailing dot dropped") << u"müller.example."_s << u"xn--mller-kva.example"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("63 characters") << QString(63, u'a') << QString(63, u'a');
}

void TstPunycode::domainEncode()
{
    QFETCH(QString, host);
    QFETCH(QString, ascii);
    const DomainEncodeResult r = DomainEncode(host);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.ascii, ascii);
}

void TstPunycode::domainEncodeRefuses_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("error");
    const QString character = u"Invalid character in domain name: "_s;
    const QString dot = u"Invalid placement of dot in domain name"_s;
    QTest::newRow("capital") << u"Müller.example"_s << character + u'M';
    QTest::newRow("underscore") << u"my_shop.example"_s << character + u'_';
    QTest::newRow("refused after non-ASCII") << u"mü!ller.de"_s << character + u'!';
    QTest::newRow("leading dot") << u".example"_s << dot;
    QTest::newRow("two dots") << u"a..example"_s << dot;
    QTest::newRow("64 characters") << QString(64, u'a') + u".de"
                                   << u"Invalid domain name - segment between dots longer than 63 characters"_s;
    QTest::newRow("encoded too long") << QString(50, u'a') + QString(10, u'ü')
                                      << u"Invalid domain name - encoded segment longer than 63 characters"_s;
}

void TstPunycode::domainEncodeRefuses()
{
    QFETCH(QString, host);
    QFETCH(QString, error);
    const DomainEncodeResult r = DomainEncode(host);
    QVERIFY(!r.ok());
    QCOMPARE(r.error, error);
}

void TstPunycode::addressToAscii_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("ascii");
    QTest::newRow("host") << u"http://shop.müller.example"_s << QByteArray("http://shop.xn--mller-kva.example");
    QTest::newRow("case kept") << u"http://shop.Müller.example"_s << QByteArray("http://shop.xn--Mller-kva.example");
    QTest::newRow("path in last label") << u"http://shop.müller.example/über"_s
                                        << QByteArray("http://shop.xn--mller-kva.xn--example/ber-0hb");
    QTest::newRow("ascii unchanged") << u"http://www.example.de/a.html"_s << QByteArray("http://www.example.de/a.html");
    QTest::newRow("empty labels stay empty") << u"a..b."_s << QByteArray("a..b.");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TstPunycode::addressToAscii()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, ascii);
    QCOMPARE(AddressToAscii(address), ascii);
}

void TstPunycode::overflowLeavesLabelUnchanged()
{
    // Thousands of basic characters before the highest code point push the delta past 32 bits.
    const QString label = QString(5000, u'a') + fromCodePoints({ 0x10FFFF });
    QString out;
    QVERIFY(!punycodeEncode(label, &out));
    const QString address = u"a."_s + label + u".b"_s;
    const QByteArray ascii = AddressToAscii(address);
    QVERIFY(ascii.startsWith("a."));
    QVERIFY(ascii.endsWith(".b"));
    QVERIFY(!ascii.contains("xn--"));
}

void TstPunycode::agreesWithLibidn2()
{
    // Labels of lower-case letters and code points that IDNA2008 allows in lookups, so
    // that libidn2 (without TR46 mapping) hands back the plain Punycode form.
    const QList<QPair<char32_t, char32_t>> ranges = {
        { 0x00DF, 0x00F6 },
        { 0x00F8, 0x00FF },
        { 0x0101, 0x0101 },
        { 0x0107, 0x0107 },
        { 0x0119, 0x0119 },
        { 0x03B1, 0x03C9 },
        { 0x0430, 0x044F },
        { 0x3041, 0x3096 },
        { 0x4E00, 0x9FA5 },
        { 0xAC00, 0xD7A3 },
        { 0x20000, 0x2A6D6 },
    };
    QRandomGenerator rng(20261212);
    int compared = 0;
    for (int round = 0; round < 5000; ++round) {
        QString label;
        const int length = 1 + rng.bounded(20);
        bool nonAscii = false;
        for (int i = 0; i < length; ++i) {
            if (rng.bounded(3) == 0) {
                label += QChar(char16_t(u'a' + rng.bounded(26)));
            } else {
                const auto &r = ranges.at(rng.bounded(int(ranges.size())));
                const auto cp = char32_t(r.first + rng.bounded(quint32(r.second - r.first + 1)));
                label += QString::fromUcs4(&cp, 1);
                nonAscii = true;
            }
        }
        if (!nonAscii)
            continue;

        char *lookup = nullptr;
        const QByteArray utf8 = label.toUtf8();
        const int rc = idn2_lookup_u8(
            reinterpret_cast<const uint8_t *>(utf8.constData()), reinterpret_cast<uint8_t **>(&lookup), IDN2_NO_TR46);
        if (rc != IDN2_OK)
            continue; // refused by IDNA2008 rules (e.g. too long); nothing to compare
        const QString expected = QString::fromLatin1(lookup);
        idn2_free(lookup);

        QString mine;
        QVERIFY(punycodeEncode(label, &mine));
        QCOMPARE(u"xn--"_s + mine, expected);
        const DomainEncodeResult r = DomainEncode(label);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.ascii, expected);
        ++compared;
    }
    QVERIFY2(compared > 3000, qPrintable(QString::number(compared)));
}

QTEST_GUILESS_MAIN(TstPunycode)
#include "tst_punycode.moc"
