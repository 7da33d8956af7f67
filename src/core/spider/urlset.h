#pragma once

#include "core/net/webrules.h"

#include <QHash>
#include <QString>

/// A set of addresses or host names as the crawler compares them. Addresses are kept under
/// their WebRules::addressKey: scheme and host without letter case, path and query with it,
/// so "/P1007.html" and "/p1007.html" are two pages. Host names are compared without
/// letter case. Each entry carries a small value (1: to be downloaded, 0: only reported,
/// 2: reported as a page's base address, not yet met as a link).
class TUrlSet final
{
public:
    enum class Kind { Addresses, Hosts };

    explicit TUrlSet(Kind kind, qsizetype capacity = 0)
        : m_kind(kind)
    {
        m_entries.reserve(capacity);
    }

    /// Inserts the text unless an equal one is present; true when it was present (its value
    /// then goes to \a existing when given).
    bool findOrInsert(const QString &text, quint8 value = 0, quint8 *existing = nullptr)
    {
        const qsizetype before = m_entries.size();
        quint8 &slot = m_entries[key(text)];
        if (m_entries.size() == before) {
            if (existing)
                *existing = slot;
            return true;
        }
        slot = value;
        return false;
    }
    bool contains(const QString &text) const { return m_entries.contains(key(text)); }
    void setValue(const QString &text, quint8 value) { m_entries.insert(key(text), value); }
    int value(const QString &text, int defaultValue = -1) const
    {
        const auto it = m_entries.constFind(key(text));
        return it == m_entries.cend() ? defaultValue : int(*it);
    }
    qsizetype size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    QString key(const QString &text) const
    {
        if (m_kind == Kind::Hosts)
            return text.toLower();
        return isAddressKey(text) ? text : WebRules::addressKey(text);
    }

    /// True when the address is its own key already (the common case of a link the scanner
    /// resolved: lower-case scheme and host, no default port, no fragment), so the lookup
    /// needs no new string.
    static bool isAddressKey(const QString &address)
    {
        const char16_t *p = reinterpret_cast<const char16_t *>(address.constData());
        const qsizetype n = address.size();
        qsizetype i = 0;
        bool sawScheme = false;
        qsizetype portStart = -1;
        for (; i < n; ++i) {
            const char16_t c = p[i];
            if (c >= u'A' && c <= u'Z')
                return false;
            if (!sawScheme) {
                if (c == u':' && i + 2 < n && p[i + 1] == u'/' && p[i + 2] == u'/') {
                    sawScheme = true;
                    i += 2;
                }
                continue;
            }
            if (c == u'/' || c == u'?' || c == u'#')
                break;
            if (c == u':')
                portStart = i + 1;
            else if (c == u'@' || c == u']')
                portStart = -1;
        }
        if (!sawScheme)
            return false;
        if (portStart >= 0) {
            const QStringView port(p + portStart, i - portStart);
            if (port.isEmpty() || port.startsWith(u'0') || port == u"80" || port == u"443" || port == u"21")
                return false;
        }
        for (; i < n; ++i) {
            if (p[i] == u'#')
                return false;
        }
        return true;
    }

private:
    Kind m_kind;
    QHash<QString, quint8> m_entries;
};
