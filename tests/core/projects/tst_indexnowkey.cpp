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
        static const QRegularExpression hex(u"^[0-9a-f]{32}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 100; ++i) {
            const QString key = generateIndexNowKey();
            QVERIFY2(hex.match(key).hasMatch(), qPrintable(key));
            QVERIFY(isValidIndexNowKey(key));
            seen.insert(key);
        }
        QCOMPARE(seen.size(), 100);
    }

    void validKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("seven characters") << u"abcdef1"_s << false;
        QTest::newRow("eight characters") << u"abcdef12"_s << true;
        QTest::newRow("letters, digits, dash") << u"Ab-12-cD"_s << true;
        QTest::newRow("129 characters") << QString(129, u'a') << false;
        QTest::newRow("umlaut") << u"schlüssel1"_s << false;
        QTest::newRow("blank") << u"abcd 1234"_s << false;
        QTest::newRow("ampersand") << u"abcd&key=1"_s << false;
    }
    void validKeys()
    {
        QFETCH(QString, key);
        QTEST(isValidIndexNowKey(key), "valid");
    }
};

QTEST_GUILESS_MAIN(TestIndexNowKey)
#include "tst_indexnowkey.moc"
