// Drives the real main window through its main states and saves a picture of each, for a
// person to review. It starts the program the way the program's entry does, then acts only
// through the window's own commands and controls. Everything it talks to is a loopback
// site it serves itself.
//
// Usage: quorbit-screenshots <output folder>
// The data root is QUORBIT_HOME; scripts/screenshots.sh gives it a fresh folder.

#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/datapaths.h"
#include "core/app/programinfo.h"
#include "core/app/shippeddata.h"
#include "core/engines/enginecatalog.h"
#include "core/engines/enginetemplate.h"
#include "core/generators/sitemapcrawl.h"
#include "core/projects/contactdata.h"
#include "core/text/linefile.h"
#include "core/workspace/workspace.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/analysis/auditbinder.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/app/proxypasswordstore.h"
#include "gui/app/ribbon.h"
#include "gui/app/settingspage.h"
#include "gui/app/tipsform.h"
#include "gui/app/translations.h"
#include "gui/engines/enginescontroller.h"
#include "gui/generators/generatorscontroller.h"
#include "gui/generators/metatagform.h"
#include "gui/generators/readymetatagsform.h"
#include "gui/generators/robotsblockedform.h"
#include "gui/generators/robotsgenerate.h"
#include "gui/generators/sitemapannouncedialog.h"
#include "gui/generators/sitemapform.h"
#include "gui/projects/contactpage.h"
#include "gui/projects/newform.h"
#include "gui/projects/projectcontroller.h"
#include "gui/semiauto/fillbrowserform.h"
#include "gui/semiauto/semiautocontroller.h"
#include "gui/semiauto/semiautopage.h"
#include "gui/semiauto/webmastercontroller.h"
#include "gui/spider/addurlform.h"
#include "gui/spider/spidercontroller.h"
#include "gui/submission/submissioncontroller.h"
#include "gui/submission/submissionpage.h"
#include "gui/widgets/submissiongridpanel.h"
#include "gui/widgets/webbrowser.h"
#include "testhttpserver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// State shared by every helper: the folder pictures go to, the count of pictures saved and the
// count of problems, which main prints at the end and turns into exit code 1 when it is not zero.
QString g_outFolder;
int g_shots = 0;
int g_failures = 0;

// Runs a local event loop for ms milliseconds, so timers, network replies and repaints are handled
// while the caller waits; used inside the timer handlers below, it nests within the loop of
// whatever modal dialog is open.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls every 50 ms while events keep flowing and returns true as soon as the condition holds, or
// false once the deadline has passed; a condition that already holds returns at once without
// waiting. With 5000 ms that is about a hundred polls.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        settle(50);
    }
    return true;
}

// Counts and reports a problem but never stops the walk, so one failed step leaves the pictures of
// later steps intact.
void fail(const QString &what)
{
    ++g_failures;
    std::fprintf(stderr, "screenshots: %s\n", qUtf8Printable(what));
}

// The picture is taken from the screen, so the embedded browser's own surface is in it too.
void shoot(QWidget *window, const QString &name)
{
    settle(300);
    QPixmap picture;
    if (QScreen *screen = window->screen())
        picture = screen->grabWindow(window->winId());
    // An empty or nearly empty screen grab, e.g. one narrower than ten pixels, falls back to
    // rendering the widget itself, which may miss the browser surface.
    if (picture.isNull() || picture.width() < 10)
        picture = window->grab();
    const QString file = g_outFolder + u'/' + name + u".png"_s;
    if (!picture.save(file))
        fail(u"could not write "_s + file);
    else
        ++g_shots;
}

QString shippedDataFolder()
{
    // A data folder next to the executable takes precedence; otherwise the folder compiled in from
    // the source tree is used.
    const QString besideProgram = QCoreApplication::applicationDirPath() + u"/data"_s;
    if (QFileInfo(besideProgram).isDir())
        return besideProgram;
    return QStringLiteral(QUORBIT_SOURCE_DATA_DIR);
}

// A small shop with two pages, and two engines that take submissions, all on 127.0.0.1.
void serveLocalWeb(TestHttpServer &web)
{
    // Builds a handler for a page with the given title and description and links to a.html and
    // b.html, so a crawl from / finds both; the two arguments are string literals that outlive the
    // handler.
    auto page = [](const char *title, const char *description) {
        return [title, description](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string("<html><head><title>") + title + "</title><meta name=\"description\" content=\""
                    + description
                    + "\"><meta name=\"keywords\" content=\"brot, brötchen, kuchen\"></head>"
                      "<body><h1>"
                    + title
                    + "</h1><p>Frisch gebacken.</p><a href=\"/a.html\">A</a> <a href=\"/b.html\">B</a></body></html>",
                "text/html; charset=utf-8");
        };
    };
    web.server().Get("/", page("Bäckerei Süd", "Brot und Brötchen aus Köln"));
    web.server().Get("/a.html", page("Unser Brot", "Sauerteigbrot täglich frisch"));
    web.server().Get("/b.html", page("Unsere Kuchen", "Kuchen und Torten"));
    // One answer serves GET and POST under /engine/, so a submission from either template gets a
    // success page.
    auto engine = [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<html><body>Vielen Dank, Ihre Seite wurde aufgenommen.</body></html>", "text/html");
    };
    // The directory form whose field names (url, titel, firma, mail and beschreibung) match the
    // [FELDER] lines main writes for the semi-automatic template.
    web.server().Get("/eintrag", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Eintrag</title>
<style>body{font:14px sans-serif;margin:20px} label{display:block;margin-top:10px}</style></head>
<body><h1>Seite für Groß &amp; Klein eintragen</h1><form>
<label>Adresse <input type="url" name="url" size="50"></label>
<label>Titel <input type="text" name="titel" size="50"></label>
<label>Firma <input type="text" name="firma" size="50"></label>
<label>E-Mail <input type="email" name="mail" size="50"></label>
<label>Beschreibung <textarea name="beschreibung" rows="4" cols="50"></textarea></label>
<p><input type="submit" value="Eintragen"></p></form></body></html>)HTML",
            "text/html; charset=utf-8");
    });
    web.server().Get("/engine/.*", engine);
    web.server().Post("/engine/.*", engine);
}

void writeLocalEngines(const DataPaths &paths, const TestHttpServer &web)
{
    // Two engine templates in the projects' Templates folder, one submitted by GET and one by
    // POST; both names start with Lokal_, which main later uses to tick only these in the catalog.
    const QString folder = paths.projectsFolder() + u"Templates/"_s;
    QDir().mkpath(folder);
    writeLineFile(folder + u"Lokal_Suche_DE.ini"_s,
        { u"[SETTINGS]"_s,
            u"BasicURL="_s + web.url(u"/engine/get?url=KTQURL&title=KTQSEITENTITEL&mail=KTQMAIL"_s),
            u"Post=FALSE"_s });
    writeLineFile(folder + u"Lokal_Katalog_AT.ini"_s,
        { u"[SETTINGS]"_s, u"BasicURL="_s + web.url(u"/engine/post?url=KTQURL&name=KTQNAME"_s), u"Post=TRUE"_s });
}

void fillContactData(ContactPage *page)
{
    // Each value is set through the page's editor for its field, with umlauts and special
    // characters for the pictures to show.
    const QList<QPair<ContactField, QString>> values = {
        { ContactField::Company, u"Bäckerei Süd GmbH"_s },
        { ContactField::LastName, u"Müller"_s },
        { ContactField::FirstName, u"Jörg"_s },
        { ContactField::Email, u"info@baeckerei-sued.example"_s },
        { ContactField::Password, u"brot2024"_s },
        { ContactField::Street, u"Hauptstraße 5"_s },
        { ContactField::Postcode, u"50667"_s },
        { ContactField::Town, u"Köln"_s },
        { ContactField::Country, u"Deutschland"_s },
        { ContactField::Telephone, u"+49 221 12345"_s },
        { ContactField::PageTitle, u"Bäckerei Süd – Brot und Brötchen"_s },
        { ContactField::ShortDescription, u"Frisches Brot aus Köln"_s },
        { ContactField::LongDescription, u"Seit 1950 backen wir jeden Morgen Brot, Brötchen und Kuchen."_s },
        { ContactField::Keywords, u"bäckerei, brot, brötchen, köln"_s },
    };
    for (const auto &[field, text] : values)
        page->setEditorText(field, text);
}

// Runs the command; the dialog it opens modally is answered by `answer` from inside.
void triggerWithDialog(TMainForm &form, const QString &caption, std::function<void()> answer)
{
    // The timer is armed before the trigger because the command may block in a modal dialog's
    // loop; the answer then runs inside that loop 200 ms later and has to close the dialog, or the
    // walk waits until watchUnexpectedDialogs closes it.
    QTimer::singleShot(200, &form, std::move(answer));
    form.command(caption)->trigger();
}

// The modal dialog on top, if any. QApplication::activeModalWidget() misses a dialog that
// Xvfb never activated.
QWidget *openModalDialog()
{
    // Falls back to scanning top-level windows for the first visible modal dialog; returns null
    // when there is none.
    if (QWidget *active = QApplication::activeModalWidget())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *dialog = qobject_cast<QDialog *>(window);
        if (dialog && dialog->isVisible() && dialog->isModal())
            return dialog;
    }
    return nullptr;
}

// Pictures the modal window a command opens, then closes it unchanged.
void shootDialogOf(TMainForm &form, const QString &caption, const QString &name)
{
    QTimer::singleShot(100, &form, [name] {
        QWidget *dialog = nullptr;
        // Waits up to five seconds for a modal window, since the timer may fire before the command
        // has opened it.
        waitFor([&dialog] { return (dialog = openModalDialog()) != nullptr; }, 5000);
        if (!dialog) {
            fail(name + u": no window opened"_s);
            return;
        }
        settle(800);
        // Xvfb has no window manager to carry out "maximised", and the state is dropped when
        // none confirms it; the browser windows are the ones that open maximised.
        if (dialog->findChild<WebBrowser *>() && dialog->screen()) {
            // Spreads a browser window over the screen's available area by hand, then lets it
            // repaint before the picture is taken.
            dialog->setGeometry(dialog->screen()->availableGeometry());
            settle(800);
        }
        shoot(dialog, name);
        // Rejecting leaves whatever the dialog holds unchanged; a window that is not a QDialog is
        // just closed.
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
        else
            dialog->close();
    });
    form.command(caption)->trigger();
}

void shootPages(TMainForm &form, const QString &suffix)
{
    // Visits every page index in order; the settings page is reached through its ribbon command
    // and the rest through switchToPage, whose failure is counted but does not skip the picture.
    for (int page = 0; page < TMainForm::PageCount; ++page) {
        if (page == TMainForm::PageEinstellungen)
            form.command(u"Einstellungen"_s)->trigger();
        else if (!form.switchToPage(page))
            fail(u"page %1 not reached"_s.arg(page));
        if (page == TMainForm::PageAnalyse) {
            auto *analysis = form.findChild<AnalysisController *>();
            // The analysis page is pictured only after its browser reports the welcome page
            // complete, or after fifteen seconds, which count as a problem.
            if (analysis && !waitFor([&] { return analysis->page()->browser()->isComplete(); }, 15000))
                fail(u"analysis welcome page did not load"_s);
            settle(700);
        }
        // Names follow the page index and suffix, e.g. index 3 with -small gives page3-small.png.
        shoot(&form, u"page%1%2"_s.arg(page).arg(suffix));
    }
}

// The meta tag generator with a bakery's answers and its result, the robots.txt generator
// with its preview and hints, and "Was würde blockiert?" on the project's pages.
// The sitemap of the loopback shop, saved, and its "Anmelden" window.
void shootSitemap(TMainForm &form, const TestHttpServer &web, const DataPaths &paths)
{
    // Every dependency of the sitemap window is given here: a connection gate that is always open,
    // logging into the activity log, and an address opener that does nothing and reports success.
    SitemapFormContext context;
    context.tempFolder = paths.tempFolder;
    context.documentsFolder = paths.tempFolder;
    context.connectionGate = [] { return true; };
    context.log = [log = form.workspace()->activityLog()](const QString &text) { log->writeLogEntry(text); };
    context.openAddress = [](const QString &) { return true; };
    context.network = form.workspace()->networkManager();
    context.templateFolder = engineTemplateFolder(paths.programFolder);
    context.indexNowKey = [] { return u"5f0c2a9d8e7b6a5f4e3d2c1b0a998877"_s; };
    context.creator = programTitle() + u' ' + productLabel();
    TSitemapForm sitemap(context, &form);
    sitemap.prepareShow();
    sitemap.resize(900, 640);
    sitemap.show();
    sitemap.sourceComboBox()->setEditText(web.url(QString()));
    // The spy is attached before the crawl starts so its finished signal cannot be missed; the
    // wait allows twenty seconds.
    QSignalSpy finished(sitemap.crawl(), &SitemapCrawl::finished);
    sitemap.einlesenClick();
    if (!finished.wait(20000))
        fail(u"the sitemap crawl did not end"_s);
    settle(300);
    shoot(&sitemap, u"25-sitemap"_s);
    // The fresh data root, not the per-user temporary folder, which keeps the last run's file.
    sitemap.setSaveFileChooser([&paths](const QString &, const QString &name) { return paths.programFolder + name; });
    sitemap.saveClick();
    // The announce dialog is answered by a timer it owns, which takes its picture and accepts it
    // from inside the dialog's own loop.
    sitemap.setAnnouncePreparer([](TSitemapAnnounceDialog *dialog) {
        QTimer::singleShot(300, dialog, [dialog] {
            shoot(dialog, u"26-sitemap-announce"_s);
            dialog->accept();
        });
    });
    sitemap.announceClick();
    sitemap.hide();
}

// The meta tag audit of the loopback shop on the analysis page.
void shootAudit(TMainForm &form, AnalysisPage *page, const TestHttpServer &web)
{
    form.switchToPage(TMainForm::PageAnalyse);
    // Labelclick picks an entry of the page's navigator; the queued No answers a question that
    // start may ask.
    page->Labelclick(4);
    page->addressEdit()->setText(web.url(u"/"_s));
    MessageBox::setNextAnswers({ QMessageBox::No });
    page->start();
    // mayClose turning true is taken as the end of the audit, polled for up to thirty seconds.
    if (!waitFor([&form] { return form.mayClose(); }, 30000))
        fail(u"the meta tag audit did not end"_s);
    settle(500);
    shoot(&form, u"27-audit-metatags"_s);
}

void shootGenerators(TMainForm &form, GeneratorsController *generators)
{
    // Both generators follow the triggerWithDialog pattern: fields are filled from inside the
    // modal window, which is then pictured.
    triggerWithDialog(form, u"Metatag-Generator starten"_s, [generators] {
        TMetaTagForm *window = generators->metaTagForm();
        window->titleEdit()->setText(u"Bäckerei Süd & Söhne – Brot und Brötchen"_s);
        window->authorEdit()->setText(u"Jürgen Groß"_s);
        window->copyrightEdit()->setText(u"Jürgen Groß, 2026"_s);
        window->descriptionEdit()->setText(u"Frisches Brot & \"Brötchen\" aus Köln, jeden Morgen ab 6 Uhr"_s);
        window->keywordsEdit()->setText(u"bäckerei, brot, brötchen, köln, süßes"_s);
        window->choiceBox(MetaTagChoice::Topic)->setCurrentIndex(5);
        window->choiceBox(MetaTagChoice::Language)->setCurrentIndex(1);
        window->dateBox()->setChecked(true);
        window->dublinBox()->setChecked(true);
        settle(300);
        shoot(window, u"20-metatags"_s);
        TReadyMetaTagsForm *result = generators->readyMetaTagsForm();
        // Armed before the generate click, this timer runs inside the result window's loop: it
        // pictures the result, copies it, pictures it again and accepts, after which generate
        // returns and the generator window is rejected.
        QTimer::singleShot(300, result, [result] {
            settle(300);
            shoot(result, u"21-metatags-result"_s);
            result->copyButton()->click();
            settle(200);
            shoot(result, u"21b-metatags-copied"_s);
            result->accept();
        });
        window->generateButton()->click();
        window->reject();
    });
    triggerWithDialog(form, u"robots.txt Generator"_s, [generators] {
        TRobotsgenerate *window = generators->robotsForm();
        settle(300);
        shoot(window, u"22-robots"_s);
        window->crawlerBox(0)->setCurrentIndex(1);
        if (QComboBox *gpt = window->presetBox(u"GPTBot"_s))
            gpt->setCurrentIndex(2);
        if (QComboBox *claude = window->presetBox(u"ClaudeBot"_s))
            claude->setCurrentIndex(2);
        window->directoryEdit(2)->setText(u"/bücher & töne/"_s);
        window->sitemapEdit()->setText(u"www.bäckerei-süd.de/sitemap.xml"_s);
        window->previewButton()->click();
        settle(300);
        shoot(window, u"23-robots-preview"_s);
        TRobotsBlockedForm *check = window->blockedForm();
        // The same pattern for the blocked-pages check: the agent is picked, the check is run, the
        // window is pictured and accepted, and then the robots window is rejected.
        QTimer::singleShot(300, check, [check] {
            check->agentBox()->setCurrentText(u"GPTBot"_s);
            check->checkButton()->click();
            settle(300);
            shoot(check, u"24-robots-blocked"_s);
            check->accept();
        });
        window->blockedButton()->click();
        window->reject();
    });
}

// A modal window nobody planned for would stop the walk: after ten seconds it is pictured and
// closed, and counted as a problem.
void watchUnexpectedDialogs(QObject *context)
{
    auto *timer = new QTimer(context);
    // Holds a ten-second deadline for each modal dialog from the tick on which it was first seen.
    auto firstSeen = std::make_shared<QHash<QWidget *, QDeadlineTimer>>();
    QObject::connect(timer, &QTimer::timeout, context, [firstSeen] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            auto *dialog = qobject_cast<QDialog *>(window);
            // A window that is not a visible modal dialog loses its deadline, so a dialog that
            // closes and reopens starts a fresh ten seconds.
            if (!dialog || !dialog->isVisible() || !dialog->isModal()) {
                firstSeen->remove(window);
                continue;
            }
            if (!firstSeen->contains(dialog)) {
                firstSeen->insert(dialog, QDeadlineTimer(10000));
                continue;
            }
            if (!firstSeen->value(dialog).hasExpired())
                continue;
            firstSeen->remove(dialog);
            // Numbers the unexpected pictures across the whole run, e.g. unexpected-1,
            // unexpected-2.
            static int count = 0;
            shoot(dialog, u"unexpected-%1"_s.arg(++count));
            fail(u"unexpected dialog \""_s + dialog->windowTitle() + u"\" closed"_s);
            dialog->reject();
        }
    });
    timer->start(1000);
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before the QApplication is constructed, which Qt requires for this attribute.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Quorbit"_s);
    QApplication::setOrganizationName(u"Quorbit"_s);
    QApplication::setApplicationDisplayName(programTitle());
    installGermanQtTranslations(&app);
    // Both the output folder argument and the data root variable are needed; without either, the
    // driver stops with exit code 2 before doing anything.
    if (argc < 2 || qEnvironmentVariableIsEmpty("QUORBIT_HOME")) {
        std::fprintf(stderr, "usage: QUORBIT_HOME=<fresh folder> quorbit-screenshots <output folder>\n");
        return 2;
    }
    g_outFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_outFolder);

    // The loopback site starts before any template or field is written, since they embed its URL.
    TestHttpServer web;
    serveLocalWeb(web);
    if (!web.start()) {
        std::fprintf(stderr, "screenshots: loopback site did not start\n");
        return 1;
    }

    const DataPaths paths = DataPaths::fromEnvironment();
    QString error;
    // Copies the shipped data into the program folder; a failure is counted but the walk goes on.
    if (!installShippedData(shippedDataFolder(), paths.programFolder, nullptr, &error))
        fail(u"shipped data: "_s + error);
    writeLocalEngines(paths, web);
    // The start tips are shot on their own below; a modal dialog at the first activation
    // would stop this driver.
    writeFileAtomically(paths.program(u"NoTip.ini"_s), QByteArray());
    // Message boxes are not shown; their texts are collected and printed at the end.
    MessageBox::setSuppressPlainBoxes(true);

    TMainForm form(paths);
    watchUnexpectedDialogs(&form);
    form.setTerminator([] {});
    // The drive check always answers false and ending the program is replaced by a function that
    // does nothing.
    form.setDriveCheck([](const QString &) { return false; });
    // The connection probe would leave the machine.
    form.connectionCheck()->setIgnoreUntilExit(true);
    auto *passwordStore = new ProxyPasswordStore(form.settings(), u"Quorbit"_s, &form);
    form.setPasswordStore(passwordStore);
    passwordStore->load();
    // Controllers are installed in the order their dependencies need: the submission page takes
    // the engines' grid, and the semi-automatic controller reads the chosen page from the
    // projects' contact page.
    auto *projects = new ProjectController(form.workspace(), &form);
    projects->install(&form);
    auto *engines = new EnginesController(form.workspace(), &form);
    engines->install(&form);
    SubmissionController::Options options;
    options.minimumJobTime = std::chrono::milliseconds(0);
    SubmissionController *submission = SubmissionController::install(form.workspace(), &form, options);
    submission->page()->setRecordGrid(engines->submissionGrid());
    auto *generators = new GeneratorsController(&form, paths);
    AnalysisController *analysis = AnalysisController::install(form.workspace(), &form);
    // The audit binder gets empty report name fields and an empty string from its two callbacks.
    new AuditBinder(
        analysis->page(),
        form.workspace()->crawls(),
        [] { return ReportNameFields(); },
        [] { return QString(); },
        &form);
    auto *spider = SpiderController::install(form.workspace(), &form);
    auto *semiAuto = new SemiAutoController(
        &form,
        form.workspace()->currentProject(),
        form.workspace()->records(),
        [contact = projects->contactPage()] { return contact->chosenPageIndex(); },
        &form);
    semiAuto->install();
    auto *webmaster = new WebmasterController(
        &form, form.workspace()->currentProject(), form.workspace()->records(), u"Quorbit"_s, &form);
    webmaster->install();

    const QSize large(1400, 900);
    const QSize small(1024, 700);
    // A plain window at a fixed size and position instead of maximised, since without a window
    // manager that state would not stick, as noted in shootDialogOf.
    form.setWindowState(Qt::WindowNoState);
    form.resize(large);
    form.move(0, 0);
    form.show();
    settle(800);
    shoot(&form, u"01-start"_s);

    // The application menu pops up just under the form's top-left corner, before any project
    // exists.
    form.ribbon()->applicationMenu()->popup(form.mapToGlobal(QPoint(0, 30)));
    settle(300);
    shoot(form.ribbon()->applicationMenu(), u"02-appmenu-noproject"_s);
    form.ribbon()->applicationMenu()->hide();

    // Shown directly, since NoTip.ini kept the tips from opening at start.
    TTipsForm *tips = form.tipsForm();
    tips->show();
    settle(300);
    shoot(tips, u"03-tips"_s);
    tips->hide();

    form.command(u"Einstellungen"_s)->trigger();
    shoot(&form, u"03b-settings-noproject"_s);

    // Pictures the new-project dialog, names the project and confirms it from inside the dialog.
    triggerWithDialog(form, u"Neues Projekt anlegen"_s, [projects] {
        TNewForm *dialog = projects->newForm();
        shoot(dialog, u"04-newproject"_s);
        dialog->nameEdit()->setText(u"Bäckerei Süd"_s);
        dialog->okButton()->click();
    });
    // Most later steps need an open project, so the walk ends here with exit code 1.
    if (!form.hasOpenProject()) {
        fail(u"no project was created"_s);
        return 1;
    }

    // Adds both shop pages through the add-page dialog, picturing the dialog only for the first.
    for (const QString &address : { web.url(u"/a.html"_s), web.url(u"/b.html"_s) }) {
        triggerWithDialog(form, u"Seite(n) hinzufügen"_s, [spider, address] {
            TAddURLForm *dialog = spider->addUrlForm();
            if (address.endsWith(u"a.html"_s))
                shoot(dialog, u"05-addurl"_s);
            dialog->addressEdit()->setText(address);
            dialog->addPageButton()->click();
        });
    }

    // Contact data is filled before the page tour so its pictures show it.
    form.switchToPage(TMainForm::PageKontaktdaten);
    fillContactData(projects->contactPage());

    shootPages(form, QString());

    form.ribbon()->applicationMenu()->popup(form.mapToGlobal(QPoint(0, 30)));
    settle(300);
    shoot(form.ribbon()->applicationMenu(), u"06-appmenu-project"_s);
    form.ribbon()->applicationMenu()->hide();

    // The activity log, switched on the way a user does it, and its viewer.
    form.command(u"Einstellungen"_s)->trigger();
    // Controls are found by their label; the log box is clicked only when it is unticked, so the
    // log ends up on either way.
    for (QCheckBox *box : form.settingsPage()->findChildren<QCheckBox *>()) {
        if (box->text() == u"Logfile aktivieren"_s && !box->isChecked())
            box->click();
    }
    for (QPushButton *button : form.settingsPage()->findChildren<QPushButton *>()) {
        if (button->text() != u"Logdatei anzeigen"_s)
            continue;
        // A disabled viewer button while the log is on counts as a problem and ends the search.
        if (!button->isEnabled()) {
            fail(u"\"Logdatei anzeigen\" stays disabled with the log on"_s);
            break;
        }
        // Pictures the log viewer from inside its modal loop, then closes it.
        QTimer::singleShot(100, &form, [] {
            QWidget *dialog = nullptr;
            waitFor([&dialog] { return (dialog = openModalDialog()) != nullptr; }, 5000);
            if (!dialog)
                return fail(u"log viewer did not open"_s);
            settle(500);
            shoot(dialog, u"17-logviewer"_s);
            dialog->close();
        });
        button->click();
    }

    shootDialogOf(form, u"Projekt öffnen"_s, u"10-openproject"_s);
    shootDialogOf(form, u"Projekt(e) löschen"_s, u"11-deleteprojects"_s);
    shootDialogOf(form, u"Import/Export"_s, u"12-importexport"_s);
    // The list button opens a second modal window over the add-page dialog; the timer, owned by
    // that dialog, pictures whichever modal window is on top if it is not the dialog itself, then
    // rejects it.
    triggerWithDialog(form, u"Seite(n) hinzufügen"_s, [spider] {
        TAddURLForm *dialog = spider->addUrlForm();
        QTimer::singleShot(600, dialog, [dialog] {
            if (QWidget *list = openModalDialog(); list && list != dialog) {
                shoot(list, u"13-pagelist"_s);
                if (auto *d = qobject_cast<QDialog *>(list))
                    d->reject();
            }
        });
        dialog->addFromListButton()->click();
    });

    // A submission to the two loopback engines only.
    form.switchToPage(TMainForm::PageSuchmaschinen);
    EngineCatalog *catalog = engines->catalog();
    // Only catalog rows whose name starts with Lokal_ stay ticked, so the submission reaches only
    // the loopback engines.
    for (int row = 0; row < catalog->count(); ++row)
        catalog->setChecked(row, catalog->name(row).startsWith(u"Lokal_"_s));
    shoot(&form, u"07-engines-ticked"_s);
    form.switchToPage(TMainForm::PageAnmeldung);
    form.command(u"Alle markieren"_s)->trigger();
    settle(200);
    shoot(&form, u"08-submission-before"_s);
    if (submission) {
        bool ended = false;
        // runEnded sets a local flag that waitFor polls for up to a minute.
        QObject::connect(submission, &SubmissionController::runEnded, &form, [&ended] { ended = true; });
        form.command(u"Erstanmeldung"_s)->trigger();
        if (!waitFor([&] { return ended; }, 60000))
            fail(u"submission run did not end"_s);
        settle(500);
        shoot(&form, u"09-submission-results"_s);
        shootDialogOf(form, u"Anmeldebericht"_s, u"14-submissionreport"_s);
        // The proactive menu is pictured from a timer while the command shows it; the settle gives
        // the command time to return.
        if (QMenu *menu = submission->proactiveMenu()) {
            QTimer::singleShot(600, &form, [menu] {
                shoot(menu, u"15-proactive-menu"_s);
                menu->hide();
            });
            form.command(u"Proaktive Wiederanmeldung"_s)->trigger();
            settle(1200);
        }
    } else {
        fail(u"submission controller missing"_s);
    }

    // A semi-automatic submission to a loopback directory; the shipped consoles stay unticked.
    writeLineFile(paths.projectsFolder() + u"hatemplates/Lokaler Katalog Groß & Klein.haw"_s,
        { u"[URL]"_s,
            web.url(u"/eintrag"_s),
            u""_s,
            u"[FELDER]"_s,
            u"url |KTQURL"_s,
            u"titel |KTQSEITENTITEL"_s,
            u"firma |KTQFIRMA"_s,
            u"mail |KTQMAIL"_s,
            u"beschreibung |KTQLONGDESC"_s });
    if (!form.switchToPage(TMainForm::PageHalbautomatisch))
        fail(u"semi-automatic page not reached"_s);
    {
        SemiAutoGridModel *model = semiAuto->page()->model();
        // Ticks only rows whose name column starts with Lokaler, leaving the shipped entries
        // unticked, then lets the controller refresh its start buttons for the new ticks.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 1).data().toString().startsWith(u"Lokaler"_s))
                model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        }
        semiAuto->updateStartButtons();
        settle(300);
        shoot(&form, u"19-semiauto-ticked"_s);
        // Replaces the browser's normal opening: it is shown as a plain window at a fixed size and
        // waited on for up to twenty seconds until it reports the page filled.
        semiAuto->setBrowserRunner([&form](TFillBrowserForm *browser) {
            bool filled = false;
            QObject::connect(browser, &TFillBrowserForm::pageFilled, browser, [&filled] { filled = true; });
            browser->setWindowState(Qt::WindowNoState);
            browser->resize(1400, 900);
            browser->move(0, 0);
            browser->show();
            if (!waitFor([&filled] { return filled; }, 20000))
                fail(u"the form-filling browser did not fill"_s);
            settle(800);
            shoot(browser, u"20-fillbrowser"_s);
            browser->hide();
        });
        // A question box during the run gets the queued Yes.
        MessageBox::setNextAnswers({ QMessageBox::Yes });
        semiAuto->page()->startButton()->click();
        settle(300);
        shoot(&form, u"21-semiauto-recorded"_s);
        shootDialogOf(form, u"hinzufügen/verwalten"_s, u"28-own-engine"_s);
    }

    // Collecting a site's pages with the spider, and the statistics it leaves on page 0.
    form.switchToPage(TMainForm::PageSeiten);
    // Starts from the shop's root with 5 in the pages field and collects it together with its
    // subpages.
    triggerWithDialog(form, u"Seite(n) hinzufügen"_s, [spider, &web] {
        TAddURLForm *dialog = spider->addUrlForm();
        dialog->addressEdit()->setText(web.url(u"/"_s));
        dialog->pagesEdit()->setText(u"5"_s);
        dialog->addWithSubpagesButton()->click();
    });
    // The crawl's end is taken from mayClose, as in the audit.
    if (!waitFor([&form] { return form.mayClose(); }, 30000))
        fail(u"the crawl did not end"_s);
    settle(800);
    shoot(&form, u"18-pages-collected"_s);

    shootGenerators(form, generators);
    shootSitemap(form, web, paths);
    shootAudit(form, analysis->page(), web);

    // The smaller size repeats the page tour to show the layout at 1024 by 700, with -small in
    // each name.
    form.resize(small);
    settle(500);
    shootPages(form, u"-small"_s);

    // Lists every message the suppressed boxes would have shown, for the reviewer to check.
    const QStringList shown = MessageBox::shownTexts();
    for (const QString &text : shown)
        std::fprintf(stderr, "message shown: %s\n", qUtf8Printable(text));
    std::fprintf(
        stderr, "screenshots: %d pictures in %s, %d problems\n", g_shots, qUtf8Printable(g_outFolder), g_failures);
    // Exit code 0 only when no step counted a problem.
    return g_failures == 0 ? 0 : 1;
}
