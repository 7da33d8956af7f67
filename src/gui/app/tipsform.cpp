#include "tipsform.h"

#include "core/app/programinfo.h"
#include "gradient.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TTipsForm::TTipsForm(QWidget *parent)
    : TTipsForm(u"Wussten Sie schon?"_s, tipTexts(), parent)
{ }

TTipsForm::TTipsForm(const QString &heading, const QStringList &tips, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TipsForm"_s);
    setWindowTitle(u"Tipps"_s);
    setModal(true);
    applyGradientBackground(this);

    auto *layout = new QVBoxLayout(this);
    if (!heading.isEmpty()) {
        auto *title = new QLabel(heading, this);
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        title->setFont(font);
        layout->addWidget(title);
    }
    for (const QString &tip : tips) {
        auto *label = new QLabel(u"• "_s + tip, this);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    layout->addStretch(1);

    m_dontShow = new QCheckBox(u"Diese Tipps nicht mehr anzeigen"_s, this);
    m_close = new QPushButton(u"Schliessen"_s, this);
    m_close->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addWidget(m_dontShow);
    row->addStretch(1);
    row->addWidget(m_close);
    layout->addLayout(row);
    resize(520, 340);

    connect(m_close, &QPushButton::clicked, this, [this] {
        m_closedWithButton = true;
        accept();
    });
}

QStringList TTipsForm::tipTexts()
{
    const QString title = programTitle();
    return {
        u"Überprüfen Sie Ihre Internetseite, vor dem Anmelden mit den umfangreichen Analysetools, damit Sie bessere Positionen in den Suchmaschinen erreichen."_s,
        u"nur "_s + title
            + u" ermittelt vollautomatisch die Unterseiten Ihrer Webseite zum Anmelden! Mehr Seiten in den Suchmaschinen! "_s,
        u"mit "_s + title + u" können Sie alle Ihre Domains auf einmal anmelden!"_s,
        title + u" hat mehr deutschsprachige Suchmaschinen als jede andere Suchmaschineneintragssoftware!"_s,
    };
}

bool TTipsForm::suppressTips() const
{
    return m_closedWithButton && m_dontShow->isChecked();
}

void TTipsForm::showEvent(QShowEvent *event)
{
    m_closedWithButton = false;
    QDialog::showEvent(event);
}
