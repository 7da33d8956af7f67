/*
 * Drives the main window's generator commands under QTest: the meta-tag generator, the robots.txt
 * generator with its preview, hints, saving and blocked-address check, and the connection check
 * that gates the robots command. Each test builds a Fixture, which installs the shipped data into
 * a temporary root, builds the main window and binds a GeneratorsController to it. Commands are
 * triggered by caption through Fixture::run, which queues the test body on the event loop so it
 * runs inside the modal window the command opens. MessageBox records boxes instead of showing
 * them, so tests read shownTexts() and queue answers with setNextAnswers() before the click that
 * asks.
 */
#include "core/app/activitylog.h"
#include "core/app/connectioncheck.h"
#include "core/app/programsettings.h"
#include "core/app/shippeddata.h"
#include "core/generators/metatags.h"
#include "core/text/linefile.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/generators/generatorscontroller.h"
#include "gui/generators/metatagform.h"
#include "gui/generators/readymetatagsform.h"
#include "gui/generators/robotsblockedform.h"
#include "gui/generators/robotsgenerate.h"
#include "testfiles.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Returns the whole content, or an empty array when the file cannot be opened, so a missing file
// just compares unequal to any expected non-empty bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The main window on a fresh data root with the shipped data and the generators bound.
struct Fixture
{
    // Declared first, so it is destroyed last, after the window that reads and writes under it;
    // each fixture starts from an empty root.
    QTemporaryDir dir;
    // Filled in the constructor once dir exists; every path the form and controller use hangs off
    // this root.
    DataPaths paths;
    std::unique_ptr<TMainForm> form;
    // Created in the constructor with the form passed in; the fixture never deletes it itself.
    GeneratorsController *generators = nullptr;

    Fixture()
    {
        // Order matters: the root must exist before shipped data is installed, the data before the
        // form reads it, and the form before the controller binds to it.
        paths = DataPaths::forRoot(dir.path());
        QString error;
        // A failed install returns from the constructor with the test marked failed, before the
        // form is built.
        QVERIFY2(installShippedData(QStringLiteral(QUORBIT_SOURCE_DATA_DIR), paths.programFolder, nullptr, &error),
            qPrintable(error));
        // An empty NoTip.ini is put in the program folder before the form is built, so the form
        // finds it at start-up.
        QVERIFY(writeFileAtomically(paths.program(u"NoTip.ini"_s), QByteArray()));
        form = std::make_unique<TMainForm>(paths);
        // Drive checks always answer false and the terminator does nothing, so nothing the form
        // does can end the test process.
        form->setDriveCheck([](const QString &) { return false; });
        form->setTerminator([] {});
        // Lets commands open without a network probe; robotsNeedsTheConnectionCheck turns this
        // back off to exercise the probe.
        form->connectionCheck()->setIgnoreUntilExit(true);
        // Logging must be active for logMessages() to see the entries the generators write.
        form->activityLog()->setActive(true);
        generators = new GeneratorsController(form.get(), paths);
        form->show();
        // Drops boxes recorded during start-up, so a test's first shownTexts() comparison sees
        // only its own boxes.
        MessageBox::clearShown();
    }

    // Runs the command; `inside` works in the modal window it opens.
    void run(const QString &caption, std::function<void()> inside)
    {
        // The command is found by its visible caption; a missing or disabled action fails the test
        // and returns before anything is triggered.
        QAction *action = form->command(caption);
        QVERIFY(action && action->isEnabled());
        bool ran = false;
        // The zero-delay timer fires only when an event loop spins, which is the modal loop
        // trigger() starts; trigger() returns only after that window closes. If the command opens
        // no modal loop, the timer has not fired when trigger() returns and the QVERIFY below
        // fails.
        QTimer::singleShot(0, form.get(), [&ran, inside] {
            // A failed check returns early; the windows it left open must not hang the test.
            const auto closeDialogs = qScopeGuard([] {
                // Runs on every exit from the lambda, including an early return from a failed
                // check, and rejects each visible dialog so the modal loop ends.
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                        dialog->reject();
                }
            });
            inside();
            ran = true;
        });
        action->trigger();
        // A failing check inside returns from the lambda before ran is set, so the failure also
        // surfaces here in the caller.
        QVERIFY(ran);
    }

    // Only the message text of each entry, in log order; tests match it with contains() or
    // filter().
    QStringList logMessages() const
    {
        QStringList messages;
        for (const LogEntry &entry : form->activityLog()->entries())
            messages << entry.message;
        return messages;
    }
};

} // namespace

// Each slot is one test; every slot but blockedShowsCheckedAddressAndWholeRule builds its own
// Fixture, so no window or file carries over.
class TestGeneratorsGui final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set once for the whole run: plain boxes are recorded and never block a test.
    void initTestCase() { MessageBox::setSuppressPlainBoxes(true); }
    void metaTagGenerator();
    void robotsGenerator();
    void robotsSaving();
    void whatWouldBeBlocked();
    void blockedShowsCheckedAddressAndWholeRule();
    void robotsNeedsTheConnectionCheck();
};

void TestGeneratorsGui::metaTagGenerator()
{
    Fixture f;
    // The generator windows exist before their commands run, so tests can hold pointers and check
    // them after the modal loop ends.
    TMetaTagForm *window = f.generators->metaTagForm();
    // The two text fields have their captions above them: their names come from the captions.
    QStringList named;
    // Only labels with a buddy and one of the two caption prefixes count; the expected list order
    // follows findChildren, description before keywords.
    for (const QLabel *caption : window->findChildren<QLabel *>()) {
        if (caption->buddy()
            && (caption->text().startsWith(u"Beschreibung"_s) || caption->text().startsWith(u"Suchwörter"_s)))
            named << caption->buddy()->accessibleName();
    }
    QCOMPARE(named, (QStringList { u"Beschreibung der Webseite"_s, u"Suchwörter"_s }));
    TReadyMetaTagsForm *result = f.generators->readyMetaTagsForm();
    // The generator keeps its answers in this file in the program folder.
    const QString settingsFile = f.paths.program(u"metatags.met"_s);
    QStringList shownTags;

    f.run(u"Metatag-Generator starten"_s, [&] {
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"MetaTag Generator"_s);
        QCOMPARE(window->titleEdit()->maxLength(), 255);
        QCOMPARE(window->authorEdit()->maxLength(), 100);
        QCOMPARE(window->copyrightEdit()->maxLength(), 150);
        QCOMPARE(window->publisherEdit()->maxLength(), 150);
        QCOMPARE(window->descriptionEdit()->maxLength(), 300);
        QCOMPARE(window->keywordsEdit()->maxLength(), 1000);
        QVERIFY(window->headBox()->isChecked());
        QCOMPARE(window->choiceBox(MetaTagChoice::Topic)->currentText(), u"keine Angaben"_s);
        // The date editor stays hidden until the date box is checked.
        QVERIFY(!window->dateEdit()->isVisible());

        // A missing description stops after the answers were kept.
        window->titleEdit()->setText(u"Bäckerei Süd & Söhne"_s);
        // With a title but no description, generate shows the prompt, yet the file already holds
        // the title: answers are written before the description is checked.
        QTest::mouseClick(window->generateButton(), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts(), QStringList { u"Bitte geben Sie eine Beschreibung ein!"_s });
        // The file is Latin-1 with CRLF. The literal is split after each \x escape because
        // "\xE4ckerei" would read c and e as more hex digits of the escape.
        QVERIFY(fileBytes(settingsFile)
                    .startsWith("[METATTAGS]\r\ntitle=B\xE4"
                                "ckerei S\xFC"
                                "d & S\xF6hne\r\n"));

        window->descriptionEdit()->setText(u"Brot & \"Brötchen\" aus Köln"_s);
        window->keywordsEdit()->setText(u"brot, brötchen"_s);
        // Language index 1 shows up below as content "de" in both the language and DC.Language
        // tags.
        window->choiceBox(MetaTagChoice::Language)->setCurrentIndex(1);
        // Clicking the box reveals the date editor; 5 March 2026 is then written as "2026-03-05".
        window->dateBox()->click();
        QVERIFY(window->dateEdit()->isVisible());
        window->dateEdit()->setDate(QDate(2026, 3, 5));
        // The Dublin Core box adds the DC.Language tag; the XHTML box gives the XHTML doctype and
        // " />" closings checked below.
        window->dublinBox()->click();
        window->xhtmlBox()->click();

        QTimer::singleShot(0, result, [&] {
            QVERIFY(result->isVisible());
            shownTags = result->memo()->toPlainText().split(u'\n');
            // A screen reader finds the pane by its name and reads its text.
            QAccessibleInterface *pane = QAccessible::queryAccessibleInterface(result->memo());
            QVERIFY(pane);
            QCOMPARE(pane->text(QAccessible::Name), u"Erzeugte Metatags"_s);
            QVERIFY(pane->textInterface());
            // Reads the whole text from offset 0 to characterCount() the way a screen reader
            // would.
            QVERIFY(pane->textInterface()->text(0, pane->textInterface()->characterCount()).contains(u"Köln"_s));
            // Nothing is claimed before the copy.
            QVERIFY(!result->infoLabel()->text().contains(u"wurden in die Zwischenablage kopiert"_s));
            // A different value goes in first, so the comparison after the click proves the copy
            // button wrote the clipboard.
            QGuiApplication::clipboard()->setText(u"vorher"_s);
            QTest::mouseClick(result->copyButton(), Qt::LeftButton);
            QCOMPARE(QGuiApplication::clipboard()->text(), result->memo()->toPlainText());
            QCOMPARE(result->infoLabel()->text(), u"Die fertigen MetaTags wurden in die Zwischenablage kopiert"_s);
            QCOMPARE(MessageBox::shownTexts().last(), u"Die MetaTags wurden in Ihr Clipboard kopiert!"_s);
            QTest::mouseClick(result->closeButton(), Qt::LeftButton);
        });
        // Returns only after the result window is closed by the queued body; the generator window
        // is then closed, ending run's modal loop.
        QTest::mouseClick(window->generateButton(), Qt::LeftButton);
        QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    });

    // Checked after run returns, on the lines captured inside the result window.
    QCOMPARE(shownTags.first(),
        u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"_s);
    QVERIFY(
        shownTags.contains(u"<meta name=\"description\" content=\"Brot &amp; &quot;Brötchen&quot; aus Köln\" />"_s));
    QVERIFY(shownTags.contains(u"<meta name=\"date\" content=\"2026-03-05\" />"_s));
    QVERIFY(shownTags.contains(u"<meta name=\"language\" content=\"de\" />"_s));
    QVERIFY(shownTags.contains(u"<meta name=\"DC.Language\" content=\"de\" />"_s));
    // Topic left at "keine Angaben" yields no page-topic tag at all.
    QVERIFY(shownTags.filter(u"page-topic"_s).isEmpty());
    QCOMPARE(shownTags.last(), u"</head>"_s);
    // Log messages start with a space before the text.
    QVERIFY(f.logMessages().contains(u" Metatags created for Bäckerei Süd & Söhne"_s));

    // The answers come back when the window opens again; the two unstored boxes do not.
    f.run(u"Metatag-Generator starten"_s, [&] {
        QCOMPARE(window->titleEdit()->text(), u"Bäckerei Süd & Söhne"_s);
        QCOMPARE(window->keywordsEdit()->text(), u"brot, brötchen"_s);
        QCOMPARE(window->choiceBox(MetaTagChoice::Language)->currentIndex(), 1);
        QVERIFY(window->dateBox()->isChecked());
        QVERIFY(window->dateEdit()->isVisible());
        QCOMPARE(window->dateEdit()->date(), QDate(2026, 3, 5));
        QVERIFY(window->dublinBox()->isChecked());
        // Rejecting closes the window without generating, so the file keeps the first run's
        // answers.
        window->reject();
    });
}

void TestGeneratorsGui::robotsGenerator()
{
    Fixture f;
    TRobotsgenerate *window = f.generators->robotsForm();
    f.run(u"robots.txt Generator"_s, [&] {
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"Robots.txt-Generator"_s);
        // Opens narrow with the preview hidden; ">" means the toggle would widen it.
        QCOMPARE(window->width(), TRobotsgenerate::NarrowWidth);
        QVERIFY(!window->preview()->isVisible());
        QCOMPARE(window->toggleButton()->text(), u">"_s);
        // Defaults: a header, two blank lines, then a catch-all group with an empty Disallow and
        // two default directories. The widget text has no trailing newline.
        QCOMPARE(window->preview()->toPlainText(),
            u"# robots.txt generiert mit Quorbit - Pro\n\n\nUser-agent: *\nDisallow:\nDisallow: /cgi-bin/\n"
            u"Disallow: /stats/"_s);

        // The preview button widens to WideWidth and shows the preview; the toggle then flips
        // between the two widths and its caption between "<" and ">".
        QTest::mouseClick(window->previewButton(), Qt::LeftButton);
        QCOMPARE(window->width(), TRobotsgenerate::WideWidth);
        QVERIFY(window->preview()->isVisible());
        QCOMPARE(window->toggleButton()->text(), u"<"_s);
        QTest::mouseClick(window->toggleButton(), Qt::LeftButton);
        QCOMPARE(window->width(), TRobotsgenerate::NarrowWidth);
        QVERIFY(!window->preview()->isVisible());
        QTest::mouseClick(window->toggleButton(), Qt::LeftButton);
        QVERIFY(window->preview()->isVisible());

        // Index 1 of a crawler box gives that agent an empty Disallow, index 2 gives "Disallow:
        // /", as the expected text shows for the first and fifth boxes.
        window->crawlerBox(0)->setCurrentIndex(1);
        window->crawlerBox(4)->setCurrentIndex(2);
        // The preset box is found by agent name; null would mean no such preset.
        QComboBox *gpt = window->presetBox(u"GPTBot"_s);
        QVERIFY(gpt);
        gpt->setCurrentIndex(2);
        // Default index 1 turns the catch-all into "Disallow: /"; delay index 2 gives
        // "Crawl-delay: 10".
        window->defaultBox()->setCurrentIndex(1);
        window->crawlDelayBox()->setCurrentIndex(2);
        // A path without a leading slash is written as typed; the sitemap address is trimmed of
        // its surrounding spaces.
        window->directoryEdit(2)->setText(u"privat/"_s);
        window->sitemapEdit()->setText(u"  https://www.bäckerei-süd.de/sitemap.xml "_s);
        QCOMPARE(window->preview()->toPlainText(),
            u"# robots.txt generiert mit Quorbit - Pro\n\nUser-agent: Googlebot\nDisallow:\n"
            u"User-agent: baiduspider\nDisallow: /\nUser-agent: GPTBot\nDisallow: /\n\nUser-agent: *\n"
            u"Disallow: /\nCrawl-delay: 10\nDisallow: /cgi-bin/\nDisallow: /stats/\nDisallow: privat/\n"
            u"Sitemap: https://www.bäckerei-süd.de/sitemap.xml"_s);

        // The protocol check speaks up beside the text.
        QStringList hints;
        // hintList holds the protocol check's messages beside the preview.
        for (int i = 0; i < window->hintList()->count(); ++i)
            hints << window->hintList()->item(i)->text();
        // Line numbers count preview lines: header 1, blank 2, three named groups on 3 to 8, blank
        // 9, catch-all on 10 to 14, "privat/" on 15 and the Sitemap line on 16.
        QVERIFY(!hints.filter(u"Zeile 15: der Pfad „privat/“ beginnt nicht mit „/“"_s).isEmpty());
        // A host name outside ASCII wants its "xn--" form, not percent-encoding.
        const QString ace = QString::fromLatin1(QUrl::toAce(u"www.bäckerei-süd.de"_s));
        // On failure the message prints every hint, to show what was produced instead.
        QVERIFY2(!hints
                      .filter(u"Zeile 16: der Rechnername „www.bäckerei-süd.de“ enthält Zeichen außerhalb von ASCII. "
                              u"In einer Adresse steht er in seiner ASCII-Form: schreiben Sie „"_s
                          + ace + u"“."_s)
                      .isEmpty(),
            qPrintable(hints.join(u'\n')));

        QTest::mouseClick(window->helpButton(), Qt::LeftButton);
        // The help text is long; only its first sentence is compared.
        QVERIFY(MessageBox::shownTexts().last().startsWith(
            u"Die robots.txt ist eine sehr einfache Textdatei, die im Root-Verzeichnis Ihres Webspaces abgelegt wird."_s));
        QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    });
    // The close button hid the window, which is what ended run's modal loop.
    QVERIFY(!window->isVisible());
}

void TestGeneratorsGui::robotsSaving()
{
    Fixture f;
    TRobotsgenerate *window = f.generators->robotsForm();
    const QString target = f.paths.documentsFolder + u"robots.txt"_s;
    QString suggested;
    QString answer = target;
    // The chooser stub records the suggested path and returns answer; an empty answer acts like a
    // cancelled dialog.
    window->setFileChooser([&](QWidget *, const QString &start) {
        suggested = start;
        return answer;
    });
    // The saved file has CRLF line ends and ends with a line break, unlike the preview text.
    const QByteArray initial = "# robots.txt generiert mit Quorbit - Pro\r\n\r\n\r\nUser-agent: *\r\nDisallow:\r\n"
                               "Disallow: /cgi-bin/\r\nDisallow: /stats/\r\n";
    const QString success = u"robots.txt Datei wurde erzeugt!"_s;

    f.run(u"robots.txt Generator"_s, [&] {
        // A new file.
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        QCOMPARE(suggested, target);
        QCOMPARE(fileBytes(target), initial);
        QCOMPARE(MessageBox::shownTexts(), QStringList { success });

        // Existing file, overwrite declined: untouched, no success.
        window->directoryEdit(0)->setText(u"/bücher/"_s);
        MessageBox::clearShown();
        MessageBox::setNextAnswers({ QMessageBox::No });
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        // Zero pending answers proves exactly one question was asked and answered.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
        QCOMPARE(fileBytes(target), initial);
        QCOMPARE(MessageBox::shownTexts(), QStringList { u"Datei besteht bereits, wollen Sie diese überschreiben?"_s });

        // Overwrite accepted.
        MessageBox::clearShown();
        MessageBox::setNextAnswers({ QMessageBox::Yes });
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        // The new directory replaced "/cgi-bin/" in front of "/stats/", written in Latin-1; the
        // literal is split after the escape for the same reason as above.
        QVERIFY(fileBytes(target).contains("Disallow: /b\xFC"
                                           "cher/\r\nDisallow: /stats/\r\n"));
        QCOMPARE(MessageBox::shownTexts().last(), success);

        // Cancelled dialog: nothing happens.
        MessageBox::clearShown();
        // An empty chooser answer stops the save: no box, no file, no log entry.
        answer.clear();
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        QVERIFY(MessageBox::shownTexts().isEmpty());

        // A file that cannot be written says so and claims no success.
        answer = f.paths.documentsFolder + u"fehlt/robots.txt"_s;
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        QCOMPARE(MessageBox::shownTexts().size(), 1);
        QVERIFY(MessageBox::shownTexts().first().contains(u"konnte nicht gespeichert werden"_s));
        window->reject();
    });
    // Only the new file and the accepted overwrite succeeded, so two entries; the logged path uses
    // native separators.
    QStringList saved = f.logMessages().filter(u"Robots.txt saved as"_s);
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.first(), u" Robots.txt saved as "_s + QDir::toNativeSeparators(target));
}

void TestGeneratorsGui::whatWouldBeBlocked()
{
    Fixture f;
    const QString folder = f.paths.projectsFolder() + u"Project_0001/"_s;
    QVERIFY(QDir().mkpath(folder));
    // Each line is "date | address | flag"; under the default rules only the cgi-bin and stats
    // addresses fall under a Disallow.
    QVERIFY(writeLineFile(folder + u"General.ser"_s,
        { u"00.00.00 | https://www.bäckerei-süd.de/ | FALSE"_s,
            u"00.00.00 | https://www.bäckerei-süd.de/cgi-bin/suche?q=brot+%26+butter | TRUE"_s,
            u"01.02.26 | https://www.bäckerei-süd.de/stats/ | FALSE"_s,
            u"00.00.00 | https://www.bäckerei-süd.de/brötchen.html | FALSE"_s }));
    // Making this the current project gives the blocked check its address list and enables its
    // button.
    f.form->setCurrentProject(u"Project_0001"_s, u"Bäckerei Süd"_s);

    TRobotsgenerate *window = f.generators->robotsForm();
    TRobotsBlockedForm *check = window->blockedForm();
    QStringList forStar;
    QStringList forGpt;
    f.run(u"robots.txt Generator"_s, [&] {
        // Preset index 2 blocks everything for that agent.
        window->presetBox(u"GPTBot"_s)->setCurrentIndex(2);
        // The blocked form is modal; queued before openBlockedCheck, this body runs inside its
        // loop.
        QTimer::singleShot(0, check, [&] {
            QVERIFY(check->isVisible());
            QCOMPARE(check->addressMemo()->toPlainText().split(u'\n').size(), 4);
            // For "*" only blocked addresses are listed, in input order; AddressRole keeps each
            // address as checked.
            check->agentBox()->setCurrentText(u"*"_s);
            QTest::mouseClick(check->checkButton(), Qt::LeftButton);
            for (int i = 0; i < check->resultList()->topLevelItemCount(); ++i)
                forStar << check->resultList()->topLevelItem(i)->data(0, TRobotsBlockedForm::AddressRole).toString();
            QCOMPARE(check->summaryLabel()->text(), u"2 von 4 Adressen würden für \"*\" blockiert."_s);
            QCOMPARE(check->resultList()->topLevelItem(1)->text(0), u"https://www.bäckerei-süd.de/stats/"_s);
            // The generated text is header, blank, the preset group on 3 and 4, blank, catch-all
            // on 6 and 7, then "/cgi-bin/" on 8 and "/stats/" on 9.
            QCOMPARE(check->resultList()->topLevelItem(1)->text(1), u"Zeile 9: Disallow: /stats/"_s);
            // Lowercase still matches the preset's group, so all four addresses come back blocked,
            // not the catch-all's two.
            check->agentBox()->setCurrentText(u"gptbot"_s);
            QTest::mouseClick(check->checkButton(), Qt::LeftButton);
            for (int i = 0; i < check->resultList()->topLevelItemCount(); ++i)
                forGpt << check->resultList()->topLevelItem(i)->data(0, TRobotsBlockedForm::AddressRole).toString();
            QTest::mouseClick(check->closeButton(), Qt::LeftButton);
        });
        // Enabled only because the project has addresses to check.
        QVERIFY(window->blockedButton()->isEnabled());
        window->openBlockedCheck();
        window->reject();
    });
    QCOMPARE(forStar,
        (QStringList { u"https://www.bäckerei-süd.de/cgi-bin/suche?q=brot+%26+butter"_s,
            u"https://www.bäckerei-süd.de/stats/"_s }));
    QCOMPARE(forGpt.size(), 4);
}

// Lines without a scheme are checked as addresses, and the list says which address that was;
// a long address gives way before the rule does.
void TestGeneratorsGui::blockedShowsCheckedAddressAndWholeRule()
{
    // Built alone with no fixture: prepare() takes the robots text, the agents to offer and the
    // addresses to check.
    TRobotsBlockedForm check;
    // 300 extra characters make the address column far wider than the view.
    const QString longPage = u"https://www.bäckerei-süd.de/privat/"_s + QString(300, u'x') + u".html"_s;
    check.prepare(u"User-agent: *\nDisallow: /privat/\n"_s,
        { u"*"_s },
        { u"www.bäckerei-süd.de/privat/x.html"_s, u"bäckerei-süd.de"_s, longPage });
    check.show();
    QVERIFY(QTest::qWaitForWindowExposed(&check));
    check.check();
    QTreeWidget *result = check.resultList();
    QCOMPARE(result->topLevelItemCount(), 2);
    QCOMPARE(result->topLevelItem(0)->text(0), u"http://www.bäckerei-süd.de/privat/x.html"_s);
    QCOMPARE(result->topLevelItem(0)->data(0, TRobotsBlockedForm::AddressRole).toString(),
        u"www.bäckerei-süd.de/privat/x.html"_s);
    QCOMPARE(result->topLevelItem(1)->text(1), u"Zeile 2: Disallow: /privat/"_s);
    // Two inputs lacked a scheme: the blocked one and the bare host.
    QCOMPARE(check.summaryLabel()->text(),
        u"2 von 3 Adressen würden für \"*\" blockiert. 2 Adresse(n) ohne http:// oder https:// wurden als "
        u"http://… geprüft."_s);
    // The rule column must end inside the viewport and still be as wide as its text, so the long
    // address column is the one that narrows.
    const QRect rule = result->visualItemRect(result->topLevelItem(1));
    QVERIFY(rule.isValid());
    QVERIFY(
        result->header()->sectionViewportPosition(1) + result->header()->sectionSize(1) <= result->viewport()->width());
    QVERIFY(
        result->header()->sectionSize(1) >= result->fontMetrics().horizontalAdvance(u"Zeile 2: Disallow: /privat/"_s));
}

void TestGeneratorsGui::robotsNeedsTheConnectionCheck()
{
    Fixture f;
    // A probe address on a refusing loopback port: the check fails and asks; "Abbrechen".
    const RefusingPort refusing;
    f.form->settings()->setConnectionProbeUrl(QUrl(refusing.url(u"/"_s)));
    // Turning both off leaves the probe alone to decide.
    f.form->connectionCheck()->setIgnoreUntilExit(false);
    f.form->connectionCheck()->setUseSystemStatus(false);
    // The answer is queued for the question asked after the failed probe; the expected cancel
    // message below shows how it is taken.
    MessageBox::setNextAnswers({ 3 });
    // Should the window open after all, it is noted and closed so the test goes on.
    bool opened = false;
    // Polls every 20 ms while trigger() runs, since a window opened by mistake would otherwise
    // block the test in its modal loop.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (f.generators->robotsForm()->isVisible()) {
            opened = true;
            f.generators->robotsForm()->reject();
        }
    });
    watch.start(20);
    f.form->command(u"robots.txt Generator"_s)->trigger();
    watch.stop();
    // Zero pending answers proves the failure question was asked.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    QVERIFY(MessageBox::shownTexts().contains(u"Sie haben die Operation abgebrochen!"_s));
    QVERIFY(!opened);
    QVERIFY(!f.generators->robotsForm()->isVisible());
}

// Creates the QApplication the widgets need and runs every slot.
QTEST_MAIN(TestGeneratorsGui)
#include "tst_generatorsgui.moc"
