#include "typeahead.h"

#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

TypeAhead::TypeAhead(QObject *parent)
    : QObject(parent)
    , m_reset(new QTimer(this))
{
    m_reset->setSingleShot(true);
    m_reset->setInterval(1s);
    connect(m_reset, &QTimer::timeout, this, [this] { m_prefix.clear(); });
}

bool TypeAhead::type(const QString &text)
{
    const bool printable = !text.isEmpty()
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (!printable)
        return false;
    m_prefix += text;
    if (!m_reset->isActive())
        m_reset->start();
    return true;
}

int TypeAhead::firstMatch(const QStringList &names, const QString &prefix)
{
    if (prefix.isEmpty())
        return -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).startsWith(prefix, Qt::CaseInsensitive))
            return static_cast<int>(i);
    }
    return -1;
}
