#include "preparepagesform.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(420);
    return label;
}
} // namespace

PreparePagesForm::PreparePagesForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u" Anmeldung vorbereiten"_s);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(u"Anmeldung vorbereiten - Daten der Internetseiten ermitteln"_s, this);
    auto *form = new QFormLayout(group);
    m_address = valueLabel(group, u"addressLabel"_s);
    m_title = valueLabel(group, u"titleLabel"_s);
    m_keywords = valueLabel(group, u"keywordsLabel"_s);
    m_shortDescription = valueLabel(group, u"shortDescriptionLabel"_s);
    m_longDescription = valueLabel(group, u"longDescriptionLabel"_s);
    form->addRow(m_address);
    form->addRow(u"Seitentitel:"_s, m_title);
    form->addRow(u"Suchegriffe:"_s, m_keywords);
    form->addRow(u"Beschreibung kurz:"_s, m_shortDescription);
    form->addRow(u"Beschreibung lang:"_s, m_longDescription);
    layout->addWidget(group);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    layout->addWidget(m_bar);
    reset();
}

void PreparePagesForm::reset()
{
    for (QLabel *label : { m_address, m_title, m_keywords, m_shortDescription, m_longDescription })
        label->clear();
    m_bar->setValue(0);
}

void PreparePagesForm::showPage(const QString &address,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords,
    int percent)
{
    m_address->setText(address);
    m_title->setText(title);
    m_shortDescription->setText(shortDescription);
    m_longDescription->setText(longDescription);
    m_keywords->setText(keywords);
    m_bar->setValue(qBound(0, percent, 100));
}

QString PreparePagesForm::shownAddress() const
{
    return m_address->text();
}

QString PreparePagesForm::shownTitle() const
{
    return m_title->text();
}

int PreparePagesForm::progress() const
{
    return m_bar->value();
}
