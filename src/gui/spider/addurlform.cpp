#include "addurlform.h"

#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"
#include "core/app/programinfo.h"
#include "listeform.h"
#include "core/collection/pagecollector.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString PlaceholderAddress = u"http://www."_s;
}

TAddURLForm::TAddURLForm(PageCollector *collector, TListeForm *listForm, QWidget *parent)
    : QDialog(parent)
    , m_collector(collector)
    , m_listForm(listForm)
{
    setWindowTitle(u"Seiten(n) / URL(s) hinzufügen"_s);
    applyGradientBackground(this);

    m_addressEdit = new QLineEdit(PlaceholderAddress, this);
    m_addressEdit->setObjectName(u"URLEdit"_s);
    m_addressEdit->setToolTip(u"start URL"_s);
    m_addressEdit->setMinimumWidth(360);
    m_pagesEdit = new QLineEdit(u"20"_s, this);
    m_pagesEdit->setObjectName(u"MaxPagesEdit"_s);
    m_pagesEdit->setMaximumWidth(80);

    m_analyse = new QPushButton(u"analysieren"_s, this);
    m_addPage = new QPushButton(u"Seite hinzufügen"_s, this);
    m_addWithSubpages = new QPushButton(u"Seite mit Unterseiten hinzufügen"_s, this);
    m_addFromList = new QPushButton(u"Seiten aus Datei hinzufügen"_s, this);
    for (QPushButton *button : { m_analyse, m_addPage, m_addWithSubpages, m_addFromList })
        button->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(u"Webseite:"_s, m_addressEdit);
    fields->addRow(u"Anzahl Seiten:"_s, m_pagesEdit);
    auto *buttons = new QGridLayout;
    buttons->addWidget(m_addPage, 0, 0);
    buttons->addWidget(m_addWithSubpages, 0, 1);
    buttons->addWidget(m_addFromList, 1, 0);
    buttons->addWidget(m_analyse, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_analyse, &QPushButton::clicked, this, &TAddURLForm::analyse);
    connect(m_addPage, &QPushButton::clicked, this, &TAddURLForm::addPage);
    connect(m_addWithSubpages, &QPushButton::clicked, this, &TAddURLForm::addWithSubpages);
    connect(m_addFromList, &QPushButton::clicked, this, &TAddURLForm::addFromList);
}

void TAddURLForm::takeMainWindowValues()
{
    if (!m_collector->currentSiteAddress().isEmpty())
        m_addressEdit->setText(m_collector->currentSiteAddress());
    m_pagesEdit->setText(m_collector->pageLimitText());
}

void TAddURLForm::copyToMainWindow()
{
    m_collector->setPageLimitText(m_pagesEdit->text());
    m_collector->setCurrentSiteAddress(m_addressEdit->text());
}

bool TAddURLForm::checkAddress()
{
    if (PageCollector::isValidSiteAddress(m_collector->currentSiteAddress()))
        return true;
    Q_EMIT pagesTabRequested();
    MessageBox::warning(this, programTitle(), PageCollector::invalidAddressMessage());
    if (isVisible()) {
        raise();
        activateWindow();
    }
    return false;
}

void TAddURLForm::analyse()
{
    m_collector->setCurrentSiteAddress(m_addressEdit->text());
    Q_EMIT analysisAddressChanged(m_addressEdit->text());
    if (!checkAddress())
        return;
    accept();
    Q_EMIT analyseRequested();
}

void TAddURLForm::addPage()
{
    copyToMainWindow();
    if (!checkAddress())
        return;
    m_collector->addSinglePage(m_addressEdit->text());
    accept();
}

void TAddURLForm::addWithSubpages()
{
    copyToMainWindow();
    if (!checkAddress())
        return;
    // A page number that is no number is corrected here, in the window that holds it.
    if (m_collector->startCollection() == PageCollector::StartResult::InvalidPageLimit) {
        m_pagesEdit->setFocus();
        m_pagesEdit->selectAll();
        return;
    }
    accept();
}

void TAddURLForm::addFromList()
{
    if (m_listForm->exec() == QDialog::Accepted) {
        m_collector->setCollectedList(m_listForm->addresses());
        m_collector->addToProject();
    }
    accept();
}
