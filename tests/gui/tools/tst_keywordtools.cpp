/*
 * Exercises the keyword tools of the main window end to end under QTest. Each test gets a fresh
 * main form over a temporary data root, plus a local HTTP server whose three paths are listed as
 * engines in OpenEngines.ini. The keywords dialog is replaced by a runner that types m_term and
 * returns m_accept, so triggering the multi-search command needs no user. Tests then check the
 * opened browser windows, the request targets the server recorded, the activity log, and the URL
 * handed to QDesktopServices. init builds all of this before every test, and cleanup tears it down
 * afterwards.
 */
#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/datapaths.h"
#include "core/app/programsettings.h"
#include "core/text/linefile.h"
#include "core/workspace/workspace.h"
#include "gui/analysis/analysiscontroller.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/tools/browserform.h"
#include "gui/tools/keywordsform.h"
#include "gui/tools/keywordtoolscontroller.h"
#include "gui/widgets/webbrowser.h"
#include "testhttpserver.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

/// Catches what the program hands to the desktop to open, so nothing leaves the machine.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    // URLs in the order the desktop handler received them.
    QList<QUrl> urls;

public Q_SLOTS:
    // Must stay a slot named openUrl, because setUrlHandler is given this name as a string and
    // calls the slot by it.
    void openUrl(const QUrl &url) { urls.append(url); }
};

class TestKeywordTools final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dialogTexts();
    void multiSearchOpensCascadedWindows();
    void cancelOpensNothing();
    void keywordPageOpensThroughTheDesktop();
    void renderForReview();

private:
    // Returns a copy taken under the lock, so callers never touch m_targets while the server
    // handler appends to it.
    QStringList targets();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TMainForm> m_form;
    AnalysisController *m_analysis = nullptr;
    KeywordToolsController *m_tools = nullptr;
    // Both the server's request handler and the test body lock this to reach m_targets.
    QMutex m_mutex;
    QStringList m_targets; // guarded by m_mutex
    // Read by the dialog runner each time the multi-search command runs; m_accept decides whether
    // the dialog counts as confirmed.
    QString m_term;
    bool m_accept = true;
};

void TestKeywordTools::initTestCase()
{
    MessageBox::setSuppressPlainBoxes(true);
}

QStringList TestKeywordTools::targets()
{
    QMutexLocker lock(&m_mutex);
    return m_targets;
}

void TestKeywordTools::init()
{
    MessageBox::clearShown();
    m_dir = std::make_unique<QTemporaryDir>();
    const DataPaths paths = DataPaths::forRoot(m_dir->path());
    QDir().mkpath(paths.tempFolder);
    QFile noTips(paths.program(u"NoTip.ini"_s));
    QVERIFY(noTips.open(QIODevice::WriteOnly));
    noTips.close();

    {
        QMutexLocker lock(&m_mutex);
        // Cleared before the new server starts, so requests left from an earlier test cannot be
        // counted.
        m_targets.clear();
    }
    m_server = std::make_unique<TestHttpServer>();
    // The pattern matches only the three engine paths. req.target keeps the query string, so
    // recorded targets look like /eins?q=... and can be compared with full paths.
    m_server->server().Get(R"(/(eins|zwei|drei))", [this](const httplib::Request &req, httplib::Response &res) {
        {
            QMutexLocker lock(&m_mutex);
            m_targets.append(QString::fromStdString(req.target));
        }
        res.set_content("<html><body>Ergebnisse</body></html>", "text/html");
    });
    QVERIFY(m_server->start());
    const QString base = m_server->url();
    // Each line is URL|name, with KTQKEYWORD marking where the term goes. The empty line opens no
    // window, so four lines give three windows. The drei line shows that only the first KTQKEYWORD
    // is replaced: its r=KTQKEYWORD is expected verbatim.
    QVERIFY(writeLineFile(paths.program(u"OpenEngines.ini"_s),
        { base + u"/eins?q=KTQKEYWORD|Suchdienst Eins"_s,
            QString(),
            base + u"/zwei?such=KTQKEYWORD&hl=de|Zwei & Söhne"_s,
            base + u"/drei?q=KTQKEYWORD&r=KTQKEYWORD|Drei"_s }));

    m_form = std::make_unique<TMainForm>(paths);
    m_form->setDriveCheck([](const QString &) { return false; });
    m_form->setTerminator([] {});
    m_form->connectionCheck()->setIgnoreUntilExit(true);
    m_form->activityLog()->setActive(true);
    // Both controllers take the form as parent, so they die in cleanup with it. The raw pointers
    // are not valid after m_form.reset().
    m_analysis = AnalysisController::install(m_form->workspace(), m_form.get());
    m_tools = new KeywordToolsController(m_form.get(), m_form.get());
    // Called in place of showing the dialog modally. Returning false should make the command open
    // nothing, as cancelOpensNothing checks.
    m_tools->setDialogRunner([this](TKeywordsForm *dialog) {
        dialog->termEdit()->setText(m_term);
        return m_accept;
    });
    m_form->setWorkPagesVisible(true);
    m_form->show();
}

void TestKeywordTools::cleanup()
{
    // The form goes first so its browser windows are gone before the server stops; the temporary
    // directory goes last.
    m_form.reset();
    m_server.reset();
    m_dir.reset();
}

void TestKeywordTools::dialogTexts()
{
    TKeywordsForm *dialog = m_tools->keywordsForm();
    QCOMPARE(dialog->windowTitle(), u"Suchen (Suchbegriffe)"_s);
    QCOMPARE(dialog->searchTerm(), u"Suchbegriff"_s);
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(u"Multisuche startet mehrere Suchmaschinen mit einem bestimmten Suchbegriff"_s));
    QVERIFY(texts.contains(u"Suchbegriff für die Multisuche"_s));
    QCOMPARE(dialog->helpButton()->text(), u"Hilfe"_s);
    QCOMPARE(dialog->cancelButton()->text(), u"Abbrechen"_s);
    QCOMPARE(dialog->continueButton()->text(), u"Weiter"_s);
    dialog->show();
    dialog->cancelButton()->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    dialog->show();
    dialog->continueButton()->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestKeywordTools::multiSearchOpensCascadedWindows()
{
    m_term = u"Brötchen & Brezeln #1"_s;
    QAction *multi = m_form->command(u"Multisuche"_s);
    QVERIFY(multi && multi->isEnabled());
    multi->trigger();

    const QList<TBrowserForm *> windows = m_tools->browserWindows();
    QCOMPARE(windows.size(), 3);
    // Percent encoding of the UTF-8 term: ö becomes %C3%B6, space %20, & %26 and # %23.
    const QString encoded = u"Br%C3%B6tchen%20%26%20Brezeln%20%231"_s;
    const QStringList names = { u"Suchdienst Eins"_s, u"Zwei & Söhne"_s, u"Drei"_s };
    const QStringList paths = {
        u"/eins?q="_s + encoded, u"/zwei?such="_s + encoded + u"&hl=de"_s, u"/drei?q="_s + encoded + u"&r=KTQKEYWORD"_s
    };
    for (int c = 0; c < 3; ++c) {
        TBrowserForm *window = windows.at(c);
        const QString caption = names.at(c) + u"  Suchbegriff(e): Brötchen & Brezeln #1"_s;
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->statusLine()->text(), caption);
        QCOMPARE(window->secondStatusLine()->text(), QString());
        // Windows cascade in 20-pixel steps from the form: (20,20), (40,40), (60,60).
        QCOMPARE(window->pos(), QPoint(20 * (c + 1), 20 * (c + 1)));
        QCOMPARE(window->size(), QSize(600, 600));
        QCOMPARE(window->addressEdit()->text(), m_server->url() + paths.at(c));
        QVERIFY(window->isVisible());
        QCOMPARE(window->parentWidget(), m_form.get());
    }
    // Each window loads its page: the engines see the term encoded, byte for byte.
    QTRY_COMPARE_WITH_TIMEOUT(targets().size(), 3, 30000);
    QStringList seen = targets();
    // The three pages load in no fixed order, so both lists are sorted before comparing.
    seen.sort();
    QStringList expected = paths;
    expected.sort();
    QCOMPARE(seen, expected);
    QCOMPARE(m_form->activityLog()->entries().last().message, u" Multisearch Tool started"_s);

    windows.at(1)->cancelButton()->click();
    // Cancelling the second window removes it from the controller's list; QTRY allows this to
    // happen after the click returns.
    QTRY_COMPARE(m_tools->browserWindows().size(), 2);
}

void TestKeywordTools::cancelOpensNothing()
{
    m_accept = false;
    m_term = u"egal"_s;
    m_form->command(u"Multisuche"_s)->trigger();
    // Reset right after trigger, because the runner has already been called synchronously by then.
    m_accept = true;
    QVERIFY(m_tools->browserWindows().isEmpty());
    // Gives any stray page load time to reach the server before checking that none arrived.
    QTest::qWait(300);
    QVERIFY(targets().isEmpty());
    for (const LogEntry &entry : m_form->activityLog()->entries())
        QVERIFY(entry.message != u" Multisearch Tool started"_s);
}

void TestKeywordTools::keywordPageOpensThroughTheDesktop()
{
    UrlCatcher catcher;
    // Covering both schemes means no real browser opens whichever scheme the setting uses.
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "openUrl");
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "openUrl");
    // The shipped default is a real page; tests point the setting at a stand-in.
    QCOMPARE(m_form->settings()->keywordSuggestionUrl().host(), u"trends.google.de"_s);
    m_form->settings()->setKeywordSuggestionUrl(QUrl(u"https://127.0.0.1:9/suchbegriffe?land=de"_s));

    QAction *suggest = m_form->command(u"Suchbegriff Vorschlags Tool"_s);
    QVERIFY(suggest && suggest->isEnabled());
    suggest->trigger();
    // Unset right after triggering, before any check can fail and return early, so the handlers
    // never outlive catcher.
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QDesktopServices::unsetUrlHandler(u"http"_s);

    // Exactly one call, with the configured URL passed through unchanged.
    QCOMPARE(catcher.urls, (QList<QUrl> { QUrl(u"https://127.0.0.1:9/suchbegriffe?land=de"_s) }));
    QCOMPARE(m_form->currentPage(), int(TMainForm::PageAnalyse));
    QCOMPARE(m_analysis->page()->analysisKind(), 5);
    QCOMPARE(m_form->activityLog()->entries().last().message, u" Searchsuggestion Tool started"_s);
}

void TestKeywordTools::renderForReview()
{
    // Runs only when this variable names a folder; otherwise the test is skipped.
    const QString folder = qEnvironmentVariable("QUORBIT_REVIEW_SHOTS");
    if (folder.isEmpty())
        QSKIP("set QUORBIT_REVIEW_SHOTS to a folder to keep pictures of the windows");
    TKeywordsForm *dialog = m_tools->keywordsForm();
    dialog->termEdit()->setText(u"Brötchen & Brezeln, Größe XXL"_s);
    dialog->show();
    // Lets the dialog paint before grab, so the picture is not blank.
    QTest::qWait(100);
    QVERIFY(dialog->grab().save(folder + u"/keywords.png"_s));
    dialog->hide();
    m_term = u"Brötchen & Brezeln, Größe XXL"_s;
    m_form->command(u"Multisuche"_s)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(targets().size(), 3, 30000);
    // Waits for the loaded page to render in the window before it is grabbed.
    QTest::qWait(500);
    QVERIFY(m_tools->browserWindows().at(1)->grab().save(folder + u"/multisearch.png"_s));
}

QTEST_MAIN(TestKeywordTools)
#include "tst_keywordtools.moc"
