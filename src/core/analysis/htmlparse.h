#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

struct GumboInternalNode;
struct GumboInternalOutput;

// Every parse of a fetched page goes through here. A page is outside input: its size and
// the depth of its nesting are bounded before the parser sees it (the parser's time grows
// with the square of the depth, and freeing its tree recurses), the tree is walked without
// recursion, and the work runs on a worker thread with a large stack, never on the window's.

/// The largest page (UTF-8 bytes) that is parsed: the 10 MB the fetch layer lets through, in
/// any encoding (at most three UTF-8 bytes a character). Far above real pages.
inline constexpr qsizetype MaxParsedPageBytes = qsizetype(32) << 20;
/// The deepest nesting of elements that is parsed. Browsers build no deeper than 512 levels.
inline constexpr int MaxParsedNesting = 1000;

/// The most elements a parsed page may make (the parser reopens cut-off formatting elements,
/// so a page can make far more elements than it has tags). Far above real pages.
inline constexpr qint64 MaxParsedElements = 1'000'000;

/// An upper estimate of how deeply the markup nests its elements, as an HTML parser would
/// build them; stops counting once `limit` is passed (the result is then above `limit`).
int estimateNesting(const QByteArray &utf8, int limit = MaxParsedNesting);

/// The German reason why the page is not parsed (too large, nested too deeply, too many
/// elements), or empty.
QString pageParseRefusal(const QByteArray &utf8);

/// One parsed page; frees the tree when it goes. A refused page has no document.
class ParsedHtml final
{
public:
    explicit ParsedHtml(const QString &html);
    ~ParsedHtml();
    ParsedHtml(const ParsedHtml &) = delete;
    ParsedHtml &operator=(const ParsedHtml &) = delete;

    /// The document node; null when the page was refused.
    const GumboInternalNode *document() const;
    /// Why the page was not parsed (German), empty when it was.
    QString refusal() const { return m_refusal; }

private:
    QByteArray m_utf8;
    GumboInternalOutput *m_output = nullptr;
    QString m_refusal;
};

/// Visits every node below `root` (root included) in document order, without recursion:
/// `enter` before a node's children (return false to skip them), `leave` after them (also
/// for skipped nodes).
void walkHtml(const GumboInternalNode *root,
    const std::function<bool(const GumboInternalNode *)> &enter,
    const std::function<void(const GumboInternalNode *)> &leave = {});

/// Starts `work` on a worker thread with a large stack and hands its result to `done` on the
/// application's thread (queued), unless `context` is gone by then. `context` lives there.
void runParseJob(
    QObject *context, std::function<std::shared_ptr<void>()> work, std::function<void(std::shared_ptr<void>)> done);

/// Blocks until every parse started so far has run; their results are then posted, not yet
/// delivered.
void waitForParseJobs();

/// Typed form of runParseJob().
template <typename T> void parseOffThread(QObject *context, std::function<T()> work, std::function<void(T)> done)
{
    runParseJob(
        context,
        [work = std::move(work)]() -> std::shared_ptr<void> { return std::make_shared<T>(work()); },
        [done = std::move(done)](std::shared_ptr<void> result) { done(std::move(*static_cast<T *>(result.get()))); });
}
