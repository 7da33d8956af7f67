#include "core/analysis/reporttext.h"

#include "core/spider/urlutil.h"

#include <QUrl>

using namespace Qt::StringLiterals;

QString ReportText(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        case u'\'':
            out += u"&#39;"_s;
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString ReportHref(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (!isWebUrl(QUrl(trimmed, QUrl::StrictMode)))
        return QString();
    return ReportText(trimmed);
}

QString ReportLink(const QString &address, const QString &text)
{
    const QString shown = ReportText(text.isNull() ? address : text);
    const QString href = ReportHref(address);
    if (href.isEmpty())
        return shown;
    return u"<a href=\""_s + href + u"\" target=\"_blank\">"_s + shown + u"</a>"_s;
}
