#include "core/analysis/reporttext.h"

#include "core/spider/urlutil.h"
#include "core/text/entities.h"

#include <QLocale>
#include <QUrl>

using namespace Qt::StringLiterals;

QString ReportText(const QString &text)
{
    return EscapeMarkup(text, u"&#39;");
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

QString ReportNumber(qint64 value)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(value);
}
