#include "core/submission/proactive.h"
#include "core/text/linefile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestProactive final : public QObject
{
    Q_OBJECT

private:
    QString writeRecords(const QTemporaryDir &dir, const QString &engine, const QStringList &lines)
    {
        const QString path = dir.filePath(engine + u".ser"_s);
        if (!writeLineFile(path, lines))
            qFatal("cannot write record file");
        return path;
    }

private Q_SLOTS:
    void pagesWithoutRecordFilesAreProposedForEveryEngine()
    {
        QTemporaryDir dir;
        ProactiveProposals proposals;
        QStringList statuses;
        proposals.search(dir.path(),
            { u" http://a.test/ "_s, u"http://b.test/"_s },
            { u"one_de"_s, u"two_com"_s },
            QDateTime(QDate(2026, 12, 12), QTime(12, 0)),
            90,
            [&](const QString &s) { statuses.append(s); });
        QCOMPARE(proposals.rows().size(), 4);
        for (const ProactiveProposal &row : proposals.rows()) {
            QVERIFY(row.checked);
            QVERIFY(row.neverSubmitted());
            QCOMPARE(row.dateText, u"00.00.00"_s);
        }
        QCOMPARE(proposals.rows().at(0).page, u"http://a.test/"_s);
        QCOMPARE(proposals.rows().at(1).engine, u"two_com"_s);
        // Missing files are not read, so no status is shown for them.
        QVERIFY(statuses.isEmpty());
        QCOMPARE(proposals.counterText(), u"4 Einzelanmeldung(en)"_s);
    }

    void recordLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("expected"); // dateText|page of each proposal

        const QDateTime noonAfter90(QDate(2026, 4, 1).addDays(90), QTime(12, 0));
        QTest::newRow("at noon 90 days later: not yet")
            << QStringList { u"01.04.26 | http://a.test/ | FALSE"_s } << noonAfter90 << QStringList {};
        QTest::newRow("one minute past noon 90 days later: due")
            << QStringList { u"01.04.26 | http://a.test/ | FALSE"_s } << noonAfter90.addSecs(60)
            << QStringList { u"01.04.2026|http://a.test/"_s };
        QTest::newRow("never submitted line") << QStringList { u"00.00.00 | http://a.test/ | TRUE"_s } << noonAfter90
                                              << QStringList { u"00.00.00|http://a.test/"_s };
        QTest::newRow("no line for the page") << QStringList { u"01.01.20 | http://other.test/ | TRUE"_s }
                                              << noonAfter90 << QStringList { u"00.00.00|http://a.test/"_s };
        QTest::newRow("address-only line does not match")
            << QStringList { u"http://a.test/"_s } << noonAfter90 << QStringList { u"00.00.00|http://a.test/"_s };
        QTest::newRow("page compared trimmed and without case")
            << QStringList { u"02.01.20|  HTTP://A.TEST/  |TRUE"_s } << noonAfter90
            << QStringList { u"02.01.2020|http://a.test/"_s };
        QTest::newRow("unreadable date skipped, no never row")
            << QStringList { u"99.99.99 | http://a.test/ | TRUE"_s } << noonAfter90 << QStringList {};
        QTest::newRow("recent submission not proposed")
            << QStringList { u"10.12.26 | http://a.test/ | TRUE"_s } << QDateTime(QDate(2026, 12, 12), QTime(12, 0))
            << QStringList {};
    }

    void recordLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        writeRecords(dir, u"eng_de"_s, lines);
        ProactiveProposals proposals;
        QStringList statuses;
        proposals.search(dir.path() + u'/', { u"http://a.test/"_s }, { u"eng_de"_s }, now, 90, [&](const QString &s) {
            statuses.append(s);
        });
        QStringList got;
        for (const ProactiveProposal &row : proposals.rows())
            got.append(row.dateText + u'|' + row.page);
        QCOMPARE(got, expected);
        QCOMPARE(statuses, QStringList { u"Bearbeite: http://a.test/ - eng_de"_s });
    }

    void uncheckedEnginesAreSearchedToo()
    {
        // The search gets every engine of the list: the marks of the engines do not limit it.
        QTemporaryDir dir;
        writeRecords(dir, u"checked_de"_s, { u"01.01.26 | http://a.test/ | TRUE"_s });
        writeRecords(dir, u"unchecked_com"_s, { u"01.01.25 | http://a.test/ | TRUE"_s });
        ProactiveProposals proposals;
        proposals.search(dir.path(),
            { u"http://a.test/"_s },
            { u"checked_de"_s, u"unchecked_com"_s },
            QDateTime(QDate(2026, 12, 12), QTime(12, 0)),
            90);
        QCOMPARE(proposals.rows().size(), 2);
        QCOMPARE(proposals.rows().at(1).engine, u"unchecked_com"_s);
        QCOMPARE(proposals.rows().at(1).lastSubmission, QDate(2025, 1, 1));
    }

    void sortOrders()
    {
        ProactiveProposals proposals;
        proposals.setRows({
            { true, QDate(2025, 3, 1), u"01.03.2025"_s, u"http://c.test/"_s, u"alpha"_s },
            { true, QDate(), u"00.00.00"_s, u"http://b.test/"_s, u"gamma"_s },
            { true, QDate(2024, 1, 1), u"01.01.2024"_s, u"http://a.test/"_s, u"beta"_s },
        });
        auto column = [&](auto member) {
            QStringList out;
            for (const ProactiveProposal &row : proposals.rows())
                out.append(row.*member);
            return out;
        };
        proposals.sort(ProactiveProposals::ByDate);
        QCOMPARE(column(&ProactiveProposal::engine), (QStringList { u"gamma"_s, u"beta"_s, u"alpha"_s }));
        proposals.sort(ProactiveProposals::ByPage);
        QCOMPARE(column(&ProactiveProposal::engine), (QStringList { u"beta"_s, u"gamma"_s, u"alpha"_s }));
        proposals.sort(ProactiveProposals::ByEngine);
        QCOMPARE(column(&ProactiveProposal::engine), (QStringList { u"alpha"_s, u"beta"_s, u"gamma"_s }));
    }

    void filters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QString>("counter");
        QTest::newRow("nur nicht Angemeldte") << int(ProactiveProposals::NotSubmittedOnly)
                                              << QList<bool> { true, false, true, false } << u"2 Einzelanmeldung(en)"_s;
        QTest::newRow("nur schon Angemeldete")
            << int(ProactiveProposals::SubmittedOnly) << QList<bool> { false, true, false, true }
            << u"2 Einzelanmeldung(en)"_s;
        QTest::newRow("Alle ohne Google") << int(ProactiveProposals::AllButGoogle)
                                          << QList<bool> { true, false, false, true } << u"2 Einzelanmeldung(en)"_s;
        QTest::newRow("Alle") << int(ProactiveProposals::All) << QList<bool> { true, true, true, true }
                              << u"4 Einzelanmeldung(en)"_s;
        QTest::newRow("Keine") << int(ProactiveProposals::None) << QList<bool> { false, false, false, false }
                               << u"0 Einzelanmeldung(en)"_s;
        QTest::newRow("Filter auswählen changes nothing")
            << 0 << QList<bool> { false, true, false, true } << u"2 Einzelanmeldung(en)"_s;
    }

    void filters()
    {
        QFETCH(int, filter);
        QFETCH(QList<bool>, checked);
        QFETCH(QString, counter);
        ProactiveProposals proposals;
        proposals.setRows({
            { false, QDate(), u"00.00.00"_s, u"http://a.test/"_s, u"bing_com"_s },
            { true, QDate(2025, 1, 1), u"01.01.2025"_s, u"http://a.test/"_s, u"google_de"_s },
            { false, QDate(), u"00.00.00"_s, u"http://a.test/"_s, u"myGoogleSearch"_s },
            { true, QDate(2025, 1, 1), u"01.01.2025"_s, u"http://a.test/"_s, u"web_at"_s },
        });
        proposals.applyFilter(filter);
        QList<bool> got;
        for (const ProactiveProposal &row : proposals.rows())
            got.append(row.checked);
        QCOMPARE(got, checked);
        QCOMPARE(proposals.counterText(), counter);
        QCOMPARE(proposals.checkedRows().size(), int(checked.count(true)));
    }

    void filterItems()
    {
        QCOMPARE(ProactiveProposals::filterItems(),
            (QStringList { u"Filter auswählen"_s,
                u"nur nicht Angemeldte"_s,
                u"nur schon Angemeldete"_s,
                u"Alle ohne Google"_s,
                u"Alle"_s,
                u"Keine"_s }));
    }
};

QTEST_GUILESS_MAIN(TestProactive)
#include "tst_proactive.moc"
