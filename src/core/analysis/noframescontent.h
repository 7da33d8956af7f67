#pragma once

#include <gumbo.h>

#include <functional>

/// The content of a <noframes> element read as HTML. The parser keeps it as one raw text,
/// as a browser with frames does; a crawler, a text-only browser and the analyses read it as
/// the page behind the frames, with its text and links.
class NoframesContent final
{
public:
    explicit NoframesContent(const GumboNode *noframes);
    ~NoframesContent();
    NoframesContent(const NoframesContent &) = delete;
    NoframesContent &operator=(const NoframesContent &) = delete;

    /// Calls `visit` with each top node of the content, in order; nothing for empty content.
    void forEachNode(const std::function<void(const GumboNode *)> &visit) const;

private:
    GumboOutput *m_output = nullptr;
};
