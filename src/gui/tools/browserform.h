#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class WebBrowser;

/// One multi-search result window: two status lines, the address field and "Abbrechen" above
/// the embedded browser. It loads its address once it is first shown; the user may type
/// another address and press Enter. Closing frees the window.
class TBrowserForm final : public QWidget
{
    Q_OBJECT

public:
    TBrowserForm(const QString &caption, const QString &address, QWidget *parent = nullptr);

    QString address() const;
    QLabel *statusLine() const { return m_status; }
    QLabel *secondStatusLine() const { return m_status2; }
    QLineEdit *addressEdit() const { return m_address; }
    QPushButton *cancelButton() const { return m_cancel; }
    WebBrowser *browser() const { return m_browser; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void navigateTo(const QString &address);

    QLabel *m_status = nullptr;
    QLabel *m_status2 = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_cancel = nullptr;
    WebBrowser *m_browser = nullptr;
    bool m_navigated = false;
};
