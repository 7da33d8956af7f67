// The submission sequence without a window: a project with German contact data, two pages
// of a local site and three local engines, driven through the session's questions and
// answers, down to the bytes the engines receive, the records, the report and the end.

#include "core/app/activitylog.h"
#include "core/app/datapaths.h"
#include "core/app/programsettings.h"
#include "core/engines/enginecatalog.h"
#include "core/engines/enginetemplate.h"
#include "core/projects/currentproject.h"
#include "core/projects/projectstore.h"
#include "core/submission/recordset.h"
#include "core/submission/submissionrecords.h"
#include "core/submission/submissionsession.h"
#include "core/text/convert.h"
#include "core/text/linefile.h"
#include "loopbackshop.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using LocalWeb = LoopbackShop;

/// One open project with its engines and records, and the session on them. The connection
/// check is answered "reachable" at once unless a test says otherwise.
struct Fixture
{
    // Builds a fresh project under a temporary root, with the three engine templates, two recorded
    // pages and a session that uses all of it. The initializer list depends on member order: root
    // is declared before paths, so root.path() already exists when paths is built from it. With
    // ownPageData false, the contact data no longer supplies its own page data, and the session
    // reads title and description from each page (see pagesArePreparedFromThePagesThemselves).
    explicit Fixture(LocalWeb &web, bool ownPageData = true)
        : paths(DataPaths::forRoot(root.path()))
        , settings(paths.documentsFolder)
        , log(paths.program(u"qv.log"_s))
    {
        // Each engine template puts one placeholder in each query parameter, and the session fills
        // it from the project. get_de asks for name, page title and password over GET.
        const QString templates = paths.projectsFolder() + u"Templates/"_s;
        writeTemplate(templates,
            u"get_de"_s,
            { u"BasicURL="_s
                + web.server.url(u"/engine/get?url=KTQURL&name=KTQNAME&title=KTQSEITENTITEL&pw=KTQPASSWORT"_s) });
        // With Post=TRUE the parameters of post_at go into the request body instead of the
        // address, as the expected "POST /engine/post {...}" line in the first test shows.
        writeTemplate(templates,
            u"post_at"_s,
            { u"BasicURL="_s + web.server.url(u"/engine/post?url=KTQURL&street=KTQSTREET&town=KTQORT"_s),
                u"Post=TRUE"_s });
        // dead_ch points at the refusing port, so every job for it ends without an answer
        // (SubmissionAnswer::Error::NoAnswer) and never reaches the local web server's counters.
        writeTemplate(templates, u"dead_ch"_s, { u"BasicURL="_s + refusing.url(u"/add?url=KTQURL&pw=KTQPASSWORT"_s) });
        // Logging is switched on so the tests can find the session's lines in qv.log afterwards.
        log.setActive(true);

        ProjectStore store(paths.projectsFolder());
        folder = store.NewProjectFolderName();
        Project p;
        // The umlauts, "ß", "&" and blanks in these values are what make the Windows-1252
        // percent-encoding visible in the bytes the engines receive.
        p.name = u"Bäckerei Groß"_s;
        auto set = [&p](ContactField f, const QString &v) { p.contact.setValue(f, v); };
        set(ContactField::LastName, u"Müller & Söhne"_s);
        set(ContactField::FirstName, u"Jürgen"_s);
        set(ContactField::Email, u"info@baeckerei.test"_s);
        set(ContactField::Password, u"geheim"_s);
        set(ContactField::Street, u"Hauptstraße 1"_s);
        set(ContactField::Postcode, u"64521"_s);
        set(ContactField::Town, u"Groß-Gerau"_s);
        set(ContactField::Telephone, u"06152 123"_s);
        set(ContactField::PageTitle, u"Brötchen & Brezeln"_s);
        set(ContactField::ShortDescription, u"Frisch gebacken"_s);
        set(ContactField::LongDescription, u"Jeden Tag frisch gebacken"_s);
        set(ContactField::Keywords, u"bäcker, brötchen"_s);
        p.contact.setUseOwnPageData(ownPageData);
        contact = p.contact;
        // Each lambda keeps QVERIFY's early return inside itself, so a failed save is reported as
        // a test failure while the constructor still builds every remaining member.
        [&] { QVERIFY(store.SaveProject(folder, p)); }();
        [&] { QVERIFY(store.createEmptyRecordFiles(folder)); }();
        project.open(folder, p);
        projectFolder = store.folderPath(folder);

        // Every listed engine is ticked, so a run goes to all three engines unless a test unticks
        // one.
        engines.ListEngines(engineTemplateFolder(paths.programFolder));
        for (int i = 0; i < engines.count(); ++i)
            engines.setChecked(i, true);
        // The record set works on the project's folder. The first listed engine is made current
        // before the pages are added.
        records.setProjectFolder(projectFolder);
        records.setCurrentEngine(engines.name(0));
        pageA = web.server.url(u"/shop/a.html"_s);
        pageB = web.server.url(u"/shop/b.html"_s);
        // Two pages, both selected: with three ticked engines a full run has 2 × 3 = 6 jobs.
        records.AddPagesToRecords({ pageA, pageB });
        records.setAllSelected(true);

        // A zero minimum job time keeps runs fast. Bypassing the system proxy sends GETs straight
        // to the loopback server. The 2 s timeouts bound how long one request can take.
        SubmissionSession::Options options;
        options.minimumJobTime = 0ms;
        options.fetch.useSystemProxyForGet = false;
        options.fetch.getReceiveTimeoutMs = 2000;
        options.fetch.postReadTimeoutMs = 2000;
        // The context holds pointers to the fixture's members. session is declared after all of
        // them, so it is destroyed first and never outlives what it points at.
        session = std::make_unique<SubmissionSession>(
            SubmissionSession::Context { paths, &settings, &log, &project, &records, &engines }, options);
        // online and answerAtOnce are read when the signal fires, so a test may change them after
        // construction. With answerAtOnce false the check stays open until the test answers it.
        QObject::connect(session.get(), &SubmissionSession::connectionCheckNeeded, session.get(), [this] {
            if (answerAtOnce)
                session->answerConnectionCheck(online);
        });
    }

    // Clears the tick of every listed engine whose name matches, leaving the others as they are.
    void untick(const QString &engine)
    {
        for (int i = 0; i < engines.count(); ++i) {
            if (engines.name(i) == engine)
                engines.setChecked(i, false);
        }
    }
    /// Record lines carrying today's date in the ticked engines' files.
    int stampedToday() const
    {
        // Counts lines starting with TodayRecordDate() across the record files of all three
        // engines. After a run where two jobs were answered, the result is 2.
        int stamped = 0;
        for (const QString &engine : { u"get_de"_s, u"post_at"_s, u"dead_ch"_s }) {
            for (const QString &line : recordLines(engine))
                stamped += line.startsWith(TodayRecordDate()) ? 1 : 0;
        }
        return stamped;
    }
    // A record file is the project folder path followed directly by the engine name and ".ser".
    QStringList recordLines(const QString &engine) const { return readLineFile(projectFolder + engine + u".ser"_s); }
    QString reportPath() const { return paths.reportsFolder() + u"baeckerei_gross.html"_s; }

    RefusingPort refusing;
    // Must stay declared before paths: members are built in declaration order, and paths is built
    // from root.path().
    QTemporaryDir root;
    DataPaths paths;
    ProgramSettings settings;
    ActivityLog log;
    CurrentProject project;
    EngineCatalog engines;
    RecordSet records;
    ContactData contact;
    std::unique_ptr<SubmissionSession> session;
    // Answer given to the connection check: true lets the run go on, false is the "offline"
    // refusal.
    bool online = true;
    bool answerAtOnce = true;
    QString folder;
    QString projectFolder;
    QString pageA;
    QString pageB;
};

// The page address goes into the template as an address: its delimiters stay as they are.
QByteArray encoded(const QString &page)
{
    // Loopback page addresses are plain ASCII, so their Latin-1 bytes are exactly the characters
    // the engines receive unescaped.
    return page.toLatin1();
}

} // namespace

class TestSubmissionSession final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs the whole sequence with the connection check answered at once: three engines, two
    // pages, then checks the wire bytes, the result pages, the records, the report and the log.
    void completeSubmissionWithoutWindows()
    {
        LocalWeb web;
        Fixture f(web);
        QSignalSpy states(f.session.get(), &SubmissionSession::stateChanged);
        QSignalSpy jobs(f.session.get(), &SubmissionSession::jobFinished);
        QSignalSpy ended(f.session.get(), &SubmissionSession::ended);
        QSignalSpy questions(f.session.get(), &SubmissionSession::confirmationNeeded);

        // Returns true when the session starts. Everything after that runs through the event loop,
        // which ended.wait drives.
        QVERIFY(f.session->startFirstSubmission());
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().at(0).value<SubmissionSession::End>(), SubmissionSession::End::Completed);
        // Four pages went through; the engine nobody listens for failed both and is named.
        QCOMPARE(ended.first().at(1).toString(),
            u"Anmeldung fertig! Es wurden 4 Seite(n) angemeldet. 2 Seite(n) konnten nicht angemeldet werden."_s);
        // One jobFinished per job: 2 pages × 3 engines, the dead engine's failures included.
        QCOMPARE(jobs.size(), 6);
        // The pages have never been submitted, so no resubmission question is asked.
        QVERIFY(questions.isEmpty());
        QCOMPARE(f.session->state(), SubmissionSession::State::Idle);
        QCOMPARE(states.first().at(0).value<SubmissionSession::State>(), SubmissionSession::State::CheckingConnection);
        QCOMPARE(states.last().at(0).value<SubmissionSession::State>(), SubmissionSession::State::Idle);

        // The bytes on the wire: Windows-1252, every value percent-encoded, "&" and blanks
        // included; the password is sent to the engine that asks for it.
        const QByteArray name = "M%FCller%20%26%20S%F6hne";
        const QByteArray title = "Br%F6tchen%20%26%20Brezeln";
        QList<QByteArray> expected;
        for (const QString &page : { f.pageA, f.pageB }) {
            // The GET carries an empty body "{}". The POST line shows its body and no password,
            // because the post_at template has no password placeholder.
            expected << "GET /engine/get?url=" + encoded(page) + "&name=" + name + "&title=" + title + "&pw=geheim {}";
            expected << "POST /engine/post {url=" + encoded(page) + "&street=Hauptstra%DFe%201&town=Gro%DF-Gerau}";
        }
        // Sorted so the comparison matches the order rawRequests reports, whatever order the jobs
        // arrived in.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(web.rawRequests(), expected);

        // Each job's result page: the answer, or the marker with the masked request.
        const auto resultPage = [&f](const QString &engine, const QString &page) {
            // A result page is stored as engine, underscore, SafeFileName(page), ".html". A
            // missing file reads as "(fehlt)", so a failed comparison shows why.
            QFile file(f.paths.reportsFolder() + engine + u'_' + SafeFileName(page) + u".html"_s);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(fehlt)");
        };
        QCOMPARE(resultPage(u"get_de"_s, f.pageA), QByteArray("Eintrag erhalten"));
        QCOMPARE(resultPage(u"post_at"_s, f.pageB), QByteArray("Eintrag erhalten"));
        const QByteArray dead = resultPage(u"dead_ch"_s, f.pageA);
        // A job with no answer writes a marker followed by the request address, with the password
        // replaced by asterisks.
        QVERIFY2(dead.startsWith("::ERROR:: http://127.0.0.1:"), dead.constData());
        QVERIFY(dead.endsWith("&pw=********"));
        int failed = 0;
        // success must be false exactly for dead_ch. Its two jobs, one per page, are the only ones
        // counted as NoAnswer.
        for (const QList<QVariant> &job : jobs) {
            const auto result = job.at(0).value<SubmissionResult>();
            QCOMPARE(result.success, result.job.engine != u"dead_ch"_s);
            failed += result.error == SubmissionAnswer::Error::NoAnswer ? 1 : 0;
        }
        QCOMPARE(failed, 2);

        // The records: today for every answered job, nothing for the dead engine.
        const QString today = TodayRecordDate();
        // Each answered job adds a "date | page | FALSE" line to its engine's file and to General.
        for (const QString &engine : { u"get_de"_s, u"post_at"_s, u"General"_s }) {
            const QStringList lines = f.recordLines(engine);
            QVERIFY2(lines.contains(today + u" | "_s + f.pageA + u" | FALSE"_s), qPrintable(lines.join(u';')));
            QVERIFY2(lines.contains(today + u" | "_s + f.pageB + u" | FALSE"_s), qPrintable(lines.join(u';')));
        }
        // The dead engine's lines keep the "00.00.00" date they had before the run.
        for (const QString &line : f.recordLines(u"dead_ch"_s))
            QVERIFY2(line.startsWith(u"00.00.00 | "_s), qPrintable(line));

        // The result-pages report, complete, with the password masked.
        const QStringList report = readLineFile(f.reportPath());
        // The file on disk must equal the report the session still holds in memory.
        QCOMPARE(report, f.session->resultPagesReport());
        QVERIFY(report.contains(u"Resultatseiten der Suchmaschinen"_s));
        QVERIFY(report.contains(u"</table></td></tr></table>"_s));
        // The password "geheim" was sent to get_de but must not appear anywhere in the report.
        QVERIFY(!report.join(u'\n').contains(u"geheim"_s));
        QCOMPARE(f.session->jobList().size(), 6);

        // Each job leaves an "Automated Submission from <page> to <engine>" line in the log.
        const QString log = readLineFile(f.paths.program(u"qv.log"_s)).join(u'\n');
        QVERIFY(log.contains(u"> Automated Submission from "_s + f.pageA + u" to get_de"_s));
        QVERIFY(f.log.autoSaving());
    }

    // With own page data off, start(false) first fetches each page for its title and description,
    // and only then sends the jobs.
    void pagesArePreparedFromThePagesThemselves()
    {
        LocalWeb web;
        Fixture f(web, false);
        QSignalSpy prepared(f.session.get(), &SubmissionSession::pagePrepared);
        QSignalSpy preparationEnded(f.session.get(), &SubmissionSession::preparationEnded);
        QSignalSpy ended(f.session.get(), &SubmissionSession::ended);
        f.session->start(false);
        // The session goes straight to Preparing, with no connection check in between.
        QCOMPARE(f.session->state(), SubmissionSession::State::Preparing);
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().at(0).value<SubmissionSession::End>(), SubmissionSession::End::Completed);
        QCOMPARE(prepared.size(), 2);
        QCOMPARE(preparationEnded.size(), 1);
        QCOMPARE(prepared.at(0).at(1).value<PageData>().title, u"Seite A"_s);
        // The second of the two pagePrepared signals carries 100 as its third argument.
        QCOMPARE(prepared.at(1).at(2).toInt(), 100);
        // The title sent for page B is the one read from the page ("Seite B"), not the contact
        // data's page title.
        QVERIFY(web.rawRequests().contains(
            "GET /engine/get?url=" + encoded(f.pageB) + "&name=M%FCller%20%26%20S%F6hne&title=Seite%20B&pw=geheim {}"));
    }

    // end is the expected End value, or -1 when no ended signal should come and
    // startFirstSubmission must return false.
    void refusalsBeforeARun_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        const int notStarted = int(SubmissionSession::End::NotStarted);
        QTest::newRow("no pages marked")
            << u"no pages"_s << -1
            << u"Achtung! Sie haben keine Seiten zur Anmeldung ausgewählt!\r\rSelbstverständlich können Sie die "
               u"bisher angemeldeten Domains trotzdem weiter anmelden!"_s;
        QTest::newRow("no engines ticked")
            << u"no engines"_s << -1
            << u"Achtung! Sie haben keine Suchmaschinen zur Anmeldung ausgewählt!\r\rSelbstverständlich können Sie "
               u"die bisher angemeldeten Domains trotzdem weiter anmelden!"_s;
        QTest::newRow("the run itself finds no marks")
            << u"run without marks"_s << notStarted
            << u"Bitte markieren Sie zuerst alle Internetseiten, welche Sie anmelden möchten in dem Sie in das "
               u"\"Kästchen\" vor der Internetseite klicken!"_s;
        QTest::newRow("no connection") << u"offline"_s << notStarted << QString();
        QTest::newRow("contact data incomplete")
            << u"no contact data"_s << int(SubmissionSession::End::Stopped)
            << u"Sie haben folgende Felder noch nicht oder fehlerhaft ausgefüllt!\r\rE-Mail\rOrt\r\rBitte "
               u"korrigieren Sie diese!"_s;
    }
    // Each row sets up one reason to refuse, starts, and then checks that nothing went out and
    // nothing was stamped.
    void refusalsBeforeARun()
    {
        QFETCH(QString, setup);
        QFETCH(int, end);
        QFETCH(QString, message);
        LocalWeb web;
        Fixture f(web);
        QSignalSpy refused(f.session.get(), &SubmissionSession::refused);
        QSignalSpy contact(f.session.get(), &SubmissionSession::contactDataNeeded);
        QSignalSpy ended(f.session.get(), &SubmissionSession::ended);
        QSignalSpy beginning(f.session.get(), &SubmissionSession::runBeginning);

        // "run without marks" also clears the selection but calls start(false) directly. The
        // refusal then comes from the run itself and ends as NotStarted.
        if (setup == u"no pages"_s || setup == u"run without marks"_s)
            f.records.setAllSelected(false);
        if (setup == u"no engines"_s) {
            for (int i = 0; i < f.engines.count(); ++i)
                f.engines.setChecked(i, false);
        }
        if (setup == u"offline"_s)
            f.online = false;
        if (setup == u"no contact data"_s) {
            // An invalid address and an empty town produce the field list "E-Mail" and "Ort" in
            // the message.
            f.project.setContactValue(ContactField::Email, u"keine-adresse"_s);
            f.project.setContactValue(ContactField::Town, QString());
        }
        if (setup == u"run without marks"_s)
            f.session->start(false);
        else
            QCOMPARE(f.session->startFirstSubmission(), end >= 0);

        // Every refusal is decided at once, before anything goes out.
        QCOMPARE(f.session->state(), SubmissionSession::State::Idle);
        QCOMPARE(ended.size(), end >= 0 ? 1 : 0);
        if (end >= 0)
            QCOMPARE(int(ended.first().at(0).value<SubmissionSession::End>()), end);
        // The text shown to the user is the second argument of refused, otherwise the first
        // argument of contactDataNeeded, otherwise empty (the offline row).
        const QString shown = !refused.isEmpty() ? refused.first().at(1).toString()
            : !contact.isEmpty()                 ? contact.first().at(0).toString()
                                                 : QString();
        QCOMPARE(shown, message);
        QCOMPARE(web.arrived.load(), 0);
        // run() may be null when no run was created, hence the null check before totalJobs.
        QCOMPARE(f.session->run() ? f.session->run()->totalJobs() : 0, 0);
        // Only missing contact data comes after the records were written; nothing is stamped.
        QCOMPARE(beginning.size(), setup == u"no contact data"_s ? 1 : 0);
        // get_de's record lines still carry the never-submitted date.
        for (const QString &line : f.recordLines(u"get_de"_s))
            QVERIFY2(line.startsWith(u"00.00.00 | "_s), qPrintable(line));
        QVERIFY(f.log.autoSaving());
    }

    void resubmissionIsConfirmedFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }
    // A first full run stamps both pages today. A second start must then ask before sending
    // anything.
    void resubmissionIsConfirmedFirst()
    {
        QFETCH(bool, answer);
        LocalWeb web;
        Fixture f(web);
        QSignalSpy ended(f.session.get(), &SubmissionSession::ended);
        QVERIFY(f.session->startFirstSubmission());
        QVERIFY(ended.wait(60000));
        // Only get_de and post_at reach the local server, so the first run counts 2 pages × 2
        // engines = 4 requests.
        const int firstRequests = web.arrived.load();
        ended.clear();

        // The question is answered later, not from inside the signal.
        QSignalSpy questions(f.session.get(), &SubmissionSession::confirmationNeeded);
        // Marks both pages again before the second start.
        f.records.setAllSelected(true);
        QVERIFY(f.session->startFirstSubmission());
        QCOMPARE(f.session->state(), SubmissionSession::State::Confirming);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().at(0).toString(),
            u"Achtung! 2 der ausgewählten Seiten wurde in den letzten 90 Tagen angemeldet. Bitte beachten Sie,\r\n"
            u"dass zu häufige Anmeldungen sich im Extremfall sogar negativ auswirken können.\r\n"
            u"Sie sollten diese Seite jetzt nur bei Suchmaschinen anmelden, bei denen Sie noch \r\n"
            u"keine Anmeldung durchgeführt haben! Möchten Sie trotzdem anmelden?"_s);
        // Declining ends the run at once as NotStarted with no new request. Confirming repeats the
        // run, so the count goes from 4 to 8.
        f.session->confirm(answer);
        if (!answer) {
            QCOMPARE(ended.size(), 1);
            QCOMPARE(ended.first().at(0).value<SubmissionSession::End>(), SubmissionSession::End::NotStarted);
            QCOMPARE(web.arrived.load(), firstRequests);
            return;
        }
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().at(0).value<SubmissionSession::End>(), SubmissionSession::End::Completed);
        QCOMPARE(web.arrived.load(), 2 * firstRequests);
    }

    // Aborts while the connection check is still unanswered, then answers it too late.
    void abortWhileAQuestionIsOpen()
    {
        LocalWeb web;
        Fixture f(web);
        // Leaves the check open so the session waits in CheckingConnection.
        f.answerAtOnce = false;
        QSignalSpy ended(f.session.get(), &SubmissionSession::ended);
        QSignalSpy beginning(f.session.get(), &SubmissionSession::runBeginning);
        QVERIFY(f.session->startFirstSubmission());
        QCOMPARE(f.session->state(), SubmissionSession::State::CheckingConnection);

        // Abort ends the session synchronously: ended has already fired when abort returns.
        QVERIFY(f.session->abort());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(0).value<SubmissionSession::End>(), SubmissionSession::End::Aborted);
        QCOMPARE(f.session->state(), SubmissionSession::State::Idle);
        // The late answer finds nothing to go on with.
        f.session->answerConnectionCheck(true);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(beginning.size(), 0);
        QCOMPARE(web.arrived.load(), 0);
        // No run began, so no report file was written.
        QVERIFY(!QFile::exists(f.reportPath()));
        QVERIFY(f.log.autoSaving());
    }

    void abortOrCloseDuringARun_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::newRow("aborted by the user") << true;
        QTest::newRow("program closed") << false;
    }
    // Starts four jobs (dead_ch unticked) with two workers. The server holds back its answers
    // until the gate is released; then the run is aborted or the program closed.
    void abortOrCloseDuringARun()
    {
        QFETCH(bool, byUser);
        LocalWeb web;
        QSemaphore gate;
        // While the gate is closed, each request that reaches the engine waits for a release
        // before it is answered.
        web.gate = &gate;
        Fixture f(web);
        f.untick(u"dead_ch"_s);
        f.session->setParallelProcesses(2);
        QSignalSpy aborting(f.session.get(), &SubmissionSession::aborting);
        QSignalSpy ended(f.session.get(), &SubmissionSession::ended);
        QVERIFY(f.session->startFirstSubmission());
        // Two jobs in flight at the engines, four still waiting.
        QTRY_COMPARE_WITH_TIMEOUT(web.arrived.load(), 2, 20000);
        // Both workers are busy with the held requests, so no third request has been sent.
        QCOMPARE(f.session->run()->runningWorkers(), 2);

        QVERIFY(byUser ? f.session->abort() : f.session->close());
        // A second abort while already aborting is refused and returns false.
        QVERIFY(!f.session->abort());
        QCOMPARE(f.session->state(), SubmissionSession::State::Aborting);
        QCOMPARE(aborting.size(), 1);
        // The first argument tells an abort by the user from a close. Only the user's abort
        // carries a message.
        QCOMPARE(aborting.first().at(0).toBool(), byUser);
        QCOMPARE(aborting.first().at(1).toString(),
            byUser ? u"Abbruch durch den Benutzer!\rBitte warten Sie bis die restlichen Prozesse abgearbeitet sind!"_s
                   : QString());
        // The running workers end with their answers; nothing else is sent.
        QVERIFY(ended.isEmpty());
        // Releasing two permits lets both held requests be answered. The remaining jobs are never
        // sent, so arrived stays at 2.
        gate.release(2);
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().at(0).value<SubmissionSession::End>(), SubmissionSession::End::Aborted);
        QCOMPARE(ended.first().at(1).toString(), QString());
        QCOMPARE(web.arrived.load(), 2);
        QCOMPARE(f.session->run()->finishedJobs(), 2);

        // What was done is stamped and saved; the report is whole (closed the aborted way).
        QCOMPARE(f.session->run()->successfulJobs(), 2);
        QCOMPARE(f.stampedToday(), 2);
        const QStringList report = readLineFile(f.reportPath());
        // An aborted report closes its table but not the outer frame that a completed run writes.
        QVERIFY(report.contains(u"</table>"_s));
        QVERIFY(!report.contains(u"</table></td></tr></table>"_s));
        QCOMPARE(report.last(), f.session->resultPagesReport().last());
        // Nothing half-written: only the two result pages and the report are in the folder.
        QStringList files = QDir(f.paths.reportsFolder()).entryList(QDir::Files);
        files.sort();
        // Two result pages plus the report: no file for an unsent job.
        QCOMPARE(files.size(), 3);
        QVERIFY(files.contains(u"baeckerei_gross.html"_s));
        const QString log = readLineFile(f.paths.program(u"qv.log"_s)).join(u'\n');
        QVERIFY(log.contains(u"> Automated Submission aborted"_s));
        QVERIFY(f.log.autoSaving());
    }

    void quickExitLeavesNothingDangling_data()
    {
        QTest::addColumn<bool>("preparing");
        QTest::newRow("during the run") << false;
        QTest::newRow("during the page preparation") << true;
    }
    // Calls quickExit while a job hangs at its engine or a page fetch hangs, destroys the session,
    // then lets the hung requests finish and checks that nothing reaches the destroyed session.
    void quickExitLeavesNothingDangling()
    {
        QFETCH(bool, preparing);
        LocalWeb web;
        QSemaphore gate;
        QSemaphore pageGate;
        web.gate = &gate;
        // pageGate holds the page fetches, which only happen when own page data is off, as in the
        // preparing row.
        web.pageGate = &pageGate;
        Fixture f(web, !preparing);
        f.untick(u"dead_ch"_s);
        // One worker: the first job must be answered before the second is sent.
        f.session->setParallelProcesses(1);
        QSignalSpy jobs(f.session.get(), &SubmissionSession::jobFinished);
        QVERIFY(f.session->startFirstSubmission());
        if (preparing) {
            QTRY_COMPARE_WITH_TIMEOUT(web.pagesFetched.load(), 1, 20000);
            QCOMPARE(f.session->state(), SubmissionSession::State::Preparing);
        } else {
            // The first job is answered, the second hangs at its engine.
            gate.release(1);
            QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), 1, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(web.arrived.load(), 2, 20000);
        }

        f.session->quickExit();
        // The quick exit records the finished job before the program goes.
        QCOMPARE(f.stampedToday(), preparing ? 0 : 1);

        // QPointer becomes null when the run is destroyed, which shows the run goes away with the
        // session.
        QPointer<SubmissionRun> run = f.session->run();
        int calls = 0;
        // Connected after quickExit with the record set as context, so any signal emitted later,
        // while the records still exist, would be counted.
        QObject::connect(f.session.get(), &SubmissionSession::jobFinished, &f.records, [&calls] { ++calls; });
        QObject::connect(f.session.get(), &SubmissionSession::ended, &f.records, [&calls] { ++calls; });
        f.session.reset();
        QVERIFY(run.isNull());
        // Opens both gates wide so the hung requests complete after the session is gone.
        gate.release(10);
        pageGate.release(10);
        // Whatever was still on its way to the destroyed session is dropped.
        QTest::qWait(300);
        QCOMPARE(calls, 0);
        // Nothing more is stamped after the quick exit.
        QCOMPARE(f.stampedToday(), preparing ? 0 : 1);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSubmissionSession)
#include "tst_submissionsession.moc"
