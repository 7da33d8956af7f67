#include "enginescontroller.h"

#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/engines/enginecatalog.h"
#include "core/engines/enginetemplate.h"
#include "core/submission/recordset.h"
#include "core/workspace/workspace.h"
#include "enginespage.h"
#include "gui/app/gridlayouts.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/checkgridview.h"
#include "gui/widgets/pagelistwidget.h"
#include "gui/widgets/recordsetmodel.h"
#include "gui/widgets/submissiongridpanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Reading and writing the record files of a large project takes a moment.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

EnginesController::EnginesController(Workspace *workspace, QObject *parent)
    : QObject(parent)
    , m_paths(workspace->paths())
    , m_catalog(workspace->catalog())
    , m_records(workspace->records())
{
    connect(workspace, &Workspace::projectOpening, this, &EnginesController::projectClosing);
    connect(workspace, &Workspace::projectClosed, this, &EnginesController::projectClosing);
    connect(workspace, &Workspace::projectLoaded, this, &EnginesController::projectLoaded);
    connect(workspace, &Workspace::pageListLabelChanged, this, [this](const QString &text) {
        if (m_pageList)
            m_pageList->setLabelText(text);
    });
}

SubmissionGridPanel *EnginesController::submissionGrid() const
{
    return m_submissionGrid;
}

EnginesController::~EnginesController()
{
    // The widgets live in the main window's pages; only a grid never placed is ours.
    if (m_submissionGrid && !m_submissionGrid->parent())
        delete m_submissionGrid;
}

void EnginesController::install(TMainForm *form)
{
    m_form = form;
    setParent(form);

    m_enginesPage = new EnginesPage(m_catalog);
    form->setPageContent(TMainForm::PageSuchmaschinen, m_enginesPage);
    connect(m_enginesPage->engineChooser(), &QComboBox::currentIndexChanged, this, &EnginesController::selectEngine);

    m_pageList = new PageListWidget(m_records);
    // The page collection may own page 0 and embed the list itself; otherwise it is the page.
    if (QWidget *host = form->page(TMainForm::PageSeiten); host && host->layout() && host->layout()->count() == 0)
        form->setPageContent(TMainForm::PageSeiten, m_pageList);

    // The submission page takes the grid in once main() hands it over (setRecordGrid).
    m_submissionGrid = new SubmissionGridPanel(m_records);

    if (ProgramSettings *settings = form->settings()) {
        m_submissionGrid->model()->setReSubmitDays(settings->reSubmitDays());
        connect(settings,
            &ProgramSettings::reSubmitDaysChanged,
            m_submissionGrid->model(),
            &RecordSetModel::setReSubmitDays);
    }
    connect(m_records, &RecordSet::statusMessage, form, &TMainForm::setStatusText);
    connect(m_records, &RecordSet::logEntry, this, [this](const QString &text) {
        if (m_form && m_form->activityLog())
            m_form->activityLog()->writeLogEntry(text);
    });
    connect(m_records, &RecordSet::userMessage, form, [form](const QString &text) {
        MessageBox::critical(form, u"Fehler"_s, text);
    });

    bindCommand(CommandId::MarkAllEngines, &EnginesController::markAllEngines);
    bindCommand(CommandId::UnmarkAllEngines, &EnginesController::unmarkAllEngines);
    bindCommand(CommandId::GermanEngines, &EnginesController::markGerman);
    bindCommand(CommandId::AustrianEngines, &EnginesController::markAustrian);
    bindCommand(CommandId::SwissEngines, &EnginesController::markSwiss);
    bindCommand(CommandId::EnglishEngines, &EnginesController::markEnglish);
    bindCommand(CommandId::MarkAllSubmissionPages, &EnginesController::selectAllPages);
    bindCommand(CommandId::UnmarkAllSubmissionPages, &EnginesController::unselectAllPages);
    bindCommand(CommandId::ApplyFilter, &EnginesController::applyFilter);
    bindCommand(CommandId::SelectAllPages, &EnginesController::markAllPages);
    bindCommand(CommandId::SelectNoPages, &EnginesController::unmarkAllPages);
    bindCommand(CommandId::DeleteMarkedPages, &EnginesController::deleteMarkedPages);
    if (QAction *filter = form->command(CommandId::ApplyFilter))
        filter->setToolTip(u"Markiere alle Suchmaschinen mit Begriff"_s);

    form->addPageSwitchHook(TMainForm::SwitchStage::Load, [this](int page) {
        if (page == TMainForm::PageAnmeldung) {
            // Page 3 always starts from the first engine's records, saved and read again.
            if (m_catalog->count() > 0) {
                QComboBox *chooser = m_enginesPage->engineChooser();
                const QSignalBlocker blocker(chooser);
                chooser->setCurrentIndex(0);
                const WaitCursor wait;
                m_records->changeEngine(m_catalog->name(0));
            }
        }
        return true;
    });
    form->addCloseSaveStep(CloseSequence::Stage::SubmissionRecords, [this] { m_records->SaveSubmissionRecords(); });

    // After the record models have taken the new rows: the user may have arranged these
    // columns in the file by hand; the program itself never saves them.
    connect(m_records, &RecordSet::rowsReset, this, [this] {
        if (!m_form || !m_submissionGrid)
            return;
        const GridLayoutOptions recordGrid { .checkColumn = 0, .sort = false, .saveOnClose = false };
        m_form->gridLayouts()->restore(m_pageList->grid()->horizontalHeader(), u"ProjectCheckGrid1"_s, recordGrid);
        m_form->gridLayouts()->restore(
            m_submissionGrid->grid()->horizontalHeader(), u"AnmeldeSeitenCheckGrid"_s, recordGrid);
    });
}

void EnginesController::projectLoaded(const QString &folder)
{
    m_records->setProjectFolder(m_paths.projectsFolder() + folder + u'/');
    m_catalog->ListEngines(engineTemplateFolder(m_paths.programFolder));
    if (m_form && m_enginesPage)
        m_form->gridLayouts()->restore(
            m_enginesPage->grid()->horizontalHeader(), u"SuchmaschinenCheckGrid"_s, { .checkColumn = 0 });
    m_records->addMissingEngineFiles(m_catalog->engineNames());
    markAustrian();
    const QString first = m_catalog->count() > 0 ? m_catalog->name(0) : QString();
    if (m_enginesPage) {
        const QSignalBlocker blocker(m_enginesPage->engineChooser());
        m_enginesPage->engineChooser()->setCurrentIndex(first.isEmpty() ? -1 : 0);
    }
    m_records->setCurrentEngine(first);
    const WaitCursor wait;
    m_records->LoadSubmissionRecords();
}

void EnginesController::projectClosing()
{
    m_records->SaveSubmissionRecords();
    m_records->setProjectFolder(QString());
    m_records->setCurrentEngine(QString());
    m_catalog->clear();
}

void EnginesController::selectEngine(int index)
{
    if (index < 0 || index >= m_catalog->count() || m_catalog->name(index) == m_records->currentEngine())
        return;
    const WaitCursor wait;
    m_records->changeEngine(m_catalog->name(index));
}

void EnginesController::markAllEngines()
{
    m_catalog->markAll();
}

void EnginesController::unmarkAllEngines()
{
    m_catalog->unmarkAll();
}

void EnginesController::markGerman()
{
    markCountry(CountryGroup::Germany, QString());
}

void EnginesController::markAustrian()
{
    markCountry(
        CountryGroup::Austria, u"Aktuell gibt es keine österreichische, vollautomatische Suchmaschine im Programm!"_s);
}

void EnginesController::markSwiss()
{
    markCountry(
        CountryGroup::Switzerland, u"Aktuell gibt es keine schweizer, vollautomatische Suchmaschine im Programm!"_s);
}

void EnginesController::markEnglish()
{
    markCountry(CountryGroup::International, QString());
}

void EnginesController::markCountry(CountryGroup group, const QString &noneMessage)
{
    const int marked = m_catalog->markByCountry(group);
    if (marked == 0 && !noneMessage.isEmpty())
        MessageBox::critical(m_form, programTitle(), noneMessage);
}

void EnginesController::selectAllPages()
{
    m_records->setAllSelected(true);
}

void EnginesController::unselectAllPages()
{
    m_records->setAllSelected(false);
}

void EnginesController::applyFilter()
{
    const QMessageBox::StandardButton answer
        = MessageBox::question(m_form, programTitle(), u"Sollen vorher alle anderen markierten unmarkiert werden?"_s);
    m_records->applyFilter(m_submissionGrid->searchEdit()->text(), answer == QMessageBox::Yes);
}

void EnginesController::markAllPages()
{
    m_records->setAllMarked(true);
}

void EnginesController::unmarkAllPages()
{
    m_records->setAllMarked(false);
}

void EnginesController::deleteMarkedPages()
{
    const QStringList marked = m_records->markedAddresses();
    if (marked.isEmpty()) {
        MessageBox::critical(m_form, u"Fehler"_s, u"Bitte selektieren Sie mindestens eine Seite zum Löschen!"_s);
        return;
    }
    if (MessageBox::question(m_form, programTitle(), u"Markierte URL's wirklich löschen?"_s) != QMessageBox::Yes)
        return;
    const WaitCursor wait;
    m_records->removePages(marked);
}

void EnginesController::bindCommand(CommandId id, void (EnginesController::*slot)())
{
    QAction *action = m_form ? m_form->command(id) : nullptr;
    if (!action)
        return;
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, slot);
}
