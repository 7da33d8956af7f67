#include "core/submission/joblist.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSubmissionJobs final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jobLines_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("referer");
        QTest::newRow("GET") << u"http://e.test/add?url=http://a.test/"_s
                             << u"http://a.test/ æ eng_de æ http://e.test/add?url=http://a.test/"_s
                             << u"http://e.test/add?url=http://a.test/"_s << false << QString();
        QTest::newRow("POST") << u"http://e.test/add?url=x|post"_s
                              << u"http://a.test/ æ eng_de æ http://e.test/add?url=x æ post"_s
                              << u"http://e.test/add?url=x"_s << true << QString();
        QTest::newRow("POST with Referer")
            << u"http://e.test/add?url=x|post|http://e.test/form"_s
            << u"http://a.test/ æ eng_de æ http://e.test/add?url=x æ post æ http://e.test/form"_s
            << u"http://e.test/add?url=x"_s << true << u"http://e.test/form"_s;
        QTest::newRow("|post inside the text is no marker")
            << u"http://e.test/add?a=|post&b=1"_s << u"http://a.test/ æ eng_de æ http://e.test/add?a=|post&b=1"_s
            << u"http://e.test/add?a=|post&b=1"_s << false << QString();
    }

    void jobLines()
    {
        QFETCH(QString, request);
        QFETCH(QString, line);
        QFETCH(QString, address);
        QFETCH(bool, post);
        QFETCH(QString, referer);
        QCOMPARE(makeJobLine(u"http://a.test/"_s, u"eng_de"_s, request), line);
        const SubmissionJob job = parseJobLine(line);
        QCOMPARE(job.page, u"http://a.test/"_s);
        QCOMPARE(job.engine, u"eng_de"_s);
        QCOMPARE(job.requestAddress, address);
        QCOMPARE(job.isPost(), post);
        QCOMPARE(job.referer, referer);
    }

    void jobsSortByPageThenEngine()
    {
        auto job = [](const QString &page, const QString &engine) {
            SubmissionJob j;
            j.page = page;
            j.engine = engine;
            j.displayAddress = j.requestAddress = u"http://e.test/"_s + engine;
            return j;
        };
        // Built engine by engine, as the run builds them.
        QList<SubmissionJob> jobs { job(u"http://b.test/"_s, u"Zeta_de"_s),
            job(u"http://a.test/x"_s, u"Zeta_de"_s),
            job(u"http://a.test/"_s, u"Zeta_de"_s),
            job(u"http://b.test/"_s, u"alpha_com"_s),
            job(u"http://a.test/x"_s, u"alpha_com"_s),
            job(u"http://a.test/"_s, u"alpha_com"_s) };
        sortJobs(jobs);
        QStringList order;
        for (const SubmissionJob &j : jobs)
            order.append(j.page + u' ' + j.engine);
        QCOMPARE(order,
            (QStringList { u"http://a.test/ alpha_com"_s,
                u"http://a.test/ Zeta_de"_s,
                u"http://a.test/x alpha_com"_s,
                u"http://a.test/x Zeta_de"_s,
                u"http://b.test/ alpha_com"_s,
                u"http://b.test/ Zeta_de"_s }));
    }

    void pageDataIsFoundByExactPage()
    {
        PageDataList list;
        list.add(u"http://a.test/"_s, PageData { u"A"_s, u"a"_s, u"aa"_s, u"ka"_s });
        list.add(u"http://a.test/sub"_s, PageData { u"Sub"_s, u"s"_s, u"ss"_s, u"ks"_s });
        QCOMPARE(list.find(u" http://a.test/ "_s).title, u"A"_s);
        QCOMPARE(list.find(u"http://a.test/sub"_s).title, u"Sub"_s);
        QVERIFY(list.find(u"http://other.test/"_s).title.isEmpty());
        list.add(u"http://a.test/"_s, PageData { u"A2"_s, u"a"_s, u"aa"_s, u"ka"_s });
        QCOMPARE(list.find(u"http://a.test/"_s).title, u"A2"_s);
        QCOMPARE(list.lines().first(), u"http://a.test/æAæaæaaæka"_s);
    }

    void pageDataIsCutForSubmission()
    {
        const PageData data { QString(100, u't'), QString(100, u's'), QString(200, u'l'), QString(100, u'k') };
        const PageData cut = data.cutForSubmission();
        QCOMPARE(cut.title.size(), 80);
        QCOMPARE(cut.shortDescription.size(), 80);
        QCOMPARE(cut.longDescription.size(), 160);
        QCOMPARE(cut.keywords.size(), 80);
    }
};

QTEST_GUILESS_MAIN(TestSubmissionJobs)
#include "tst_submissionjobs.moc"
