/*
 * Tests the own-engine helpers against a temporary data root: turning a chosen name into a file
 * name, checking a submission address, building a form template from field labels, mapping drag
 * labels to placeholders, building the upload body, and the store that saves, lists and removes
 * template files. The name and address checks are table driven, with each _data slot feeding rows
 * to the slot of the same name. init() gives every test its own empty directory and DataPaths, so
 * files written by one test never reach the next.
 */
#include "core/semiauto/formtemplate.h"
#include "core/semiauto/ownengines.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as one test and calls init() before every one of them.
class TestOwnEngines final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fileName_data();
    void fileName();
    void address_data();
    void address();
    void templateKeepsElementNames();
    void labelsInOrderAndOnePass();
    void uploadBodyDecodesToTemplate();
    void storeListsSavesAndDeletes();
    void failedWriteAndDeleteAreTold();

private:
    // Held by pointer so init() can replace it before each test; reassigning deletes the previous
    // directory together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Rooted in m_dir and rebuilt by init(); the store tests build their OwnEngineStore from it.
    DataPaths m_paths;
};

void TestOwnEngines::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_paths = DataPaths::forRoot(m_dir->path());
}

void TestOwnEngines::fileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Each blank becomes an underscore while slash and backslash vanish, so " / " leaves two
    // underscores and "Süd\West" joins to "SüdWest".
    QTest::newRow("blanks and slashes") << u"Mein Katalog / Süd\\West"_s << u"Mein_Katalog__SüdWest"_s;
    QTest::newRow("quotes, tilde, bar, star") << u"a\"b'c~d|e*f"_s << u"abcdef"_s;
    QTest::newRow("umlauts and ampersand kept") << u"Groß & Söhne"_s << u"Groß_&_Söhne"_s;
    // An empty string is the refusal: here nothing is left once every character is removed.
    QTest::newRow("nothing left") << u"/\\~|*"_s << QString();
    // A leading dot is refused outright rather than stripped.
    QTest::newRow("leading dot") << u".versteckt"_s << QString();
    // With its slashes removed "/../x" becomes "..x", which begins with a dot and so is refused
    // like the row above.
    QTest::newRow("dot dot after cleaning") << u"/../x"_s << QString();
    // A control character is dropped, not turned into an underscore the way a blank is.
    QTest::newRow("control character") << u"a\tb"_s << u"ab"_s;
}

void TestOwnEngines::fileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ownEngineFileName(name), expected);
}

void TestOwnEngines::address_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    // Only whole http or https addresses with a host are accepted; a non-ASCII host and a query
    // are fine.
    QTest::newRow("http") << u"http://www.katalog-süd.de/eintragen.php?x=1"_s << true;
    // The scheme is matched without regard to case.
    QTest::newRow("https upper case") << u"HTTPS://Katalog.test/"_s << true;
    QTest::newRow("javascript") << u"javascript:alert('http://x')"_s << false;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("no host") << u"http:///pfad"_s << false;
    QTest::newRow("words only") << u"www.katalog.de"_s << false;
    // Text before the scheme makes the whole string invalid.
    QTest::newRow("http inside text") << u"siehe http://x.de"_s << false;
    // 13 + 200 = 213 characters is refused, so the accepted length ends somewhere below that.
    QTest::newRow("too long") << u"https://x.de/"_s + QString(200, u'a') << false;
}

void TestOwnEngines::address()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(isValidOwnEngineAddress(address), valid);
}

void TestOwnEngines::templateKeepsElementNames()
{
    // The left side of each " |" rule is the element name; leading blanks are trimmed but the
    // blank before the bar stays, and each label on the right becomes its placeholder.
    const QStringList lines = buildOwnEngineTemplate(u"https://katalog.test/neu?a=1&b=2"_s,
        { u"  PLZ |PLZ "_s, u"Ort |Ort"_s, u"mail |E-Mail Adresse"_s, u"url |Webseitenadresse/URL"_s });
    // Layout: "[URL]", the address unchanged, an empty line, "[FELDER]", then one rule per field
    // in the given order.
    QCOMPARE(lines,
        (QStringList { u"[URL]"_s,
            u"https://katalog.test/neu?a=1&b=2"_s,
            QString(),
            u"[FELDER]"_s,
            u"PLZ |KTQPLZ"_s,
            u"Ort |KTQORT"_s,
            u"mail |KTQMAIL"_s,
            u"url |KTQURL"_s }));
    // What the semi-automatic road reads back is the same template.
    const FormTemplate parsed = parseFormTemplate(lines);
    // The address keeps its query with '&' untouched through the build and parse round trip.
    QCOMPARE(parsed.url, u"https://katalog.test/neu?a=1&b=2"_s);
    QCOMPARE(parsed.rules.first(), u"PLZ |KTQPLZ"_s);
}

void TestOwnEngines::labelsInOrderAndOnePass()
{
    // The list has 16 labels in a fixed order, checked by its first and last entry.
    QCOMPARE(ownEngineDragTexts().size(), 16);
    QCOMPARE(ownEngineDragTexts().first(), u"Webseitenadresse/URL"_s);
    QCOMPARE(ownEngineDragTexts().last(), u"Fax"_s);
    // "Passwort" must not become "PasswKTQORT", nor "Ihr Name" lose to a shorter label.
    QCOMPARE(ownEngineLabelsToPlaceholders(u"Passwort"_s), u"KTQPASSWORT"_s);
    // The whole long label maps to one placeholder, so a longer label is matched before any
    // shorter label it contains.
    QCOMPARE(ownEngineLabelsToPlaceholders(u"Vorname oder Ansprechpartner"_s), u"KTQSURNAME"_s);
    // Two labels in one text are both replaced and the blank between them stays.
    QCOMPARE(ownEngineLabelsToPlaceholders(u"Strasse Ort"_s), u"KTQSTREET KTQORT"_s);
    // Text holding no label comes back unchanged.
    QCOMPARE(ownEngineLabelsToPlaceholders(u"frei"_s), u"frei"_s);
}

void TestOwnEngines::uploadBodyDecodesToTemplate()
{
    // The address holds '&', '+' and '#', and a label holds '%' and '&': every one must be escaped
    // in a form body.
    const QStringList lines = buildOwnEngineTemplate(
        u"https://katalog.test/a?x=1&y=2+3#z"_s, { u"firma |Firma"_s, u"info |100% & mehr"_s });
    // The name holds '&' and '=', which would split or cut a pair if they reached the body
    // unescaped.
    const QByteArray body = ownEngineUploadBody(u"Groß & Söhne=1"_s, u"https://katalog.test/a?x=1&y=2+3#z"_s, lines);
    // fromPercentEncoding does not turn '+' into a blank, so the exact name match below also
    // proves blanks are sent as %20.
    QVERIFY(!body.contains(' '));
    const QList<QByteArray> pairs = body.split('&');
    // Exactly three pairs means no '&' from the values leaked out as a separator.
    QCOMPARE(pairs.size(), 3);
    QHash<QByteArray, QString> values;
    for (const QByteArray &pair : pairs) {
        const qsizetype eq = pair.indexOf('=');
        values.insert(pair.left(eq), QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1))));
    }
    QCOMPARE(values.value("name"), u"Groß & Söhne=1"_s);
    QCOMPARE(values.value("url"), u"https://katalog.test/a?x=1&y=2+3#z"_s);
    // The content field is every template line joined with '|' and wrapped in '|' at both ends.
    QCOMPARE(values.value("inhalt"), u"|"_s + lines.join(u'|') + u"|"_s);
}

void TestOwnEngines::storeListsSavesAndDeletes()
{
    // The store under a fresh root lists no names.
    const OwnEngineStore store(m_paths);
    QVERIFY(store.names().isEmpty());
    const QStringList lines = buildOwnEngineTemplate(u"http://a.test/"_s, { u"n |Ihr Name"_s });
    QString error;
    QVERIFY2(store.save(u"zebra"_s, lines, &error), qPrintable(error));
    // Non-ASCII letters in a name are kept as they are.
    QVERIFY(store.save(u"Äpfel_Katalog"_s, lines, &error));
    QVERIFY(store.save(u"x.hamburg"_s, lines, &error));
    // Names come back without their file extension and sorted; "Äpfel" ranks before "x" although
    // 'Ä' has a higher code than 'z', so the order is not plain code-unit order.
    QCOMPARE(store.names(), (QStringList { u"Äpfel_Katalog"_s, u"x.hamburg"_s, u"zebra"_s }));
    bool ok = false;
    // The file at path() holds exactly the saved lines, and readLineFile reports success through
    // ok.
    QCOMPARE(readLineFile(store.path(u"zebra"_s), &ok), lines);
    QVERIFY(ok);
    // Removing one name leaves the others in place.
    QVERIFY(store.remove(u"x.hamburg"_s, &error));
    QCOMPARE(store.names(), (QStringList { u"Äpfel_Katalog"_s, u"zebra"_s }));
}

void TestOwnEngines::failedWriteAndDeleteAreTold()
{
    const OwnEngineStore store(m_paths);
    QString error;
    // Removing a name with no file fails, and the message names the file with its ".ham"
    // extension.
    QVERIFY(!store.remove(u"gibtsnicht"_s, &error));
    QVERIFY(error.contains(u"gibtsnicht.ham"_s));
    // A file where the folder should be: nothing can be written below it.
    QFile blocker(m_paths.program(u"OwnProjects"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    error.clear();
    // The failed write fills the error text rather than leaving it empty.
    QVERIFY(!store.save(u"neu"_s, { u"[URL]"_s }, &error));
    QVERIFY(!error.isEmpty());
    // A name that is no file name is never written, whoever asks.
    QVERIFY(!store.save(u"../weg"_s, { u"[URL]"_s }, &error));
}

// Builds main() on QCoreApplication, since none of these tests needs a GUI.
QTEST_GUILESS_MAIN(TestOwnEngines)
#include "tst_ownengines.moc"
