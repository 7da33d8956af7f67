#pragma once

#include <QList>
#include <QMap>
#include <QString>

/// One element as an HTML parser sees it: what a browser would build from the markup.
struct ParsedElement
{
    QString tag; ///< lower case
    QMap<QString, QString> attributes; ///< names in lower case, values decoded
    QString text; ///< the text of its direct text children, entities decoded
};

/// Every element of the document in document order, as the HTML5 parsing rules build them
/// (html, head and body included). Tests use it to see which markup of a generated file is live.
QList<ParsedElement> parseHtmlElements(const QString &html);

/// The tag names of parseHtmlElements(), in order.
QStringList parsedTags(const QString &html);
