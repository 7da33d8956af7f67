/*
 * Runs a modal dialog that shows a page in an embedded browser, with the names of the page's form
 * elements beside it and a status line below. setup stores the start address, fill entries, click
 * element and sign-in host for the next showing. Each showing resets the per-opening state and
 * navigates to the start address. After every finished load, onDocumentComplete lists the
 * elements. Only when mayFill accepts the address does it write the entries and click the click
 * element, at most once per showing; it then emits pageServed in either case.
 */
#include "webmasterbrowserform.h"

#include "gui/widgets/webbrowser.h"

#include "gui/app/gradient.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TWebmasterBrowserForm::TWebmasterBrowserForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"WebmasterBrowserForm"_s);
    setWindowTitle(u"Veltane Webbrowser"_s);
    setModal(true);
    applyGradientBackground(this);

    auto *root = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_browser = new WebBrowser(this);
    m_elements = new QListWidget(this);
    m_elements->setObjectName(u"ElementList"_s);
    m_elements->setMaximumWidth(220);
    row->addWidget(m_browser, 1);
    row->addWidget(m_elements);
    root->addLayout(row, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(u"StatusLine"_s);
    root->addWidget(m_status);
    resize(1000, 700);

    connect(m_browser, &WebBrowser::progressChange, this, &TWebmasterBrowserForm::onProgress);
    connect(m_browser, &WebBrowser::documentComplete, this, &TWebmasterBrowserForm::onDocumentComplete);
}

void TWebmasterBrowserForm::setup(
    const QUrl &start, const QList<FillEntry> &entries, const QString &clickElement, const QString &credentialHost)
{
    m_start = start;
    m_entries = entries;
    m_clickElement = clickElement;
    // Normalised once here, so mayFill only has to lowercase the page host; e.g. "
    // Accounts.Example.com " becomes "accounts.example.com".
    m_credentialHost = credentialHost.trimmed().toLower();
}

bool TWebmasterBrowserForm::mayFill(const QUrl &url) const
{
    return !m_credentialHost.isEmpty() && url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0
        && url.host().toLower() == m_credentialHost;
}

void TWebmasterBrowserForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_elements->clear();
    // Per-opening state: the click may happen once more, and the fill count starts from zero.
    m_clicked = false;
    m_fills = 0;
    m_status->clear();
    m_browser->setSilent(true);
    m_browser->navigate(m_start);
}

void TWebmasterBrowserForm::done(int result)
{
    // Unloads the page before closing; onDocumentComplete skips the resulting about:blank load.
    m_browser->navigate(QUrl(u"about:blank"_s));
    QDialog::done(result);
}

void TWebmasterBrowserForm::onProgress(int progress, int maximum)
{
    // Guards the percentage division below; a zero maximum leaves the status text unchanged.
    if (maximum == 0)
        return;
    // Out-of-range progress is shown as finished; otherwise e.g. 30 of 120 shows "25% loaded...".
    if (progress < 0 || progress > maximum)
        m_status->setText(u"Successfully loaded"_s);
    else
        m_status->setText(QString::number(progress * 100 / maximum) + u"% loaded..."_s);
}

void TWebmasterBrowserForm::onDocumentComplete(const QUrl &url, bool ok)
{
    if (!isVisible() || url == QUrl(u"about:blank"_s))
        return;
    m_status->setText(ok ? u"Successfully loaded"_s : u"Die Seite konnte nicht geladen werden."_s);
    // The forms arrive in a callback that may run after the dialog is gone; the guard is then null
    // and the callback does nothing.
    QPointer<TWebmasterBrowserForm> guard(this);
    m_browser->forms([guard, url](const QList<WebBrowser::Form> &forms) {
        if (!guard)
            return;
        guard->m_elements->clear();
        for (const WebBrowser::Form &form : forms) {
            for (const WebBrowser::Element &element : form.elements)
                guard->m_elements->addItem(element.name);
        }
        const bool fill = guard->mayFill(url);
        if (fill) {
            // Each entry is written only into the first element with its name across all forms; an
            // entry with no matching element is skipped and not counted in m_fills.
            for (const FillEntry &entry : std::as_const(guard->m_entries)) {
                bool set = false;
                for (const WebBrowser::Form &form : forms) {
                    for (const WebBrowser::Element &element : form.elements) {
                        if (element.name == entry.name) {
                            guard->m_browser->setFormElementValue(form.index, element.formElementIndex, entry.value);
                            ++guard->m_fills;
                            set = true;
                            break;
                        }
                    }
                    if (set)
                        break;
                }
            }
            if (!guard->m_clicked && !guard->m_clickElement.isEmpty()) {
                for (const WebBrowser::Form &form : forms) {
                    for (const WebBrowser::Element &element : form.elements) {
                        // The m_clicked test keeps the scan from clicking a second element with
                        // the same name.
                        if (element.name == guard->m_clickElement && !guard->m_clicked) {
                            guard->m_clicked = true;
                            guard->m_browser->clickFormElement(form.index, element.formElementIndex);
                        }
                    }
                }
            }
        }
        // Emitted for every served load, also when nothing was filled, after the element list has
        // been refreshed.
        Q_EMIT guard->pageServed(url, fill);
    });
}
