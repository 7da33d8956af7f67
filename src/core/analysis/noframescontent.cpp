#include "core/analysis/noframescontent.h"

#include "core/analysis/htmlparse.h"

#include <QByteArray>

NoframesContent::NoframesContent(const GumboNode *noframes)
{
    if (noframes->type != GUMBO_NODE_ELEMENT)
        return;
    QByteArray markup;
    const GumboVector &children = noframes->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
            markup += child->v.text.text;
    }
    // Outside input like the page around it: bounded the same way (the page's own bound
    // counts this content already; this guards any other caller).
    if (markup.trimmed().isEmpty() || !pageParseRefusal(markup).isEmpty())
        return;
    // As the content of a <body>: a "<body>" tag inside it only lends its attributes.
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    m_output = gumbo_parse_with_options(&options, markup.constData(), size_t(markup.size()));
}

NoframesContent::~NoframesContent()
{
    if (m_output)
        gumbo_destroy_output(&kGumboDefaultOptions, m_output);
}

void NoframesContent::forEachNode(const std::function<void(const GumboNode *)> &visit) const
{
    if (!m_output || m_output->root->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboVector &children = m_output->root->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        visit(static_cast<const GumboNode *>(children.data[i]));
}
