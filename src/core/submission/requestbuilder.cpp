#include "requestbuilder.h"

#include <QList>
#include <QPair>

using namespace Qt::StringLiterals;

QString rewritePageAddress(const EngineTemplate &tpl, const QString &pageAddress)
{
    QString result;
    result.reserve(pageAddress.size());
    for (const QChar c : pageAddress) {
        if (c == u'/')
            result += tpl.replaceSlashInUrl;
        else if (c == u':')
            result += tpl.replaceDoppelpunktInUrl;
        else if (c == u'.')
            result += tpl.replacePunktInUrl;
        else
            result += c;
    }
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
    const QString &keywords)
{
    return buildSubmissionRequest(tpl, contact, pageAddress, title, shortDescription, longDescription, keywords)
        .toText();
}

SubmissionRequest buildSubmissionRequest(const EngineTemplate &tpl,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords)
{
    // The order matters: a value may itself hold a later placeholder (a company called
    // "KTQURL"), and engines rely on it being replaced again by the later step.
    const QList<QPair<QString, QString>> steps = {
        { u"KTQMAIL"_s, contact.email },
        { u"KTQNAME"_s, contact.lastName },
        { u"KTQSURNAME"_s, contact.firstName },
        { u"KTQSEITENTITEL"_s, title.left(80) },
        { u"KTQSHORTDESC"_s, shortDescription.left(80) },
        { u"KTQLONGDESC"_s, longDescription.left(160) },
        { u"KTQKEYS"_s, keywords.left(80) },
        { u"KTQPASSWORT"_s, contact.password },
        { u"KTQSTREET"_s, contact.street },
        { u"KTQORT"_s, contact.town },
        { u"KTQLAND"_s, contact.country },
        { u"KTQFAX"_s, contact.fax },
        { u"KTQFIRMA"_s, contact.company },
        { u"KTQPLZ"_s, contact.postcode },
        { u"KTQTELEFON"_s, contact.telephone },
        { u"KTQURL"_s, rewritePageAddress(tpl, pageAddress) },
    };
    SubmissionRequest request;
    request.address = tpl.basicUrl;
    for (const auto &[placeholder, value] : steps)
        request.address.replace(placeholder, value, Qt::CaseSensitive);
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
