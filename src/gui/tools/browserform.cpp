#include "browserform.h"

#include "gui/app/gradient.h"
#include "gui/widgets/webbrowser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TBrowserForm::TBrowserForm(const QString &caption, const QString &address, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"TBrowserForm"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    applyGradientBackground(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_status = new QLabel(caption, this);
    m_status->setTextFormat(Qt::PlainText);
    m_status2 = new QLabel(this);
    m_status2->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);
    layout->addWidget(m_status2);
    auto *bar = new QHBoxLayout;
    m_address = new QLineEdit(address, this);
    // The host is what tells the windows apart; the long query can be scrolled to.
    m_address->setCursorPosition(0);
    m_cancel = new QPushButton(u"Abbrechen"_s, this);
    bar->addWidget(m_address, 1);
    bar->addWidget(m_cancel);
    layout->addLayout(bar);
    m_browser = new WebBrowser(this);
    m_browser->setSilent(true);
    layout->addWidget(m_browser, 1);

    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_address, &QLineEdit::returnPressed, this, [this]() { navigateTo(m_address->text()); });
    connect(m_browser, &WebBrowser::documentComplete, this, [this](const QUrl &url, bool ok) {
        m_status2->setText(ok ? QString() : u"Die Seite konnte nicht geladen werden: "_s + url.toDisplayString());
    });
}

QString TBrowserForm::address() const
{
    return m_address->text();
}

void TBrowserForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_navigated)
        return;
    m_navigated = true;
    navigateTo(m_address->text());
}

void TBrowserForm::navigateTo(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QString scheme = url.scheme().toLower();
    // Only web pages: an engine list is a plain file anyone may edit.
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s)) {
        m_status2->setText(u"Keine gültige Internetadresse: "_s + address);
        return;
    }
    m_browser->navigate(url);
}
