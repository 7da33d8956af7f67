#pragma once

#include "webmasterpage.h"

#include "core/semiauto/webmastertools.h"

#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CurrentProject;
class GridReportExport;
class KeyringSecret;
class RecordSet;
class TMainForm;
class TWebmasterBrowserForm;

/// Binds the tab "Google": the page grid of the open project, the account fields (user name
/// in the project's ".gwt" file, password in the keyring), the submission through the
/// Search Console's URL inspection in the system browser, the account test in the
/// "Veltane Webbrowser" window, the links and the report.
class WebmasterController final : public QObject
{
    Q_OBJECT

public:
    using BrowserRunner = std::function<void(TWebmasterBrowserForm *browser)>;

    /// The grid's columns in "guisettings.ini", named as the other grids' are: window, grid.
    static QString webmasterGridLayoutName() { return QStringLiteral("WebmasterPage.WebmasterGrid"); }

    /// keyringService names the keyring entries (tests pass their own).
    WebmasterController(TMainForm *main,
        CurrentProject *project,
        RecordSet *records,
        const QString &keyringService = QStringLiteral("Quorbit"),
        QObject *parent = nullptr);
    ~WebmasterController() override;

    void install();

    void setClock(std::function<QDate()> today);
    void setBrowserRunner(BrowserRunner runner) { m_browserRunner = std::move(runner); }

    WebmasterPage *page() const { return m_page; }
    WebmasterGrid *grid() { return &m_grid; }
    TWebmasterBrowserForm *browserForm() const { return m_browser; }
    GridReportExport *reportExport() const { return m_report.get(); }
    /// The password lives in the keyring only for this session (no keyring service).
    bool passwordSessionOnly() const { return m_sessionOnly; }
    /// True while a keyring read or write is under way.
    bool isKeyringBusy() const { return m_keyringBusy > 0; }

    /// Showing the tab: the grid filled and saved, the account read.
    void preparePage();
    /// Row -1: every ticked row; otherwise that row.
    void start(int row);
    /// "Teste Google Account Settings"
    void testAccount();
    void openLink(WebmasterPage::Link link);
    void selectAll(bool on);
    bool exportReport();
    /// Writes the account: the user name to the file, the password to the keyring.
    void saveAccount();

private:
    QString projectFolder() const;
    QString keyringKey() const;
    WebmasterLinks links() const;
    bool openExternal(const QUrl &url);
    void saveGrid();

    QPointer<TMainForm> m_main;
    CurrentProject *m_project;
    RecordSet *m_records;
    WebmasterGrid m_grid;
    WebmasterPage *m_page = nullptr;
    TWebmasterBrowserForm *m_browser = nullptr;
    KeyringSecret *m_keyring = nullptr;
    std::unique_ptr<GridReportExport> m_report;
    BrowserRunner m_browserRunner;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    bool m_filled = false;
    bool m_accountEdited = false;
    bool m_sessionOnly = false;
    int m_keyringBusy = 0;
};
