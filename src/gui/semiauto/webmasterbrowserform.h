#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

class QLabel;
class QListWidget;
class WebBrowser;

/// "Veltane Webbrowser": a page of the webmaster tools in the embedded browser, with the
/// names of the page's form elements on the right and a status line. Fill entries set form
/// elements by name after every finished load and the click element is clicked, but only on
/// an https page of the configured sign-in host, and the click at most once per opening, so
/// the account data never reach another site and a refused sign-in is not repeated.
class TWebmasterBrowserForm final : public QDialog
{
    Q_OBJECT

public:
    struct FillEntry
    {
        QString name;
        QString value;
    };

    explicit TWebmasterBrowserForm(QWidget *parent = nullptr);

    /// What the next opening shows and fills. credentialHost empty: nothing is filled.
    void setup(
        const QUrl &start, const QList<FillEntry> &entries, const QString &clickElement, const QString &credentialHost);

    /// Whether fill entries may be written into a page at this address.
    bool mayFill(const QUrl &url) const;

    WebBrowser *browser() const { return m_browser; }
    QListWidget *elementList() const { return m_elements; }
    QLabel *statusLabel() const { return m_status; }
    bool clicked() const { return m_clicked; }
    int fills() const { return m_fills; }

Q_SIGNALS:
    /// A finished load was served (filled or not); the element list is current.
    void pageServed(const QUrl &url, bool filled);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void onProgress(int progress, int maximum);
    void onDocumentComplete(const QUrl &url, bool ok);

    WebBrowser *m_browser = nullptr;
    QListWidget *m_elements = nullptr;
    QLabel *m_status = nullptr;
    QUrl m_start;
    QList<FillEntry> m_entries;
    QString m_clickElement;
    QString m_credentialHost;
    bool m_clicked = false;
    int m_fills = 0;
};
