// The automatic submission end to end, offscreen and on loopback only: a project with two
// pages of a local site, three local engines (GET, POST, POST with Referer), "Erstanmeldung"
// through the main window's command, and everything the run leaves behind.

#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/datapaths.h"
#include "core/app/programsettings.h"
#include "core/engines/enginecatalog.h"
#include "core/engines/enginetemplate.h"
#include "core/projects/currentproject.h"
#include "core/projects/projectstore.h"
#include "core/submission/proactive.h"
#include "core/submission/recordset.h"
#include "core/submission/submissionrecords.h"
#include "core/submission/submissionrun.h"
#include "core/text/convert.h"
#include "core/text/linefile.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "loopbackshop.h"

#include "gui/submission/preparepagesform.h"
#include "gui/submission/proaktivform.h"
#include "gui/submission/submissioncontroller.h"
#include "gui/submission/submissionpage.h"
#include "gui/widgets/meldeberichtform.h"

#include "testfiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
/// The local shop with the two pages (with keywords) and the local engines.
class LocalWeb : public LoopbackShop
{
public:
    // Every shop page gets this keywords meta tag; the get engine's KTQKEYS turns into "kaffee,
    // kuchen" in the expected requests.
    LocalWeb()
        : LoopbackShop(R"(<meta name="keywords" content="kaffee, kuchen">)")
    { }
};

/// One program instance with an open project, its engines and its records.
struct Fixture
{
    // Each extra engine is given as "name=address".
    explicit Fixture(LocalWeb &web, const QStringList &extraEngines = {})
        : paths(DataPaths::forRoot(root.path()))
    {
        const QString templates = paths.projectsFolder() + u"Templates/"_s;
        // Each template's BasicURL holds KTQ placeholders; the expected requests show them filled
        // with each page's address, title and keywords and with the contact e-mail, last name and
        // password.
        writeTemplate(templates,
            u"get_de"_s,
            { u"BasicURL="_s
                + web.server.url(u"/engine/get?url=KTQURL&title=KTQSEITENTITEL&keys=KTQKEYS&pw=KTQPASSWORT"_s) });
        writeTemplate(templates,
            u"post_com"_s,
            { u"BasicURL="_s + web.server.url(u"/engine/post?url=KTQURL&mail=KTQMAIL"_s), u"Post=TRUE"_s });
        // Both "Post=TRUE" and "Post=true" produce POST requests in the expected list, and Referer
        // is sent with them.
        writeTemplate(templates,
            u"ref_at"_s,
            { u"BasicURL="_s + web.server.url(u"/engine/ref?url=KTQURL&name=KTQNAME"_s),
                u"Post=true"_s,
                u"Referer=http://127.0.0.1/formular"_s });
        for (const QString &extra : extraEngines) {
            const QStringList parts = extra.split(u'=');
            writeTemplate(templates, parts.at(0), { u"BasicURL="_s + parts.mid(1).join(u'=') });
        }
        // A fourth template nobody ticks: the run must leave it alone.
        writeTemplate(templates, u"unticked_ch"_s, { u"BasicURL="_s + web.server.url(u"/engine/unticked?u=KTQURL"_s) });

        MessageBox::setSuppressPlainBoxes(true);
        MessageBox::clearShown();
        main = std::make_unique<TMainForm>(paths);
        main->setTerminator([] {});
        main->connectionCheck()->setIgnoreUntilExit(true);
        // With the activity log active, the run writes qv.log in the program folder, which the
        // tests read afterwards.
        main->activityLog()->setActive(true);

        // A new project folder is saved with complete contact data;
        // incompleteContactDataWritesAnEmptyReport clears one field to break this.
        ProjectStore store(paths.projectsFolder());
        folder = store.NewProjectFolderName();
        Project p;
        p.name = u"Mein Shop"_s;
        auto set = [&p](ContactField f, const QString &v) { p.contact.setValue(f, v); };
        set(ContactField::LastName, u"Muster"_s);
        set(ContactField::FirstName, u"Anna"_s);
        set(ContactField::Email, u"anna@shop.test"_s);
        set(ContactField::Password, u"geheim"_s);
        set(ContactField::Street, u"Hauptstraße 1"_s);
        set(ContactField::Postcode, u"12345"_s);
        set(ContactField::Town, u"Musterstadt"_s);
        set(ContactField::Telephone, u"0123 456"_s);
        set(ContactField::PageTitle, u"Projekttitel"_s);
        set(ContactField::ShortDescription, u"Projekt kurz"_s);
        set(ContactField::LongDescription, u"Projekt lang"_s);
        set(ContactField::Keywords, u"projekt"_s);
        QVERIFY(store.SaveProject(folder, p));
        // Empty record files are created first; AddPagesToRecords below then fills them with the
        // two pages.
        QVERIFY(store.createEmptyRecordFiles(folder));
        project.open(folder, p);
        main->setCurrentProject(folder, p.name);
        projectFolder = store.folderPath(folder);

        engines.ListEngines(engineTemplateFolder(paths.programFolder));
        for (int i = 0; i < engines.count(); ++i)
            engines.setChecked(i, engines.name(i) != u"unticked_ch"_s);
        records.setProjectFolder(projectFolder);
        records.setCurrentEngine(engines.name(0));
        pageA = web.server.url(u"/shop/a.html"_s);
        pageB = web.server.url(u"/shop/b.html"_s);
        records.AddPagesToRecords({ pageA, pageB });
        records.setAllSelected(true);

        SubmissionController::Options options;
        // No minimum time per job, no system proxy for GET, and a 2-second receive timeout keep
        // the runs short and local.
        options.minimumJobTime = 0ms;
        options.fetch.useSystemProxyForGet = false;
        options.fetch.getReceiveTimeoutMs = 2000;
        controller = std::make_unique<SubmissionController>(main.get(), &project, &records, &engines, options);
        controller->install();
    }

    // The spy is created before the trigger, because a run can already end inside the trigger
    // call; only then does it wait up to 60 seconds.
    bool run()
    {
        QSignalSpy ended(controller.get(), &SubmissionController::runEnded);
        main->command(u"Erstanmeldung"_s)->trigger();
        return !ended.isEmpty() || ended.wait(60000);
    }

    // Reads the project's record file for one engine; each line is "date | page | TRUE/FALSE".
    QStringList recordLines(const QString &engine) const { return readLineFile(projectFolder + engine + u".ser"_s); }

    // root is declared first, so every member that uses its files is destroyed before the
    // directory goes.
    QTemporaryDir root;
    DataPaths paths;
    std::unique_ptr<TMainForm> main;
    CurrentProject project;
    EngineCatalog engines;
    RecordSet records;
    std::unique_ptr<SubmissionController> controller;
    QString folder;
    QString projectFolder;
    QString pageA;
    QString pageB;
};
} // namespace

class TestSubmissionE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstSubmissionSendsEveryJobAndRecordsIt()
    {
        LocalWeb web;
        Fixture f(web);
        QVERIFY(f.run());
        const QString today = TodayRecordDate();
        const QString a = f.pageA;
        const QString b = f.pageB;

        // The engines received exactly one request per page, built from each page's own data.
        QStringList expected {
            u"GET /engine/get?url="_s + a + u"&title=Seite A&keys=kaffee, kuchen&pw=geheim {} []"_s,
            u"GET /engine/get?url="_s + b + u"&title=Seite B&keys=kaffee, kuchen&pw=geheim {} []"_s,
            u"POST /engine/post {url="_s + a + u"&mail=anna%40shop.test} []"_s,
            u"POST /engine/post {url="_s + b + u"&mail=anna%40shop.test} []"_s,
            u"POST /engine/ref {url="_s + a + u"&name=Muster} [http://127.0.0.1/formular]"_s,
            u"POST /engine/ref {url="_s + b + u"&name=Muster} [http://127.0.0.1/formular]"_s,
        };
        // Parallel workers send in no fixed order, so the expected list is sorted; web.requests()
        // is compared against it in that sorted form.
        expected.sort();
        QCOMPARE(web.requests(), expected);

        // Result list, result pages and the job list (page-address order, password masked).
        const QStringList results = f.controller->page()->resultLines();
        QCOMPARE(results.first(), u"Angemeldete Seiten:"_s);
        // 7 lines: one heading plus 3 engines × 2 pages.
        QCOMPARE(results.size(), 7);
        for (const QString &engine : { u"get_de"_s, u"post_com"_s, u"ref_at"_s }) {
            for (const QString &page : { a, b }) {
                QVERIFY(results.contains(engine + u" ---> "_s + page + u" ---> Seite angemeldet!"_s));
                // Each answer is saved as reportsFolder/engine_SafeFileName(page).html and holds
                // the engine's reply.
                QFile resultPage(f.paths.reportsFolder() + engine + u'_' + SafeFileName(page) + u".html"_s);
                QVERIFY(resultPage.open(QIODevice::ReadOnly));
                QCOMPARE(resultPage.readAll(), QByteArray("Eintrag erhalten"));
            }
        }
        const QStringList jobs = f.controller->jobList();
        QCOMPARE(jobs.size(), 6);
        // Jobs are ordered by page address and then by engine, so the first is page A with get_de
        // and the last is page B with ref_at.
        QVERIFY(jobs.first().startsWith(a + u" æ get_de æ "_s));
        QVERIFY(jobs.last().startsWith(b + u" æ ref_at æ "_s));
        QVERIFY(jobs.last().endsWith(u" æ post æ http://127.0.0.1/formular"_s));
        QVERIFY(!jobs.join(u'\n').contains(u"geheim"_s));

        // The result-pages report.
        const QStringList report = readLineFile(f.paths.reportsFolder() + u"mein_shop.html"_s);
        QVERIFY(report.contains(u"Resultatseiten der Suchmaschinen"_s));
        QVERIFY(report.contains(u"<a href=\"get_de_"_s + SafeFileName(a)
            + u".html\"><font size=\"1\" face=\"Arial, Helvetica, sans-serif\">get_de</font></a>"_s));
        QVERIFY(report.join(u'\n').contains(u"pw=********"_s));
        QVERIFY(!report.join(u'\n').contains(u"geheim"_s));
        QVERIFY(report.contains(u"</table></td></tr></table>"_s));

        // Today's date for both pages in every ticked engine's file and in "General.ser";
        // the pages are no longer selected; the unticked engine keeps its lines.
        for (const QString &engine : { u"get_de"_s, u"post_com"_s, u"ref_at"_s, u"General"_s }) {
            const QStringList lines = f.recordLines(engine);
            // After a run each line holds today's date, and the third column is FALSE.
            QVERIFY2(lines.contains(today + u" | "_s + a + u" | FALSE"_s), qPrintable(engine + lines.join(u';')));
            QVERIFY2(lines.contains(today + u" | "_s + b + u" | FALSE"_s), qPrintable(engine + lines.join(u';')));
        }
        for (const QString &line : f.recordLines(u"unticked_ch"_s))
            QVERIFY(line.startsWith(u"00.00.00 | "_s));
        QCOMPARE(f.records.selectedCount(), 0);

        // Messages and the activity log.
        QVERIFY(MessageBox::shownTexts().contains(u"Anmeldung fertig! Es wurden 6 Seite(n) angemeldet."_s));
        const QString log = readLineFile(f.paths.program(u"qv.log"_s)).join(u'\n');
        QVERIFY(log.contains(u"> Automated Submission from "_s + a + u" to get_de"_s));
        QVERIFY(log.contains(u"> Automated Submission from "_s + b + u" to ref_at"_s));
        // Auto-saving of the activity log is on after the run; later tests check it after stopped
        // runs too.
        QVERIFY(f.main->activityLog()->autoSaving());
        QVERIFY(f.main->command(u"Anmeldebericht"_s)->isEnabled());
        QVERIFY(!f.main->command(u"Abbrechen"_s)->isEnabled());
        QCOMPARE(f.controller->page()->submissionText(), u"Angemeldet: 6 von 6"_s);
        QCOMPARE(f.controller->page()->overallProgress(), 100);
    }

    void unreachableEngineStampsNothing()
    {
        LocalWeb web;
        const RefusingPort refusing;
        // The extra engine's address points at a port that refuses connections, so both of its
        // jobs fail.
        Fixture f(web, { u"dead_de="_s + refusing.url(u"/add?url=KTQURL&pw=KTQPASSWORT"_s) });
        QVERIFY(f.run());
        const QStringList results = f.controller->page()->resultLines();
        QVERIFY(results.contains(u"dead_de ---> "_s + f.pageA + u" ---> Seite nicht erreichbar!"_s));
        QVERIFY(results.contains(u"dead_de ---> "_s + f.pageB + u" ---> Seite nicht erreichbar!"_s));
        QFile dead(f.paths.reportsFolder() + u"dead_de_"_s + SafeFileName(f.pageA) + u".html"_s);
        QVERIFY(dead.open(QIODevice::ReadOnly));
        const QByteArray deadAnswer = dead.readAll();
        // The saved answer of a failed job starts with "::ERROR::" and the engine's address.
        QVERIFY(deadAnswer.startsWith("::ERROR:: http://127.0.0.1:"));
        // The saved error repeats the request with the account password masked.
        QVERIFY2(deadAnswer.endsWith("&pw=********"), deadAnswer.constData());
        for (const QString &line : f.recordLines(u"dead_de"_s))
            QVERIFY2(line.startsWith(u"00.00.00 | "_s), qPrintable(line));
        // The reachable engines were stamped all the same.
        QVERIFY(f.recordLines(u"get_de"_s).contains(TodayRecordDate() + u" | "_s + f.pageA + u" | FALSE"_s));
        // The two failed jobs are not counted as submitted.
        QVERIFY(MessageBox::shownTexts().contains(
            u"Anmeldung fertig! Es wurden 6 Seite(n) angemeldet. 2 Seite(n) konnten nicht angemeldet werden."_s));
    }

    void abortWhileThreeWorkersRun()
    {
        LocalWeb web;
        QSemaphore gate;
        // The gate holds every engine answer until it is released, so the workers stay busy.
        web.gate = &gate;
        Fixture f(web);
        f.main->setParallelProcesses(3);
        QCOMPARE(f.controller->page()->parallelLabel()->text(), u"3 parallele Prozesse"_s);
        QSignalSpy ended(f.controller.get(), &SubmissionController::runEnded);
        f.main->command(u"Erstanmeldung"_s)->trigger();
        // With 3 parallel processes, exactly 3 requests arrive before the gate blocks them, and
        // three slots show "WORK: ".
        QTRY_COMPARE_WITH_TIMEOUT(web.arrived.load(), 3, 30000);
        QCOMPARE(f.controller->page()->runningWorkersText(), u"parallele Prozesse: 3"_s);
        int working = 0;
        for (int i = 0; i < SubmissionPage::SlotCount; ++i)
            working += f.controller->page()->slotText(i).startsWith(u"WORK: "_s) ? 1 : 0;
        QCOMPARE(working, 3);

        QVERIFY(f.main->command(u"Abbrechen"_s)->isEnabled());
        f.main->command(u"Abbrechen"_s)->trigger();
        // A second abort shows no second message; the count of 1 below checks this.
        f.main->command(u"Abbrechen"_s)->trigger();
        // Closing stays refused until the held workers have finished.
        QVERIFY(!f.main->mayClose());
        gate.release(3);
        QVERIFY(ended.wait(30000));
        // The first argument of runEnded is true for an aborted run.
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(f.main->mayClose());

        const QStringList results = f.controller->page()->resultLines();
        // Four lines: the heading and the three jobs that were already running. No further request
        // is sent after the abort.
        QCOMPARE(results.size(), 4);
        QCOMPARE(web.arrived.load(), 3);
        const QStringList shown = MessageBox::shownTexts();
        QCOMPARE(shown.count(
                     u"Abbruch durch den Benutzer!\rBitte warten Sie bis die restlichen Prozesse abgearbeitet sind!"_s),
            1);
        for (const QString &text : shown)
            QVERIFY(!text.startsWith(u"Anmeldung fertig!"_s));
        const QStringList report = readLineFile(f.paths.reportsFolder() + u"mein_shop.html"_s);
        QVERIFY(report.contains(u"</table>"_s));
        // The aborted report gets a closing "</table>" but not the full closing line of a
        // completed run.
        QVERIFY(!report.contains(u"</table></td></tr></table>"_s));
        // The three finished jobs are stamped: the first page for every engine.
        const QString today = TodayRecordDate();
        // The first three jobs in job order are page A for each of the three engines, so only page
        // A is stamped.
        for (const QString &engine : { u"get_de"_s, u"post_com"_s, u"ref_at"_s }) {
            QVERIFY(f.recordLines(engine).contains(today + u" | "_s + f.pageA + u" | FALSE"_s));
            QVERIFY(!f.recordLines(engine).contains(today + u" | "_s + f.pageB + u" | FALSE"_s));
        }
        const QString log = readLineFile(f.paths.program(u"qv.log"_s)).join(u'\n');
        QVERIFY(log.contains(u"> Automated Submission aborted"_s));
    }

    void abortWhilePreparingSendsNothing()
    {
        LocalWeb web;
        QSemaphore pageGate;
        // pageGate holds the fetching of the shop pages, so the run stays in its preparing phase.
        web.pageGate = &pageGate;
        Fixture f(web);
        QSignalSpy ended(f.controller.get(), &SubmissionController::runEnded);
        f.main->command(u"Erstanmeldung"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(web.pagesFetched.load(), 1, 30000);
        QVERIFY(f.controller->prepareForm()->isVisible());
        f.main->command(u"Abbrechen"_s)->trigger();
        // Both held page fetches are released after the abort; no engine request follows.
        pageGate.release(2);
        QVERIFY(ended.wait(30000));
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(web.arrived.load(), 0);
        QVERIFY(f.main->mayClose());
        QVERIFY(!f.controller->prepareForm()->isVisible());
        const QStringList report = readLineFile(f.paths.reportsFolder() + u"mein_shop.html"_s);
        QVERIFY(report.contains(u"</table>"_s));
        // Nothing was submitted, so every line keeps its never-submitted date.
        for (const QString &line : f.recordLines(u"get_de"_s))
            QVERIFY(line.startsWith(u"00.00.00 | "_s));
    }

    void closingDuringARunWaitsForTheRecords()
    {
        LocalWeb web;
        QSemaphore gate;
        web.gate = &gate;
        Fixture f(web);
        bool terminated = false;
        f.main->setTerminator([&terminated] { terminated = true; });
        f.main->setParallelProcesses(2);
        f.main->command(u"Erstanmeldung"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(web.arrived.load(), 2, 30000);
        // Closing during the run asks the window to close, but the terminator waits until the two
        // running jobs end and their records are written.
        f.main->close();
        QVERIFY(!terminated);
        QVERIFY(f.main->closeRequested());
        gate.release(2);
        QTRY_VERIFY_WITH_TIMEOUT(terminated, 30000);
        QCOMPARE(web.arrived.load(), 2);
        QVERIFY(f.recordLines(u"get_de"_s).contains(TodayRecordDate() + u" | "_s + f.pageA + u" | FALSE"_s));
    }

    void quickExitDuringARunKeepsTheFinishedJobs()
    {
        LocalWeb web;
        QSemaphore gate;
        web.gate = &gate;
        Fixture f(web);
        bool terminated = false;
        f.main->setTerminator([&terminated] { terminated = true; });
        // With one worker, jobs run one after another: one finishes, the next is sent and held.
        f.main->setParallelProcesses(1);
        f.main->command(u"Erstanmeldung"_s)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(web.arrived.load(), 1, 30000);
        QVERIFY(f.controller->run());
        QSignalSpy finished(f.controller->run(), &SubmissionRun::jobFinished);
        gate.release(1);
        QVERIFY(finished.wait(30000));
        const QStringList done = f.controller->run()->resultLines();
        QCOMPARE(done.size(), 2);
        // The single result line has the form "engine ---> page ---> text"; section picks out the
        // engine and the page.
        const QString engine = done.at(1).section(u" ---> "_s, 0, 0);
        const QString page = done.at(1).section(u" ---> "_s, 1, 1);
        QTRY_COMPARE_WITH_TIMEOUT(web.arrived.load(), 2, 30000);

        // "Beenden" ends the program at once while the second job is still held; only the finished
        // job is stamped.
        f.main->command(u"Beenden"_s)->trigger();
        QVERIFY(terminated);
        QStringList stamped;
        for (const QString &name : { u"get_de"_s, u"post_com"_s, u"ref_at"_s }) {
            for (const QString &line : f.recordLines(name)) {
                if (line.startsWith(TodayRecordDate()))
                    stamped << name + u' ' + line;
            }
        }
        QCOMPARE(stamped, QStringList { engine + u' ' + TodayRecordDate() + u" | "_s + page + u" | FALSE"_s });
        // Frees the worker still held at the gate, so the server side can finish after the test.
        gate.release(100);
    }

    void reportCommandsStayAvailableAfterAPageSwitch()
    {
        LocalWeb web;
        Fixture f(web);
        f.main->switchToPage(TMainForm::PageSeiten);
        // Both report commands are enabled without any run, and "Abbrechen" stays disabled.
        QVERIFY(f.main->command(u"Anmeldebericht"_s)->isEnabled());
        QVERIFY(f.main->command(u"Resultatseiten"_s)->isEnabled());
        QVERIFY(!f.main->command(u"Abbrechen"_s)->isEnabled());
    }

    void proactiveRunSubmitsTheCheckedProposals()
    {
        LocalWeb web;
        Fixture f(web);
        // get_de received page A yesterday, post_com long ago; everything else never.
        const QString yesterday = recordDateText(QDate::currentDate().addDays(-1));
        QVERIFY(writeLineFile(f.projectFolder + u"get_de.ser"_s,
            { yesterday + u" | "_s + f.pageA + u" | TRUE"_s, u"00.00.00 | "_s + f.pageB + u" | TRUE"_s }));
        QVERIFY(writeLineFile(f.projectFolder + u"post_com.ser"_s,
            { u"01.01.20 | "_s + f.pageA + u" | TRUE"_s, u"00.00.00 | "_s + f.pageB + u" | TRUE"_s }));
        f.records.LoadSubmissionRecords();
        f.records.setAllSelected(true);
        // Engine marks do not limit the search: only one engine stays ticked.
        for (int i = 0; i < f.engines.count(); ++i)
            f.engines.setChecked(i, f.engines.name(i) == u"ref_at"_s);

        QStringList seen;
        // The runner sees every dialog and returns false for any that is not the proactive form.
        // The form's proposals are listed, the filter is tried, and true is returned.
        f.controller->setDialogRunner([&](QDialog *dialog) {
            auto *form = qobject_cast<TfProAktivForm *>(dialog);
            if (!form)
                return false;
            for (const ProactiveProposal &row : form->proposals().rows())
                seen.append(row.dateText + u' ' + row.engine + u' ' + row.page);
            // With the filter None every row is unchecked, so submitting is disabled and the
            // counter shows 0.
            form->applyFilter(ProactiveProposals::None);
            const bool disabled = !form->submitButton()->isEnabled();
            const QString counter = form->counterText();
            // NotSubmittedOnly checks the six 00.00.00 rows, across all engines whatever their
            // ticks: get_de B, post_com B, both ref_at and both unticked_ch, giving the 6 requests
            // below.
            form->applyFilter(ProactiveProposals::NotSubmittedOnly);
            seen.append(u"disabled:"_s + (disabled ? u"yes"_s : u"no"_s) + u' ' + counter);
            return true;
        });
        QSignalSpy ended(f.controller.get(), &SubmissionController::runEnded);
        f.controller->proactiveMenu()->actions().at(1)->trigger(); // "nach Suchmaschine"
        QVERIFY(ended.wait(60000));

        // Sorted by engine; get_de/page A is not due yet.
        QStringList expected {
            u"00.00.00 get_de "_s + f.pageB,
            u"01.01.2020 post_com "_s + f.pageA,
            u"00.00.00 post_com "_s + f.pageB,
            u"00.00.00 ref_at "_s + f.pageA,
            u"00.00.00 ref_at "_s + f.pageB,
            u"00.00.00 unticked_ch "_s + f.pageA,
            u"00.00.00 unticked_ch "_s + f.pageB,
            u"disabled:yes 0 Einzelanmeldung(en)"_s,
        };
        QCOMPARE(seen, expected);
        // Only the never-submitted pairs were checked after the filter.
        QCOMPARE(web.arrived.load(), 6);
        QVERIFY(f.recordLines(u"unticked_ch"_s).contains(TodayRecordDate() + u" | "_s + f.pageA + u" | FALSE"_s));
        // post_com's page A was not checked, so its old date remains; the flag is accepted either
        // way.
        QVERIFY(f.recordLines(u"post_com"_s).contains(u"01.01.20 | "_s + f.pageA + u" | FALSE"_s)
            || f.recordLines(u"post_com"_s).contains(u"01.01.20 | "_s + f.pageA + u" | TRUE"_s));
    }

    void submissionReportAndResultPages()
    {
        LocalWeb web;
        Fixture f(web);
        QVERIFY(writeLineFile(f.projectFolder + u"get_de.ser"_s,
            { u"03.05.26 | "_s + f.pageA + u" | FALSE"_s, u"00.00.00 | "_s + f.pageB + u" | TRUE"_s }));
        QList<QDialog *> shown;
        f.controller->setDialogRunner([&](QDialog *dialog) {
            shown.append(dialog);
            return true;
        });
        // Before any run there is no result report; a message is shown and no dialog opens.
        f.main->command(u"Resultatseiten"_s)->trigger();
        QVERIFY(MessageBox::shownTexts().contains(u"Noch kein Bericht vorhanden!"_s));
        QVERIFY(shown.isEmpty());

        // The submission report is written to MeldeBericht.html. It lists ticked engines with "_"
        // shown as "." and only pages that have a submission date.
        f.main->command(u"Anmeldebericht"_s)->trigger();
        QCOMPARE(shown.size(), 1);
        QVERIFY(f.controller->reportForm()->bottomBarVisible());
        const QString path = f.paths.reportsFolder() + u"MeldeBericht.html"_s;
        QCOMPARE(f.controller->reportForm()->documentPath(), path);
        const QStringList report = readLineFile(path);
        QVERIFY(report.contains(u"Suchmaschine: get.de"_s));
        QVERIFY(report.contains(u"Suchmaschine: ref.at"_s));
        QVERIFY(!report.contains(u"Suchmaschine: unticked.ch"_s));
        QVERIFY(report.contains(u"03.05.26   "_s + f.pageA + u" <br>"_s));
        QVERIFY(!report.join(u'\n').contains(f.pageB));

        QVERIFY(f.run());
        f.main->command(u"Resultatseiten"_s)->trigger();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(f.controller->reportForm()->documentPath(), f.paths.reportsFolder() + u"mein_shop.html"_s);
        // The bottom bar shows only for the submission report, not for the result pages.
        QVERIFY(!f.controller->reportForm()->bottomBarVisible());
    }

    void ownPageDataFetchesNoPage()
    {
        LocalWeb web;
        Fixture f(web);
        // With the project's own page data, no shop page is fetched, and the project's title and
        // keywords fill the requests.
        f.project.setUseOwnPageData(true);
        QVERIFY(f.run());
        QCOMPARE(web.pagesFetched.load(), 0);
        QCOMPARE(web.arrived.load(), 6);
        const QStringList requests = web.requests();
        QVERIFY(requests.contains(
            u"GET /engine/get?url="_s + f.pageA + u"&title=Projekttitel&keys=projekt&pw=geheim {} []"_s));
        QVERIFY(requests.contains(
            u"GET /engine/get?url="_s + f.pageB + u"&title=Projekttitel&keys=projekt&pw=geheim {} []"_s));
    }

    void incompleteContactDataWritesAnEmptyReport()
    {
        LocalWeb web;
        Fixture f(web);
        // An empty street makes the run stop before fetching or sending anything.
        f.project.setContactValue(ContactField::Street, QString());
        QVERIFY(f.run());
        QCOMPARE(web.arrived.load(), 0);
        QCOMPARE(web.pagesFetched.load(), 0);
        // The message names the missing field, and the window switches to the contact page.
        QVERIFY(MessageBox::shownTexts().join(u'\n').contains(u"Strasse"_s));
        QCOMPARE(f.main->currentPage(), int(TMainForm::PageKontaktdaten));
        const QStringList report = readLineFile(f.paths.reportsFolder() + u"mein_shop.html"_s);
        QVERIFY(report.contains(u"Resultatseiten der Suchmaschinen"_s));
        // The report is still written, with its heading and closing lines but no engine entries.
        QVERIFY(report.contains(u"</table></td></tr></table>"_s));
        QVERIFY(!report.join(u'\n').contains(u"get_de_"_s));
        QVERIFY(f.main->activityLog()->autoSaving());
        for (const QString &line : f.recordLines(u"get_de"_s))
            QVERIFY(line.startsWith(u"00.00.00 | "_s));
    }

    void missingMarksStopTheRun_data()
    {
        QTest::addColumn<bool>("pages");
        QTest::addColumn<QString>("message");
        // "no page" unselects the pages and ticks all engines; "no engine" keeps the pages
        // selected and unticks every engine.
        QTest::newRow("no page") << false
                                 << u"Achtung! Sie haben keine Seiten zur Anmeldung ausgewählt!\r\rSelbstverständlich "
                                    u"können Sie die bisher angemeldeten Domains trotzdem weiter anmelden!"_s;
        QTest::newRow("no engine") << true
                                   << u"Achtung! Sie haben keine Suchmaschinen zur Anmeldung ausgewählt!\r\r"
                                      u"Selbstverständlich können Sie die bisher angemeldeten Domains trotzdem weiter "
                                      u"anmelden!"_s;
    }

    void missingMarksStopTheRun()
    {
        QFETCH(bool, pages);
        QFETCH(QString, message);
        LocalWeb web;
        Fixture f(web);
        f.records.setAllSelected(pages);
        for (int i = 0; i < f.engines.count(); ++i)
            f.engines.setChecked(i, !pages ? true : false);
        f.main->command(u"Erstanmeldung"_s)->trigger();
        QCOMPARE(MessageBox::shownTexts(), QStringList { message });
        // The run never starts: only the message is shown and no request is sent.
        QVERIFY(!f.controller->isActive());
        QCOMPARE(web.arrived.load(), 0);
    }

    void recentSubmissionQuestionNoStopsTheRun()
    {
        LocalWeb web;
        Fixture f(web);
        const QString today = TodayRecordDate();
        // Page A was submitted today according to both get_de.ser and General.ser, which triggers
        // the 90-day question.
        QVERIFY(writeLineFile(f.projectFolder + u"get_de.ser"_s,
            { today + u" | "_s + f.pageA + u" | TRUE"_s, u"00.00.00 | "_s + f.pageB + u" | TRUE"_s }));
        QVERIFY(writeLineFile(f.projectFolder + u"General.ser"_s,
            { today + u" | "_s + f.pageA + u" | TRUE"_s, u"00.00.00 | "_s + f.pageB + u" | TRUE"_s }));
        f.records.setCurrentEngine(u"get_de"_s);
        f.records.LoadSubmissionRecords();
        f.records.setAllSelected(true);
        // The question is answered No, so the run ends inside the trigger call; ended already
        // holds one signal without waiting.
        MessageBox::setNextAnswers({ QMessageBox::No });
        QSignalSpy ended(f.controller.get(), &SubmissionController::runEnded);
        f.main->command(u"Erstanmeldung"_s)->trigger();
        QCOMPARE(ended.size(), 1);
        QVERIFY(MessageBox::shownTexts().first().startsWith(
            u"Achtung! Eine der ausgewählten Seiten wurde in den letzten 90 Tagen angemeldet."_s));
        QCOMPARE(web.arrived.load(), 0);
        QVERIFY(f.main->activityLog()->autoSaving());
    }
};

// QTEST_MAIN supplies the application and main(); the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestSubmissionE2E)
#include "tst_submissione2e.moc"
