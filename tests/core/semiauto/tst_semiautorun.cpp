/*
 * Runs SemiAutoRun, which goes through the selected engines one by one, loads each template,
 * writes the exchange files for a browser, asks whether the submission worked and records the
 * date. Fixture builds a temporary data root with project, template and own-engine folders, plus a
 * Setup with fixed contact values and a fixed today. Driver connects to the run's signals, answers
 * every question from scripted lists and records what happened as strings. Because each answer is
 * given inside the signal handler, start() returns with the run already ended, except in
 * exchangeFilesPrivate, where nobody closes the browser and the run stays waiting.
 */
#include "core/semiauto/exchangefiles.h"
#include "core/semiauto/semiautorecords.h"
#include "core/semiauto/semiautorun.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Members initialise in declaration order, so dir exists before paths is built from its path in
// the constructor.
struct Fixture
{
    QTemporaryDir dir;
    DataPaths paths;
    QString projectFolder;

    Fixture()
        : paths(DataPaths::forRoot(dir.path()))
    {
        // A trailing slash is kept because the record helpers append file names straight to this
        // folder.
        projectFolder = paths.projectsFolder() + u"Project_0001/"_s;
        // The folders are made up front so templates, records and own engines can be written into
        // them.
        QDir().mkpath(projectFolder);
        QDir().mkpath(paths.projectsFolder() + u"hatemplates"_s);
        QDir().mkpath(paths.program(u"OwnProjects"_s));
    }

    void writeTemplate(const QString &name, SemiAutoKind kind, const QStringList &lines) const
    {
        // A failing QVERIFY returns only from this helper; the failure is still logged, but the
        // calling test goes on.
        QVERIFY(writeLineFile(semiAutoTemplatePath(paths, name, kind), lines));
    }

    SemiAutoRun::Setup setup(const QList<SemiAutoRun::Engine> &engines) const
    {
        SemiAutoRun::Setup s;
        s.paths = paths;
        s.projectFolder = projectFolder;
        // Holds ß, '&', '?' and '+', so exchangeFilesPrivate can check that the address is encoded
        // as a whole.
        s.pageAddress = u"http://www.groß-&-klein.de/seite?a=1+2"_s;
        // The title itself contains a placeholder word, to show that contact values are not
        // substituted a second time.
        s.contact.setValue(ContactField::PageTitle, u"Titel mit KTQPASSWORT"_s);
        s.contact.setValue(ContactField::Password, u"geheim"_s);
        s.contact.setValue(ContactField::Company, u"Müller & Söhne"_s);
        s.contact.setValue(ContactField::Email, u"info@groß.de"_s);
        s.engines = engines;
        // A callable rather than a value, so the date the run records is fixed and the tests can
        // compare it.
        s.today = [] { return QDate(2026, 12, 13); };
        return s;
    }
};

/// Answers the run's questions from a script and records what happened.
struct Driver
{
    // The two lists are the scripted answers, used strictly in order.
    Driver(SemiAutoRun *r, QList<SemiAutoRun::Answer> success, QList<bool> cancel)
        : run(r)
        , successAnswers(std::move(success))
        , cancelAnswers(std::move(cancel))
    { }

    SemiAutoRun *run;
    // Each question takes one answer; a question beyond the script would call takeFirst on an
    // empty list, so each list holds exactly as many answers as questions the test expects.
    QList<SemiAutoRun::Answer> successAnswers;
    QList<bool> cancelAnswers;
    QStringList events;
    // The form file's permissions, taken once per browser request.
    QList<QFileDevice::Permissions> permissions;
    // The form file of each browser request, its lines joined with '\n'; empty when the file has
    // no lines.
    QStringList formFiles;

    void attach(const ExchangeFiles &files)
    {
        // The run is the context object, so these connections end when the run is destroyed.
        QObject::connect(run, &SemiAutoRun::browserRequested, run, [this, files](const QString &caption) {
            events.append(u"browser:"_s + caption);
            // Permissions and contents are read before browserClosed, since the run removes the
            // files once the browser is done.
            permissions.append(QFile(files.formPath()).permissions());
            formFiles.append(readLineFile(files.formPath()).join(u'\n'));
            // Called from inside the signal, so the run goes on to its question, and from there to
            // later engines, before this handler returns.
            run->browserClosed();
            // Gone once the browser has read them.
            if (QFile::exists(files.formPath()) || QFile::exists(files.urlPath())
                || QFile::exists(files.dragDropPath()))
                events.append(u"LEFT OVER"_s);
        });
        QObject::connect(run, &SemiAutoRun::successQuestion, run, [this](const QString &text, bool offerCancel) {
            events.append(u"ask:"_s + text + (offerCancel ? u" [cancel]"_s : u""_s));
            // The answer is also given from inside the signal, which keeps the whole run
            // synchronous.
            run->answerSuccess(successAnswers.takeFirst());
        });
        QObject::connect(run, &SemiAutoRun::cancelQuestion, run, [this](const QString &) {
            events.append(u"cancel?"_s);
            run->answerCancel(cancelAnswers.takeFirst());
        });
        QObject::connect(run, &SemiAutoRun::logEntry, run, [this](const QString &m) { events.append(u"log:"_s + m); });
        QObject::connect(run, &SemiAutoRun::userMessage, run, [this](const QString &) { events.append(u"message"_s); });
        QObject::connect(run, &SemiAutoRun::finished, run, [this] { events.append(u"finished"_s); });
    }
};

} // namespace

class TestSemiAutoRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yesNoCancelSequence();
    void cancelConfirmedStops();
    void templateWithoutUrlSkipped();
    void missingTemplateEnds();
    void exchangeFilesPrivate();
};

// Three engines of three kinds; the answers Yes, Cancel and Yes, with the one cancel confirmation
// refused, so the run goes on after Beta.
void TestSemiAutoRun::yesNoCancelSequence()
{
    Fixture f;
    f.writeTemplate(u"Alpha"_s,
        SemiAutoKind::SearchEngine,
        { u"[URL]"_s,
            u"http://127.0.0.1:1/add?site=KTQURL"_s,
            u""_s,
            u"[FELDER]"_s,
            u"title |KTQSEITENTITEL"_s,
            u"firma |KTQFIRMA"_s });
    f.writeTemplate(u"Beta"_s, SemiAutoKind::Directory, { u"[URL]"_s, u"http://127.0.0.1:1/b"_s, u"[FELDER]"_s });
    f.writeTemplate(u"Gamma"_s, SemiAutoKind::OwnEngine, { u"[URL]"_s, u"http://127.0.0.1:1/c"_s });
    const QList<SemiAutoRun::Engine> engines { { u"Alpha"_s, SemiAutoKind::SearchEngine },
        { u"Beta"_s, SemiAutoKind::Directory },
        { u"Gamma"_s, SemiAutoKind::OwnEngine } };
    // Kept in a variable so the page address can be reused for the record lookups below.
    const auto setup = f.setup(engines);
    SemiAutoRun run(setup);
    Driver d(&run, { SemiAutoRun::Answer::Yes, SemiAutoRun::Answer::Cancel, SemiAutoRun::Answer::Yes }, { false });
    d.attach(ExchangeFiles(f.paths.tempFolder));
    run.start();

    // The caption carries engine name and position out of the total; the question for the last
    // engine offers no cancel, and Beta, cancelled then resumed, gets no log line.
    QCOMPARE(d.events,
        (QStringList { u"browser:Veltane Eintragsbrowser - Alpha | 1/3"_s,
            u"ask:War Ihre Anmeldung bei Alpha erfolgreich? [cancel]"_s,
            u"log: Manual Submission from Suchmaschine to Alpha"_s,
            u"browser:Veltane Eintragsbrowser - Beta | 2/3"_s,
            u"ask:War Ihre Anmeldung bei Beta erfolgreich? [cancel]"_s,
            u"cancel?"_s,
            u"browser:Veltane Eintragsbrowser - Gamma | 3/3"_s,
            u"ask:War Ihre Anmeldung bei Gamma erfolgreich?"_s,
            u"log: Manual Submission from eigene Suchmaschine to Gamma"_s,
            u"finished"_s }));
    QVERIFY(run.isFinished());
    // The title keeps its word; the password goes nowhere it was not asked for.
    QCOMPARE(d.formFiles.at(0), u"title |Titel mit KTQPASSWORT\nfirma |Müller & Söhne"_s);
    // Beta's template has a "[FELDER]" section with no rules, so its form file is empty.
    QCOMPARE(d.formFiles.at(1), QString());
    // A Yes writes the date for that engine; Beta, whose answer was Cancel, gets none.
    QCOMPARE(SemiAutoRecords::readDateText(f.projectFolder, setup.pageAddress, u"Alpha"_s), u"13.12.2026"_s);
    QVERIFY(SemiAutoRecords::readDateText(f.projectFolder, setup.pageAddress, u"Beta"_s).isEmpty());
    QCOMPARE(SemiAutoRecords::readDateText(f.projectFolder, setup.pageAddress, u"Gamma"_s), u"13.12.2026"_s);
    // Exactly two record files, one each for Alpha and Gamma.
    QCOMPARE(QDir(f.projectFolder).entryList(QDir::Files).size(), 2);
}

void TestSemiAutoRun::cancelConfirmedStops()
{
    Fixture f;
    for (const QString &name : { u"A"_s, u"B"_s })
        f.writeTemplate(name, SemiAutoKind::SearchEngine, { u"[URL]"_s, u"http://127.0.0.1:1/"_s });
    SemiAutoRun run(f.setup({ { u"A"_s, SemiAutoKind::SearchEngine }, { u"B"_s, SemiAutoKind::SearchEngine } }));
    // Cancel on the first question, and the confirmation accepted, ends the run before B.
    Driver d(&run, { SemiAutoRun::Answer::Cancel }, { true });
    d.attach(ExchangeFiles(f.paths.tempFolder));
    run.start();
    QCOMPARE(d.events,
        (QStringList { u"browser:Veltane Eintragsbrowser - A | 1/2"_s,
            u"ask:War Ihre Anmeldung bei A erfolgreich? [cancel]"_s,
            u"cancel?"_s,
            u"finished"_s }));
    // The run stopped before any Yes, so no record file was written.
    QCOMPARE(QDir(f.projectFolder).entryList(QDir::Files).size(), 0);
}

void TestSemiAutoRun::templateWithoutUrlSkipped()
{
    Fixture f;
    f.writeTemplate(
        u"A"_s, SemiAutoKind::SearchEngine, { u"[URL]"_s, u"http://127.0.0.1:1/a"_s, u"[FELDER]"_s, u"x |1"_s });
    // "[URL]" is B's last line with no address after it, so B cannot be opened.
    f.writeTemplate(u"B"_s, SemiAutoKind::SearchEngine, { u"[FELDER]"_s, u"x |2"_s, u"[URL]"_s });
    f.writeTemplate(
        u"C"_s, SemiAutoKind::SearchEngine, { u"[URL]"_s, u"http://127.0.0.1:1/c"_s, u"[FELDER]"_s, u"x |3"_s });
    SemiAutoRun run(f.setup({ { u"A"_s, SemiAutoKind::SearchEngine },
        { u"B"_s, SemiAutoKind::SearchEngine },
        { u"C"_s, SemiAutoKind::SearchEngine } }));
    // Two No answers: a No writes neither log line nor record.
    Driver d(&run, { SemiAutoRun::Answer::No, SemiAutoRun::Answer::No }, {});
    d.attach(ExchangeFiles(f.paths.tempFolder));
    run.start();
    // B is skipped with a message while the position still counts it, so C shows 3/3.
    QCOMPARE(d.events,
        (QStringList { u"browser:Veltane Eintragsbrowser - A | 1/3"_s,
            u"ask:War Ihre Anmeldung bei A erfolgreich? [cancel]"_s,
            u"message"_s,
            u"browser:Veltane Eintragsbrowser - C | 3/3"_s,
            u"ask:War Ihre Anmeldung bei C erfolgreich?"_s,
            u"finished"_s }));
    // C got its own rules, never B's or A's.
    QCOMPARE(d.formFiles, (QStringList { u"x |1"_s, u"x |3"_s }));
}

void TestSemiAutoRun::missingTemplateEnds()
{
    Fixture f;
    // The first engine, "fehlt", has no template file written.
    f.writeTemplate(u"B"_s, SemiAutoKind::SearchEngine, { u"[URL]"_s, u"http://127.0.0.1:1/b"_s });
    // Its missing template ends the whole run, so B is never reached.
    SemiAutoRun run(f.setup({ { u"fehlt"_s, SemiAutoKind::Directory }, { u"B"_s, SemiAutoKind::SearchEngine } }));
    // Empty scripts, since no question may be asked.
    Driver d(&run, {}, {});
    d.attach(ExchangeFiles(f.paths.tempFolder));
    run.start();
    // One message and the end; no browser request and no question.
    QCOMPARE(d.events, (QStringList { u"message"_s, u"finished"_s }));
}

void TestSemiAutoRun::exchangeFilesPrivate()
{
    Fixture f;
    f.writeTemplate(u"A"_s,
        SemiAutoKind::SearchEngine,
        { u"[URL]"_s, u"https://console.test/inspect?id=KTQURL"_s, u"[FELDER]"_s, u"pw |KTQPASSWORT"_s });
    auto setup = f.setup({ { u"A"_s, SemiAutoKind::SearchEngine } });
    // '~' in a contact value must come through unchanged in the drag and drop file.
    setup.contact.setValue(ContactField::ExtendedDescription, u"eins~zwei"_s);
    // On the heap so the test can destroy the run while it waits for the browser.
    auto run = std::make_unique<SemiAutoRun>(setup);
    const ExchangeFiles files(f.paths.tempFolder);
    // Files of an earlier run are removed before the first engine.
    QVERIFY(ExchangeFiles::writePrivateLineFile(files.formPath(), { u"alt |x"_s }));
    QStringList url, form, drag;
    QFileDevice::Permissions perms;
    // This handler never calls browserClosed, so after start() the run stays waiting and the
    // exchange files remain on disk.
    connect(run.get(), &SemiAutoRun::browserRequested, this, [&] {
        url = readLineFile(files.urlPath());
        form = readLineFile(files.formPath());
        drag = readLineFile(files.dragDropPath());
        perms = QFile(files.dragDropPath()).permissions();
    });
    run->start();
    // The page address replaces the placeholder encoded as a whole: ':', '/', '?', '=', '+' and
    // '&' are all escaped, and ß appears as its UTF-8 bytes.
    QCOMPARE(url,
        (QStringList {
            u"https://console.test/inspect?id=http%3A%2F%2Fwww.gro%C3%9F-%26-klein.de%2Fseite%3Fa%3D1%2B2"_s }));
    // The form file gets the password because the template asks for it.
    QCOMPARE(form, (QStringList { u"pw |geheim"_s }));
    QCOMPARE(drag.size(), 18);
    QCOMPARE(drag.at(0), setup.pageAddress);
    QCOMPARE(drag.at(16), u"eins~zwei"_s);
    // No read or write bits are set for group or others, while the owner can read.
    QCOMPARE(
        perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    QVERIFY(perms & QFileDevice::ReadOwner);
    // The run is dropped while waiting for the browser: nothing stays behind.
    QVERIFY(QFile::exists(files.formPath()));
    // Destroying the waiting run removes all three exchange files, the one left from an earlier
    // run included.
    run.reset();
    QVERIFY(!QFile::exists(files.formPath()));
    QVERIFY(!QFile::exists(files.urlPath()));
    QVERIFY(!QFile::exists(files.dragDropPath()));
}

QTEST_GUILESS_MAIN(TestSemiAutoRun)
#include "tst_semiautorun.moc"
