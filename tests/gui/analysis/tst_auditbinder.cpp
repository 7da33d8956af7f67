/*
 * Crawls a two-page site on a local HTTP server from the analysis page and checks the keyword
 * report that the audit binder saves. The binder is given the page, a crawl coordinator over two
 * scans, a report-name builder and a folder source. A save-file chooser takes the place of the
 * file dialog, and canned message-box answers accept both questions. The run therefore ends with a
 * tidied keyword list both in a file and in the page's memo.
 */
#include "core/app/datapaths.h"
#include "core/audits/competitorkeywordsaudit.h"
#include "core/collection/crawlcoordinator.h"
#include "core/spider/httpscan.h"
#include "core/text/linefile.h"
#include "gui/analysis/analysispage.h"
#include "gui/analysis/auditbinder.h"
#include "gui/app/messagebox.h"
#include "testhttpserver.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAuditBinder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void competitorKeywordsSavedAndTidied()
    {
        TestHttpServer server;
        // The root page lists Brötchen twice in different cases and links to b.html, so the crawl
        // reaches the second page; that makes the 2 pages named in the first message.
        server.server().Get("/", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><head><title>Bäckerei Groß</title>"
                            "<meta name=\"keywords\" content=\"Brötchen, Brezeln, brötchen\"></head>"
                            "<body><a href=\"b.html\">b</a></body></html>",
                "text/html; charset=utf-8");
        });
        // The &amp; entity and the upper-case BREZELN check entity decoding and case-blind
        // duplicate removal across pages.
        server.server().Get("/b.html", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><head><meta name=\"keywords\" lang=\"de\" content=\"Kuchen &amp; Torten, BREZELN\">"
                            "</head></html>",
                "text/html; charset=utf-8");
        });
        QVERIFY(server.start());

        QTemporaryDir dir;
        const DataPaths paths = DataPaths::forRoot(dir.path());
        AnalysisPage page(paths, nullptr);
        THttpScan scan1;
        THttpScan scan2;
        scan1.setConcurrentDownloads(1);
        scan1.setFileOfResults(QString());
        scan2.setFileOfResults(QString());
        CrawlCoordinator crawls(&scan1, &scan2);
        // The name format produces the suggestion checked below: %BERICHTSTYP% becomes
        // Wettbewerber-Analyse and %URL% becomes the address with dots as underscores, e.g.
        // 127_0_0_1:<port>_.
        AuditBinder binder(
            &page,
            &crawls,
            [] {
                ReportNameFields fields;
                fields.format = u"%BERICHTSTYP%_%URL%"_s;
                return fields;
            },
            [&dir] { return dir.path(); });
        QString suggested;
        // Records the binder's proposed path but always returns keywords.txt in the temporary
        // folder, so the test can read the file back.
        binder.setSaveFileChooser([&suggested, &dir](const QString &folder, const QString &name) {
            suggested = folder + name;
            return dir.filePath(u"keywords.txt"_s);
        });

        MessageBox::setSuppressPlainBoxes(true);
        MessageBox::clearShown();
        // One Yes saves the result and one removes duplicates; pendingAnswers falling to 0 shows
        // that both questions were asked.
        MessageBox::setNextAnswers({ QMessageBox::Yes, QMessageBox::Yes });
        page.resize(1100, 700);
        page.show();
        page.addressEdit()->setText(server.url(u"/"_s));
        page.Labelclick(5);
        page.start();
        QVERIFY(binder.audit());
        QSignalSpy done(binder.audit(), &CrawlListener::finished);
        QVERIFY(done.wait(20000));
        QTRY_COMPARE(MessageBox::pendingAnswers(), 0);

        QCOMPARE(suggested,
            dir.path() + u"/Wettbewerber-Analyse_127_0_0_1:"_s + QString::number(server.port()) + u"_.txt"_s);
        QCOMPARE(MessageBox::shownTexts(),
            (QStringList { u"Fertig: 2 Web-Seiten wurden überprüft!"_s,
                u"Ergebnis in eine Datei speichern?"_s,
                u"Doppelte Keywörter in der Datei entfernen?"_s }));
        // Brötchen/brötchen and Brezeln/BREZELN each collapse to the spelling seen first, and the
        // list is sorted rather than kept in crawl order.
        const QStringList tidy = { u"Brezeln"_s, u"Brötchen"_s, u"Kuchen & Torten"_s };
        QCOMPARE(readLineFile(dir.filePath(u"keywords.txt"_s)), tidy);
        QCOMPARE(page.memo()->toPlainText(), tidy.join(u'\n'));
        QVERIFY(page.isMemoShown());

        // The screenshot is taken only when the variable is set; the test passes without it.
        const QString shot = qEnvironmentVariable("QUORBIT_SHOT_DIR");
        if (!shot.isEmpty())
            page.grab().save(shot + u"/auditmemo.png"_s);
    }
};

QTEST_MAIN(TestAuditBinder)
#include "tst_auditbinder.moc"
