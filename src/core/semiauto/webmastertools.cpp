/*
 * Reads and writes a project's webmaster-tools page grid, its account file and the link settings.
 * Rows travel as UTF-16LE comma-separated text through writeWebmasterGridFile and
 * parseWebmasterGridFile. WebmasterGrid keeps the rows in memory: fill() loads them and reconciles
 * them with the project's page list, then calls save(), which writes the data file and the layout
 * file. A data file that cannot be parsed sets m_saveBlocked unless it can be moved aside, and the
 * flag stays until the project folder changes. WebmasterLinks reads http or https addresses and
 * expands %SITE% and %URL% templates for each page.
 */
#include "webmastertools.h"

#include "core/text/codepage.h"
#include "core/text/inifile.h"
#include "core/text/linefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

const QString kNeverDate = u"30.12.1899"_s;
const QString kSection = u"SETTINGS"_s;

// Line breaks are removed first so that a cell never spans lines; quoting then doubles each quote,
// so a"b|c is written as "a""b|c" inside outer quotes.
QString quoteCell(QString cell)
{
    cell.remove(u'\r');
    cell.remove(u'\n');
    if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'|'))
        return u'"' + cell.replace(u"\""_s, u"\"\""_s) + u'"';
    return cell;
}

// Splits one line into cells: "," separates, double quotes group, a doubled quote inside
// a group is one quote. False for a group that never closes.
bool splitCells(const QString &line, QStringList *cells)
{
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            cells->append(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells->append(cell);
    return !quoted;
}

} // namespace

// Each row becomes one CR LF line: True or False, the address quoted as needed, then the date as
// dd.MM.yyyy, or the never-date when the date is invalid.
QByteArray writeWebmasterGridFile(const QList<WebmasterRow> &rows)
{
    QString text;
    for (const WebmasterRow &row : rows) {
        text += (row.checked ? u"True"_s : u"False"_s) + u',' + quoteCell(row.address) + u','
            + (row.date.isValid() ? row.date.toString(u"dd.MM.yyyy"_s) : kNeverDate) + u"\r\n"_s;
    }
    // Writing the low byte before the high byte gives little-endian order; a character outside the
    // BMP is already two code units in QString, so its surrogate pair is written as is.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

bool parseWebmasterGridFile(const QByteArray &bytes, QList<WebmasterRow> *rows, QString *error)
{
    QString text;
    // Only a byte-order mark switches to UTF-16; a file without one goes through fromCp1252, and
    // an empty file yields zero rows and true.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        // The mark itself takes two bytes, so an odd total means the last character is cut off.
        if (bytes.size() % 2 != 0) {
            if (error)
                *error = u"Die Datei endet mitten in einem Zeichen."_s;
            return false;
        }
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = decoder.decode(bytes.mid(2));
        if (decoder.hasError()) {
            if (error)
                *error = u"Die Datei enthält ungültige Zeichen."_s;
            return false;
        }
    } else {
        text = fromCp1252(bytes);
    }

    QList<WebmasterRow> out;
    const QStringList lines = text.split(u"\r\n"_s);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // A bare CR or LF inside a line is dropped rather than starting a row, and blank lines are
        // skipped, so the line numbers in errors still count every CR LF line.
        line.remove(u'\r');
        line.remove(u'\n');
        if (line.isEmpty())
            continue;
        QStringList cells;
        const QString where = u"Zeile "_s + QString::number(i + 1) + u": "_s;
        // An open quote group or any cell count other than three fails the whole file.
        if (!splitCells(line, &cells) || cells.size() != 3) {
            if (error)
                *error = where + u"Es werden drei durch Komma getrennte Zellen erwartet."_s;
            return false;
        }
        WebmasterRow row;
        const QString tick = cells.at(0).trimmed();
        // The tick cell is trimmed and compared without case, so " true " is accepted; the address
        // below is kept untrimmed.
        if (tick.compare(u"True"_s, Qt::CaseInsensitive) == 0)
            row.checked = true;
        else if (tick.compare(u"False"_s, Qt::CaseInsensitive) != 0) {
            if (error)
                *error = where + u"Die Auswahl ist weder \"True\" noch \"False\"."_s;
            return false;
        }
        row.address = cells.at(1);
        const QString date = cells.at(2).trimmed();
        // Empty text and the never-date both leave the date invalid; any other text must match
        // dd.MM.yyyy exactly.
        if (!date.isEmpty() && date != kNeverDate) {
            row.date = QDate::fromString(date, u"dd.MM.yyyy"_s);
            if (!row.date.isValid()) {
                if (error)
                    *error = where + u"Das Datum \""_s + date + u"\" ist ungültig."_s;
                return false;
            }
        }
        out.append(row);
    }
    *rows = out;
    return true;
}

// A different folder lifts a save block and drops the old project's rows; setting the same folder
// again keeps both.
void WebmasterGrid::setProjectFolder(const QString &projectFolder)
{
    if (projectFolder != m_projectFolder) {
        m_saveBlocked = false;
        m_rows.clear();
    }
    m_projectFolder = projectFolder;
}

QString WebmasterGrid::folder() const
{
    // Joined without a separator, so projectFolder must already end in one; fill() and save()
    // check for an empty folder first, because dataPath() would otherwise be a bare file name.
    return m_projectFolder.isEmpty() ? QString() : m_projectFolder + u"GoogleSubmissions/"_s;
}

QString WebmasterGrid::dataPath() const
{
    return folder() + u"GoogleSubmissionData.qvm"_s;
}

QString WebmasterGrid::layoutPath() const
{
    return folder() + u"GoogleSubmissions.qvm"_s;
}

QString WebmasterGrid::fill(const QStringList &pages)
{
    QString message;
    m_rows.clear();
    m_freshLayout = false;
    if (m_projectFolder.isEmpty())
        return message;

    // The layout file, not the data file, decides whether saved rows are used: without it every
    // page starts fresh, even if a data file exists.
    if (QFileInfo::exists(layoutPath())) {
        QFile file(dataPath());
        if (file.exists()) {
            QList<WebmasterRow> read;
            QString reason;
            // A file that exists but cannot be opened counts as unreadable, with the open error as
            // the reason.
            const bool opened = file.open(QIODevice::ReadOnly);
            const QByteArray bytes = opened ? file.readAll() : QByteArray();
            if (!opened)
                reason = file.errorString();
            file.close();
            if (opened && parseWebmasterGridFile(bytes, &read, &reason)) {
                m_rows = read;
            } else {
                // The dates in it must not be lost to a grid of undated rows: keep the file
                // under another name, or write nothing until the user sees to it.
                const QString aside
                    = dataPath() + u".defekt-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
                // Renaming is tried only after a successful open; when the open or the rename
                // fails, the file stays in place and saving is blocked instead.
                if (opened && QFile::rename(dataPath(), aside)) {
                    message = u"Die Datei "_s + QDir::toNativeSeparators(dataPath())
                        + u" konnte nicht gelesen werden ("_s + reason + u"). Sie wurde als "_s
                        + QDir::toNativeSeparators(aside) + u" aufbewahrt; die Liste beginnt neu."_s;
                } else {
                    m_saveBlocked = true;
                    message = u"Die Datei "_s + QDir::toNativeSeparators(dataPath())
                        + u" konnte nicht gelesen werden ("_s + reason
                        + u"). Sie wird nicht überschrieben; Anmeldedaten werden bis dahin nicht gespeichert."_s;
                }
            }
        }
        // Rows whose address is no longer a page are dropped and the saved order is kept, e.g.
        // saved A,B,C with pages C,D,A leaves A,C, and D is then appended to give A,C,D. Duplicate
        // saved rows for one page all survive.
        QList<WebmasterRow> kept;
        for (const WebmasterRow &row : std::as_const(m_rows)) {
            if (pages.contains(row.address))
                kept.append(row);
        }
        m_rows = kept;
        for (const QString &page : pages) {
            // Only pages with no row at all are appended, in page-list order.
            if (lastRowOf(page) < 0)
                m_rows.append({ false, page, QDate() });
        }
    } else {
        m_freshLayout = true;
        for (const QString &page : pages)
            m_rows.append({ false, page, QDate() });
    }
    // The save result is not passed on; the message reports only a read problem.
    save();
    return message;
}

bool WebmasterGrid::save(QString *error)
{
    // An empty first address is treated like having no rows, so such a grid is never written.
    if (m_projectFolder.isEmpty() || m_rows.isEmpty() || m_rows.first().address.isEmpty() || m_saveBlocked)
        return false;
    if (!QDir().mkpath(folder())) {
        if (error)
            *error = u"Der Ordner "_s + QDir::toNativeSeparators(folder()) + u" konnte nicht angelegt werden."_s;
        return false;
    }
    IniFile layout(layoutPath());
    layout.writeInteger(kSection, u"Columns"_s, 3);
    // The data file is written first; if that fails, && skips writing the layout file.
    return writeFileAtomically(dataPath(), writeWebmasterGridFile(m_rows), error) && layout.save(error);
}

// Out-of-range rows are ignored.
void WebmasterGrid::setChecked(int row, bool on)
{
    if (row >= 0 && row < rowCount())
        m_rows[row].checked = on;
}

void WebmasterGrid::setAllChecked(bool on)
{
    for (WebmasterRow &row : m_rows)
        row.checked = on;
}

void WebmasterGrid::setDate(int row, const QDate &date)
{
    if (row >= 0 && row < rowCount())
        m_rows[row].date = date;
}

// A non-negative row that is out of range gives an empty list, not the ticked rows.
QStringList WebmasterGrid::addressesToSubmit(int row) const
{
    QStringList out;
    if (row >= 0) {
        if (row < rowCount())
            out.append(m_rows.at(row).address);
        return out;
    }
    for (const WebmasterRow &r : m_rows) {
        if (r.checked)
            out.append(r.address);
    }
    return out;
}

// Searched from the end, so with duplicate addresses the last row is returned.
int WebmasterGrid::lastRowOf(const QString &address) const
{
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (m_rows.at(i).address == address)
            return i;
    }
    return -1;
}

QString WebmasterAccount::filePath(const QString &projectFolder)
{
    // Unlike the grid files, this file sits directly in projectFolder, not below
    // GoogleSubmissions/.
    return projectFolder + u"GoogleSubmissionData.gwt"_s;
}

WebmasterAccount WebmasterAccount::read(const QString &projectFolder)
{
    const IniFile ini(filePath(projectFolder));
    return { ini.readString(u"gwt"_s, u"username"_s), ini.readString(u"gwt"_s, u"pwd"_s) };
}

bool WebmasterAccount::write(const QString &projectFolder, const QString &userName, QString *error)
{
    IniFile ini(filePath(projectFolder));
    ini.writeString(u"gwt"_s, u"username"_s, userName);
    // The pwd key is always overwritten with an empty value, so any password left in clear is
    // removed by the first write.
    ini.writeString(u"gwt"_s, u"pwd"_s, QString());
    return ini.save(error);
}

WebmasterLinks WebmasterLinks::load(const QString &iniPath)
{
    const IniFile ini(iniPath);
    WebmasterLinks links;
    links.signInHost = ini.readString(kSection, u"SignInHost"_s).trimmed().toLower();
    // Each page address must parse in strict mode with an http or https scheme and a non-empty
    // host; anything else becomes an empty QUrl, which marks that link unavailable.
    const auto url = [&ini](const QString &key) {
        const QUrl u(ini.readString(kSection, key).trimmed(), QUrl::StrictMode);
        const QString scheme = u.scheme().toLower();
        return (scheme == u"https"_s || scheme == u"http"_s) && !u.host().isEmpty() ? u : QUrl();
    };
    links.startPage = url(u"StartPage"_s);
    links.signUpPage = url(u"SignUpPage"_s);
    links.pageSpeedPage = url(u"PageSpeedPage"_s);
    // The templates are kept as text because they can only be checked once expand() has filled in
    // a page.
    links.mobileTest = ini.readString(kSection, u"MobileTest"_s).trimmed();
    links.inspection = ini.readString(kSection, u"Inspection"_s).trimmed();
    return links;
}

QUrl WebmasterLinks::expand(const QString &pattern, const QString &page)
{
    if (pattern.isEmpty())
        return {};
    const QUrl pageUrl(page.trimmed());
    QString site;
    if (pageUrl.isValid() && !pageUrl.host().isEmpty())
        site = pageUrl.scheme() + u"://"_s + pageUrl.host(QUrl::FullyEncoded)
            + (pageUrl.port() >= 0 ? u":"_s + QString::number(pageUrl.port()) : QString()) + u'/';
    QString text = pattern;
    // The whole value is encoded, so ':' and '/' also become %3A and %2F; a page without a host
    // gives an empty %SITE%.
    text.replace(u"%SITE%"_s, QString::fromLatin1(QUrl::toPercentEncoding(site)));
    text.replace(u"%URL%"_s, QString::fromLatin1(QUrl::toPercentEncoding(page.trimmed())));
    // The expanded text is parsed strictly, so a malformed result falls to the invalid return
    // below.
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return {};
    return url;
}
