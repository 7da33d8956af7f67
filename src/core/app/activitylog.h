#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ProgramSettings;

/// One line of "qv.log".
struct LogEntry
{
    QString time; ///< "dd.MM.yyyy hh:mm:ss"
    QString origin; ///< " User: <user> Computer: <computer> " as a rule
    QString message; ///< begins with a space

    bool operator==(const LogEntry &) const = default;
};

/// The activity log "qv.log": who did what, when. The whole log is held in memory and the
/// file is rewritten from it (Windows-1252, CR LF). Entries are dropped while the log is
/// inactive. writeLogEntry() may be called from any thread.
///
/// Start-up order: construct, load(), followSettings(settings), then settings->load(), so
/// that a true "LogFile" switches the log on and records " Logging activated".
class ActivityLog final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    /// userName/computerName default to the system's (platform/systeminfo.h).
    explicit ActivityLog(const QString &filePath, QObject *parent = nullptr);
    ActivityLog(
        const QString &filePath, const QString &userName, const QString &computerName, QObject *parent = nullptr);

    QString filePath() const { return m_filePath; }
    /// Replaces the clock (tests); the default is the local time.
    void setClock(Clock clock);

    /// Replaces the entries in memory by the file's; a missing file gives an empty log.
    /// Returns false when the file exists but cannot be read.
    bool load();

    bool isActive() const;
    /// The log switch: on makes the log active, then records " Logging activated";
    /// off records " Logging deactivated", then makes it inactive. No change, no entry.
    void setActive(bool on);
    /// Keeps the log switch in step with the "LogFile" setting from now on.
    void followSettings(ProgramSettings *settings);

    /// " User: " + user + " Computer: " + computer + " "
    QString standardOrigin() const;
    /// Origin of the webmaster-tools submission entries.
    QString webmasterToolsOrigin() const;

    /// Appends an entry (now, message, the standard origin unless one is given) when the log
    /// is active, and writes the file while auto-saving is on. Thread-safe.
    void writeLogEntry(const QString &message, const QString &origin = QString());

    /// For a submission run: no file writing per entry; the file's entries (when it exists
    /// and the log is active) replace the ones in memory, keeping any not yet written.
    void suspendLogSaving();
    /// Writes the file when the log is active and turns auto-saving back on.
    void resumeLogSaving();
    bool autoSaving() const;

    /// Rewrites the file from memory. On failure writeFailed() is emitted and the entries not
    /// yet written stay in memory for the next write.
    bool save(QString *error = nullptr);

    QList<LogEntry> entries() const;
    /// Entries in memory that the file does not hold yet.
    int unsavedCount() const;

    /// "[" + time + "]" + origin with ">" doubled + ">" + message
    static QString formatLine(const LogEntry &entry);
    /// Nothing for a line without "[", without "]" after it, or without a single ">".
    static std::optional<LogEntry> parseLine(const QString &line);
    static QList<LogEntry> parseLines(const QStringList &lines);

Q_SIGNALS:
    /// The file could not be written; error is the file system's message.
    void writeFailed(const QString &error);
    void entryAdded(const LogEntry &entry);

private:
    bool saveLocked(QString *error); // needs m_mutex held

    const QString m_filePath;
    const QString m_userName;
    const QString m_computerName;
    mutable QMutex m_mutex;
    Clock m_clock; // guarded by m_mutex
    QList<LogEntry> m_entries; // guarded by m_mutex
    int m_unsaved = 0; // guarded by m_mutex
    bool m_fileUnread = false; // guarded by m_mutex; the file exists but could not be read
    bool m_active = false; // guarded by m_mutex
    bool m_autoSave = true; // guarded by m_mutex
};
