#include "core/analysis/reporttext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestReportText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void link_data();
    void link();
};

void TestReportText::text_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("German text stays") << u"Bäckerei Müller, Straße"_s << u"Bäckerei Müller, Straße"_s;
    QTest::newRow("ampersand once") << u"Kaffee & Kuchen &amp;"_s << u"Kaffee &amp; Kuchen &amp;amp;"_s;
    QTest::newRow("markup becomes text") << u"<meta http-equiv=\"refresh\" content='0'>"_s
                                         << u"&lt;meta http-equiv=&quot;refresh&quot; content=&#39;0&#39;&gt;"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestReportText::text()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ReportText(in), out);
}

void TestReportText::link_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("out");
    QTest::newRow("http") << u"http://127.0.0.1:8080/a?x=1&y=2"_s << QString()
                          << u"<a href=\"http://127.0.0.1:8080/a?x=1&amp;y=2\" target=\"_blank\">"
                             "http://127.0.0.1:8080/a?x=1&amp;y=2</a>"_s;
    QTest::newRow("https with text")
        << u"https://bäcker.test/"_s << u"Bäcker <Start>"_s
        << u"<a href=\"https://bäcker.test/\" target=\"_blank\">Bäcker &lt;Start&gt;</a>"_s;
    QTest::newRow("javascript is text") << u"javascript:alert(1)"_s << QString() << u"javascript:alert(1)"_s;
    QTest::newRow("file is text") << u"file:///etc/passwd"_s << u"x"_s << u"x"_s;
    QTest::newRow("mailto is text") << u"mailto:a@b.de"_s << QString() << u"mailto:a@b.de"_s;
    QTest::newRow("quote cannot leave the attribute") << u"http://h.test/\"onmouseover=\"x"_s << u"t"_s << u"t"_s;
    QTest::newRow("relative is text") << u"/impressum.html"_s << QString() << u"/impressum.html"_s;
}

void TestReportText::link()
{
    QFETCH(QString, address);
    QFETCH(QString, text);
    QFETCH(QString, out);
    QCOMPARE(ReportLink(address, text), out);
}

QTEST_GUILESS_MAIN(TestReportText)
#include "tst_reporttext.moc"
