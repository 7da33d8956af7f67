/*
 * Parses HTML with gumbo's HTML5 parser and flattens the tree into a list of element records in
 * document order. tagName resolves each element's name. parseHtmlElements walks the tree and
 * collects each element's tag, attributes and direct text, and parsedTags keeps only the names.
 * The gumbo output is destroyed before parseHtmlElements returns, so the records hold only
 * QStrings converted from it.
 */
#include "htmlelements.h"

#include <QStringList>

#include <gumbo.h>

#include <vector>

namespace {

// Known tags get gumbo's normalized name; unknown ones get the original tag text, cut down by
// gumbo_tag_from_original_text to the bare name and lowercased, so "<My-Widget a=1>" gives
// "my-widget".
QString tagName(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(element.tag));
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return QString::fromUtf8(original.data, qsizetype(original.length)).toLower();
}

} // namespace

QList<ParsedElement> parseHtmlElements(const QString &html)
{
    const QByteArray utf8 = html.toUtf8();
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
    QList<ParsedElement> elements;
    // Depth first with an explicit stack, children pushed in reverse to keep document order.
    std::vector<const GumboNode *> stack { output->root };
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        // Text, comment and whitespace nodes reached from the stack produce no record of their
        // own.
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        ParsedElement parsed;
        parsed.tag = tagName(node);
        const GumboVector &attributes = node->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(attributes.data[i]);
            // Insert replaces any earlier value under the same lowercased name.
            parsed.attributes.insert(QString::fromUtf8(a->name).toLower(), QString::fromUtf8(a->value));
        }
        const GumboVector &children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(children.data[i]);
            // Only direct children count: text inside nested elements goes to those elements' own
            // records.
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                parsed.text += QString::fromUtf8(child->v.text.text);
        }
        elements.append(parsed);
        // Pushing the last child first makes the first child pop next, so children [head, body]
        // come out as head, then body.
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return elements;
}

QStringList parsedTags(const QString &html)
{
    QStringList tags;
    for (const ParsedElement &element : parseHtmlElements(html))
        tags.append(element.tag);
    return tags;
}
