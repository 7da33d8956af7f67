/*
 * Drives the project list's type-ahead with real key events against a store of five projects,
 * checking the project selection that the typed letters produce. Each project's folder name has
 * nothing in common with its display name, so any match has to come from the name. The tests cover
 * the case of letters, umlauts, ß, digits and blanks, the one-second timer that clears the prefix,
 * the multi-selection of the delete mode, and Ctrl+A. init builds a fresh temporary root, store
 * and form for every test, and cleanup destroys them in the reverse order.
 */
#include "core/app/typeahead.h"
#include "core/projects/projectstore.h"
#include "gui/projects/openform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Letters as the keyboard delivers them, umlauts included (QTest::keyClick takes ASCII only).
void typeLetters(QWidget *widget, const QString &text)
{
    // Each character becomes its own click with Key_unknown and the character as its text, so the
    // list reacts to the text rather than to a key code.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Keeps the order of selectedProjects, and the tests compare whole lists, so any extra selected
// row makes a comparison fail.
QStringList selectedNames(const TOpenForm &form)
{
    QStringList names;
    for (const ProjectEntry &entry : form.selectedProjects())
        names.append(entry.name);
    return names;
}

} // namespace

/// Type-ahead in the project list: the project names, one prefix per second.
class TestOpenForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void quickLettersFindProjectName_data();
    void quickLettersFindProjectName();
    void afterASecondANewSearchStarts();
    void noMatchKeepsTheSelection();
    void controlAChoosesAll();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ProjectStore> m_store;
    std::unique_ptr<TOpenForm> m_form;
};

void TestOpenForm::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_store = std::make_unique<ProjectStore>(m_root->path() + u"/Projects/"_s);
    // Every folder is called "Project_…": a search on the folders would find none of these.
    const QStringList names
        = { u"Zahnarzt Dr. Groß"_s, u"Bäckerei Süd & Nord"_s, u"Bücherstube"_s, u"bürobedarf 24"_s, u"12 Apostel"_s };
    for (qsizetype i = 0; i < names.size(); ++i) {
        Project project;
        project.name = names.at(i);
        // Folder numbers start at 1, so names.at(0) is saved under folderNameForNumber(1).
        QVERIFY(m_store->SaveProject(ProjectStore::folderNameForNumber(i + 1), project));
    }
    m_form = std::make_unique<TOpenForm>(*m_store);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The count checks that all five saved projects are listed before any letter is typed.
    QCOMPARE(m_form->list()->topLevelItemCount(), 5);
}

void TestOpenForm::cleanup()
{
    // The form goes first because it was built on *m_store, and the temporary directory goes last,
    // which removes the files.
    m_form.reset();
    m_store.reset();
    m_root.reset();
}

void TestOpenForm::quickLettersFindProjectName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    QTest::newRow("one letter") << u"b"_s << u"Bäckerei Süd & Nord"_s;
    QTest::newRow("two letters") << u"bü"_s << u"Bücherstube"_s;
    QTest::newRow("without regard to case") << u"BÜR"_s << u"bürobedarf 24"_s;
    QTest::newRow("digits are name text too") << u"12"_s << u"12 Apostel"_s;
    // The prefix holds a blank and a dot and stops before the ß, so only "Zahnarzt Dr. Gro" has to
    // match.
    QTest::newRow("blank and ß") << u"zahnarzt dr. gro"_s << u"Zahnarzt Dr. Groß"_s;
}

void TestOpenForm::quickLettersFindProjectName()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    typeLetters(m_form->list(), typed);
    // The prefix is kept exactly as typed ("BÜR" stays upper case), even though the match ignores
    // case.
    QCOMPARE(m_form->typeAhead()->prefix(), typed);
    QCOMPARE(selectedNames(*m_form), QStringList { selected });
    // Column 1 of the row holds the project name.
    QCOMPARE(m_form->list()->currentItem()->text(1), selected);
}

void TestOpenForm::afterASecondANewSearchStarts()
{
    QTimer *reset = m_form->typeAhead()->resetTimer();
    typeLetters(m_form->list(), u"b"_s);
    QVERIFY(reset->isActive());
    QCOMPARE(reset->interval(), 1000);
    // Typed within the second, so the prefix grows to "bü" and the selection moves from Bäckerei
    // to Bücherstube.
    typeLetters(m_form->list(), u"ü"_s);
    QCOMPARE(selectedNames(*m_form), QStringList { u"Bücherstube"_s });

    // The second is over: let the timer fire now instead of waiting for it.
    reset->setInterval(0);
    // QTRY_VERIFY keeps processing events, so the zero-interval timer gets to fire and clear the
    // prefix.
    QTRY_VERIFY(!reset->isActive());
    QCOMPARE(m_form->typeAhead()->prefix(), QString());
    reset->setInterval(1000);

    typeLetters(m_form->list(), u"z"_s);
    QCOMPARE(m_form->typeAhead()->prefix(), u"z"_s);
    QCOMPARE(selectedNames(*m_form), QStringList { u"Zahnarzt Dr. Groß"_s });
    QVERIFY(reset->isActive());
}

void TestOpenForm::noMatchKeepsTheSelection()
{
    m_form->setMode(TOpenForm::Mode::Delete);
    QTreeWidget *list = m_form->list();
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(3)->setSelected(true);
    typeLetters(list, u"qx"_s);
    // Rows 0 and 3 hold the first and fourth saved names, and neither of them starts with "qx".
    QCOMPARE(selectedNames(*m_form), (QStringList { u"Zahnarzt Dr. Groß"_s, u"bürobedarf 24"_s }));

    // A match chooses that one project, as in the open mode.
    m_form->typeAhead()->resetTimer()->setInterval(0);
    QTRY_VERIFY(m_form->typeAhead()->prefix().isEmpty());
    typeLetters(list, u"bä"_s);
    QCOMPARE(selectedNames(*m_form), QStringList { u"Bäckerei Süd & Nord"_s });
}

void TestOpenForm::controlAChoosesAll()
{
    m_form->setMode(TOpenForm::Mode::Delete);
    QTest::keyClick(m_form->list(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_form->selectedProjects().size(), 5);
    // The empty prefix shows that Ctrl+A was not taken as the letter "a".
    QCOMPARE(m_form->typeAhead()->prefix(), QString());
}

QTEST_MAIN(TestOpenForm)
#include "tst_openform.moc"
