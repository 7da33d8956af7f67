#pragma once

#include "core/spider/pagecollector.h"

#include <QObject>
#include <QPointer>

class QPlainTextEdit;
class TAddURLForm;
class THttpScan;
class TListeForm;
class TMainForm;

/// Binds page collection to the main window. Owns the window's crawlers HttpScan1 and
/// HttpScan2 and the collector that serves them, and wires "Seite(n) hinzufügen" (the
/// address window), "&Stop", the statistics display on the pages tab, the status text,
/// the analysis tab's Start/Stop while a crawl runs, "einlesen starten" on the contact page,
/// and the close rule: while a crawl runs the window does not close, and it closes itself
/// when the crawl ends.
///
/// Other parts find it with `mainForm->findChild<SpiderController *>()` and start their
/// crawls through collector()->startCrawl(purpose, address).
class SpiderController final : public QObject
{
    Q_OBJECT

public:
    /// Creates the crawlers and bindings; the controller is a child of the window.
    static SpiderController *install(TMainForm *form);

    PageCollector *collector() const { return m_collector; }
    THttpScan *httpScan1() const { return m_scan1; }
    THttpScan *httpScan2() const { return m_scan2; }
    TAddURLForm *addUrlForm() const { return m_addUrlForm; }
    TListeForm *listeForm() const { return m_listeForm; }
    /// The statistics display on the pages tab (`SpiderMemo`).
    QPlainTextEdit *spiderMemo() const { return m_spiderMemo; }
    /// Its copy for the analysis tab (`SpiderMemo2`); the analysis page places it.
    QPlainTextEdit *spiderMemo2() const { return m_spiderMemo2; }

    /// "Seite(n) hinzufügen": the address window, modal.
    void openAddUrlForm();
    /// "einlesen starten" on the contact page.
    void readContactData();

private:
    explicit SpiderController(TMainForm *form);
    void bindCommands();
    void bindContactPage();
    void bindAnalysisPage();
    void applySettings();
    void attachRecords();
    void placeSpiderMemo();
    void setCrawlControls(bool running);
    void setBusy(bool busy);
    void applyContactValues(const ContactPageValues &values);
    void showMessage(PageCollector::Icon icon, const QString &caption, const QString &text);

    TMainForm *m_form;
    THttpScan *m_scan1;
    THttpScan *m_scan2;
    PageCollector *m_collector;
    TListeForm *m_listeForm;
    TAddURLForm *m_addUrlForm;
    QPlainTextEdit *m_spiderMemo;
    QPlainTextEdit *m_spiderMemo2;
    bool m_overrideCursor = false;
};
