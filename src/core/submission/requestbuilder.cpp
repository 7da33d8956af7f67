/*
 * Builds one engine's submission request from its template and the project's contact and page
 * data. Every value is percent-encoded from its bytes in the template's encoding, which is UTF-8
 * or Windows-1252. The page address is built from encoded runs joined by the template's own texts
 * for "/", ":" and ".". buildSubmissionRequest makes the template text transmittable, substitutes
 * all values in it, and marks POST templates. SubmissionRequest converts a request to and from the
 * "|post|" text form returned by both BuildSubmissionRequest overloads.
 */
#include "requestbuilder.h"

#include "core/text/codepage.h"
#include "core/text/convert.h"

#include <QList>
#include <QPair>

using namespace Qt::StringLiterals;

namespace {

bool isUnreserved(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

void appendPercent(QString &out, uchar byte)
{
    // Upper-case hex digits are indexed by nibble: for byte 0xE4, 0xE4 >> 4 = 14 gives 'E' and
    // 0xE4 & 0xF = 4 gives '4', so the result is "%E4".
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    out += u'%';
    out += QChar(Hex[byte >> 4]);
    out += QChar(Hex[byte & 0xF]);
}

QByteArray encodedBytes(const QString &text, bool utf8)
{
    return utf8 ? text.toUtf8() : toCp1252(text);
}

// The template's own text keeps its delimiters ("?", "&", "=", "%2F" …); only what an address
// cannot carry raw is encoded.
QString transmittableTemplate(const QString &text, bool utf8)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Only printable ASCII 0x21–0x7E passes unchanged, "%" included, so an escape already
        // written into the template survives. A blank becomes "%20", and "ü" becomes "%C3%BC" in
        // UTF-8 or "%FC" in Windows-1252.
        if (c.unicode() > 0x20 && c.unicode() < 0x7F) {
            out += c;
            continue;
        }
        const QByteArray bytes = encodedBytes(QString(c), utf8);
        for (const char byte : bytes)
            appendPercent(out, uchar(byte));
    }
    return out;
}

} // namespace

bool usesIndexNowKey(const EngineTemplate &tpl)
{
    return tpl.basicUrl.contains(IndexNowKeyPlaceholder, Qt::CaseSensitive);
}

QString percentEncodeValue(const QString &value, bool utf8)
{
    // The check runs on bytes, so every byte of 0x80 and up is escaped. For example, "a b&ä" in
    // Windows-1252 becomes 61 20 62 26 E4, then "a%20b%26%E4".
    const QByteArray bytes = encodedBytes(value, utf8);
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto byte = uchar(ch);
        if (isUnreserved(byte))
            out += QLatin1Char(char(byte));
        else
            appendPercent(out, byte);
    }
    return out;
}

QString rewritePageAddress(const EngineTemplate &tpl, const QString &pageAddress)
{
    const bool utf8 = tpl.usesUtf8();
    QString result;
    result.reserve(pageAddress.size());
    QString run;
    // Characters between two separators are collected and encoded together like a value, while the
    // template's replacement texts are appended without encoding.
    auto flush = [&] {
        result += percentEncodeValue(run, utf8);
        run.clear();
    };
    for (const QChar c : pageAddress) {
        if (c == u'/') {
            flush();
            result += tpl.replaceSlashInUrl;
        } else if (c == u':') {
            flush();
            result += tpl.replaceDoppelpunktInUrl;
        } else if (c == u'.') {
            flush();
            result += tpl.replacePunktInUrl;
        } else {
            run += c;
        }
    }
    // The part after the last separator is still pending in run, and without this flush it would
    // be dropped.
    flush();
    return result;
}

QString SubmissionRequest::toText() const
{
    if (!post)
        return address;
    if (!referer.isEmpty())
        return address + u"|post|"_s + referer;
    return address + u"|post"_s;
}

SubmissionRequest SubmissionRequest::fromText(const QString &text)
{
    static const QString postWithReferer = u"|post|"_s;
    static const QString postOnly = u"|post"_s;
    SubmissionRequest request;
    if (const qsizetype at = text.indexOf(postWithReferer); at >= 0) {
        request.address = text.left(at);
        request.post = true;
        request.referer = text.mid(at + postWithReferer.size());
    } else if (text.endsWith(postOnly)) {
        request.address = text.chopped(postOnly.size());
        request.post = true;
    } else {
        request.address = text;
    }
    return request;
}

QString BuildSubmissionRequest(const EngineTemplate &tpl,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords,
    PasswordForm passwordForm)
{
    return buildSubmissionRequest(
        tpl, contact, pageAddress, title, shortDescription, longDescription, keywords, passwordForm)
        .toText();
}

SubmissionRequest buildSubmissionRequest(const EngineTemplate &tpl,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords,
    PasswordForm passwordForm)
{
    const bool utf8 = tpl.usesUtf8();
    // Texts are cut by characters before encoding, so an encoded value can exceed its limit: 80
    // umlauts encode to 480 characters in UTF-8.
    auto value = [utf8](const QString &text) { return percentEncodeValue(text, utf8); };
    // The mask goes in unencoded, because through value() each "*" would become "%2A".
    const QString password = passwordForm == PasswordForm::Masked ? MaskedPassword.toString() : value(contact.password);
    // All placeholders are replaced in one pass over the template: a value is never searched
    // again, so a page title reading "KTQPASSWORT" or a key reading "KTQTELEFON1" reaches the
    // engine as that text and can never pull the password or another field into the request.
    const QList<Substitution> substitutions = {
        { IndexNowKeyPlaceholder.toString(), value(contact.indexNowKey) },
        { u"KTQMAIL"_s, value(contact.email) },
        { u"KTQNAME"_s, value(contact.lastName) },
        { u"KTQSURNAME"_s, value(contact.firstName) },
        { u"KTQSEITENTITEL"_s, value(title.left(80)) },
        { u"KTQSHORTDESC"_s, value(shortDescription.left(80)) },
        { u"KTQLONGDESC"_s, value(longDescription.left(160)) },
        { u"KTQKEYS"_s, value(keywords.left(80)) },
        { u"KTQPASSWORT"_s, password },
        { u"KTQSTREET"_s, value(contact.street) },
        { u"KTQORT"_s, value(contact.town) },
        { u"KTQLAND"_s, value(contact.country) },
        { u"KTQFAX"_s, value(contact.fax) },
        { u"KTQFIRMA"_s, value(contact.company) },
        { u"KTQPLZ"_s, value(contact.postcode) },
        { u"KTQTELEFON"_s, value(contact.telephone) },
        { u"KTQURL"_s, rewritePageAddress(tpl, pageAddress) },
    };
    SubmissionRequest request;
    // Placeholders are printable ASCII, so transmittableTemplate leaves them intact for the
    // substitution that follows; the already encoded values never pass through it.
    request.address = ReplaceInOnePass(transmittableTemplate(tpl.basicUrl, utf8), substitutions);
    if (tpl.isPost()) {
        request.post = true;
        request.referer = tpl.referer;
    }
    return request;
}

QString BuildSubmissionRequest(const QString &templateFolder,
    const QString &engineName,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords)
{
    return BuildSubmissionRequest(ReadEngineTemplate(templateFolder, engineName),
        contact,
        pageAddress,
        title,
        shortDescription,
        longDescription,
        keywords);
}
