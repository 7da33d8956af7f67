#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

/// Type-ahead search in a list: what is typed within one second of the first character forms
/// one prefix; once the second has passed, the next character starts a new one.
class TypeAhead final : public QObject
{
    Q_OBJECT

public:
    explicit TypeAhead(QObject *parent = nullptr);

    /// Appends the typed characters to the prefix. False, and the prefix unchanged, for what
    /// is no search text (nothing, or control characters such as tab, backspace, escape).
    bool type(const QString &text);
    QString prefix() const { return m_prefix; }
    /// Runs for one second from the prefix's first character; its timeout empties the prefix.
    QTimer *resetTimer() const { return m_reset; }

    /// The first name that starts with the prefix, without regard to case; -1 when none does.
    static int firstMatch(const QStringList &names, const QString &prefix);

private:
    QTimer *m_reset;
    QString m_prefix;
};
