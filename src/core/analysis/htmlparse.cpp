#include "core/analysis/htmlparse.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameChar(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
}

bool oneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char *n) { return name == n; });
}

bool isVoid(const QByteArray &name)
{
    return oneOf(name,
        { "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image", "img", "input",
            "keygen", "link", "meta", "param", "source", "track", "wbr" });
}

// Elements whose content is text up to their own end tag: nothing in them nests.
bool isRawText(const QByteArray &name)
{
    return oneOf(name, { "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes" });
}

// Where the parser stops looking for an element to close.
bool isScopeBoundary(const QByteArray &name)
{
    return oneOf(name, { "html", "table", "td", "th", "caption", "marquee", "object", "applet", "template" });
}

// Start tags that end an open "p" first.
bool closesParagraph(const QByteArray &name)
{
    return oneOf(name,
        { "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
            "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header",
            "hgroup", "hr", "listing", "main", "menu", "nav", "ol", "p", "pre", "section", "summary", "table", "ul" });
}

// Elements a sibling of the same kind closes ("<li>" ends the open "li").
int siblingGroup(const QByteArray &name)
{
    if (name == "li")
        return 1;
    if (name == "dt" || name == "dd")
        return 2;
    if (name == "option" || name == "optgroup")
        return 3;
    if (name == "tr")
        return 4;
    if (name == "td" || name == "th")
        return 5;
    if (name == "thead" || name == "tbody" || name == "tfoot")
        return 6;
    if (name == "rb" || name == "rt" || name == "rtc" || name == "rp")
        return 7;
    return 0;
}

// HTML start tags that leave SVG or MathML content.
bool leavesForeignContent(const QByteArray &name)
{
    return oneOf(name,
        { "b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em", "embed", "font",
            "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu", "meta", "nobr",
            "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup", "table", "tt", "u",
            "ul", "var" });
}

// The stack of open elements as a parser would keep it, with the positions of each name,
// each sibling group and each scope boundary, so that closing costs no scan of the stack.
class NestingEstimate
{
public:
    explicit NestingEstimate(int limit)
        : m_limit(limit)
    { }

    bool over() const { return int(m_stack.size()) > m_limit; }
    int deepest() const { return m_deepest; }

    void start(const QByteArray &name, bool selfClosing)
    {
        if (m_foreignBase >= 0) {
            if (!leavesForeignContent(name)) {
                if (!selfClosing)
                    push(name);
                return;
            }
            popTo(size_t(m_foreignBase));
            m_foreignBase = -1;
        }
        if (isVoid(name))
            return;
        if (closesParagraph(name))
            closeInScope(lastOf(m_names.value("p")));
        if (const int group = siblingGroup(name))
            closeInScope(lastOf(m_groups[size_t(group)]));
        if (name == "svg" || name == "math") {
            if (selfClosing)
                return;
            m_foreignBase = int(m_stack.size());
        }
        push(name);
    }

    void end(const QByteArray &name)
    {
        const auto it = m_names.constFind(name);
        if (it != m_names.constEnd())
            closeInScope(lastOf(*it));
        if (m_foreignBase >= 0 && int(m_stack.size()) <= m_foreignBase)
            m_foreignBase = -1;
    }

private:
    struct Open
    {
        QByteArray name;
        int group;
        bool boundary;
    };

    static int lastOf(const std::vector<int> &positions) { return positions.empty() ? -1 : positions.back(); }

    void push(const QByteArray &name)
    {
        const int at = int(m_stack.size());
        const Open open { name, siblingGroup(name), isScopeBoundary(name) };
        m_stack.push_back(open);
        m_names[name].push_back(at);
        m_groups[size_t(open.group)].push_back(at);
        if (open.boundary)
            m_boundaries.push_back(at);
        m_deepest = std::max(m_deepest, int(m_stack.size()));
    }

    void popTo(size_t size)
    {
        while (m_stack.size() > size) {
            const Open &open = m_stack.back();
            m_names[open.name].pop_back();
            m_groups[size_t(open.group)].pop_back();
            if (open.boundary)
                m_boundaries.pop_back();
            m_stack.pop_back();
        }
    }

    // Closes the open element at `position` and everything above it, unless a scope boundary
    // lies above it (then the parser would ignore the tag, and so does this).
    void closeInScope(int position)
    {
        if (position < 0 || position < lastOf(m_boundaries))
            return;
        popTo(size_t(position));
    }

    int m_limit;
    std::vector<Open> m_stack;
    QHash<QByteArray, std::vector<int>> m_names;
    std::array<std::vector<int>, 8> m_groups;
    std::vector<int> m_boundaries;
    int m_deepest = 0;
    int m_foreignBase = -1;
};

// Stack size of the parse workers: room for whatever the parser's own recursion needs.
constexpr uint ParseStackBytes = 64u << 20;

QThreadPool &parsePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setStackSize(ParseStackBytes);
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

} // namespace

int estimateNesting(const QByteArray &utf8, int limit)
{
    NestingEstimate estimate(limit);
    const char *s = utf8.constData();
    const qsizetype n = utf8.size();
    auto skipPast = [&](qsizetype from, const char *marker) {
        const qsizetype at = utf8.indexOf(marker, from);
        return at < 0 ? n : at + qsizetype(qstrlen(marker));
    };
    qsizetype i = 0;
    while (i < n && !estimate.over()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (i + 3 < n && s[i + 1] == '!' && s[i + 2] == '-' && s[i + 3] == '-') {
            i = skipPast(i + 4, "-->");
            continue;
        }
        const bool closing = i + 1 < n && s[i + 1] == '/';
        qsizetype p = i + (closing ? 2 : 1);
        if (p >= n || !isLetter(s[p])) {
            // "<!DOCTYPE", "<?xml", a bogus "</ >" or a plain "<" in text.
            i = (p < n && (s[p] == '!' || s[p] == '?' || closing)) ? skipPast(p, ">") : i + 1;
            continue;
        }
        const qsizetype nameStart = p;
        while (p < n && isNameChar(s[p]))
            ++p;
        const QByteArray name = utf8.mid(nameStart, p - nameStart).toLower();
        // The end of the tag, with quoted attribute values read as a whole.
        char quote = 0;
        qsizetype lastNonSpace = -1;
        while (p < n) {
            const char c = s[p];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f')
                lastNonSpace = p;
            ++p;
        }
        const bool selfClosing = lastNonSpace >= 0 && s[lastNonSpace] == '/';
        i = p + 1;
        if (closing) {
            estimate.end(name);
            continue;
        }
        if (name == "plaintext")
            break; // the rest of the page is text
        if (isRawText(name)) {
            // Up to the matching end tag, in any letter case.
            qsizetype at = utf8.indexOf("</", i);
            while (at >= 0 && (at + 2 + name.size() > n || qstrnicmp(s + at + 2, name.constData(), name.size()) != 0))
                at = utf8.indexOf("</", at + 2);
            i = at < 0 ? n : at;
            continue;
        }
        estimate.start(name, selfClosing);
    }
    return estimate.deepest();
}

QString pageParseRefusal(const QByteArray &utf8)
{
    if (utf8.size() > MaxParsedPageBytes) {
        return u"Die Seite ist mit %1 MB zu groß, um sie zu untersuchen (höchstens %2 MB)."_s.arg(
            QString::number(double(utf8.size()) / double(1 << 20), 'f', 1).replace(u'.', u','),
            QString::number(MaxParsedPageBytes >> 20));
    }
    if (estimateNesting(utf8) > MaxParsedNesting) {
        return u"Die Seite ist zu tief verschachtelt (mehr als %1 Ebenen), um sie zu untersuchen."_s.arg(
            MaxParsedNesting);
    }
    return QString();
}

ParsedHtml::ParsedHtml(const QString &html)
    : m_utf8(html.toUtf8())
{
    m_refusal = pageParseRefusal(m_utf8);
    if (m_refusal.isEmpty())
        m_output = gumbo_parse_with_options(&kGumboDefaultOptions, m_utf8.constData(), size_t(m_utf8.size()));
}

ParsedHtml::~ParsedHtml()
{
    if (m_output)
        gumbo_destroy_output(&kGumboDefaultOptions, m_output);
}

const GumboNode *ParsedHtml::document() const
{
    return m_output ? m_output->document : nullptr;
}

void walkHtml(const GumboNode *root,
    const std::function<bool(const GumboNode *)> &enter,
    const std::function<void(const GumboNode *)> &leave)
{
    if (!root)
        return;
    struct Frame
    {
        const GumboNode *node;
        unsigned next;
    };
    auto childrenOf = [](const GumboNode *node) -> const GumboVector * {
        if (node->type == GUMBO_NODE_DOCUMENT)
            return &node->v.document.children;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
            return &node->v.element.children;
        return nullptr;
    };
    std::vector<Frame> stack;
    if (!enter(root)) {
        if (leave)
            leave(root);
        return;
    }
    stack.push_back({ root, 0 });
    while (!stack.empty()) {
        Frame &top = stack.back();
        const GumboVector *children = childrenOf(top.node);
        if (!children || top.next >= children->length) {
            const GumboNode *done = top.node;
            stack.pop_back();
            if (leave)
                leave(done);
            continue;
        }
        const auto *child = static_cast<const GumboNode *>(children->data[top.next++]);
        if (enter(child)) {
            stack.push_back({ child, 0 });
        } else if (leave) {
            leave(child);
        }
    }
}

void runParseJob(
    QObject *context, std::function<std::shared_ptr<void>()> work, std::function<void(std::shared_ptr<void>)> done)
{
    // The guard is only read on the application's thread, where the context lives and dies;
    // the worker merely posts there.
    QPointer<QObject> guard(context);
    QCoreApplication *app = QCoreApplication::instance();
    parsePool().start([app, guard, work = std::move(work), done = std::move(done)]() mutable {
        std::shared_ptr<void> result = work();
        QMetaObject::invokeMethod(
            app,
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    });
}
