#include "core/analysis/htmlparse.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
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
        { "area",
            "base",
            "basefont",
            "bgsound",
            "br",
            "col",
            "embed",
            "frame",
            "hr",
            "image",
            "img",
            "input",
            "keygen",
            "link",
            "meta",
            "param",
            "source",
            "track",
            "wbr" });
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
        { "address",
            "article",
            "aside",
            "blockquote",
            "center",
            "details",
            "dialog",
            "dir",
            "div",
            "dl",
            "fieldset",
            "figcaption",
            "figure",
            "footer",
            "form",
            "h1",
            "h2",
            "h3",
            "h4",
            "h5",
            "h6",
            "header",
            "hgroup",
            "hr",
            "listing",
            "main",
            "menu",
            "nav",
            "ol",
            "p",
            "pre",
            "section",
            "summary",
            "table",
            "ul" });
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
        { "b",
            "big",
            "blockquote",
            "body",
            "br",
            "center",
            "code",
            "dd",
            "div",
            "dl",
            "dt",
            "em",
            "embed",
            "font",
            "h1",
            "h2",
            "h3",
            "h4",
            "h5",
            "h6",
            "head",
            "hr",
            "i",
            "img",
            "li",
            "listing",
            "menu",
            "meta",
            "nobr",
            "ol",
            "p",
            "pre",
            "ruby",
            "s",
            "small",
            "span",
            "strong",
            "strike",
            "sub",
            "sup",
            "table",
            "tt",
            "u",
            "ul",
            "var" });
}

// Formatting elements: a parser reopens them after a block that cut them off, and closing
// one across a block moves the block instead of closing it.
bool isFormatting(const QByteArray &name)
{
    return oneOf(
        name, { "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u" });
}

// Open elements that stop a stray end tag of another name from closing anything.
bool isSpecial(const QByteArray &name)
{
    return closesParagraph(name)
        || oneOf(name,
            { "applet",
                "body",
                "button",
                "caption",
                "colgroup",
                "dd",
                "dt",
                "frameset",
                "head",
                "html",
                "li",
                "marquee",
                "object",
                "select",
                "tbody",
                "td",
                "template",
                "tfoot",
                "th",
                "thead",
                "tr" });
}

// Start tags before which a parser does not reopen cut-off formatting elements.
bool keepsFormattingClosed(const QByteArray &name)
{
    return closesParagraph(name)
        || oneOf(name,
            { "li",
                "dd",
                "dt",
                "html",
                "head",
                "body",
                "frameset",
                "caption",
                "colgroup",
                "col",
                "tbody",
                "thead",
                "tfoot",
                "tr",
                "td",
                "th",
                "base",
                "link",
                "meta" });
}

// Elements that fence off the formatting elements opened before them.
bool isFormattingFence(const QByteArray &name)
{
    return oneOf(name, { "applet", "marquee", "object", "td", "th", "caption", "template" });
}

// What the rules below say about one element name, worked out once per name.
struct NameTraits
{
    int group = 0;
    bool boundary = false;
    bool special = false;
    bool fence = false;
    bool formatting = false;
    bool isVoid = false;
    bool closesParagraph = false;
    bool keepsFormattingClosed = false;
    bool leavesForeignContent = false;
};

NameTraits traitsOf(const QByteArray &name)
{
    NameTraits t;
    t.group = siblingGroup(name);
    t.boundary = isScopeBoundary(name);
    t.special = isSpecial(name);
    t.fence = isFormattingFence(name);
    t.formatting = isFormatting(name);
    t.isVoid = isVoid(name);
    t.closesParagraph = closesParagraph(name);
    t.keepsFormattingClosed = keepsFormattingClosed(name);
    t.leavesForeignContent = leavesForeignContent(name);
    return t;
}

// The stack of open elements and the list of formatting elements as a parser would keep
// them, with the positions of each name, each sibling group, each scope boundary and each
// special element, so that closing costs no scan of the stack. Where the parser's rules are
// involved, this errs towards the deeper tree: the count is an upper estimate.
class NestingEstimate
{
public:
    NestingEstimate(int limit, qint64 elementLimit)
        : m_limit(limit)
        , m_elementLimit(elementLimit)
        , m_paragraph(intern("p"))
    { }

    bool over() const { return m_deepest > m_limit || m_created > m_elementLimit; }
    int depth() const { return int(m_stack.size()); }
    int deepest() const { return m_deepest; }
    qint64 created() const { return m_created; }

    // Content that is parsed on its own but read as if it stood here.
    void nestInside(int innerDepth, qint64 innerElements)
    {
        m_deepest = std::max(m_deepest, depth() + innerDepth);
        m_created += innerElements;
    }

    void text()
    {
        if (m_foreignBase < 0)
            reopenFormatting();
    }

    void start(const QByteArray &nameText, const QByteArray &attributes, bool selfClosing)
    {
        const int name = intern(nameText);
        const NameTraits &t = m_traits[size_t(name)];
        ++m_created;
        if (m_foreignBase >= 0) {
            if (!t.leavesForeignContent) {
                if (!selfClosing) {
                    push(name);
                    m_stack.back().fence = false;
                }
                return;
            }
            popTo(size_t(m_foreignBase));
            m_foreignBase = -1;
        }
        if (t.closesParagraph)
            closeInScope(lastOf(m_positions[size_t(m_paragraph)]));
        if (t.group)
            closeInScope(lastOf(m_groups[size_t(t.group)]));
        if (!t.keepsFormattingClosed)
            reopenFormatting();
        if (t.isVoid)
            return;
        if (nameText == "svg" || nameText == "math") {
            if (selfClosing)
                return;
            m_foreignBase = int(m_stack.size());
        }
        push(name);
        if (t.formatting)
            addFormatting(name, nameText + ' ' + attributes.simplified());
        else if (t.fence)
            m_entries.push_back({ -1, QByteArray(), -1, true, false });
    }

    void end(const QByteArray &nameText)
    {
        const int name = intern(nameText);
        const NameTraits &t = m_traits[size_t(name)];
        const int position = lastOf(m_positions[size_t(name)]);
        if (m_foreignBase >= 0) {
            closeInScope(position);
            if (int(m_stack.size()) <= m_foreignBase)
                m_foreignBase = -1;
            return;
        }
        if (t.formatting) {
            if (position < 0) {
                forgetFormatting(name);
                return;
            }
            // Across a block the parser moves the block and reopens the element inside it:
            // the tree gets no shallower, so nothing is closed here.
            if (position < lastOf(m_specials) || position < lastOf(m_boundaries))
                return;
            // Closed by its own end tag, it is off the list too and never reopened.
            if (const int entry = m_stack[size_t(position)].entry; entry >= 0)
                forget(entry);
            popTo(size_t(position));
        } else if (t.special || name == m_paragraph) {
            closeInScope(position);
        } else if (position > lastOf(m_specials)) {
            // Any other end tag closes nothing across a special element.
            popTo(size_t(position));
        }
    }

private:
    struct Open
    {
        int name;
        bool fence;
        int entry; // its place in the list of formatting elements, or -1
    };
    struct Entry
    {
        int name;
        QByteArray key; // name and attributes: identical entries are kept at most three times
        int open; // its place on the stack, or -1 when it is closed
        bool fence;
        bool gone;
    };

    static int lastOf(const std::vector<int> &positions) { return positions.empty() ? -1 : positions.back(); }

    int intern(const QByteArray &name)
    {
        const auto it = m_ids.constFind(name);
        if (it != m_ids.constEnd())
            return *it;
        const int id = int(m_traits.size());
        m_ids.insert(name, id);
        m_traits.push_back(traitsOf(name));
        m_positions.emplace_back();
        return id;
    }

    void push(int name, int entry = -1)
    {
        const int at = int(m_stack.size());
        const NameTraits &t = m_traits[size_t(name)];
        m_stack.push_back({ name, t.fence, entry });
        m_positions[size_t(name)].push_back(at);
        m_groups[size_t(t.group)].push_back(at);
        if (t.boundary)
            m_boundaries.push_back(at);
        if (t.special)
            m_specials.push_back(at);
        m_deepest = std::max(m_deepest, int(m_stack.size()));
    }

    void popTo(size_t size)
    {
        while (m_stack.size() > size) {
            const Open open = m_stack.back();
            const NameTraits &t = m_traits[size_t(open.name)];
            m_positions[size_t(open.name)].pop_back();
            m_groups[size_t(t.group)].pop_back();
            if (t.boundary)
                m_boundaries.pop_back();
            if (t.special)
                m_specials.pop_back();
            if (open.entry >= 0)
                m_entries[size_t(open.entry)].open = -1;
            m_stack.pop_back();
            if (open.fence)
                dropToFence();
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

    void addFormatting(int name, const QByteArray &key)
    {
        // A fourth identical entry after the last fence pushes out the first.
        int same = 0;
        int first = -1;
        for (int i = int(m_entries.size()) - 1; i >= 0 && !m_entries[size_t(i)].fence; --i) {
            const Entry &e = m_entries[size_t(i)];
            if (!e.gone && e.name == name && e.key == key) {
                ++same;
                first = i;
            }
        }
        if (same >= 3)
            forget(first);
        m_stack.back().entry = int(m_entries.size());
        m_entries.push_back({ name, key, int(m_stack.size()) - 1, false, false });
        compact();
    }

    // An end tag for a formatting element that is no longer open only takes it off the list.
    void forgetFormatting(int name)
    {
        for (int i = int(m_entries.size()) - 1; i >= 0 && !m_entries[size_t(i)].fence; --i) {
            if (!m_entries[size_t(i)].gone && m_entries[size_t(i)].name == name) {
                forget(i);
                return;
            }
        }
    }

    void forget(int index)
    {
        Entry &e = m_entries[size_t(index)];
        e.gone = true;
        if (e.open >= 0)
            m_stack[size_t(e.open)].entry = -1;
        e.open = -1;
        ++m_gone;
    }

    void dropToFence()
    {
        while (!m_entries.empty()) {
            const Entry e = m_entries.back();
            m_entries.pop_back();
            if (e.gone) {
                --m_gone;
                continue;
            }
            if (e.open >= 0 && size_t(e.open) < m_stack.size())
                m_stack[size_t(e.open)].entry = -1;
            if (e.fence)
                return;
        }
    }

    // Text and most start tags reopen the formatting elements a block cut off, each as a new
    // element on the stack.
    void reopenFormatting()
    {
        int last = int(m_entries.size()) - 1;
        while (last >= 0 && m_entries[size_t(last)].gone)
            --last;
        if (last < 0 || m_entries[size_t(last)].fence || m_entries[size_t(last)].open >= 0)
            return;
        int first = last;
        for (int i = last - 1; i >= 0; --i) {
            const Entry &e = m_entries[size_t(i)];
            if (e.gone)
                continue;
            if (e.fence || e.open >= 0)
                break;
            first = i;
        }
        for (int i = first; i <= last && !over(); ++i) {
            Entry &e = m_entries[size_t(i)];
            if (e.gone)
                continue;
            ++m_created;
            push(e.name, i);
            e.open = int(m_stack.size()) - 1;
        }
    }

    // Entries pushed out are removed once they outnumber the rest, so walking the list stays cheap.
    void compact()
    {
        if (m_gone < 64 || m_gone * 2 < qsizetype(m_entries.size()))
            return;
        std::vector<Entry> kept;
        kept.reserve(m_entries.size() - size_t(m_gone));
        for (const Entry &e : m_entries) {
            if (e.gone)
                continue;
            if (e.open >= 0)
                m_stack[size_t(e.open)].entry = int(kept.size());
            kept.push_back(e);
        }
        m_entries.swap(kept);
        m_gone = 0;
    }

    int m_limit;
    qint64 m_elementLimit;
    QHash<QByteArray, int> m_ids;
    std::vector<NameTraits> m_traits;
    std::vector<std::vector<int>> m_positions; // by name
    int m_paragraph;
    std::vector<Open> m_stack;
    std::array<std::vector<int>, 8> m_groups;
    std::vector<int> m_boundaries;
    std::vector<int> m_specials;
    std::vector<Entry> m_entries;
    qsizetype m_gone = 0;
    int m_deepest = 0;
    qint64 m_created = 0;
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
        // A parse still running when the application ends posts to it: wait for it first.
        qAddPostRoutine([] {
            parsePool().clear();
            parsePool().waitForDone();
        });
        return p;
    }();
    return *pool;
}

struct NestingCount
{
    int depth = 0;
    qint64 elements = 0;
};

NestingCount countNesting(const QByteArray &utf8, int limit, qint64 elementLimit, bool readNoframes)
{
    NestingEstimate estimate(limit, elementLimit);
    const char *s = utf8.constData();
    const qsizetype n = utf8.size();
    auto skipPast = [&](qsizetype from, const char *marker) {
        const qsizetype at = utf8.indexOf(marker, from);
        return at < 0 ? n : at + qsizetype(qstrlen(marker));
    };
    qsizetype i = 0;
    while (i < n && !estimate.over()) {
        if (s[i] != '<') {
            const qsizetype next = utf8.indexOf('<', i);
            i = next < 0 ? n : next;
            estimate.text();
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
        const qsizetype attributesStart = p;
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
        const QByteArray attributes = utf8.mid(attributesStart, (selfClosing ? lastNonSpace : p) - attributesStart);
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
            const qsizetype end = at < 0 ? n : at;
            // The analyses read what stands behind the frames as markup of its own.
            // A <noframes> inside that stays raw text there too, so this reads one level only.
            if (name == "noframes" && readNoframes) {
                const NestingCount inner = countNesting(utf8.mid(i, end - i),
                    std::max(limit - estimate.depth(), 0),
                    std::max(elementLimit - estimate.created(), qint64(0)),
                    false);
                estimate.nestInside(inner.depth, inner.elements);
            }
            i = end;
            continue;
        }
        estimate.start(name, attributes, selfClosing);
    }
    return { estimate.deepest(), estimate.created() };
}

} // namespace

int estimateNesting(const QByteArray &utf8, int limit)
{
    return countNesting(utf8, limit, MaxParsedElements, true).depth;
}

QString pageParseRefusal(const QByteArray &utf8)
{
    if (utf8.size() > MaxParsedPageBytes) {
        return u"Die Seite ist mit %1 MB zu groß, um sie zu untersuchen (höchstens %2 MB)."_s.arg(
            QString::number(double(utf8.size()) / double(1 << 20), 'f', 1).replace(u'.', u','),
            QString::number(MaxParsedPageBytes >> 20));
    }
    const NestingCount count = countNesting(utf8, MaxParsedNesting, MaxParsedElements, true);
    if (count.depth > MaxParsedNesting) {
        return u"Die Seite ist zu tief verschachtelt (mehr als %1 Ebenen), um sie zu untersuchen."_s.arg(
            MaxParsedNesting);
    }
    if (count.elements > MaxParsedElements) {
        return u"Die Seite enthält zu viele Elemente (mehr als %1), um sie zu untersuchen."_s.arg(
            QLocale(QLocale::German).toString(MaxParsedElements));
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

void waitForParseJobs()
{
    parsePool().waitForDone();
}
