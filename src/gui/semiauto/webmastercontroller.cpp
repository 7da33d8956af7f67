/*
 * Drives the Google tab. install creates the page, the browser dialog and the report exporter,
 * then enables and wires the main form's commands and the page's signals. It also registers a
 * page-switch hook and a close step. Each switch to the tab runs preparePage, which refills the
 * grid from the record set's addresses and loads the account: the user name comes from the project
 * file, and the password comes through asynchronous keyring calls counted in m_keyringBusy. start
 * walks the addresses to submit, opening each in the system browser and recording the date when
 * the user confirms.
 */
#include "webmastercontroller.h"

#include "gridreportexport.h"
#include "webmasterbrowserform.h"

#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/projects/currentproject.h"
#include "core/submission/recordset.h"
#include "gui/app/gridlayouts.h"
#include "gui/app/keyringsecret.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/checkgridview.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcWebmaster, "quorbit.semiauto.webmaster")

using namespace Qt::StringLiterals;

WebmasterController::WebmasterController(
    TMainForm *main, CurrentProject *project, RecordSet *records, const QString &keyringService, QObject *parent)
    : QObject(parent)
    , m_main(main)
    , m_project(project)
    , m_records(records)
    , m_keyring(new KeyringSecret(keyringService, this))
{
    // Default runner: shows the dialog maximised and modally; setBrowserRunner replaces it.
    m_browserRunner = [](TWebmasterBrowserForm *browser) {
        browser->setWindowState(browser->windowState() | Qt::WindowMaximized);
        browser->exec();
    };
}

WebmasterController::~WebmasterController() = default;

void WebmasterController::setClock(std::function<QDate()> today)
{
    m_today = std::move(today);
    // Before install there is no page; install then hands the stored clock to the model.
    if (m_page)
        m_page->model()->setClock(m_today);
}

void WebmasterController::install()
{
    TMainForm *form = m_main;
    // The page, the browser dialog and the report exporter exist only after this, so install must
    // run before start, testAccount or exportReport.
    m_page = new WebmasterPage(&m_grid);
    m_page->model()->setClock(m_today);
    form->setPageContent(TMainForm::PageGoogle, m_page);
    m_browser = new TWebmasterBrowserForm(form);
    m_report = std::make_unique<GridReportExport>(form->paths(), form->settings(), form->activityLog());

    ProgramSettings *settings = form->settings();
    m_page->model()->setInterval(settings->reSubmitDays());
    // Keeps the due-date colouring in step with the resubmission interval from the settings.
    connect(settings, &ProgramSettings::reSubmitDaysChanged, m_page->model(), &WebmasterGridModel::setInterval);

    // Commands the main form doesn't provide are skipped; those it provides are enabled and
    // connected.
    const auto bind = [form, this](CommandId id, auto slot) {
        if (QAction *action = form->command(id)) {
            action->setEnabled(true);
            connect(action, &QAction::triggered, this, slot);
        }
    };
    bind(CommandId::WebmasterStart, [this] { start(-1); });
    bind(CommandId::WebmasterTestAccount, [this] { testAccount(); });
    bind(CommandId::WebmasterSelectAll, [this] { selectAll(true); });
    bind(CommandId::WebmasterSelectNone, [this] { selectAll(false); });
    bind(CommandId::WebmasterPdfReport, [this] { exportReport(); });

    connect(m_page, &WebmasterPage::startRequested, this, &WebmasterController::start);
    connect(m_page, &WebmasterPage::testRequested, this, &WebmasterController::testAccount);
    connect(m_page, &WebmasterPage::reportRequested, this, &WebmasterController::exportReport);
    connect(m_page, &WebmasterPage::linkRequested, this, &WebmasterController::openLink);
    connect(m_page, &WebmasterPage::gridChanged, this, &WebmasterController::saveGrid);
    // A click can change the view's selection; selectChecked puts it back to the ticks before the
    // grid is saved.
    connect(m_page->grid(), &QAbstractItemView::clicked, this, [this] {
        m_page->selectChecked();
        saveGrid();
    });
    // textEdited fires on user changes but not on the setText calls in preparePage, so this flag
    // marks real edits, and accountEdited saves only then.
    connect(m_page->userEdit(), &QLineEdit::textEdited, this, [this] { m_accountEdited = true; });
    connect(m_page->passwordEdit(), &QLineEdit::textEdited, this, [this] { m_accountEdited = true; });
    connect(m_page, &WebmasterPage::accountEdited, this, [this] {
        if (m_accountEdited)
            saveAccount();
    });

    form->addPageSwitchHook(TMainForm::SwitchStage::Prepare, [this](int page) {
        if (page == TMainForm::PageGoogle)
            preparePage();
        return true;
    });
    // Only a grid filled for an open project is saved on close.
    form->addCloseSaveStep(CloseSequence::Stage::WebmasterGrid, [this] {
        if (m_filled)
            saveGrid();
    });
}

QString WebmasterController::projectFolder() const
{
    // Empty when no project is open or the main form is gone; otherwise the result ends in a
    // slash.
    if (!m_project || !m_project->isOpen() || !m_main)
        return {};
    return m_main->paths().projectsFolder() + m_project->folder() + u'/';
}

QString WebmasterController::keyringKey() const
{
    // The whole path: two data roots may both hold a "Project_0001".
    return u"GoogleWebmasterPassword/"_s + QDir::cleanPath(projectFolder());
}

WebmasterLinks WebmasterController::links() const
{
    // Read again on each call, so changes to the ini file take effect at the next command.
    return WebmasterLinks::load(m_main ? m_main->paths().program(u"webmastertools.ini"_s) : QString());
}

void WebmasterController::saveGrid()
{
    // The header layout is taken from the view only when the grid was filled for a project;
    // otherwise the stored layout stays.
    if (m_page && m_filled)
        m_grid.setLayout(headerLayout(m_page->grid()->horizontalHeader()));
    QString error;
    // A failed save that leaves no error text is not logged.
    if (!m_grid.save(&error) && !error.isEmpty())
        qCWarning(lcWebmaster) << "grid not saved:" << error;
}

void WebmasterController::preparePage()
{
    if (!m_main || !m_page)
        return;
    const QString folder = projectFolder();
    // Pending edits are saved only when the grid's previous folder lies in the current project, so
    // edits made for one project are not written into another after a switch.
    if (m_accountEdited && !folder.isEmpty() && m_grid.folder().startsWith(folder))
        saveAccount();

    m_grid.setProjectFolder(folder);
    QStringList pages;
    if (m_records) {
        for (const RecordSet::Row &row : m_records->rows())
            pages.append(row.address);
    }
    const QString message = m_grid.fill(pages);
    // Without a project the grid is still shown, but it counts as unfilled, which turns off layout
    // saving and saving on close.
    m_filled = !folder.isEmpty();
    m_page->showGrid();
    if (const std::optional<GridLayout> &layout = m_grid.layout())
        applyHeaderLayout(m_page->grid()->horizontalHeader(), *layout, { .checkColumn = 0, .saveOnClose = false });
    if (!message.isEmpty())
        MessageBox::warning(m_main, programTitle(), message);

    // The account: the user name from the file, the password from the keyring. A password an
    // older version kept in the file is moved into the keyring and then removed from the file.
    m_accountEdited = false;
    // Cleared first so a password of the previous project never stays visible.
    m_page->passwordEdit()->clear();
    if (folder.isEmpty()) {
        m_page->userEdit()->clear();
        return;
    }
    const WebmasterAccount account = WebmasterAccount::read(folder);
    m_page->userEdit()->setText(account.userName);
    const QString key = keyringKey();
    QPointer<WebmasterPage> page = m_page;
    // One pending keyring call for whichever branch runs below; its callback decrements the
    // counter.
    ++m_keyringBusy;
    if (!account.clearPassword.isEmpty()) {
        m_page->passwordEdit()->setText(account.clearPassword);
        m_keyring->write(key, account.clearPassword, [this, folder, user = account.userName](KeyringSecret::Result r) {
            --m_keyringBusy;
            // The file is rewritten with the user name alone only when the keyring took the
            // password; otherwise the file is left as it is and the password counts as
            // session-only.
            m_sessionOnly = r != KeyringSecret::Result::Ok;
            if (!m_sessionOnly) {
                QString error;
                if (!WebmasterAccount::write(folder, user, &error))
                    qCWarning(lcWebmaster) << "account file not rewritten:" << error;
            }
        });
        return;
    }
    m_keyring->read(key, [this, page, folder](KeyringSecret::Result r, const QString &secret) {
        --m_keyringBusy;
        // Only a missing keyring service means session-only; other failures just leave the
        // password field empty.
        m_sessionOnly = r == KeyringSecret::Result::NoKeyring;
        // The secret is applied only if the page still exists, the same project is still open and
        // no password has been typed meanwhile.
        if (page && r == KeyringSecret::Result::Ok && projectFolder() == folder
            && page->passwordEdit()->text().isEmpty())
            page->passwordEdit()->setText(secret);
    });
}

void WebmasterController::saveAccount()
{
    const QString folder = projectFolder();
    if (folder.isEmpty() || !m_page)
        return;
    const QString user = m_page->userEdit()->text().trimmed();
    const QString password = m_page->passwordEdit()->text();
    // Both fields are required; the password is checked trimmed but stored as typed.
    if (user.isEmpty() || password.trimmed().isEmpty())
        return;
    m_accountEdited = false;
    QString error;
    // A file error is reported, but the keyring write below still runs.
    if (!WebmasterAccount::write(folder, user, &error))
        MessageBox::critical(m_main, u"Fehler"_s, u"Die Kontodaten konnten nicht gespeichert werden:\n"_s + error);
    ++m_keyringBusy;
    QPointer<WebmasterPage> page = m_page;
    m_keyring->write(keyringKey(), password, [this, page](KeyringSecret::Result r) {
        --m_keyringBusy;
        const bool sessionOnly = r != KeyringSecret::Result::Ok;
        // The note appears only when a failure follows a state that was not session-only, so a
        // keyring that was already missing at preparePage shows no note here.
        if (sessionOnly && !m_sessionOnly && page) {
            page->keyringNote()->setText(
                u"Auf diesem System steht kein Schlüsselbund (Passwortspeicher) zur Verfügung. Das Passwort wird "
                "deshalb nicht gespeichert und gilt nur bis zum Programmende."_s);
            page->keyringNote()->show();
        }
        m_sessionOnly = sessionOnly;
    });
}

bool WebmasterController::openExternal(const QUrl &url)
{
    // An invalid URL is treated as an address missing from webmastertools.ini; callers get false,
    // and start then stops its loop.
    if (!url.isValid()) {
        MessageBox::critical(m_main,
            u"Fehler"_s,
            u"Diese Adresse ist nicht eingerichtet. Bitte tragen Sie sie in der Datei \"webmastertools.ini\" im "
            "Programmordner ein."_s);
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        MessageBox::critical(
            m_main, u"Fehler"_s, u"Die Adresse konnte nicht im Browser geöffnet werden:\n"_s + url.toString());
        return false;
    }
    return true;
}

void WebmasterController::start(int row)
{
    if (!m_main || projectFolder().isEmpty())
        return;
    const QStringList addresses = m_grid.addressesToSubmit(row);
    if (addresses.isEmpty())
        return;
    const WebmasterLinks config = links();
    const QString user = m_page->userEdit()->text().trimmed();
    // For three addresses, the first two questions offer Cancel and the last offers only Yes and
    // No.
    for (int k = 0; k < addresses.size(); ++k) {
        const QString address = addresses.at(k);
        if (!openExternal(config.inspectionUrl(address)))
            break;
        const bool last = k == addresses.size() - 1;
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (!last)
            buttons |= QMessageBox::Cancel;
        const auto answer = MessageBox::question(
            m_main, programTitle(), u"War Ihre Anmeldung der Seite "_s + address + u" erfolgreich?"_s, buttons);
        // Yes logs the submission when logging is on and dates the last grid row with this
        // address; No leaves the row unchanged and moves on.
        if (answer == QMessageBox::Yes) {
            if (m_main->settings()->logFile()) {
                m_main->activityLog()->writeLogEntry(
                    u" Manual Submission from "_s + (user.isEmpty() ? u"Search Console"_s : user) + u" to "_s + address,
                    m_main->activityLog()->webmasterToolsOrigin());
            }
            m_grid.setDate(m_grid.lastRowOf(address), m_today());
            saveGrid();
        } else if (answer == QMessageBox::Cancel) {
            // Declining the confirmation continues with the next address, not the current one.
            if (MessageBox::question(m_main,
                    programTitle(),
                    u"Wollen Sie wirklich die Anmeldung bei den Google Webmastertools abbrechen?"_s)
                == QMessageBox::Yes)
                break;
        }
    }
    // Refreshes the grid so new dates show and the selection follows the ticks again.
    m_page->showGrid();
}

void WebmasterController::testAccount()
{
    if (!m_page)
        return;
    const WebmasterLinks config = links();
    const QString user = m_page->userEdit()->text().trimmed();
    const QString password = m_page->passwordEdit()->text();
    // Without a complete account, the sign-up page opens instead.
    if (user.isEmpty() || password.trimmed().isEmpty()) {
        openExternal(config.signUpPage);
        return;
    }
    // openExternal reports the unconfigured start page to the user.
    if (!config.startPage.isValid()) {
        openExternal(config.startPage);
        return;
    }
    // The user name is offered under two element names, each filled where present. The password
    // goes to Passwd, and signIn is clicked. All of this happens only on the configured sign-in
    // host.
    m_browser->setup(config.startPage,
        { { u"Email"_s, user }, { u"identifier"_s, user }, { u"Passwd"_s, password } },
        u"signIn"_s,
        config.signInHost);
    m_browserRunner(m_browser);
}

void WebmasterController::openLink(WebmasterPage::Link link)
{
    const WebmasterLinks config = links();
    switch (link) {
    case WebmasterPage::Link::PageSpeed:
        openExternal(config.pageSpeedPage);
        return;
    case WebmasterPage::Link::SignUp:
        openExternal(config.signUpPage);
        return;
    case WebmasterPage::Link::ManualLogin:
        openExternal(config.startPage);
        return;
    // The mobile test is the only link that needs a grid row; it falls through to the checks
    // below.
    case WebmasterPage::Link::MobileTest:
        break;
    }
    if (m_grid.rowCount() == 0) {
        MessageBox::information(m_main, programTitle(), u"Kein zu überprüfende Seite in Liste vorhanden!"_s);
        return;
    }
    QList<int> rows = m_page->selectedRows();
    const QModelIndex current = m_page->grid()->currentIndex();
    // Falls back to the current row when no row is fully selected; with several rows selected, the
    // lowest is used.
    if (rows.isEmpty() && current.isValid())
        rows.append(current.row());
    if (rows.isEmpty()) {
        MessageBox::information(m_main, programTitle(), u"Bitte zuerst einen Datensatz selektieren!"_s);
        return;
    }
    openExternal(config.mobileTestUrl(m_grid.rows().at(rows.first()).address));
}

void WebmasterController::selectAll(bool on)
{
    m_grid.setAllChecked(on);
    if (m_page)
        m_page->showGrid();
    saveGrid();
}

bool WebmasterController::exportReport()
{
    if (!m_main)
        return false;
    QList<GridReportRow> rows;
    for (const WebmasterRow &row : m_grid.rows())
        rows.append({ row.checked, row.address, QString(), row.date });
    const QString name = m_main->currentProjectName();
    return m_report->run(m_main, GridReportKind::Webmaster, rows, name, name, name);
}
