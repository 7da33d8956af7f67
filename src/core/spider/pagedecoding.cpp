#include "core/spider/pagedecoding.h"

#include "core/text/codepage.h"

#include <QStringDecoder>

namespace {

QByteArray charsetOf(const QByteArray &contentType)
{
    const QByteArray lower = contentType.toLower();
    const int at = lower.indexOf("charset=");
    if (at < 0)
        return {};
    QByteArray name = lower.mid(at + 8);
    const int end = name.indexOf(';');
    if (end >= 0)
        name.truncate(end);
    name = name.trimmed();
    if (name.size() >= 2 && (name.startsWith('"') || name.startsWith('\'')))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool isWestern(const QByteArray &name)
{
    return name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1"
        || name == "iso-8859-15" || name == "us-ascii" || name == "ascii";
}

} // namespace

QString decodePageBody(const QByteArray &body, const QByteArray &contentType)
{
    if (body.isEmpty())
        return {};
    const QByteArray charset = charsetOf(contentType);
    if (isWestern(charset))
        return fromCp1252(body);
    QStringDecoder decoder;
    if (!charset.isEmpty())
        decoder = QStringDecoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder::decoderForHtml(body);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return fromCp1252(body);
    return text;
}
