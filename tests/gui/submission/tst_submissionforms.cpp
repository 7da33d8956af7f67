// The proposal window and the report window's PDF export, driven offscreen.

#include "core/submission/submissionrun.h"
#include "gui/app/messagebox.h"
#include "gui/submission/proaktivform.h"
#include "gui/submission/submissionpage.h"
#include "gui/widgets/meldeberichtform.h"
#include "gui/widgets/webbrowser.h"
#include "testhttpserver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {
ProactiveProposals threeProposals()
{
    ProactiveProposals proposals;
    proposals.setRows({
        { true, QDate(), u"00.00.00"_s, u"http://a.test/"_s, u"google_de"_s },
        { true, QDate(2026, 12, 1), u"01.12.2026"_s, u"http://a.test/"_s, u"web_at"_s },
        { true, QDate(2026, 1, 1), u"01.01.2026"_s, u"http://a.test/"_s, u"suche_com"_s },
    });
    return proposals;
}

QPoint cellCentre(QTableWidget *grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}
} // namespace

class TestSubmissionForms final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MessageBox::setSuppressPlainBoxes(true);
        MessageBox::clearShown();
    }

    void proposalGridTogglesAndCounts()
    {
        TfProAktivForm form;
        form.setInterval(90, QDate(2026, 12, 12));
        form.setProposals(threeProposals());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), u"Quorbit - Proaktive Wiederanmeldung"_s);
        QCOMPARE(form.counterText(), u"3 Einzelanmeldung(en)"_s);
        QVERIFY(form.submitButton()->isEnabled());

        // A click on any cell of a row toggles it; the space key toggles the row last chosen.
        QTableWidget *grid = form.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, 2));
        QCOMPARE(form.counterText(), u"2 Einzelanmeldung(en)"_s);
        QCOMPARE(grid->item(1, 0)->checkState(), Qt::Unchecked);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(form.counterText(), u"3 Einzelanmeldung(en)"_s);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 0));
        QCOMPARE(grid->item(0, 0)->checkState(), Qt::Unchecked);

        // The chooser applies a filter and returns to "Filter auswählen".
        form.filterChooser()->setCurrentIndex(ProactiveProposals::None);
        Q_EMIT form.filterChooser()->activated(ProactiveProposals::None);
        QCOMPARE(form.filterChooser()->currentIndex(), 0);
        QCOMPARE(form.counterText(), u"0 Einzelanmeldung(en)"_s);
        QVERIFY(!form.submitButton()->isEnabled());
        Q_EMIT form.filterChooser()->activated(ProactiveProposals::AllButGoogle);
        QCOMPARE(form.counterText(), u"2 Einzelanmeldung(en)"_s);
        QCOMPARE(form.proposals().checkedRows().first().engine, u"web_at"_s);

        // Dates: never submitted reads as the zero date; past the interval orange, else green.
        QCOMPARE(grid->item(0, 1)->text(), u"30.12.1899"_s);
        QVERIFY(!grid->item(0, 1)->data(Qt::UserRole).isValid());
        QCOMPARE(grid->item(1, 1)->data(Qt::UserRole).value<QColor>(), QColor(0, 128, 0));
        QCOMPARE(grid->item(2, 1)->data(Qt::UserRole).value<QColor>(), QColor(255, 128, 0));

        QTest::mouseClick(form.submitButton(), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void pdfExport_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<QString>("message");
        QTest::newRow("new file") << false << -1 << true << u"PDF Datei wurde erzeugt!"_s;
        QTest::newRow("existing file, overwrite")
            << true << int(QMessageBox::Yes) << true << u"PDF Datei wurde erzeugt!"_s;
        QTest::newRow("existing file, keep") << true << int(QMessageBox::No) << false << QString();
        QTest::newRow("conversion fails") << false << -1 << false << u"PDF Datei konnte nicht erzeugt werden!"_s;
    }

    void pdfExport()
    {
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, converts);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"Anmeldebericht_shop_test.pdf"_s);
        if (exists) {
            QFile old(pdf);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("alt");
        }
        if (answer >= 0)
            MessageBox::setNextAnswers({ answer });

        TMeldeberichForm form;
        // Nothing to export until the report is written.
        QVERIFY(!form.pdfButton()->isEnabled());
        const QString report = dir.filePath(u"MeldeBericht.html"_s);
        form.setDocumentPath(report);
        QVERIFY(!form.pdfButton()->isEnabled());
        QFile written(report);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write("<html><body>Bäckerei Süß &amp; Co.</body></html>");
        written.close();
        form.setDocumentPath(report);
        QVERIFY(form.pdfButton()->isEnabled());
        form.setSuggestedPdfPath([&] { return pdf; });
        QString suggested;
        form.setSaveFileChooser([&](const QString &s) {
            suggested = s;
            return s;
        });
        QStringList converted;
        const bool fails = message == u"PDF Datei konnte nicht erzeugt werden!"_s;
        form.setPdfConverter([&](const QString &html, const QString &out) {
            converted.append(html + u" -> "_s + out);
            return !fails;
        });
        QTest::mouseClick(form.pdfButton(), Qt::LeftButton);
        QCOMPARE(suggested, pdf);
        QCOMPARE(converted.isEmpty(), !converts && !fails);
        if (!message.isEmpty())
            QCOMPARE(MessageBox::shownTexts().last(), message);
        if (exists) {
            QVERIFY(MessageBox::shownTexts().first().startsWith(u"Datei besteht bereits"_s));
            QVERIFY(QFile::exists(pdf)); // never deleted before the new file is complete
        }
    }

    void engineAnswersRunNoScript()
    {
        QTemporaryDir dir;
        const QString answer = dir.filePath(u"suche_de_httpxxxa_testx.html"_s);
        QFile file(answer);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>vorher</title></head><body>"
                   "<script>document.title='nachher';</script>Danke</body></html>");
        file.close();
        TMeldeberichForm form;
        form.setDocumentPath(answer);
        form.setBottomBarVisible(false);
        QSignalSpy loaded(form.browser(), &WebBrowser::documentComplete);
        form.show();
        QVERIFY(loaded.wait(30000));
        QCOMPARE(form.browser()->title(), u"vorher"_s);
        QVERIFY(!form.bottomBarVisible());
    }

    // A report that carries a "file:" frame and object and a refresh: the report view shows
    // none of the file and stays on the report.
    void reportViewShowsNoLocalFileAndStays_data()
    {
        QTest::addColumn<bool>("reportView");
        QTest::newRow("report view") << true;
        // The same page in a browser without the report rules shows the file: the check below
        // would see it.
        QTest::newRow("plain browser for comparison") << false;
    }
    void reportViewShowsNoLocalFileAndStays()
    {
        QFETCH(bool, reportView);
        std::atomic<int> elsewhere { 0 };
        TestHttpServer server;
        server.server().Get("/weg", [&elsewhere](const httplib::Request &, httplib::Response &res) {
            ++elsewhere;
            res.set_content("<html><body>woanders</body></html>", "text/html");
        });
        QVERIFY(server.start());
        QTemporaryDir dir;
        const QString secret = dir.filePath(u"geheim.txt"_s);
        QFile secretFile(secret);
        QVERIFY(secretFile.open(QIODevice::WriteOnly));
        secretFile.write("GEHEIMNIS4711");
        secretFile.close();
        const QString fileUrl = QUrl::fromLocalFile(secret).toString();
        const QString refresh = reportView
            ? u"<meta http-equiv=\"refresh\" content=\"0; url="_s + server.url(u"/weg"_s) + u"\">"_s
            : QString();
        const QString report = dir.filePath(u"MeldeBericht.html"_s);
        QFile reportFile(report);
        QVERIFY(reportFile.open(QIODevice::WriteOnly));
        reportFile.write((u"<html><head>"_s + refresh + u"</head><body>Bericht<iframe src=\""_s + fileUrl
            + u"\"></iframe><object data=\""_s + fileUrl + u"\" type=\"text/plain\"></object></body></html>"_s)
                             .toUtf8());
        reportFile.close();

        TMeldeberichForm form;
        form.browser()->setReportView(reportView);
        form.setDocumentPath(report);
        QSignalSpy loaded(form.browser(), &WebBrowser::documentComplete);
        QSignalSpy refused(form.browser(), &WebBrowser::navigationRefused);
        form.show();
        QVERIFY(loaded.wait(30000));
        const QUrl reportUrl = QUrl::fromLocalFile(report);
        if (reportView) {
            // The refresh is asked for once the report has loaded; it is refused.
            QTRY_VERIFY_WITH_TIMEOUT(
                std::any_of(refused.cbegin(),
                    refused.cend(),
                    [&](const QList<QVariant> &args) { return args.value(0).toUrl() == server.qurl(u"/weg"_s); }),
                20000);
        }
        // Searching finds text in every frame of the page, as the user would see it.
        int matches = -1;
        form.browser()->page()->findText(u"GEHEIMNIS4711"_s, {}, [&](const QWebEngineFindTextResult &result) {
            matches = result.numberOfMatches();
        });
        QTRY_VERIFY_WITH_TIMEOUT(matches >= 0, 20000);
        QCOMPARE(matches == 0, reportView);
        QCOMPARE(form.browser()->locationUrl(), reportUrl);
        QCOMPARE(elsewhere.load(), 0);
    }

    void runControls()
    {
        SubmissionPage page;
        QCOMPARE(page.parallelLabel()->text(), u"5 parallele Prozesse"_s);
        QSignalSpy edited(&page, &SubmissionPage::parallelProcessesEdited);
        page.parallelSpin()->stepUp();
        QCOMPARE(edited.last().first().toInt(), 6);
        QCOMPARE(page.parallelLabel()->text(), u"6 parallele Prozesse"_s);
        page.parallelSpin()->setValue(11);
        QCOMPARE(page.parallelProcesses(), 10);

        page.beginRun();
        SubmissionResult result;
        result.job.engine = u"suche_de"_s;
        result.job.page = u"http://a.test/"_s;
        result.success = true;
        page.addResult(result);
        QCOMPARE(page.resultLines(),
            (QStringList { u"Angemeldete Seiten:"_s, u"suche_de ---> http://a.test/ ---> Seite angemeldet!"_s }));
        QCOMPARE(page.resultList()->currentRow(), 1);
        page.setSlotText(3, u"WORK: suche_de"_s);
        page.setSubmitted(1, 3);
        QCOMPARE(page.submissionText(), u"Angemeldet: 1 von 3"_s);
        QCOMPARE(page.overallProgress(), 33);
        page.setBytes(3000);
        QCOMPARE(page.bytesText(), u"Bytes: 3000"_s);

        page.resetForPageSwitch();
        QCOMPARE(page.slotText(3), u"FREE:"_s);
        QVERIFY(page.runningWorkersText().isEmpty());
        QVERIFY(!page.resultsVisible());
    }

    void resultMarks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<SubmissionPage::Mark>("status");
        QTest::addColumn<SubmissionPage::Mark>("flag");
        using M = SubmissionPage::Mark;
        QTest::newRow("german engine, submitted") << u"Suchfix_DE"_s << u"http://www.bäckerei-groß.test/"_s << true
                                                  << QString() << M::Submitted << M::GermanFlag;
        QTest::newRow("swiss engine, unreachable") << u"berg_ch"_s << u"http://www.bäckerei-groß.test/"_s << false
                                                   << QString() << M::NotReachable << M::GermanFlag;
        QTest::newRow("german page name sent to an international engine")
            << u"Welt_COM"_s << u"http://www.bäckerei-groß.test/brot_de.html"_s << true << QString() << M::Submitted
            << M::EnglishFlag;
        QTest::newRow("refused job of a catalogue")
            << u"Katalog"_s << u"http://www.test/seite_COM.html"_s << false
            << u"Seite angemeldet & Seite nicht erreichbar? Nein: kein Titel"_s << M::None << M::None;
    }
    void resultMarks()
    {
        QFETCH(QString, engine);
        QFETCH(QString, page);
        QFETCH(bool, success);
        QFETCH(QString, refusal);
        QFETCH(SubmissionPage::Mark, status);
        QFETCH(SubmissionPage::Mark, flag);
        SubmissionPage submissionPage;
        submissionPage.beginRun();
        QCOMPARE(submissionPage.statusMark(0), SubmissionPage::Mark::None);
        QCOMPARE(submissionPage.flagMark(0), SubmissionPage::Mark::None);
        SubmissionResult result;
        result.job.engine = engine;
        result.job.page = page;
        result.job.refusal = refusal;
        result.success = success;
        submissionPage.addResult(result);
        QCOMPARE(submissionPage.statusMark(1), status);
        QCOMPARE(submissionPage.flagMark(1), flag);
    }
};

QTEST_MAIN(TestSubmissionForms)
#include "tst_submissionforms.moc"
