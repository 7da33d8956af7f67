/*
 * Checks the IndexNowKey helpers. Generated keys must be 32 lowercase hex characters, must pass
 * the validator, and must not repeat over 100 draws. A data table fixes the length and character
 * set the validator accepts. It also checks that indexNowKeyProblem gives a message for every
 * refused key except the empty one.
 */
#include "core/projects/indexnowkey.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestIndexNowKey final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generatedKeysAreHexAndDiffer()
    {
        // The anchors make a longer key, or one with a prefix, fail, so only exactly 32 characters
        // from 0-9 and a-f match.
        static const QRegularExpression hex(u"^[0-9a-f]{32}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 100; ++i) {
            const QString key = generateIndexNowKey();
            QVERIFY2(hex.match(key).hasMatch(), qPrintable(key));
            QVERIFY(isValidIndexNowKey(key));
            seen.insert(key);
        }
        // A set holding 100 entries proves that no two of the 100 generated keys were equal.
        QCOMPARE(seen.size(), 100);
    }

    void validKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        // The rows bracket the accepted length: 7 and 129 characters are refused, while 8 and 128
        // are accepted. Only ASCII letters, digits and dash pass, so lookalikes such as full-width
        // digits or a Cyrillic letter must fail.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("seven characters") << u"abcdef1"_s << false;
        QTest::newRow("eight characters") << u"abcdef12"_s << true;
        QTest::newRow("letters, digits, dash") << u"Ab-12-cD"_s << true;
        QTest::newRow("129 characters") << QString(129, u'a') << false;
        QTest::newRow("umlaut") << u"schlüssel1"_s << false;
        QTest::newRow("blank") << u"abcd 1234"_s << false;
        QTest::newRow("ampersand") << u"abcd&key=1"_s << false;
        QTest::newRow("128 characters") << QString(128, u'Z') << true;
        // A placeholder-like word is still accepted when its length and characters fit; the same
        // kind of word with a percent sign is refused.
        QTest::newRow("placeholder word with digits") << u"KTQPASSWORT2024"_s << true;
        QTest::newRow("placeholder with percent") << u"KTQ%50ASSWORT"_s << false;
        QTest::newRow("full-width digits") << u"abcd１２３４"_s << false;
        QTest::newRow("cyrillic a") << u"\u0430bcdefgh"_s << false;
        QTest::newRow("underscore") << u"abcd_1234"_s << false;
    }
    void validKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        // For the empty row the validator says invalid, yet the problem text stays empty, so both
        // checks together separate "no key" from "bad key".
        QCOMPARE(isValidIndexNowKey(key), valid);
        // No key is no problem (nothing is sent); every other refused key is explained.
        QCOMPARE(indexNowKeyProblem(key).isEmpty(), valid || key.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIndexNowKey)
#include "tst_indexnowkey.moc"
