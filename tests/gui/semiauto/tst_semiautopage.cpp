/*
 * Tests the semi-automatic submission page inside a full main form, which makeWorld() builds over
 * a temporary data root. That root holds three templates (two program templates and one own
 * template), a project with three page records and a controller whose clock is fixed to kToday.
 * runOverThreeTemplates() drives a whole run in which a browser runner replaces the visible
 * browser window and queued message box answers replace the user. markingMenu() checks the marking
 * commands, and reportAndOwnEngineCommands() checks the HTML/PDF report together with the template
 * editor's upload consent. A local HTTP server serves a two-field form for every template and
 * records the bodies of template uploads.
 */
#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/programsettings.h"
#include "core/projects/currentproject.h"
#include "core/semiauto/semiautorecords.h"
#include "core/semiauto/templateexchange.h"
#include "core/submission/recordset.h"
#include "core/text/linefile.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/semiauto/addform.h"
#include "gui/semiauto/browserwait.h"
#include "gui/semiauto/fillbrowserform.h"
#include "gui/semiauto/gridreportexport.h"
#include "gui/semiauto/semiautocontroller.h"
#include "gui/semiauto/semiautopage.h"
#include "gui/widgets/checkgridview.h"
#include "testhttpserver.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Has exactly the two fields named in the template rules, firma and titel, and is served for every
// /form/<word> path.
const char kForm[] = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<form><input type="text" name="firma" id="firma"><input type="text" name="titel" id="titel"></form>
</body></html>)HTML";

// Fixed date returned by the controller's clock, so day counts such as 90 and 91 days ago and the
// dates written afterwards do not depend on when the test runs.
const QDate kToday(2026, 12, 13);

} // namespace

class TestSemiAutoPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runOverThreeTemplates();
    void markingMenu();
    void reportAndOwnEngineCommands();

private:
    // Members are destroyed in reverse order: controller, records, project and main form go first,
    // and dir goes last, so the files stay on disk while those objects are torn down.
    struct World
    {
        QTemporaryDir dir;
        DataPaths paths;
        std::unique_ptr<TMainForm> form;
        CurrentProject project;
        RecordSet records;
        std::unique_ptr<SemiAutoController> controller;
        QString projectFolder;
    };
    std::unique_ptr<World> makeWorld();

    TestHttpServer m_server;
    // Upload handlers run on the server's own threads, while the test reads m_uploads on the GUI
    // thread.
    QMutex m_uploadMutex;
    QList<QByteArray> m_uploads; // guarded by m_uploadMutex
    // Contains non-ASCII letters, "&" and "+", so the report and the records have to keep or
    // escape them.
    const QString m_page = u"http://www.groß-&-klein.de/brot?a=1+2"_s;
};

void TestSemiAutoPage::initTestCase()
{
    MessageBox::setSuppressPlainBoxes(true);
    // Regular-expression route: one handler answers for alpha, beta and gamma alike.
    m_server.server().Get(R"(/form/(\w+))",
        [](const httplib::Request &, httplib::Response &res) { res.set_content(kForm, "text/html; charset=utf-8"); });
    m_server.server().Post("/vorlagen", [this](const httplib::Request &req, httplib::Response &res) {
        QMutexLocker lock(&m_uploadMutex);
        m_uploads.append(QByteArray::fromStdString(req.body));
        res.set_content("ok", "text/plain");
    });
    QVERIFY(m_server.start());
}

std::unique_ptr<TestSemiAutoPage::World> TestSemiAutoPage::makeWorld()
{
    auto w = std::make_unique<World>();
    w->paths = DataPaths::forRoot(w->dir.path());
    writeFileAtomically(w->paths.program(u"NoTip.ini"_s), QByteArray());
    const QString hat = w->paths.projectsFolder() + u"hatemplates/"_s;
    QDir().mkpath(hat);
    QDir().mkpath(w->paths.program(u"OwnProjects"_s));
    // Rules map the fields to placeholders, which are replaced by project contact values at fill
    // time.
    const QStringList rules { u"[FELDER]"_s, u"firma |KTQFIRMA"_s, u"titel |KTQSEITENTITEL"_s };
    // A .hat and a .haw file in hatemplates plus a .ham file in OwnProjects; the grid expects the
    // types Suchmaschine, Webkatalog and eigene Suchmaschine, in that order.
    writeLineFile(hat + u"Alpha.hat"_s, QStringList { u"[URL]"_s, m_server.url(u"/form/alpha"_s), u""_s } + rules);
    writeLineFile(hat + u"Beta.haw"_s, QStringList { u"[URL]"_s, m_server.url(u"/form/beta"_s) } + rules);
    writeLineFile(w->paths.program(u"OwnProjects/Gamma.ham"_s),
        QStringList { u"[URL]"_s, m_server.url(u"/form/gamma"_s) } + rules);

    w->projectFolder = w->paths.projectsFolder() + u"Project_0001/"_s;
    QDir().mkpath(w->projectFolder);
    // Three records with the same layout; the second is m_page, and the same lines serve both
    // General.ser and the engine file X.ser.
    const QStringList recordLines { u"00.00.00 | http://www.a-seite.de/ | FALSE"_s,
        u"00.00.00 | "_s + m_page + u" | FALSE"_s,
        u"00.00.00 | http://www.zett.de/ | FALSE"_s };
    writeLineFile(w->projectFolder + u"General.ser"_s, recordLines);
    writeLineFile(w->projectFolder + u"X.ser"_s, recordLines);
    // Folder and engine must be set before LoadSubmissionRecords() so that the right files are
    // read.
    w->records.setProjectFolder(w->projectFolder);
    w->records.setCurrentEngine(u"X"_s);
    w->records.LoadSubmissionRecords();

    Project project;
    project.name = u"Bäckerei Groß & Söhne"_s;
    project.contact.setValue(ContactField::Company, u"Groß & Söhne"_s);
    // The page title contains a placeholder of its own, which the run leaves as literal text.
    project.contact.setValue(ContactField::PageTitle, u"Brot mit KTQPASSWORT"_s);
    project.contact.setValue(ContactField::Password, u"geheim"_s);
    w->project.open(u"Project_0001"_s, project);

    // The hooks disable program exit and drive checks, and the connection check; the log file is
    // turned on because reportAndOwnEngineCommands reads qv.log.
    w->form = std::make_unique<TMainForm>(w->paths);
    w->form->setTerminator([] {});
    w->form->setDriveCheck([](const QString &) { return false; });
    w->form->connectionCheck()->setIgnoreUntilExit(true);
    w->form->settings()->setLogFile(true);
    w->form->setCurrentProject(u"Project_0001"_s, project.name);
    w->form->setWorkPagesVisible(true);
    // The last argument always returns 1, and the test expects the second record, m_page, to be
    // the current page.
    w->controller = std::make_unique<SemiAutoController>(w->form.get(), &w->project, &w->records, [] { return 1; });
    w->controller->setClock([] { return kToday; });
    w->controller->install();
    return w;
}

void TestSemiAutoPage::runOverThreeTemplates()
{
    auto w = makeWorld();
    // Earlier submissions: 90 days ago is still recent, 91 days is due.
    QVERIFY(SemiAutoRecords::writeDate(w->projectFolder, m_page, u"Alpha"_s, kToday.addDays(-90)));
    QVERIFY(SemiAutoRecords::writeDate(w->projectFolder, m_page, u"Beta"_s, kToday.addDays(-91)));

    w->form->show();
    QVERIFY(w->form->switchToPage(TMainForm::PageHalbautomatisch));
    SemiAutoPage *page = w->controller->page();
    QCOMPARE(page->pageCombo()->count(), 3);
    // m_page, the second record, is the current page.
    QCOMPARE(page->currentPageAddress(), m_page);

    SemiAutoGridModel *model = page->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), u"Letzte Anmeldung"_s);
    QCOMPARE(model->index(0, 1).data().toString(), u"Alpha"_s);
    QCOMPARE(model->index(1, 2).data().toString(), u"Webkatalog"_s);
    QCOMPARE(model->index(2, 2).data().toString(), u"eigene Suchmaschine"_s);
    // Alpha at 90 days counts as recent: green, with its date as tooltip. Beta at 91 days is due:
    // orange, with the 90-day tooltip. Gamma has no date.
    QCOMPARE(model->index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    QCOMPARE(model->index(0, 3).data(Qt::ToolTipRole).toString(), u"Wurde am 14.09.2026 angemeldet"_s);
    QCOMPARE(model->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 128, 0));
    QCOMPARE(
        model->index(1, 3).data(Qt::ToolTipRole).toString(), u"Wurde seit mehr als 90 Tagen nicht mehr angemeldet"_s);
    QCOMPARE(model->index(2, 3).data(Qt::ToolTipRole).toString(), u"noch nicht angemeldet!"_s);
    QVERIFY(!page->startButton()->isEnabled());

    // Alpha and Gamma ticked, Beta only selected.
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    page->grid()->selectionModel()->select(
        model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Ticking through setData is not a marking command, so the buttons are updated by hand here.
    w->controller->updateStartButtons();
    QVERIFY(page->startButton()->isEnabled());
    QVERIFY(w->form->command(u"Anmeldung starten"_s)->isEnabled());

    QStringList captions;
    QStringList filledCompany;
    // Stands in for showing the browser: it waits for the fill, reads both fields joined by "|"
    // and hides the window so the controller can go on.
    w->controller->setBrowserRunner([&](TFillBrowserForm *browser) {
        captions.append(browser->windowTitle());
        QSignalSpy filled(browser, &TFillBrowserForm::pageFilled);
        browser->show();
        QTRY_VERIFY_WITH_TIMEOUT(filled.size() >= 1, 20000);
        const auto value = BrowserWait::result<QVariant>([&](std::function<void(QVariant)> done) {
            browser->browser()->runScript(u"document.getElementById('firma').value + '|' + "
                                          u"document.getElementById('titel').value"_s,
                done);
        });
        filledCompany.append(value.value_or(QVariant()).toString());
        browser->hide();
    });
    MessageBox::clearShown();
    // Yes for Alpha; Cancel for Beta brings up the abort question, which gets No, so the run goes
    // on; Yes for Gamma.
    MessageBox::setNextAnswers({ QMessageBox::Yes, QMessageBox::Cancel, QMessageBox::No, QMessageBox::Yes });
    page->startButton()->click();

    // The selected but unticked Beta is part of the run, so the counter runs to 3.
    QCOMPARE(captions,
        (QStringList { u"Veltane Eintragsbrowser - Alpha | 1/3"_s,
            u"Veltane Eintragsbrowser - Beta | 2/3"_s,
            u"Veltane Eintragsbrowser - Gamma | 3/3"_s }));
    // The company is filled in and the title is taken as is: its placeholder for the password is
    // not replaced.
    QCOMPARE(filledCompany.value(0), u"Groß & Söhne|Brot mit KTQPASSWORT"_s);
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    QCOMPARE(MessageBox::shownTexts(),
        (QStringList { u"War Ihre Anmeldung bei Alpha erfolgreich?"_s,
            u"War Ihre Anmeldung bei Beta erfolgreich?"_s,
            u"Wollen Sie wirklich die halbautomatische Anmeldung abbrechen?"_s,
            u"War Ihre Anmeldung bei Gamma erfolgreich?"_s }));
    const auto ync = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    const auto yn = QMessageBox::Yes | QMessageBox::No;
    // The Gamma question, like the abort question, offers only Yes and No.
    QCOMPARE(MessageBox::questionButtons(), (QList<QMessageBox::StandardButtons> { ync, ync, yn, yn }));

    // Only answers of Yes write today's date; Beta keeps the date it had before.
    QCOMPARE(SemiAutoRecords::readDateText(w->projectFolder, m_page, u"Alpha"_s), u"13.12.2026"_s);
    QCOMPARE(SemiAutoRecords::readDateText(w->projectFolder, m_page, u"Beta"_s),
        kToday.addDays(-91).toString(u"dd.MM.yyyy"_s));
    QCOMPARE(SemiAutoRecords::readDateText(w->projectFolder, m_page, u"Gamma"_s), u"13.12.2026"_s);
    // The list shows the new dates; the confirmed run cleared every mark.
    QCOMPARE(model->index(2, 3).data().toString(), u"13.12.2026"_s);
    // The confirmed run clears every tick, so the start button is disabled again.
    QVERIFY(!w->controller->list().anyChecked());
    w->controller->updateStartButtons();
    QVERIFY(!page->startButton()->isEnabled());

    QStringList messages;
    for (const LogEntry &entry : w->form->activityLog()->entries())
        messages.append(entry.message);
    // Log entries are written only for confirmed submissions, so Beta has none.
    QVERIFY(messages.contains(u" Manual Submission from Suchmaschine to Alpha"_s));
    QVERIFY(messages.contains(u" Manual Submission from eigene Suchmaschine to Gamma"_s));
    QVERIFY(!messages.contains(u" Manual Submission from Webkatalog to Beta"_s));
    // No exchange file survives the run.
    QVERIFY(!QFile::exists(w->paths.temp(u"ip_fillbrowser.form"_s)));
    QVERIFY(!QFile::exists(w->paths.temp(u"ip_fillbrowser.dragdrop"_s)));
}

void TestSemiAutoPage::markingMenu()
{
    auto w = makeWorld();
    w->form->show();
    QVERIFY(w->form->switchToPage(TMainForm::PageHalbautomatisch));
    SemiAutoPage *page = w->controller->page();
    QAction *catalogues = nullptr;
    QStringList captions;
    // The menu holds eight commands, and the one that marks only catalogues is picked out by
    // caption.
    for (QAction *action : page->marksMenu()->actions()) {
        captions.append(action->text());
        if (action->text() == u"Nur Webkataloge"_s)
            catalogues = action;
    }
    QCOMPARE(captions,
        (QStringList { u"Alle"_s,
            u"Nur Suchmaschinen"_s,
            u"Nur Webkataloge"_s,
            u"Nur Angemeldete"_s,
            u"Nur nicht Angemeldete"_s,
            u"Nur Programmeigene"_s,
            u"Nur Benutzereigene"_s,
            u"Auswahl umkehren"_s }));
    QVERIFY(catalogues);
    QVERIFY(!page->startButton()->isEnabled());
    catalogues->trigger();
    // Marking commands enable the buttons at once, without waiting for the timer.
    QVERIFY(page->startButton()->isEnabled());
    // Only Beta, row 1, is a Webkatalog, so it alone is both ticked and selected.
    QCOMPARE(page->grid()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(page->grid()->selectionModel()->selectedRows().constFirst().row(), 1);
    QCOMPARE(page->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Unmarking clears ticks and selection together, and disables the start button at once.
    w->controller->unmarkAction()->trigger();
    QVERIFY(!page->startButton()->isEnabled());
    QVERIFY(page->grid()->selectionModel()->selectedRows().isEmpty());
    QVERIFY(!w->controller->list().anyChecked());
    QVERIFY(w->controller->markAllAction()->menu() == page->marksMenu());
}

void TestSemiAutoPage::reportAndOwnEngineCommands()
{
    auto w = makeWorld();
    // Gives Beta a date so the report has one dated row.
    QVERIFY(SemiAutoRecords::writeDate(w->projectFolder, m_page, u"Beta"_s, QDate(2026, 10, 1)));
    // The commands are enabled right after install(), before the page is ever shown.
    QVERIFY(w->form->command(CommandId::SemiAutoPdfReport)->isEnabled());
    QVERIFY(w->form->command(CommandId::OwnEnginesManage)->isEnabled());
    QVERIFY(w->form->command(CommandId::OwnEngineAdd)->isEnabled());
    w->form->show();
    QVERIFY(w->form->switchToPage(TMainForm::PageHalbautomatisch));
    w->controller->page()->model()->setData(
        w->controller->page()->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);

    QString html;
    QString proposed;
    const QString target = w->dir.path() + u"/halbautomatisch.pdf"_s;
    GridReportExport *exporter = w->controller->reportExport();
    // Called while the intermediate HTML still exists, so its content is read here; the returned
    // path is where the PDF goes.
    exporter->setChooser([&](const QString &, const QString &suggested) {
        proposed = suggested;
        QFile file(exporter->htmlPath());
        if (file.open(QIODevice::ReadOnly))
            html = QString::fromLatin1(file.readAll());
        return target;
    });
    MessageBox::clearShown();
    w->controller->page()->reportButton()->click();
    QVERIFY(proposed.startsWith(u"Halbautomatische Anmeldung - Report"_s));
    // Expected in the report: row numbers 1 to 3, "&" escaped as &amp;, Beta's date and "nicht
    // angemeldet" for Gamma.
    for (const QString &part : { u"Halbautomatische Anmeldungen für http://www.groß-&amp;-klein.de"_s,
             u">1</td>"_s,
             u">2</td>"_s,
             u">3</td>"_s,
             u">Alpha</td>"_s,
             u">Webkatalog</td>"_s,
             u">01.10.2026</td>"_s,
             u">eigene Suchmaschine</td>"_s,
             u">nicht angemeldet</td>"_s })
        QVERIFY2(html.contains(part), qPrintable(part));
    QFile pdf(target);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5).startsWith("%PDF"));
    // The intermediate HTML file is removed once the PDF is written.
    QVERIFY(!QFile::exists(exporter->htmlPath()));
    // Written only because makeWorld() turned on the log file; the line names the project.
    QVERIFY(readLineFile(w->paths.program(u"qv.log"_s))
                .join(u'\n')
                .contains(u"Generated Halfautomated Submission PDF-Report for Bäckerei Groß & Söhne"_s));

    // A template saved in the editor shows in the list at once; the first one asks whether
    // it may go to the collection service, and with "Ja" it goes there.
    w->form->settings()->setTemplateCollectionUrl(m_server.qurl(u"/vorlagen"_s));
    TAddForm *editor = w->controller->addForm();
    // Clears the editor before it is filled in.
    editor->reset();
    editor->nameEdit()->setText(u"Neuer Katalog"_s);
    editor->addressEdit()->setText(u"https://katalog.test/neu?a=1&b=2"_s);
    editor->setRules({ u"f |Firma"_s });
    MessageBox::clearShown();
    MessageBox::setNextAnswers({ QMessageBox::Yes });
    QVERIFY(editor->saveTemplate());
    QCOMPARE(w->controller->list().rowCount(), 4);
    // The space in the name becomes an underscore, and the new template is appended as row 3.
    QCOMPARE(w->controller->list().lastRowNamed(u"Neuer_Katalog"_s), 3);
    QVERIFY(MessageBox::shownTexts().last().startsWith(u"Möchten Sie Ihre Vorlage an die Vorlagensammlung senden"_s));
    // The Yes answer is stored as lasting consent.
    QCOMPARE(w->form->settings()->templateUploadConsent(), ProgramSettings::UploadConsent::Agreed);
    // The lambda is called again on each poll, so the count is re-read under the lock until the
    // asynchronous upload arrives.
    QTRY_COMPARE(([this] {
        QMutexLocker lock(&m_uploadMutex);
        return m_uploads.size();
    }()),
        1);
    {
        QMutexLocker lock(&m_uploadMutex);
        // The body is form-encoded, with the name and the address percent-encoded (space as %20,
        // "&" as %26).
        QVERIFY(
            m_uploads.first().startsWith("name=Neuer%20Katalog&url=https%3A%2F%2Fkatalog.test%2Fneu%3Fa%3D1%26b%3D2"));
    }

    // Declined in the settings: the next template stays here, unasked.
    w->form->settings()->setTemplateUploadConsent(ProgramSettings::UploadConsent::Declined);
    // Consent is now Declined, so saving must not ask and must not upload.
    editor->nameEdit()->setText(u"Zweiter"_s);
    editor->addressEdit()->setText(u"https://katalog.test/zwei"_s);
    editor->setRules({ u"f |Firma"_s });
    MessageBox::clearShown();
    QVERIFY(editor->saveTemplate());
    // The only box is the save confirmation.
    QCOMPARE(MessageBox::shownTexts(), QStringList { u"Ihre eigene Suchmaschine/Webkatalog wurde abgespeichert!"_s });
    // No exchange step is left pending for this template.
    QCOMPARE(w->controller->templateExchange()->nextStep(), TemplateExchange::Step::Nothing);
    QMutexLocker lock(&m_uploadMutex);
    // Still the single upload from before.
    QCOMPARE(m_uploads.size(), 1);
}

QTEST_MAIN(TestSemiAutoPage)
#include "tst_semiautopage.moc"
