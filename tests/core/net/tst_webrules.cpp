#include "core/net/webrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestWebRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void redirectStatuses();
    void addressKey_data();
    void addressKey();
    void sameSite_data();
    void sameSite();
    void effectivePort_data();
    void effectivePort();
};

void TestWebRules::redirectStatuses()
{
    for (int status = 100; status < 600; ++status) {
        const bool expected = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        QCOMPARE(WebRules::isRedirectStatus(status), expected);
    }
}

void TestWebRules::addressKey_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("host case") << u"http://WWW.Example.COM/a.html"_s << u"http://www.example.com/a.html"_s << true;
    QTest::newRow("scheme case") << u"HTTP://example.com/"_s << u"http://example.com/"_s << true;
    QTest::newRow("path case kept") << u"http://h/s10/P1007.html"_s << u"http://h/s10/p1007.html"_s << false;
    QTest::newRow("query case kept") << u"http://h/?q=A"_s << u"http://h/?q=a"_s << false;
    QTest::newRow("default port") << u"http://h:80/x"_s << u"http://h/x"_s << true;
    QTest::newRow("https default port") << u"https://h:443/x"_s << u"https://h/x"_s << true;
    QTest::newRow("other port") << u"http://h:8080/x"_s << u"http://h/x"_s << false;
    QTest::newRow("fragment dropped") << u"http://h/x#Teil"_s << u"http://h/x"_s << true;
    QTest::newRow("scheme differs") << u"https://h/x"_s << u"http://h/x"_s << false;
    QTest::newRow("umlaut host case") << u"http://BÄCKEREI.de/"_s << u"http://bäckerei.de/"_s << true;
    QTest::newRow("ipv6 literal") << u"http://[::1]:80/x"_s << u"http://[::1]/x"_s << true;
    QTest::newRow("user info kept") << u"http://Anna@h/x"_s << u"http://anna@h/x"_s << false;
}

void TestWebRules::addressKey()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(WebRules::addressKey(a) == WebRules::addressKey(b), same);
}

void TestWebRules::sameSite_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("same host other path") << u"http://127.0.0.1:8080/"_s << u"http://127.0.0.1:8080/a/b.html"_s << true;
    QTest::newRow("host case") << u"http://Example.com/"_s << u"http://example.COM/x"_s << true;
    QTest::newRow("other port") << u"http://127.0.0.1:8080/"_s << u"http://127.0.0.1:8081/x"_s << false;
    QTest::newRow("default port written") << u"http://h/"_s << u"http://h:80/x"_s << true;
    QTest::newRow("https vs http") << u"http://h/"_s << u"https://h/"_s << false;
    QTest::newRow("www is another host") << u"http://h.de/"_s << u"http://www.h.de/"_s << false;
    QTest::newRow("relative") << u"/x"_s << u"/y"_s << false;
    QTest::newRow("bad port") << u"http://h:12a/"_s << u"http://h:12a/"_s << false;
    QTest::newRow("ipv6") << u"http://[::1]:8080/"_s << u"http://[::1]:8080/x"_s << true;
}

void TestWebRules::sameSite()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(WebRules::sameSite(a, b), same);
    QCOMPARE(WebRules::sameSite(b, a), same);
}

void TestWebRules::effectivePort_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");

    QTest::newRow("http") << u"http://h/"_s << 80;
    QTest::newRow("https") << u"HTTPS://h"_s << 443;
    QTest::newRow("written") << u"http://h:8080/"_s << 8080;
    QTest::newRow("letters") << u"http://h:12a/"_s << -1;
    QTest::newRow("too large") << u"http://h:70000/"_s << -1;
    QTest::newRow("zero") << u"http://h:0/"_s << -1;
    QTest::newRow("unknown scheme") << u"gopher://h/"_s << 0;
    QTest::newRow("ipv6 with port") << u"http://[::1]:81/"_s << 81;
}

void TestWebRules::effectivePort()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    QCOMPARE(WebRules::effectivePort(address), port);
}

QTEST_GUILESS_MAIN(TestWebRules)
#include "tst_webrules.moc"
