/*
 * Runs the main window with a ProjectController installed, through its menu commands, dialogs and
 * contact page, on a temporary data root for each test. init puts an empty NoTip.ini and an empty
 * search-engine template into that root. It also sets MessageBox to record the texts it is asked
 * to show, and stubs the terminator and the drive check. Modal dialogs are handled by a zero-delay
 * single-shot timer that is queued before the command is triggered, so its lambda runs inside the
 * dialog's own event loop. Questions are answered ahead of time with MessageBox::setNextAnswers,
 * and the tests then compare MessageBox::shownTexts. Project folders are numbered Project_0001
 * upward in the order they are created.
 */
#include "../../core/projects/folderlock.h"
#include "core/app/activitylog.h"
#include "core/app/recentprojects.h"
#include "core/projects/backup.h"
#include "core/projects/currentproject.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/projects/contactpage.h"
#include "gui/projects/importform.h"
#include "gui/projects/newform.h"
#include "gui/projects/openform.h"
#include "gui/projects/projectcontroller.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// What a user types into each edit, and the value the program makes of it.
struct Typed
{
    // The contact field that the row fills.
    ContactField field;
    // The keystrokes sent into the editor; a "\n" becomes a Return key.
    QString text;
    // The value the test expects in the project after typing and after saving.
    QString value;
    /// What the editor shows when the project is opened again; the stored value unless said.
    QString shown = value;
};

// Rows that give only three values take shown from value. The two semi-automatic texts store their
// line breaks as "~" but show them as "\n" again. Examples: " Jörg " is stored trimmed as "Jörg",
// "salz&pfeffer" is stored as "salzundpfeffer", and the three-line long description is stored on
// one line.
QList<Typed> typedContact()
{
    return {
        { ContactField::LastName, u"Müller-Lüdenscheidt"_s, u"Müller-Lüdenscheidt"_s },
        { ContactField::FirstName, u" Jörg "_s, u"Jörg"_s },
        { ContactField::Password, u"salz&pfeffer"_s, u"salzundpfeffer"_s },
        { ContactField::Email, u"info@bäckerei-süd.de"_s, u"info@bäckerei-süd.de"_s },
        { ContactField::Street, u"Hauptstraße 5"_s, u"Hauptstraße 5"_s },
        { ContactField::Postcode, u"50667"_s, u"50667"_s },
        { ContactField::Town, u"Köln"_s, u"Köln"_s },
        { ContactField::Telephone, u"+49 221 12345"_s, u"+49 221 12345"_s },
        { ContactField::Company, u"Sonne & Söhne"_s, u"Sonne & Söhne"_s },
        { ContactField::Fax, u"+49 221 12346"_s, u"+49 221 12346"_s },
        { ContactField::Country, u"Deutschland"_s, u"Deutschland"_s },
        { ContactField::PageTitle, u"Brot & Brötchen"_s, u"Brot und Brötchen"_s },
        { ContactField::ShortDescription, u"Frisch & lecker"_s, u"Frisch und lecker"_s },
        { ContactField::LongDescription,
            u"erste Zeile\n zweite Zeile \ndritte"_s,
            u"erste Zeile zweite Zeile dritte"_s },
        { ContactField::Keywords, u"brot, brötchen, \"kuchen\""_s, u"brot, brötchen, \"kuchen\""_s },
        { ContactField::ExtendedDescription,
            u"Absatz eins\nAbsatz zwei"_s,
            u"Absatz eins~Absatz zwei"_s,
            u"Absatz eins\nAbsatz zwei"_s },
        { ContactField::TextPool, u"a/b\\c\nÄÖÜ ß"_s, u"a/b\\c~ÄÖÜ ß"_s, u"a/b\\c\nÄÖÜ ß"_s },
    };
}

// QTest::keyClicks takes ASCII only; umlauts arrive as key events that carry their text.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick and so get key codes for "&", "\\" and "/"; all
        // other characters are sent as text-only events.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Pictures of the windows for review, when a folder for them is named.
void saveShot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUORBIT_SCREENSHOT_DIR");
    // With the variable unset or empty, no picture is saved.
    if (!folder.isEmpty())
        widget->grab().save(folder + u'/' + name + u".png"_s);
}

void typeInto(QWidget *editor, const QString &text)
{
    editor->setFocus();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->clear();
        // "a\nb" becomes "a", Return, "b"; no Return follows the last line, and an empty text
        // still clears the memo.
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            typeText(memo, lines.at(i));
        }
    } else {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        edit->clear();
        typeText(edit, text);
    }
}

} // namespace

class TestProjectsGui : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void createFillReopen();
    void emptyNameKeepsDialogOpen();
    void incompleteContactDataStaysOnPage1();
    void deleteAsksPerProject();
    void openWithoutProjects();
    void importFromOtherProjectKeepsTilde();
    void backupRoundTrip();
    void logsProjectEvents();
    void deleteFailureKeepsProject();
    void saveWithoutProjectSaysSo();
    void indexNowKeyIsGeneratedBesideThePassword();
    void badIndexNowKeyIsKeptAndExplained_data();
    void badIndexNowKeyIsKeptAndExplained();

private:
    void createProject(const QString &name);

    std::unique_ptr<QTemporaryDir> m_root;
    DataPaths m_paths;
    std::unique_ptr<TMainForm> m_form;
    ProjectController *m_controller = nullptr;
};

void TestProjectsGui::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QFile noTips(m_root->path() + u"/NoTip.ini"_s);
    QVERIFY(noTips.open(QIODevice::WriteOnly));
    noTips.close();
    m_paths = DataPaths::forRoot(m_root->path());
    // projectsFolder() ends with a separator, because "Templates" and later "Project_0001" are
    // appended to it directly.
    QDir().mkpath(m_paths.projectsFolder() + u"Templates"_s);
    // The new project in createFillReopen is expected to get a Suchmaschine.ser, and
    // backupRoundTrip expects this template to survive a full restore.
    QFile engine(m_paths.projectsFolder() + u"Templates/Suchmaschine.ini"_s);
    QVERIFY(engine.open(QIODevice::WriteOnly));
    engine.close();
    MessageBox::setSuppressPlainBoxes(true);
    MessageBox::clearShown();
    m_form = std::make_unique<TMainForm>(m_paths);
    // A do-nothing terminator and a drive check that always answers false keep the tests
    // independent of the machine.
    m_form->setTerminator([] {});
    m_form->setDriveCheck([](const QString &) { return false; });
    m_controller = new ProjectController(m_form->workspace());
    m_controller->install(m_form.get());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestProjectsGui::cleanup()
{
    m_form.reset();
    MessageBox::setNextAnswers({});
}

void TestProjectsGui::createProject(const QString &name)
{
    // Queued before the trigger: the command opens the modal dialog, whose event loop runs this
    // lambda, and Return in the name field ends the dialog. A failing QVERIFY here leaves only the
    // lambda, not the test.
    QTimer::singleShot(0, this, [this, name] {
        TNewForm *dialog = m_controller->newForm();
        QVERIFY(dialog->isVisible());
        typeText(dialog->nameEdit(), name);
        QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
    });
    m_form->command(u"Neues Projekt anlegen"_s)->trigger();
}

void TestProjectsGui::createFillReopen()
{
    const QString name = u"Bäckerei \"Süd\" / Nord"_s;
    createProject(name);
    // The first project in an empty store gets Project_0001.
    QCOMPARE(m_form->currentProjectFolder(), u"Project_0001"_s);
    QCOMPARE(m_form->currentProjectName(), name);
    QVERIFY(m_form->windowTitle().endsWith(u" : "_s + name));
    QCOMPARE(m_form->currentPage(), int(TMainForm::PageSeiten));
    QVERIFY(m_form->workPagesVisible());
    QCOMPARE(m_form->recentProjects()->entries().value(0), name);
    QVERIFY(QFile::exists(m_paths.projectsFolder() + u"Project_0001/Suchmaschine.ser"_s));
    QCOMPARE(m_controller->currentProject()->address(), u"http://www."_s);

    QVERIFY(m_form->switchToPage(TMainForm::PageKontaktdaten));
    ContactPage *page = m_controller->contactPage();
    QVERIFY(page->isVisible());
    QVERIFY(page->readFromPageButton()->isVisible());
    QVERIFY(!page->readFromPageButton()->isEnabled());
    const QList<Typed> typed = typedContact();
    for (const Typed &t : typed)
        typeInto(page->editor(t.field), t.text);
    // The click lands 5 pixels from the left edge at mid-height, on the check box itself rather
    // than on its label.
    QTest::mouseClick(page->pageDataCheck(), Qt::LeftButton, {}, QPoint(5, page->pageDataCheck()->height() / 2));
    QVERIFY(m_controller->currentProject()->contact().useOwnPageData());
    for (const Typed &t : typed)
        QCOMPARE(m_controller->currentProject()->contact().value(t.field), t.value);
    saveShot(m_form.get(), u"contactpage"_s);
    // The edit keeps the "&", the value says "und".
    QCOMPARE(page->editorText(ContactField::ShortDescription), u"Frisch & lecker"_s);

    // Leaving the page saves the project; the submission pages accept the complete data.
    QVERIFY(m_form->switchToPage(TMainForm::PageSuchmaschinen));
    // Loading from the store, not from the controller, proves that switching the page wrote the
    // project to disk.
    const std::optional<Project> saved = m_controller->store().LoadProject(u"Project_0001"_s);
    QVERIFY(saved);
    QCOMPARE(saved->name, name);
    for (const Typed &t : typed)
        QCOMPARE(saved->contact.value(t.field), t.value);

    createProject(u"Zweites"_s);
    QCOMPARE(m_form->currentProjectFolder(), u"Project_0002"_s);
    // The new, empty project empties the editors as well.
    QCOMPARE(page->editorText(ContactField::LastName), QString());

    QTimer::singleShot(0, this, [this] {
        TOpenForm *dialog = m_controller->openForm();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->list()->topLevelItemCount(), 2);
        // "süd" matches "Bäckerei \"Süd\" / Nord" without regard to case, and Return in the search
        // edit picks that row before the action button is clicked.
        typeText(dialog->searchEdit(), u"süd"_s);
        QTest::keyClick(dialog->searchEdit(), Qt::Key_Return);
        QCOMPARE(dialog->selectedProjects().value(0).folder, u"Project_0001"_s);
        saveShot(dialog, u"openform"_s);
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    });
    m_form->command(u"Projekt öffnen"_s)->trigger();
    QCOMPARE(m_form->currentProjectFolder(), u"Project_0001"_s);
    // The reopened project stays on the page that was showing before.
    QCOMPARE(m_form->currentPage(), int(TMainForm::PageSuchmaschinen));
    // Recent projects are listed with the most recently opened one first.
    QCOMPARE(m_form->recentProjects()->entries(), (QStringList { name, u"Zweites"_s }));
    QCOMPARE(page->projectNameEdit()->text(), name);
    QVERIFY(page->pageDataCheck()->isChecked());
    for (const Typed &t : typed) {
        // Shown again as stored: trimmed, "und" for "&", the long description on one line,
        // the semi-automatic texts with their line breaks.
        QCOMPARE(page->editorText(t.field), t.shown);
    }
    QCOMPARE(page->editorText(ContactField::ExtendedDescription), u"Absatz eins\nAbsatz zwei"_s);
}

void TestProjectsGui::emptyNameKeepsDialogOpen()
{
    QTimer::singleShot(0, this, [this] {
        TNewForm *dialog = m_controller->newForm();
        // Blanks only: the name counts as empty, so OK shows the message and leaves the dialog
        // open.
        QTest::keyClicks(dialog->nameEdit(), u"   "_s);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(MessageBox::shownTexts().value(0), u"Bitte geben Sie einen Namen für das neue Projekt ein!"_s);
        // The dialog is rejected so that the command returns and the test can go on.
        dialog->reject();
    });
    m_form->command(u"Neues Projekt anlegen"_s)->trigger();
    QVERIFY(!m_form->hasOpenProject());
    QVERIFY(!QFileInfo::exists(m_paths.projectsFolder() + u"Project_0001"_s));
}

void TestProjectsGui::incompleteContactDataStaysOnPage1()
{
    createProject(u"Leer"_s);
    MessageBox::clearShown();
    // The refused switch leaves the window on the contact page. The message lists the missing
    // fields between a fixed head and tail, from "Name oder Firma" to "Telefon".
    QVERIFY(!m_form->switchToPage(TMainForm::PageAnmeldung));
    QCOMPARE(m_form->currentPage(), int(TMainForm::PageKontaktdaten));
    const QString text = MessageBox::shownTexts().value(0);
    QVERIFY2(
        text.startsWith(u"Sie haben folgende Felder noch nicht oder fehlerhaft ausgefüllt!\n\nName oder Firma\n"_s),
        qPrintable(text));
    QVERIFY(text.endsWith(u"Telefon\n\nBitte korrigieren Sie diese!"_s));
}

void TestProjectsGui::deleteAsksPerProject()
{
    createProject(u"Erstes"_s);
    createProject(u"Zweites"_s);
    QCOMPARE(m_form->recentProjects()->entries(), (QStringList { u"Zweites"_s, u"Erstes"_s }));
    MessageBox::clearShown();
    // The answers are used in order: Yes deletes the first project, No keeps the second.
    MessageBox::setNextAnswers({ QMessageBox::Yes, QMessageBox::No });
    QTimer::singleShot(0, this, [this] {
        TOpenForm *dialog = m_controller->openForm();
        QCOMPARE(dialog->actionButton()->text(), u"Löschen"_s);
        // In delete mode the dialog has no search field.
        QVERIFY(!dialog->searchEdit()->isVisible());
        dialog->list()->selectAll();
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    });
    m_form->command(u"Projekt(e) löschen"_s)->trigger();
    QCOMPARE(MessageBox::shownTexts(),
        (QStringList { u"Wollen Sie das Projekt \"Project_0001 Erstes\" wirklich löschen?"_s,
            u"Wollen Sie das Projekt \"Project_0002 Zweites\" wirklich löschen?"_s }));
    QVERIFY(!QFileInfo::exists(m_paths.projectsFolder() + u"Project_0001"_s));
    QVERIFY(QFileInfo::exists(m_paths.projectsFolder() + u"Project_0002/Project.ini"_s));
    QCOMPARE(m_form->recentProjects()->entries(), QStringList { u"Zweites"_s });
    // The test expects no open project after the delete, although Zweites, the project that was
    // open, was kept.
    QVERIFY(!m_form->hasOpenProject());
    QVERIFY(!m_form->workPagesVisible());
    QVERIFY(m_form->windowTitle() == u"Quorbit"_s);
}

void TestProjectsGui::openWithoutProjects()
{
    // With no projects at all, neither command opens a dialog; each shows its own message, so no
    // timer is queued.
    m_form->command(u"Projekt öffnen"_s)->trigger();
    m_form->command(u"Projekt(e) löschen"_s)->trigger();
    QCOMPARE(MessageBox::shownTexts(),
        (QStringList { u"Kein Projekt vorhanden! Bitte erstellen Sie zuerst ein neues Projekt!"_s,
            u"Kein Projekt vorhanden! Bitte legen Sie zuerst ein Projekt an!"_s }));
}

void TestProjectsGui::importFromOtherProjectKeepsTilde()
{
    Project other;
    other.name = u"Vorlage"_s;
    // The "~" is stored as it is, in order to see how the import treats it.
    other.contact.setValue(ContactField::ExtendedDescription, u"eins~zwei"_s);
    other.contact.setValue(ContactField::Town, u"Bonn"_s);
    QVERIFY(m_controller->store().SaveProject(u"Project_0001"_s, other));
    createProject(u"Neu"_s);
    QVERIFY(m_form->switchToPage(TMainForm::PageKontaktdaten));
    ContactPage *page = m_controller->contactPage();
    // The import list also offers the current project's own folder.
    QCOMPARE(page->importFolders(), (QStringList { u"Project_0001"_s, u"Project_0002"_s }));
    page->importCombo()->setCurrentIndex(0);
    MessageBox::setNextAnswers({ QMessageBox::Ok });
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    // After an import the tilde stays a tilde in the editor, whereas a reopened project shows its
    // stored "~" as a line break.
    QCOMPARE(page->editorText(ContactField::ExtendedDescription), u"eins~zwei"_s);
    QCOMPARE(page->editorText(ContactField::Town), u"Bonn"_s);
    QCOMPARE(m_controller->currentProject()->name(), u"Neu"_s);

    MessageBox::setNextAnswers({ QMessageBox::Yes });
    page->setEditorText(ContactField::Street, u"Königsallee"_s);
    // With Yes, the conversion turns "ö" into "oe" in both the editor and the project.
    QTest::mouseClick(page->convertButton(), Qt::LeftButton);
    QCOMPARE(page->editorText(ContactField::Street), u"Koenigsallee"_s);
    QCOMPARE(m_controller->currentProject()->contact().value(ContactField::Street), u"Koenigsallee"_s);
}

void TestProjectsGui::indexNowKeyIsGeneratedBesideThePassword()
{
    createProject(u"Bäckerei & Söhne"_s);
    QVERIFY(m_form->switchToPage(TMainForm::PageKontaktdaten));
    ContactPage *page = m_controller->contactPage();
    QPushButton *button = page->generateKeyButton();
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), u"Schlüssel erzeugen"_s);
    QVERIFY(page->editor(ContactField::IndexNowKey)->isVisible());
    typeInto(page->editor(ContactField::Password), u"geheim"_s);

    QTest::mouseClick(button, Qt::LeftButton);
    const QString key = page->editorText(ContactField::IndexNowKey);
    // The generated key is 32 lowercase hexadecimal characters.
    QVERIFY2(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(key).hasMatch(), qPrintable(key));
    QCOMPARE(m_controller->currentProject()->contact().value(ContactField::IndexNowKey), key);
    QCOMPARE(m_controller->currentProject()->contact().value(ContactField::Password), u"geheim"_s);

    // A key in place is replaced only when the user says so.
    MessageBox::setNextAnswers({ QMessageBox::No });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(page->editorText(ContactField::IndexNowKey), key);
    MessageBox::setNextAnswers({ QMessageBox::Yes });
    QTest::mouseClick(button, Qt::LeftButton);
    const QString second = page->editorText(ContactField::IndexNowKey);
    QVERIFY(second != key);
    // Zero pending answers proves that each of the two clicks asked exactly one question.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    saveShot(m_form.get(), u"contactpage-indexnow"_s);

    // Saved with the project ("Projekt speichern"; the other contact fields are still empty,
    // so leaving the page would be refused).
    m_form->command(u"Projekt speichern"_s)->trigger();
    QCOMPARE(m_controller->store().LoadProject(u"Project_0001"_s)->contact.value(ContactField::IndexNowKey), second);
}

void TestProjectsGui::badIndexNowKeyIsKeptAndExplained_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");
    // The rows are keys the test expects to be accepted or refused; "abc-123" has 7 characters,
    // below the stated range of 8 to 128.
    QTest::newRow("generated form") << u"0123456789abcdef"_s << true;
    QTest::newRow("placeholder word") << u"KTQPASSWORT2024"_s << true;
    QTest::newRow("too short") << u"abc-123"_s << false;
    QTest::newRow("umlaut") << u"schlüssel-2024"_s << false;
    QTest::newRow("ampersand") << u"key&url=1"_s << false;
}

void TestProjectsGui::badIndexNowKeyIsKeptAndExplained()
{
    QFETCH(QString, key);
    QFETCH(bool, valid);
    createProject(u"Schlüsselprobe"_s);
    QVERIFY(m_form->switchToPage(TMainForm::PageKontaktdaten));
    ContactPage *page = m_controller->contactPage();
    typeInto(page->editor(ContactField::IndexNowKey), key);
    // The problem label follows the key as it is typed, before anything is saved.
    QCOMPARE(page->keyProblemLabel()->isVisible(), !valid);
    if (!valid)
        QVERIFY(page->keyProblemLabel()->text().contains(u"8 bis 128 Zeichen"_s));

    MessageBox::clearShown();
    m_form->command(u"Projekt speichern"_s)->trigger();
    // What was typed is kept either way; a bad key is named in the answer to the save.
    QCOMPARE(m_controller->store().LoadProject(u"Project_0001"_s)->contact.value(ContactField::IndexNowKey), key);
    // Exactly one message appears whether the key is good or bad; only its text differs.
    QCOMPARE(MessageBox::shownTexts().size(), 1);
    QCOMPARE(MessageBox::shownTexts().constFirst().contains(u"IndexNow-Schlüssel ist ungültig"_s), !valid);
}

void TestProjectsGui::backupRoundTrip()
{
    createProject(u"Gesichert/Kopie"_s);
    // documentsFolder is used with "test.qvb" appended directly, so it ends with a separator.
    const QString archive = m_paths.documentsFolder + u"test.qvb"_s;
    TImportForm *form = m_controller->importForm();
    QString proposed;
    // The stub records only the proposed save path and returns the same archive for both saving
    // and opening.
    form->setFileChooser([&](QWidget *, bool save, const QString &path) {
        if (save)
            proposed = path;
        return archive;
    });
    form->rebuild();
    saveShot(form, u"importform"_s);
    // Each line is "folder|name"; the first line, with an empty folder, stands for all projects.
    QCOMPARE(form->chooserLines(), (QStringList { u"|Alle Projekte"_s, u"Project_0001|Gesichert/Kopie"_s }));
    form->backupCombo()->setCurrentIndex(1);
    MessageBox::clearShown();
    QTest::mouseClick(form->exportButton(), Qt::LeftButton);
    // The proposed file name turns the "/" in the project name into "_" and adds "_sicherung_".
    QVERIFY(proposed.startsWith(m_paths.documentsFolder + u"Gesichert_Kopie_sicherung_"_s));
    QCOMPARE(MessageBox::shownTexts().value(0),
        u"Fertig! Die Sicherung des Projektes \"Gesichert/Kopie\" wurde gespeichert!"_s);

    QTest::mouseClick(form->importButton(), Qt::LeftButton);
    QCOMPARE(MessageBox::shownTexts().value(1), u"Die gewählte Sicherungsdatei wurde zu Quorbit hinzugefügt!!"_s);
    // Importing a single backup adds the project as the new folder Project_0002 beside the
    // original.
    QCOMPARE(m_controller->store().LoadProject(u"Project_0002"_s)->name, u"Gesichert/Kopie"_s);

    // The complete backup replaces the projects once the question is answered with yes.
    form->backupCombo()->setCurrentIndex(0);
    QTest::mouseClick(form->exportButton(), Qt::LeftButton);
    // Project_0003 is created after the full backup, so the restore has to remove it.
    createProject(u"Später"_s);
    QVERIFY(QFileInfo::exists(m_paths.projectsFolder() + u"Project_0003"_s));
    MessageBox::setNextAnswers({ QMessageBox::Yes });
    QTest::mouseClick(form->importButton(), Qt::LeftButton);
    QVERIFY(!m_form->hasOpenProject());
    QVERIFY(!QFileInfo::exists(m_paths.projectsFolder() + u"Project_0003"_s));
    // The full restore brings back the folder from the backup and keeps the template.
    QVERIFY(QFileInfo::exists(m_paths.projectsFolder() + u"Project_0002/Project.ini"_s));
    QVERIFY(QFileInfo::exists(m_paths.projectsFolder() + u"Templates/Suchmaschine.ini"_s));
    QCOMPARE(MessageBox::shownTexts().constLast(),
        u"Alte Projekte wurden gelöscht und die Projekte der Vollsicherung wurden wieder hergestellt!!"_s);
}

void TestProjectsGui::logsProjectEvents()
{
    ActivityLog *log = m_form->activityLog();
    log->setActive(true);
    createProject(u"Protokoll"_s);
    m_form->command(u"Projekt speichern"_s)->trigger();
    MessageBox::setNextAnswers({ QMessageBox::Yes });
    QTimer::singleShot(0, this, [this] {
        m_controller->openForm()->list()->selectAll();
        QTest::mouseClick(m_controller->openForm()->actionButton(), Qt::LeftButton);
    });
    m_form->command(u"Projekt(e) löschen"_s)->trigger();
    QStringList messages;
    for (const LogEntry &e : log->entries())
        messages.append(e.message);
    // Each expected message begins with a blank.
    const QStringList expected { u" Project created Protokoll"_s,
        u" Project opened Protokoll"_s,
        u" Project Protokoll saved"_s,
        u" Project deleted Protokoll"_s };
    // Entries before the first expected one are skipped, so anything logged earlier does not
    // matter.
    QCOMPARE(messages.mid(messages.indexOf(expected.first()), 4), expected);
}

void TestProjectsGui::deleteFailureKeepsProject()
{
    createProject(u"Fest"_s);
    const QString folder = m_paths.projectsFolder() + u"Project_0001"_s;
    // setFolderLocked is the test's own helper; where the file system cannot lock a folder, the
    // test is skipped.
    if (!setFolderLocked(folder, true))
        QSKIP("folders cannot be locked on this file system");
    MessageBox::clearShown();
    MessageBox::setNextAnswers({ QMessageBox::Yes });
    QTimer::singleShot(0, this, [this] {
        m_controller->openForm()->list()->selectAll();
        QTest::mouseClick(m_controller->openForm()->actionButton(), Qt::LeftButton);
    });
    m_form->command(u"Projekt(e) löschen"_s)->trigger();
    // The folder is unlocked before any check, so a failing QCOMPARE cannot leave it locked for
    // the cleanup of the temporary directory.
    setFolderLocked(folder, false);
    QCOMPARE(MessageBox::shownTexts().constLast(), u"Projekt kann nicht gelöscht werden!"_s);
    QVERIFY(QFileInfo::exists(folder + u"/Project.ini"_s));
    QVERIFY(!m_form->hasOpenProject());
    // A failed delete keeps the project in the recent list.
    QCOMPARE(m_form->recentProjects()->entries(), QStringList { u"Fest"_s });
}

void TestProjectsGui::saveWithoutProjectSaysSo()
{
    m_form->command(u"Projekt speichern"_s)->trigger();
    // Saving with no project open shows only this message.
    QCOMPARE(MessageBox::shownTexts(), QStringList { u"Bitte öffnen Sie zuerst ein Projekt!"_s });
    createProject(u"Erstes"_s);
    MessageBox::clearShown();
    m_form->command(u"Projekt speichern"_s)->trigger();
    QCOMPARE(MessageBox::shownTexts(), QStringList { u"Projekt wurde gespeichert!"_s });
}

QTEST_MAIN(TestProjectsGui)
#include "tst_projectsgui.moc"
