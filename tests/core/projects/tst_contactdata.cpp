#include "core/projects/contactdata.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ContactField)

class TestContactData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalize_data();
    void normalize();
    void memoEditText();
    void checkComplete();
    void checkMessage_data();
    void checkMessage();
};

void TestContactData::normalize_data()
{
    QTest::addColumn<ContactField>("field");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");

    QTest::newRow("last name unchanged") << ContactField::LastName << u" Müller "_s << u" Müller "_s;
    QTest::newRow("e-mail unchanged") << ContactField::Email << u" a@b.de "_s << u" a@b.de "_s;
    QTest::newRow("first name trimmed") << ContactField::FirstName << u"  Jörg "_s << u"Jörg"_s;
    QTest::newRow("street trimmed") << ContactField::Street << u" Hauptstr. 1\t"_s << u"Hauptstr. 1"_s;
    QTest::newRow("company keeps &") << ContactField::Company << u" A & B "_s << u"A & B"_s;
    QTest::newRow("password & -> und") << ContactField::Password << u" a&b&c "_s << u"aundbundc"_s;
    QTest::newRow("page title & -> und") << ContactField::PageTitle << u"Haus & Hof"_s << u"Haus und Hof"_s;
    QTest::newRow("short description & -> und")
        << ContactField::ShortDescription << u"Brot&Butter"_s << u"BrotundButter"_s;
    QTest::newRow("keywords & -> und") << ContactField::Keywords << u" a, b & c "_s << u"a, b und c"_s;
    QTest::newRow("long description three lines")
        << ContactField::LongDescription << u" erste \nzweite\r\n dritte "_s << u"erste zweite dritte"_s;
    QTest::newRow("long description final break") << ContactField::LongDescription << u"eins\n"_s << u"eins"_s;
    QTest::newRow("long description empty") << ContactField::LongDescription << QString() << QString();
    QTest::newRow("extended description ~") << ContactField::ExtendedDescription << u" a\nb\r\nc "_s << u"a~b~c"_s;
    QTest::newRow("text pool trailing break trimmed off") << ContactField::TextPool << u"x\ny\n"_s << u"x~y~"_s;
}

void TestContactData::normalize()
{
    QFETCH(ContactField, field);
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QCOMPARE(ContactData::normalize(field, edit), value);
}

void TestContactData::memoEditText()
{
    QCOMPARE(ContactData::editText(ContactField::ExtendedDescription, u"eins~zwei"_s), u"eins\nzwei"_s);
    QCOMPARE(ContactData::editText(ContactField::TextPool, u"a~b~"_s), u"a\nb\n"_s);
    QCOMPARE(ContactData::editText(ContactField::Keywords, u"a~b"_s), u"a~b"_s);
    // Shown and read back, a value with "~" stays the same.
    const QString stored = u"Zeile eins~Zeile zwei"_s;
    QCOMPARE(ContactData::normalize(
                 ContactField::ExtendedDescription, ContactData::editText(ContactField::ExtendedDescription, stored)),
        stored);
}

namespace {
ContactData complete()
{
    ContactData c;
    c.setValue(ContactField::LastName, u"Müller"_s);
    c.setValue(ContactField::Email, u"info@example.de"_s);
    c.setValue(ContactField::PageTitle, u"Titel"_s);
    c.setValue(ContactField::ShortDescription, u"kurz"_s);
    c.setValue(ContactField::LongDescription, u"lang"_s);
    c.setValue(ContactField::Keywords, u"a, b"_s);
    c.setValue(ContactField::Password, u"geheim"_s);
    c.setValue(ContactField::Street, u"Weg 1"_s);
    c.setValue(ContactField::Postcode, u"12345"_s);
    c.setValue(ContactField::Town, u"Ort"_s);
    c.setValue(ContactField::Telephone, u"0123"_s);
    return c;
}
} // namespace

void TestContactData::checkComplete()
{
    QString message = u"unchanged"_s;
    QVERIFY(CheckContactData(complete(), &message));
    QCOMPARE(message, u"unchanged"_s);
}

void TestContactData::checkMessage_data()
{
    QTest::addColumn<ContactData>("data");
    QTest::addColumn<QString>("names");

    ContactData noAt = complete();
    noAt.setValue(ContactField::Email, u"info.example.de"_s);
    QTest::newRow("e-mail without @") << noAt << u"E-Mail\r"_s;

    ContactData noDot = complete();
    noDot.setValue(ContactField::Email, u"info@example"_s);
    QTest::newRow("e-mail with @ but no dot") << noDot << u"E-Mail\r"_s;

    ContactData empty;
    QTest::newRow("everything missing, in order")
        << empty
        << u"Name oder Firma\rE-Mail\rSeitentitel\rBeschreibung kurz\rBeschreibung lang\rSuchbegriffe/Keywords\r"
           "Passwort (beliebig)\rStrasse\rPostleitzahl\rOrt\rTelefon\r"_s;

    ContactData optional = complete();
    optional.setValue(ContactField::Telephone, QString());
    optional.setValue(ContactField::Company, QString());
    optional.setValue(ContactField::Fax, QString());
    optional.setValue(ContactField::Country, QString());
    QTest::newRow("company, fax and country are optional") << optional << u"Telefon\r"_s;
}

void TestContactData::checkMessage()
{
    QFETCH(ContactData, data);
    QFETCH(QString, names);
    QString message;
    QVERIFY(!CheckContactData(data, &message));
    QCOMPARE(message,
        u"Sie haben folgende Felder noch nicht oder fehlerhaft ausgefüllt!\r\r"_s + names
            + u"\rBitte korrigieren Sie diese!"_s);
}

QTEST_GUILESS_MAIN(TestContactData)
#include "tst_contactdata.moc"
