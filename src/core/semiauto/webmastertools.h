#pragma once

#include "core/app/gridlayout.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

/// One page of the webmaster-tools grid.
struct WebmasterRow
{
    bool checked = false;
    QString address;
    QDate date; ///< the last confirmed submission; invalid when never submitted

    bool operator==(const WebmasterRow &other) const = default;
};

/// "GoogleSubmissionData.qvm": UTF-16LE with a byte-order mark, one CR LF line per row, the
/// cells "True"/"False", the address and the date ("dd.mm.yyyy", "30.12.1899" for never)
/// separated by ",". A cell holding ",", '"' or "|" is quoted, inner quotes doubled (an older
/// reader turns an unquoted "|" into a line break); line breaks are dropped.
QByteArray writeWebmasterGridFile(const QList<WebmasterRow> &rows);
/// Reads the rows back. The byte-order mark selects UTF-16 LE or BE; without one the file is
/// read as Windows-1252. False with a German reason when a line is not three such cells.
bool parseWebmasterGridFile(const QByteArray &bytes, QList<WebmasterRow> *rows, QString *error = nullptr);

/// The page grid of the webmaster-tools tab for one project, kept in the project's folder
/// below "GoogleSubmissions/". The window shows the rows; the rules live here.
class WebmasterGrid final
{
public:
    /// projectFolder ends in "/"; empty: no project, nothing is read or written.
    void setProjectFolder(const QString &projectFolder);
    QString folder() const;
    QString dataPath() const; ///< "GoogleSubmissionData.qvm"
    /// "GoogleSubmissions.qvm": the grid's column layout in the sections of "guisettings.ini"
    /// with an empty layout name; its existence means a grid was saved before.
    QString layoutPath() const;
    /// The layout saved in layoutPath() for the grid's three columns; nothing when none was
    /// saved or it no longer fits.
    std::optional<GridLayout> savedLayout() const;
    /// What fill() read from layoutPath() (nothing when none fits) and the next save() writes.
    const std::optional<GridLayout> &layout() const { return m_layout; }
    /// The layout the next save() writes (the window hands over what the user arranged).
    void setLayout(const GridLayout &layout) { m_layout = layout; }

    /// Rebuilds the rows for the project's pages: the saved rows when a layout was saved,
    /// without pages no longer in the project, then every new page unticked and undated in
    /// page-list order; else one row per page. A data file that cannot be read is moved
    /// aside (".defekt") before anything is written; the German text says so (empty when all
    /// went well). Saves at the end.
    QString fill(const QStringList &pages);
    /// Writes rows and layout, only with a project and a non-empty first address; never over
    /// a data file that could not be read. False with a German reason when writing failed.
    bool save(QString *error = nullptr);

    const QList<WebmasterRow> &rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    void setRows(const QList<WebmasterRow> &rows) { m_rows = rows; }
    void setChecked(int row, bool on);
    void setAllChecked(bool on);
    void setDate(int row, const QDate &date);
    /// Row -1: every ticked row's address in order; else that row's address.
    QStringList addressesToSubmit(int row) const;
    /// The last row holding the address, or -1.
    int lastRowOf(const QString &address) const;

    /// True once fill() made the default headers (no saved layout).
    bool freshLayout() const { return m_freshLayout; }

private:
    QString m_projectFolder;
    QList<WebmasterRow> m_rows;
    bool m_freshLayout = false;
    bool m_saveBlocked = false;
    std::optional<GridLayout> m_layout;
};

/// The account of the webmaster tools: "GoogleSubmissionData.gwt" in the project's folder,
/// section "gwt", keys "username" and "pwd". The password belongs in the keyring; "pwd" is
/// read only to take over what an older version stored in clear.
struct WebmasterAccount
{
    QString userName;
    QString clearPassword;

    static QString filePath(const QString &projectFolder);
    static WebmasterAccount read(const QString &projectFolder);
    /// Writes the user name and an empty "pwd". False with a German reason on failure.
    static bool write(const QString &projectFolder, const QString &userName, QString *error = nullptr);
};

/// The addresses of the webmaster tools' pages, from "webmastertools.ini" in the program
/// folder (section "SETTINGS"). A missing key leaves that link unavailable.
struct WebmasterLinks
{
    QString signInHost; ///< "SignInHost": credentials are filled only over https on this host
    QUrl startPage; ///< "StartPage": "Manueller Login in GWT" and the account test
    QUrl signUpPage; ///< "SignUpPage": "Account für Google Webmaster Tools anlegen"
    QUrl pageSpeedPage; ///< "PageSpeedPage": "Google PageSpeed Online"
    QString mobileTest; ///< "MobileTest": %URL% stands for the page
    QString inspection; ///< "Inspection": %SITE% and %URL% stand for the site and the page

    static WebmasterLinks load(const QString &iniPath);

    /// The address with %SITE% (scheme, host and "/" of the page) and %URL% (the page), each
    /// percent-encoded as a whole; invalid when the template is empty or the result is not an
    /// http or https address.
    static QUrl expand(const QString &pattern, const QString &page);
    QUrl inspectionUrl(const QString &page) const { return expand(inspection, page); }
    QUrl mobileTestUrl(const QString &page) const { return expand(mobileTest, page); }
};
