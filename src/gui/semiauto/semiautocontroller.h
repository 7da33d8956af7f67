#pragma once

#include "core/semiauto/semiautolist.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class CurrentProject;
class QAction;
class RecordSet;
class SemiAutoPage;
class GridReportExport;
class TemplateExchange;
class SemiAutoRun;
class TAddForm;
class TFillBrowserForm;
class TMainForm;

/// Binds the semi-automatic submission to page 4 "halbaut. Anmeldung ": the engine list for
/// the chosen page, the marking commands, "Anmeldung starten" (page button and ribbon) with
/// the one-second timer that enables them, and the run, whose questions it shows.
class SemiAutoController final : public QObject
{
    Q_OBJECT

public:
    /// Shows the form-filling browser for one engine and returns when it was closed.
    using BrowserRunner = std::function<void(TFillBrowserForm *browser)>;

    /// fromPageIndex answers the index of the contact page's "Von Seite:" chooser (-1: none).
    SemiAutoController(TMainForm *main,
        CurrentProject *project,
        RecordSet *records,
        std::function<int()> fromPageIndex,
        QObject *parent = nullptr);
    ~SemiAutoController() override;

    /// Puts the page on the main window and connects the commands and the page-switch hook.
    void install();

    /// Tests show the browser without a modal loop of its own.
    void setBrowserRunner(BrowserRunner runner) { m_browserRunner = std::move(runner); }
    void setClock(std::function<QDate()> today);

    SemiAutoPage *page() const { return m_page; }
    TFillBrowserForm *fillBrowser() const { return m_fillBrowser; }
    /// The own-engine editor "hinzufügen/verwalten".
    TAddForm *addForm() const { return m_addForm; }
    /// Opens the own-engine editor modally (tests call addForm()->reset() instead).
    void showAddForm();
    /// "Gesamtbericht als PDF": the list of the chosen page as a PDF report.
    bool exportReport();
    /// Tests replace its file dialog and converter.
    GridReportExport *reportExport() const { return m_report.get(); }
    /// Offers saved own templates to the collection service (after consent).
    TemplateExchange *templateExchange() const { return m_exchange; }
    /// After a template was saved: asks for consent the first time, then sends.
    void offerTemplate(const QString &name, const QString &address, const QStringList &lines);
    const SemiAutoList &list() const { return m_list; }
    /// The ribbon buttons "Alle markieren" (opens the marking menu) and "keine markieren".
    QAction *markAllAction() const { return m_markAll; }
    QAction *unmarkAction() const { return m_unmark; }

    /// Rebuilds the list for the chosen page (dates from the records).
    void fillList();
    /// Row -1: every ticked or selected row, in grid order; else that row alone.
    void start(int row);
    /// The timer's rule: the start buttons are enabled while a row is ticked.
    void updateStartButtons();
    bool isRunning() const;

private:
    void preparePage();
    void setStartEnabled(bool enabled);
    QString projectFolder() const;

    QPointer<TMainForm> m_main;
    CurrentProject *m_project;
    RecordSet *m_records;
    std::function<int()> m_fromPageIndex;
    SemiAutoList m_list;
    SemiAutoPage *m_page = nullptr;
    TFillBrowserForm *m_fillBrowser = nullptr;
    TAddForm *m_addForm = nullptr;
    std::unique_ptr<GridReportExport> m_report;
    TemplateExchange *m_exchange = nullptr;
    QAction *m_markAll = nullptr;
    QAction *m_unmark = nullptr;
    QAction *m_startCommand = nullptr;
    QTimer m_timer;
    std::unique_ptr<SemiAutoRun> m_run;
    BrowserRunner m_browserRunner;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    bool m_firstFill = true;
};
