#include "recordset.h"

#include "core/projects/projectlock.h"
#include "core/text/linefile.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRecords, "quorbit.submission.records")

namespace {

const QString Separator = u" ---> "_s;
const QString SubmittedStatus = u"Seite angemeldet!"_s;

// The later of two record dates by their ordering number; on a tie the first one.
QString laterDate(const QString &preferred, const QString &other)
{
    return recordDateNumber(other) > recordDateNumber(preferred) ? other : preferred;
}

// The lines of one record file with the dates merged per address: a file may (against the
// rules) hold a page twice, and reading must not turn that into two rows.
struct MergedFile
{
    QList<RecordLine> lines;
    QHash<QString, qsizetype> index;

    void add(const RecordLine &line)
    {
        const auto it = index.constFind(line.address);
        if (it == index.constEnd()) {
            index.insert(line.address, lines.size());
            lines.append(line);
            return;
        }
        RecordLine &kept = lines[*it];
        kept.date = laterDate(kept.date, line.date);
    }
};

MergedFile mergedRecordFile(const QString &path, bool *tooLarge = nullptr)
{
    MergedFile merged;
    const QList<RecordLine> lines = readRecordFile(path, nullptr, tooLarge);
    for (const RecordLine &line : lines)
        merged.add(line);
    return merged;
}

} // namespace

RecordSet::RecordSet(QObject *parent)
    : QObject(parent)
{ }

void RecordSet::refuseWrite(const QString &message)
{
    qCWarning(lcRecords) << "records not written:" << message;
    // The rows stay as they are: the next save writes them.
    Q_EMIT userMessage(message);
}

void RecordSet::setProjectFolder(const QString &folder)
{
    m_projectFolder = folder;
    clear();
}

void RecordSet::changeEngine(const QString &engine)
{
    SaveSubmissionRecords();
    m_currentEngine = engine;
    LoadSubmissionRecords();
}

void RecordSet::clear()
{
    m_loaded = false;
    setRows({});
}

QStringList RecordSet::addMissingEngineFiles(const QStringList &engines)
{
    if (m_projectFolder.isEmpty())
        return {};
    const ProjectLock lock(m_projectFolder);
    if (!lock.isLocked()) {
        refuseWrite(lock.error());
        return {};
    }
    QStringList missing;
    for (const QString &engine : engines) {
        if (!engine.isEmpty() && !QFileInfo::exists(engineFilePath(engine)))
            missing.append(engine);
    }
    bool generalExists = false;
    const QList<RecordLine> general = missing.isEmpty() || m_projectFolder.isEmpty()
        ? QList<RecordLine>()
        : readRecordFile(generalFilePath(), &generalExists);
    if (!generalExists)
        return {};
    QList<RecordLine> pages;
    QSet<QString> seen;
    for (const RecordLine &line : general) {
        const QString address = line.address.trimmed();
        if (address.isEmpty() || seen.contains(address))
            continue;
        seen.insert(address);
        pages.append(RecordLine { NeverRecordDate.toString(), address, line.selected });
    }
    QStringList added;
    for (const QString &engine : std::as_const(missing)) {
        QString error;
        if (writeRecordFile(engineFilePath(engine), pages, &error))
            added.append(engine);
        else
            qCWarning(lcRecords) << "cannot write" << engineFilePath(engine) << error;
    }
    return added;
}

QString RecordSet::generalFilePath() const
{
    return m_projectFolder + GeneralRecordFileName.toString();
}

QString RecordSet::engineFilePath(const QString &engine) const
{
    return m_projectFolder + engine + u".ser"_s;
}

bool RecordSet::LoadSubmissionRecords()
{
    m_loaded = false;
    const QString enginePath = engineFilePath(m_currentEngine);
    if (m_projectFolder.isEmpty() || m_currentEngine.isEmpty() || !QFileInfo::exists(enginePath)) {
        setRows({});
        return false;
    }
    const QString generalPath = QFileInfo::exists(generalFilePath()) ? generalFilePath() : enginePath;
    bool generalTooLarge = false;
    bool engineTooLarge = false;
    const MergedFile general = mergedRecordFile(generalPath, &generalTooLarge);
    const MergedFile engine = mergedRecordFile(enginePath, &engineTooLarge);
    if (generalTooLarge || engineTooLarge) {
        // Nothing is shown and, with nothing loaded, nothing is saved over the file either.
        setRows({});
        Q_EMIT userMessage(oversizedRecordFileMessage(generalTooLarge ? generalPath : enginePath));
        return false;
    }

    QList<Row> rows;
    rows.reserve(general.lines.size());
    for (const RecordLine &line : general.lines) {
        Row row;
        row.address = line.address;
        row.generalDate = line.date;
        row.selected = line.selected;
        const auto it = engine.index.constFind(line.address);
        if (it != engine.index.constEnd())
            row.engineDate = engine.lines.at(*it).date;
        rows.append(row);
    }
    // A page only the engine file knows is still a page of the project: show it, and the
    // next save writes it to "General.ser" again instead of dropping it.
    for (const RecordLine &line : engine.lines) {
        if (general.index.contains(line.address))
            continue;
        Row row;
        row.address = line.address;
        row.generalDate = line.date;
        row.engineDate = line.date;
        row.selected = line.selected;
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.address.compare(b.address, Qt::CaseInsensitive) < 0;
    });
    m_loaded = true;
    setRows(rows);
    return true;
}

bool RecordSet::SaveSubmissionRecords()
{
    if (!m_loaded || m_projectFolder.isEmpty())
        return false;
    const ProjectLock lock(m_projectFolder);
    if (!lock.isLocked()) {
        refuseWrite(lock.error());
        return false;
    }
    // Another writer (the command line) may have stamped or added pages since the rows were
    // read: a date only moves forward, and a page the rows do not know stays in the file.
    bool engineTooLarge = false;
    bool generalTooLarge = false;
    const MergedFile engineFile
        = m_currentEngine.isEmpty() ? MergedFile() : mergedRecordFile(engineFilePath(m_currentEngine), &engineTooLarge);
    const MergedFile generalFile = mergedRecordFile(generalFilePath(), &generalTooLarge);
    QList<RecordLine> engineLines;
    QList<RecordLine> generalLines;
    engineLines.reserve(m_rows.size());
    generalLines.reserve(m_rows.size());
    QSet<QString> rowAddresses;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        rowAddresses.insert(row.address);
        const QString engineBefore = row.engineDate;
        const QString generalBefore = row.generalDate;
        if (const auto it = engineFile.index.constFind(row.address); it != engineFile.index.constEnd())
            row.engineDate = laterDate(row.engineDate, engineFile.lines.at(*it).date);
        if (const auto it = generalFile.index.constFind(row.address); it != generalFile.index.constEnd())
            row.generalDate = laterDate(row.generalDate, generalFile.lines.at(*it).date);
        row.generalDate = laterDate(row.generalDate, row.engineDate);
        engineLines.append({ row.engineDate, row.address, row.selected });
        generalLines.append({ row.generalDate, row.address, row.selected });
        if (row.engineDate != engineBefore || row.generalDate != generalBefore)
            Q_EMIT rowChanged(int(i));
    }
    for (const RecordLine &line : engineFile.lines) {
        if (!rowAddresses.contains(line.address))
            engineLines.append(line);
    }
    for (const RecordLine &line : generalFile.lines) {
        if (!rowAddresses.contains(line.address))
            generalLines.append(line);
    }
    bool ok = !engineTooLarge && !generalTooLarge;
    QString error;
    if (!m_currentEngine.isEmpty() && !engineTooLarge
        && !writeRecordFile(engineFilePath(m_currentEngine), engineLines, &error)) {
        qCWarning(lcRecords) << "cannot write" << engineFilePath(m_currentEngine) << error;
        ok = false;
    }
    if (!generalTooLarge && !writeRecordFile(generalFilePath(), generalLines, &error)) {
        qCWarning(lcRecords) << "cannot write" << generalFilePath() << error;
        ok = false;
    }
    return ok;
}

bool RecordSet::WriteAllRecordFiles(const QStringList &engines)
{
    if (!m_loaded || m_projectFolder.isEmpty())
        return false;
    const ProjectLock lock(m_projectFolder);
    if (!lock.isLocked()) {
        refuseWrite(lock.error());
        return false;
    }
    QList<RecordLine> generalLines;
    for (const Row &row : std::as_const(m_rows))
        generalLines.append({ laterDate(row.generalDate, row.engineDate), row.address, row.selected });
    bool ok = writeRecordFile(generalFilePath(), generalLines);

    QSet<QString> rowAddresses;
    for (const Row &row : std::as_const(m_rows))
        rowAddresses.insert(row.address);
    for (const QString &engine : engines) {
        bool tooLarge = false;
        const MergedFile file = mergedRecordFile(engineFilePath(engine), &tooLarge);
        if (tooLarge) {
            ok = false;
            continue;
        }
        QList<RecordLine> lines;
        lines.reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows)) {
            const auto it = file.index.constFind(row.address);
            const QString date = it == file.index.constEnd() ? NeverRecordDate.toString() : file.lines.at(*it).date;
            lines.append({ date, row.address, row.selected });
        }
        // Pages this file holds beyond the open set stay as they are rather than vanish.
        for (const RecordLine &line : file.lines) {
            if (!rowAddresses.contains(line.address))
                lines.append(line);
        }
        ok = writeRecordFile(engineFilePath(engine), lines) && ok;
    }
    return ok;
}

void RecordSet::RecordSuccessfulSubmissions(const QStringList &resultLines)
{
    QList<Submitted> submitted;
    for (const QString &result : resultLines) {
        const qsizetype first = result.indexOf(Separator);
        const qsizetype last = result.lastIndexOf(Separator);
        if (first < 0 || last <= first)
            continue;
        const QString status = result.mid(last + Separator.size()).trimmed();
        if (status != SubmittedStatus)
            continue;
        submitted.append({ result.left(first).trimmed(),
            result.mid(first + Separator.size(), last - first - Separator.size()).trimmed() });
    }
    recordSubmitted(submitted);
}

void RecordSet::recordSubmitted(const QList<Submitted> &submitted)
{
    if (m_projectFolder.isEmpty())
        return;
    const QString today = TodayRecordDate(m_today ? m_today() : QDate::currentDate());

    // engine file -> pages submitted to it; "General.ser" gets every one of them.
    QHash<QString, QSet<QString>> pagesByFile;
    QSet<QString> allPages;
    for (const Submitted &entry : submitted) {
        const QString engine = entry.engine.trimmed();
        const QString page = entry.page.trimmed();
        if (engine.isEmpty() || page.isEmpty())
            continue;
        const QString path = engineFilePath(engine);
        if (!QFileInfo::exists(path))
            continue;
        pagesByFile[path].insert(page);
        allPages.insert(page);
    }
    if (allPages.isEmpty())
        return;
    const ProjectLock lock(m_projectFolder);
    if (!lock.isLocked()) {
        refuseWrite(lock.error());
        return;
    }
    if (QFileInfo::exists(generalFilePath()))
        pagesByFile[generalFilePath()].unite(allPages);

    for (auto it = pagesByFile.constBegin(); it != pagesByFile.constEnd(); ++it) {
        bool readOk = false;
        QStringList lines = readRecordFileLines(it.key(), &readOk);
        if (!readOk)
            continue;
        bool changed = false;
        for (QString &line : lines) {
            const QString address = recordLineAddress(line);
            if (address.isEmpty() || !it.value().contains(address))
                continue;
            line = RecordLine { today, address, false }.toLine();
            changed = true;
        }
        if (changed && !writeLineFile(it.key(), lines, nullptr, FileAccess::OwnerOnly))
            qCWarning(lcRecords) << "cannot write" << it.key();
    }

    for (int i = 0; i < rowCount(); ++i) {
        if (!allPages.contains(m_rows.at(i).address))
            continue;
        Row &row = m_rows[i];
        row.selected = false;
        row.generalDate = today;
        if (pagesByFile.value(engineFilePath(m_currentEngine)).contains(row.address))
            row.engineDate = today;
        Q_EMIT rowChanged(i);
    }
}

void RecordSet::AddPagesToRecords(const QStringList &addresses)
{
    if (m_projectFolder.isEmpty())
        return;
    // Held across the save and the additions, so that no other writer comes between.
    const ProjectLock lock(m_projectFolder);
    if (!lock.isLocked()) {
        refuseWrite(lock.error());
        return;
    }
    // Loading below re-reads the files; without this the marks set since the last save
    // would be lost.
    SaveSubmissionRecords();
    const QStringList files = recordFilesOf(m_projectFolder);
    for (const QString &file : files) {
        const QString path = m_projectFolder + file;
        bool readOk = false;
        QStringList lines = readRecordFileLines(path, &readOk);
        // An unreadable or oversized file is left alone rather than replaced by the new pages.
        if (!readOk && QFileInfo::exists(path))
            continue;
        QSet<QString> present;
        for (const QString &line : std::as_const(lines))
            present.insert(recordLineAddress(line));
        bool changed = false;
        for (const QString &given : addresses) {
            const QString address = given.trimmed();
            if (address.isEmpty() || present.contains(address))
                continue;
            present.insert(address);
            lines.append(RecordLine { NeverRecordDate.toString(), address, false }.toLine());
            changed = true;
            Q_EMIT statusMessage(u"Add: "_s + path + u" | "_s + address);
        }
        if (changed && !writeLineFile(path, lines, nullptr, FileAccess::OwnerOnly))
            qCWarning(lcRecords) << "cannot write" << path;
    }
    LoadSubmissionRecords();
    Q_EMIT statusMessage(QString());
}

void RecordSet::removePages(const QStringList &addresses)
{
    if (m_projectFolder.isEmpty())
        return;
    QSet<QString> doomed;
    for (const QString &address : addresses) {
        if (!address.trimmed().isEmpty())
            doomed.insert(address.trimmed());
    }
    if (doomed.isEmpty())
        return;
    const ProjectLock lock(m_projectFolder);
    if (!lock.isLocked()) {
        refuseWrite(lock.error());
        return;
    }
    const QStringList files = recordFilesOf(m_projectFolder);
    for (const QString &file : files) {
        const QString path = m_projectFolder + file;
        bool readOk = false;
        const QStringList lines = readRecordFileLines(path, &readOk);
        if (!readOk)
            continue;
        QStringList kept;
        kept.reserve(lines.size());
        for (const QString &line : lines) {
            Q_EMIT statusMessage(path + u" | "_s + line);
            // The address field is compared as a whole: a page must never take a longer
            // address that merely ends in it ("a.de" and "http://www.a.de") along.
            if (!doomed.contains(recordLineAddress(line)))
                kept.append(line);
        }
        for (const QString &address : addresses) {
            if (doomed.contains(address.trimmed()))
                Q_EMIT logEntry(u"  Project deleted: "_s + address.trimmed());
        }
        if (kept.size() != lines.size() && !writeLineFile(path, kept, nullptr, FileAccess::OwnerOnly))
            qCWarning(lcRecords) << "cannot write" << path;
    }
    QList<Row> rows;
    for (const Row &row : std::as_const(m_rows)) {
        if (!doomed.contains(row.address))
            rows.append(row);
    }
    m_rows = rows;
    SaveSubmissionRecords();
    LoadSubmissionRecords();
    Q_EMIT statusMessage(QString());
}

int RecordSet::indexOf(const QString &address) const
{
    const QString wanted = address.trimmed();
    for (int i = 0; i < rowCount(); ++i) {
        if (m_rows.at(i).address == wanted)
            return i;
    }
    return -1;
}

void RecordSet::setSelected(int index, bool selected)
{
    if (index < 0 || index >= rowCount() || m_rows.at(index).selected == selected)
        return;
    m_rows[index].selected = selected;
    Q_EMIT rowChanged(index);
}

void RecordSet::toggleSelected(int index)
{
    if (index >= 0 && index < rowCount())
        setSelected(index, !m_rows.at(index).selected);
}

void RecordSet::setAllSelected(bool selected)
{
    for (int i = 0; i < rowCount(); ++i)
        setSelected(i, selected);
}

int RecordSet::applyFilter(const QString &term, bool unselectOthersFirst)
{
    if (unselectOthersFirst)
        setAllSelected(false);
    int hits = 0;
    // An empty term is never found; QString::contains() would find it everywhere.
    const QString upperTerm = term.toUpper();
    if (!upperTerm.isEmpty()) {
        for (int i = 0; i < rowCount(); ++i) {
            if (m_rows.at(i).address.toUpper().contains(upperTerm)) {
                setSelected(i, true);
                ++hits;
            }
        }
    }
    SaveSubmissionRecords();
    return hits;
}

QStringList RecordSet::selectedAddresses() const
{
    QStringList result;
    for (const Row &row : m_rows) {
        if (row.selected)
            result.append(row.address);
    }
    return result;
}

int RecordSet::selectedCount() const
{
    return static_cast<int>(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.selected; }));
}

void RecordSet::setMarked(int index, bool marked)
{
    if (index < 0 || index >= rowCount() || m_rows.at(index).marked == marked)
        return;
    m_rows[index].marked = marked;
    Q_EMIT rowChanged(index);
}

void RecordSet::toggleMarked(int index)
{
    if (index >= 0 && index < rowCount())
        setMarked(index, !m_rows.at(index).marked);
}

void RecordSet::setAllMarked(bool marked)
{
    for (int i = 0; i < rowCount(); ++i)
        setMarked(i, marked);
}

QStringList RecordSet::markedAddresses() const
{
    QStringList result;
    for (const Row &row : m_rows) {
        if (row.marked)
            result.append(row.address);
    }
    return result;
}

void RecordSet::setRows(QList<Row> rows)
{
    m_rows = std::move(rows);
    Q_EMIT rowsReset();
}
