#include "core/submission/resubmissioncheck.h"
#include "core/submission/submissionreport.h"
#include "core/text/linefile.h"
#include "htmlelements.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSubmissionReport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayNames_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("shown");
        QTest::newRow("country suffix") << u"suchwerk_de"_s << u"suchwerk.de"_s;
        QTest::newRow("no underscore") << u"Suchwerk"_s << u"Suchwerk"_s;
        QTest::newRow("empty parts skipped") << u"_web__katalog_at_"_s << u"web.katalog.at"_s;
    }

    void displayNames()
    {
        QFETCH(QString, engine);
        QFETCH(QString, shown);
        QCOMPARE(engineDisplayName(engine), shown);
    }

    void reportLines_data()
    {
        QTest::addColumn<QString>("recordLine");
        QTest::addColumn<QString>("reportLine");
        QTest::newRow("submitted") << u"03.05.26 | http://a.test/ | FALSE"_s << u"03.05.26   http://a.test/ "_s;
        QTest::newRow("never submitted") << u"00.00.00 | http://a.test/ | TRUE"_s << QString();
        QTest::newRow("no separator") << u"http://a.test/"_s << u"http://a.test/"_s;
        QTest::newRow("empty field skipped") << u"|http://a.test/|TRUE"_s << u"http://a.test/ TRUE"_s;
    }

    void reportLines()
    {
        QFETCH(QString, recordLine);
        QFETCH(QString, reportLine);
        QCOMPARE(submissionReportLine(recordLine), reportLine);
    }

    void bodyListsTickedEnginesWithRecords()
    {
        QTemporaryDir dir;
        QVERIFY(writeLineFile(dir.filePath(u"suche_de.ser"_s),
            { u"01.02.26 | http://a.test/ | FALSE"_s, u"00.00.00 | http://b.test/ | TRUE"_s }));
        QVERIFY(writeLineFile(dir.filePath(u"never_at.ser"_s), { u"00.00.00 | http://a.test/ | TRUE"_s }));
        const QStringList body = submissionReportBody(dir.path(), { u"suche_de"_s, u"missing_com"_s, u"never_at"_s });
        const QStringList expected {
            u"<table width=\"100%\" ID=CUSTOM><tr><th><big> "_s,
            u"Suchmaschine: suche.de"_s,
            u"</big><br></th></tr><tr><td width=\"15%\" colspan=\"1\" align=\"left\" valign=\"top\">"_s,
            u" "_s,
            u"<span class=\"X_good\">Datum&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Seite</span><br>"_s,
            u"01.02.26   http://a.test/ <br>"_s,
            u"</td></tr></table><br>"_s,
            u"<table width=\"100%\" ID=CUSTOM><tr><th><big> "_s,
            u"Suchmaschine: never.at"_s,
            u"</big><br></th></tr><tr><td width=\"15%\" colspan=\"1\" align=\"left\" valign=\"top\">"_s,
            u" "_s,
            u"<span class=\"X_good\">Datum&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Seite</span><br>"_s,
            u"</td></tr></table><br>"_s,
        };
        QCOMPARE(body, expected);
    }

    // Addresses come from lists and backups, engine names from template file names, the project
    // name from typing: the report built from hostile ones has exactly the elements of the
    // report built from plain ones, and shows the hostile text as text.
    void hostileNamesStayText_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("address");
        QTest::newRow("frame in the address")
            << u"Bäckerei"_s << u"suche_de"_s << u"http://example.org/a.html<iframe src=file:///etc/passwd>"_s;
        QTest::newRow("image in the engine name")
            << u"Bäckerei"_s << u"x<img src=x onerror=alert(1)>_de"_s << u"http://a.test/"_s;
        QTest::newRow("refresh in the project name")
            << u"Müller & Söhne <meta http-equiv=refresh content=\"0;url=file:///etc\">"_s << u"suche_de"_s
            << u"http://a.test/"_s;
        QTest::newRow("attribute break in the address")
            << u"Bäckerei"_s << u"suche_de"_s << u"http://a.test/\"><object data=\"file:///etc/passwd\">"_s;
    }
    void hostileNamesStayText()
    {
        QFETCH(QString, project);
        QFETCH(QString, engine);
        QFETCH(QString, address);
        auto build = [](const QString &projectName, const QString &engineName, const QString &page) {
            QTemporaryDir dir;
            const QString record = u"01.02.26 | "_s + page + u" | FALSE"_s;
            if (!writeLineFile(dir.filePath(engineName + u".ser"_s), { record }))
                return QStringList();
            return submissionReport(u"/programm/"_s, projectName, dir.path(), { engineName }, QDate(2026, 2, 1));
        };
        const QString hostile = build(project, engine, address).join(u'\n');
        const QString plain = build(u"Projekt"_s, u"suche_de"_s, u"http://a.test/"_s).join(u'\n');
        QVERIFY(!hostile.isEmpty());
        QCOMPARE(parsedTags(hostile), parsedTags(plain));
        QString shown;
        for (const ParsedElement &element : parseHtmlElements(hostile))
            shown += element.text;
        QVERIFY2(shown.contains(address), qPrintable(hostile));
        QVERIFY(shown.contains(project));
        QVERIFY(shown.contains(engineDisplayName(engine)));
    }

    void recentSubmissions_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("count");
        QTest::newRow("submitted yesterday") << QStringList { u"11.12.26 | http://a.test/ | TRUE"_s } << 1;
        QTest::newRow("address compared without case") << QStringList { u"11.12.26 |  HTTP://A.test/ | TRUE"_s } << 1;
        QTest::newRow("long ago") << QStringList { u"11.12.25 | http://a.test/ | TRUE"_s } << 0;
        QTest::newRow("never") << QStringList { u"00.00.00 | http://a.test/ | TRUE"_s } << 0;
        QTest::newRow("two pages") << QStringList { u"11.12.26 | http://a.test/ | TRUE"_s,
            u"01.12.26 | http://b.test/ | TRUE"_s }
                                   << 2;
        QTest::newRow("unselected page not counted") << QStringList { u"11.12.26 | http://c.test/ | TRUE"_s } << 0;
    }

    void recentSubmissions()
    {
        QFETCH(QStringList, records);
        QFETCH(int, count);
        QTemporaryDir dir;
        QVERIFY(writeLineFile(dir.filePath(u"eng_de.ser"_s), records));
        QCOMPARE(countRecentSubmissions(dir.path(),
                     { u"http://a.test/"_s, u"http://b.test/"_s },
                     { u"eng_de"_s, u"nofile_com"_s },
                     QDateTime(QDate(2026, 12, 12), QTime(15, 0)),
                     90),
            count);
    }

    void resubmissionWarning()
    {
        QCOMPARE(resubmissionWarningText(1, 90),
            u"Achtung! Eine der ausgewählten Seiten wurde in den letzten 90 Tagen angemeldet. Bitte beachten Sie,\r\n"
            u"dass zu häufige Anmeldungen sich im Extremfall sogar negativ auswirken können.\r\n"
            u"Sie sollten diese Seite jetzt nur bei Suchmaschinen anmelden, bei denen Sie noch \r\n"
            u"keine Anmeldung durchgeführt haben! Möchten Sie trotzdem anmelden?"_s);
        QVERIFY(resubmissionWarningText(3, 30).startsWith(
            u"Achtung! 3 der ausgewählten Seiten wurde in den letzten 30 Tagen"_s));
    }
};

QTEST_GUILESS_MAIN(TestSubmissionReport)
#include "tst_submissionreport.moc"
