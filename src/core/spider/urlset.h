#pragma once

#include <QHash>
#include <QString>

/// A set of URLs or host names compared the crawler's way: only the letters a to z are
/// folded to upper case, every other character must match exactly. Each entry carries a
/// small value (1: to be downloaded, 0: only reported).
class TUrlSet final
{
public:
    explicit TUrlSet(qsizetype capacity = 0) { m_entries.reserve(capacity); }

    /// Inserts the text unless an equal one is present; true when it was present.
    bool findOrInsert(const QString &text, quint8 value = 0)
    {
        const qsizetype before = m_entries.size();
        quint8 &slot = m_entries[fold(text)];
        if (m_entries.size() == before)
            return true;
        slot = value;
        return false;
    }
    bool contains(const QString &text) const { return m_entries.contains(fold(text)); }
    void setValue(const QString &text, quint8 value) { m_entries.insert(fold(text), value); }
    int value(const QString &text, int defaultValue = -1) const
    {
        const auto it = m_entries.constFind(fold(text));
        return it == m_entries.cend() ? defaultValue : int(*it);
    }
    qsizetype size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    static QString fold(const QString &text)
    {
        QString key = text;
        char16_t *p = reinterpret_cast<char16_t *>(key.data());
        const qsizetype n = key.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] >= u'a' && p[i] <= u'z')
                p[i] = char16_t(p[i] - (u'a' - u'A'));
        }
        return key;
    }

private:
    QHash<QString, quint8> m_entries;
};
