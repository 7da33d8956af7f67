#pragma once

#include "core/collection/crawlcoordinator.h"

#include <QObject>
#include <QPointer>

class PageCollection;
class QPlainTextEdit;
class TAddURLForm;
class THttpScan;
class TListeForm;
class TMainForm;
class Workspace;

/// Binds the workspace's crawlers HttpScan1 and HttpScan2 and their coordinator to the main
/// window: the program settings and the connection question, "Seite(n) hinzufügen" (the
/// address window), "&Stop", the statistics display on the pages tab, the status text, and
/// the close rule: while a crawl runs the window does not close, and it closes itself when
/// the crawl ends. Once installed it marks the crawler bound in the workspace, so the
/// contact and analysis pages offer their own crawls (workspace->crawls()).
class SpiderController final : public QObject
{
    Q_OBJECT

public:
    /// Creates the crawlers and bindings; the controller is a child of the window.
    static SpiderController *install(Workspace *workspace, TMainForm *form);

    CrawlCoordinator *coordinator() const { return m_crawls; }
    PageCollection *pageCollection() const { return m_collection; }
    THttpScan *httpScan1() const { return m_scan1; }
    THttpScan *httpScan2() const { return m_scan2; }
    TAddURLForm *addUrlForm() const { return m_addUrlForm; }
    TListeForm *listeForm() const { return m_listeForm; }
    /// The statistics display on the pages tab (`SpiderMemo`).
    QPlainTextEdit *spiderMemo() const { return m_spiderMemo; }

    /// "Seite(n) hinzufügen": the address window, modal.
    void openAddUrlForm();

private:
    SpiderController(Workspace *workspace, TMainForm *form);
    void bindCommands();
    void applySettings();
    void placeSpiderMemo();
    void setCrawlControls(bool running);
    void setBusy(bool busy);
    void showMessage(CrawlCoordinator::Icon icon, const QString &caption, const QString &text);

    Workspace *m_workspace;
    TMainForm *m_form;
    THttpScan *m_scan1;
    THttpScan *m_scan2;
    CrawlCoordinator *m_crawls;
    PageCollection *m_collection;
    TListeForm *m_listeForm;
    TAddURLForm *m_addUrlForm;
    QPlainTextEdit *m_spiderMemo;
    bool m_overrideCursor = false;
};
