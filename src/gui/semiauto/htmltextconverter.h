#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWebEngineProfile;
class TextPage;

/// Turns HTML into the text a browser would show for it: the HTML is written into a blank
/// document of a hidden page and the rendered text of its body is read back.
///
/// The hidden page runs no page scripts, loads no images and follows no navigation (a
/// refresh or script redirect inside the HTML must not carry it away); only the text matters.
/// Conversions run one after the other in the order they were asked for.
class HtmlTextConverter final : public QObject
{
    Q_OBJECT

public:
    explicit HtmlTextConverter(QObject *parent = nullptr);
    ~HtmlTextConverter() override;

    /// `done` receives the text ("" when the HTML has no body text or the page failed). It is
    /// never run after the converter has been destroyed.
    void convert(const QString &html, std::function<void(QString)> done);

    /// Synchronous form for callers that must wait: a local event loop runs until the text is
    /// there or the timeout passed (then "").
    static QString toText(const QString &html, int timeoutMs = 30000);

private:
    struct Job
    {
        QString html;
        std::function<void(QString)> done;
    };
    void runNext();

    QWebEngineProfile *m_profile = nullptr;
    TextPage *m_page = nullptr;
    bool m_ready = false;
    bool m_busy = false;
    QList<Job> m_jobs;
};
