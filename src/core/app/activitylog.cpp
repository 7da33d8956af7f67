#include "activitylog.h"

#include "core/app/programsettings.h"
#include "core/platform/systeminfo.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcActivityLog, "quorbit.app.log")

ActivityLog::ActivityLog(const QString &filePath, QObject *parent)
    : ActivityLog(filePath, SystemInfo::userName(), SystemInfo::computerName(), parent)
{ }

ActivityLog::ActivityLog(const QString &filePath, const QString &userName, const QString &computerName, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_userName(userName)
    , m_computerName(computerName)
    , m_clock([] { return QDateTime::currentDateTime(); })
{ }

void ActivityLog::setClock(Clock clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

bool ActivityLog::load()
{
    QList<LogEntry> loaded;
    bool ok = true;
    if (QFileInfo::exists(m_filePath))
        loaded = parseLines(readLineFile(m_filePath, &ok));
    QMutexLocker lock(&m_mutex);
    m_entries = loaded;
    m_unsaved = 0;
    m_fileUnread = !ok;
    return ok;
}

bool ActivityLog::isActive() const
{
    QMutexLocker lock(&m_mutex);
    return m_active;
}

void ActivityLog::setActive(bool on)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_active == on)
            return;
        if (on)
            m_active = true;
    }
    // Switching on records its entry once active; switching off records it while still
    // active, so both ends of a logging period show in the file.
    writeLogEntry(on ? u" Logging activated"_s : u" Logging deactivated"_s);
    if (!on) {
        QMutexLocker lock(&m_mutex);
        m_active = false;
    }
}

void ActivityLog::followSettings(ProgramSettings *settings)
{
    connect(settings, &ProgramSettings::logFileChanged, this, &ActivityLog::setActive);
    setActive(settings->logFile());
}

QString ActivityLog::standardOrigin() const
{
    return u" User: "_s + m_userName + u" Computer: "_s + m_computerName + u" "_s;
}

QString ActivityLog::webmasterToolsOrigin() const
{
    return u" Google Webmastertools Submission: "_s + m_userName + u" Computer: "_s + m_computerName + u" "_s;
}

void ActivityLog::writeLogEntry(const QString &message, const QString &origin)
{
    LogEntry entry;
    QString error;
    bool failed = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_active)
            return;
        entry.time = m_clock().toString(u"dd.MM.yyyy hh:mm:ss"_s);
        entry.origin = origin.isNull() ? standardOrigin() : origin;
        entry.message = message;
        m_entries.append(entry);
        ++m_unsaved;
        if (m_autoSave)
            failed = !saveLocked(&error);
    }
    Q_EMIT entryAdded(entry);
    if (failed)
        Q_EMIT writeFailed(error);
}

void ActivityLog::suspendLogSaving()
{
    QMutexLocker lock(&m_mutex);
    m_autoSave = false;
    if (!m_active || !QFileInfo::exists(m_filePath))
        return;
    bool ok = false;
    const QStringList lines = readLineFile(m_filePath, &ok);
    if (!ok)
        return;
    // Entries that a failed write left only in memory would be lost by taking the file's
    // content as it is; they go after it.
    QList<LogEntry> merged = parseLines(lines);
    const int fileCount = merged.size();
    merged.append(m_entries.mid(m_entries.size() - m_unsaved));
    m_entries = merged;
    m_unsaved = m_entries.size() - fileCount;
}

void ActivityLog::resumeLogSaving()
{
    QString error;
    bool failed = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_active)
            failed = !saveLocked(&error);
        m_autoSave = true;
    }
    if (failed)
        Q_EMIT writeFailed(error);
}

bool ActivityLog::autoSaving() const
{
    QMutexLocker lock(&m_mutex);
    return m_autoSave;
}

bool ActivityLog::save(QString *error)
{
    QString why;
    bool ok = false;
    {
        QMutexLocker lock(&m_mutex);
        ok = saveLocked(&why);
    }
    if (!ok) {
        if (error)
            *error = why;
        Q_EMIT writeFailed(why);
    }
    return ok;
}

bool ActivityLog::saveLocked(QString *error)
{
    if (m_fileUnread) {
        // The log is rewritten as a whole; a file that could not be read would lose its
        // entries. It is taken in once it can be read, and left alone until then.
        bool ok = false;
        const QStringList existing = readLineFile(m_filePath, &ok);
        if (!ok && QFileInfo::exists(m_filePath)) {
            if (error) {
                *error = u"Die vorhandene Datei %1 kann nicht gelesen werden und wird deshalb nicht "
                         u"überschrieben."_s.arg(QDir::toNativeSeparators(m_filePath));
            }
            qCWarning(lcActivityLog) << "Activity log not written: existing file unreadable";
            return false;
        }
        m_entries = parseLines(existing) + m_entries;
        m_fileUnread = false;
    }
    QStringList lines;
    lines.reserve(m_entries.size());
    for (const LogEntry &entry : std::as_const(m_entries))
        lines.append(formatLine(entry));
    if (!writeLineFile(m_filePath, lines, error)) {
        qCWarning(lcActivityLog) << "Activity log not written:" << (error ? *error : QString());
        return false;
    }
    m_unsaved = 0;
    return true;
}

QList<LogEntry> ActivityLog::entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

int ActivityLog::unsavedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_unsaved;
}

QString ActivityLog::formatLine(const LogEntry &entry)
{
    QString origin = entry.origin;
    origin.replace(u">"_s, u">>"_s);
    return u"["_s + entry.time + u"]"_s + origin + u">"_s + entry.message;
}

std::optional<LogEntry> ActivityLog::parseLine(const QString &line)
{
    const qsizetype open = line.indexOf(u'[');
    if (open < 0)
        return std::nullopt;
    const qsizetype close = line.indexOf(u']', open + 1);
    if (close < 0)
        return std::nullopt;
    LogEntry entry;
    entry.time = line.mid(open + 1, close - open - 1);
    qsizetype i = close + 1;
    while (i < line.size()) {
        if (line.at(i) == u'>') {
            if (i + 1 < line.size() && line.at(i + 1) == u'>') {
                entry.origin.append(u'>');
                i += 2;
                continue;
            }
            entry.message = line.mid(i + 1);
            return entry;
        }
        entry.origin.append(line.at(i));
        ++i;
    }
    return std::nullopt;
}

QList<LogEntry> ActivityLog::parseLines(const QStringList &lines)
{
    QList<LogEntry> entries;
    for (const QString &line : lines) {
        if (auto entry = parseLine(line))
            entries.append(*entry);
    }
    return entries;
}
