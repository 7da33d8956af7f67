#include "newform.h"

#include "core/app/programinfo.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TNewForm::TNewForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"NewForm"_s);
    setWindowTitle(u"Neues Projekt anlegen"_s);
    applyGradientBackground(this);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(u"Name des neuen Projekts:"_s, this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"NameEdit"_s);
    label->setBuddy(m_edit);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    buttons->addButton(u"Abbrechen"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TNewForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TNewForm::reject);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    resize(360, sizeHint().height());
}

QString TNewForm::projectName() const
{
    return m_edit->text().trimmed();
}

void TNewForm::accept()
{
    if (projectName().isEmpty()) {
        MessageBox::information(this, programTitle(), u"Bitte geben Sie einen Namen für das neue Projekt ein!"_s);
        m_edit->setFocus();
        return;
    }
    QDialog::accept();
}

void TNewForm::showEvent(QShowEvent *event)
{
    m_edit->clear();
    m_edit->setFocus();
    QDialog::showEvent(event);
}
