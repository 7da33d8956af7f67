#include "keywordsform.h"

#include "gui/app/gradient.h"
#include "gui/app/shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TKeywordsForm::TKeywordsForm(const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_programFolder(programFolder)
{
    setObjectName(u"TKeywordsForm"_s);
    setWindowTitle(u"Suchen (Suchbegriffe)"_s);
    applyGradientBackground(this);

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(u"Multisuche startet mehrere Suchmaschinen mit einem bestimmten Suchbegriff"_s, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(u"Suchbegriff für die Multisuche"_s, this));
    m_edit = new QLineEdit(u"Suchbegriff"_s, this);
    m_edit->setObjectName(u"SuchbegriffEdit"_s);
    m_edit->selectAll();
    layout->addWidget(m_edit);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    m_help = new QPushButton(u"Hilfe"_s, this);
    m_cancel = new QPushButton(u"Abbrechen"_s, this);
    m_continue = new QPushButton(u"Weiter"_s, this);
    m_continue->setDefault(true);
    buttons->addWidget(m_help);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_continue);
    layout->addLayout(buttons);
    resize(460, 170);

    connect(m_help, &QPushButton::clicked, this, [this]() {
        // The closing quote completes the quoted form the shell fallback builds.
        OpenAddress(m_programFolder + u"help/help.html\""_s);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
}

QString TKeywordsForm::searchTerm() const
{
    return m_edit->text();
}
