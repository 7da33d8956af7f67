#include "addurlform.h"

#include "core/app/programinfo.h"
#include "core/collection/crawlcoordinator.h"
#include "core/collection/pagecollection.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/listeform.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString PlaceholderAddress = u"http://www."_s;
}

TAddURLForm::TAddURLForm(PageCollection *collection, TListeForm *listForm, QWidget *parent)
    : QDialog(parent)
    , m_collection(collection)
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

QString TAddURLForm::pageLimitMessage()
{
    return u"Bitte geben Sie eine gültige Zahl für wichtigsten Seiten Ihrer Webseite zum ermittelt ein!"_s;
}

std::optional<int> TAddURLForm::readPageLimit(const QString &text)
{
    bool ok = false;
    const int limit = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return limit;
}

void TAddURLForm::takeMainWindowValues()
{
    if (!m_collection->currentSiteAddress().isEmpty())
        m_addressEdit->setText(m_collection->currentSiteAddress());
    m_pagesEdit->setText(QString::number(m_collection->pageLimit()));
}

void TAddURLForm::copyToMainWindow()
{
    // A text that is no number keeps the last limit; "Seite mit Unterseiten hinzufügen"
    // says so before it would be used.
    if (const std::optional<int> limit = readPageLimit(m_pagesEdit->text()))
        m_collection->setPageLimit(*limit);
    m_collection->setCurrentSiteAddress(m_addressEdit->text());
}

bool TAddURLForm::checkAddress()
{
    if (CrawlCoordinator::isValidSiteAddress(m_collection->currentSiteAddress()))
        return true;
    Q_EMIT pagesTabRequested();
    MessageBox::warning(this, programTitle(), CrawlCoordinator::invalidAddressMessage());
    if (isVisible()) {
        raise();
        activateWindow();
    }
    return false;
}

void TAddURLForm::analyse()
{
    m_collection->setCurrentSiteAddress(m_addressEdit->text());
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
    m_collection->addSinglePage(m_addressEdit->text());
    accept();
}

void TAddURLForm::addWithSubpages()
{
    copyToMainWindow();
    if (!checkAddress())
        return;
    // A page number that is no number is corrected here, in the window that holds it.
    if (!readPageLimit(m_pagesEdit->text())) {
        MessageBox::warning(this, programTitle(), pageLimitMessage());
        m_pagesEdit->setFocus();
        m_pagesEdit->selectAll();
        return;
    }
    m_collection->startCollection();
    accept();
}

void TAddURLForm::addFromList()
{
    if (m_listForm->exec() == QDialog::Accepted) {
        m_collection->setCollectedList(m_listForm->addresses());
        m_collection->addToProject();
    }
    accept();
}
