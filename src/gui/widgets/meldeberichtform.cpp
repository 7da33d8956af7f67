#include "meldeberichtform.h"

#include "core/app/programinfo.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/pdfexport.h"
#include "gui/widgets/webbrowser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

TMeldeberichForm::TMeldeberichForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TMeldeberichForm"_s);
    setWindowTitle(programTitle());
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The size it returns to when the user un-maximises it.
    resize(960, 720);
    setWindowState(Qt::WindowMaximized);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    m_back = new QPushButton(u"Zurück"_s, this);
    m_close = new QPushButton(u"Schliessen"_s, this);
    top->addWidget(m_back);
    top->addStretch();
    top->addWidget(m_close);
    layout->addLayout(top);

    m_browser = new WebBrowser(this);
    m_browser->setSilent(true);
    // The results page links to the engines' own answers, saved as local files: whatever
    // an engine sent is shown as a report, never with access to this computer's files.
    m_browser->setReportView(true);
    m_browser->setAccessibleName(u"Bericht"_s);
    m_browser->view()->setAccessibleName(u"Bericht"_s);
    layout->addWidget(m_browser, 1);

    m_bottomBar = new QWidget(this);
    auto *bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(0, 0, 0, 0);
    m_print = new QPushButton(u"Bericht ausdrucken"_s, m_bottomBar);
    m_pdf = new QPushButton(u"Bericht als PDF exportieren"_s, m_bottomBar);
    m_pdf->setEnabled(false);
    bottom->addWidget(m_print);
    bottom->addWidget(m_pdf);
    bottom->addStretch();
    layout->addWidget(m_bottomBar);

    m_statusBar = new QStatusBar(this);
    layout->addWidget(m_statusBar);

    m_converter = [](const QString &html, const QString &pdf) { return ConvertHtmlToPdf(html, pdf); };
    m_chooser = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QString(), suggested, u"PDF-Datei (*.pdf)"_s);
    };

    connect(m_back, &QPushButton::clicked, this, [this]() { m_browser->goBack(); });
    connect(m_browser, &WebBrowser::backEnabledChanged, m_back, &QPushButton::setEnabled);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_print, &QPushButton::clicked, this, [this]() { m_browser->printWithDialog(); });
    connect(m_pdf, &QPushButton::clicked, this, &TMeldeberichForm::exportPdf);
    connect(m_browser, &WebBrowser::documentComplete, this, [this](const QUrl &url) {
        m_statusBar->showMessage(url.toLocalFile());
    });
}

void TMeldeberichForm::setDocumentPath(const QString &path)
{
    m_documentPath = path;
    updatePdfButton();
}

void TMeldeberichForm::updatePdfButton()
{
    // Only a report that was written can be exported.
    m_pdf->setEnabled(!m_documentPath.isEmpty() && QFileInfo(m_documentPath).isFile());
}

void TMeldeberichForm::setBottomBarVisible(bool visible)
{
    m_bottomBar->setVisible(visible);
}

bool TMeldeberichForm::bottomBarVisible() const
{
    return m_bottomBar->isVisibleTo(this);
}

void TMeldeberichForm::setBackEnabled(bool enabled)
{
    m_back->setEnabled(enabled);
}

void TMeldeberichForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updatePdfButton();
    if (!m_documentPath.isEmpty())
        m_browser->navigate(QUrl::fromLocalFile(m_documentPath));
}

void TMeldeberichForm::exportPdf()
{
    const QString suggested = m_suggestion ? m_suggestion() : u"Anmeldebericht.pdf"_s;
    QString target = m_chooser(suggested);
    if (target.isEmpty())
        return;
    if (QFileInfo::exists(target)
        && MessageBox::question(this,
               programTitle(),
               u"Datei besteht bereits, wollen Sie diese überschreiben?"_s,
               QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    // The converter replaces the file only once the new PDF is complete, so the old one is
    // kept until then rather than deleted up front.
    if (!m_converter(m_documentPath, target)) {
        MessageBox::critical(this, u"Fehler"_s, u"PDF Datei konnte nicht erzeugt werden!"_s);
        return;
    }
    MessageBox::information(this, u"Information"_s, u"PDF Datei wurde erzeugt!"_s);
}
