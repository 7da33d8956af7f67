#include "robotsblockedform.h"

#include "core/generators/robotstxt.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/listeform.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TRobotsBlockedForm::TRobotsBlockedForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"RobotsBlockedForm"_s);
    setWindowTitle(u"Was würde blockiert?"_s);
    setModal(true);
    applyGradientBackground(this);

    auto *intro = new QLabel(u"Die Regeln der robots.txt werden auf diese Adressen angewandt, wie ein Crawler es "
                             u"tut: die längste passende Regel gilt, bei Gleichstand gewinnt \"Allow\"."_s,
        this);
    intro->setWordWrap(true);
    m_agent = new QComboBox(this);
    m_agent->setEditable(true);
    m_agent->setMinimumContentsLength(20);
    m_addresses = new QPlainTextEdit(this);
    m_addresses->setObjectName(u"AddressMemo"_s);
    m_addresses->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_addresses->setPlaceholderText(u"Eine Adresse je Zeile, z. B. https://www.example.com/shop/"_s);
    m_load = new QPushButton(u"Liste laden …"_s, this);
    m_check = new QPushButton(u"Prüfen"_s, this);
    m_close = new QPushButton(u"Schließen"_s, this);
    m_result = new QTreeWidget(this);
    m_result->setObjectName(u"BlockedList"_s);
    m_result->setColumnCount(2);
    m_result->setHeaderLabels({ u"Geprüfte Adresse"_s, u"Blockiert durch"_s });
    m_result->setRootIsDecorated(false);
    m_result->setTextElideMode(Qt::ElideMiddle);
    // The rule stays whole; a long address gives way in its middle.
    m_result->header()->setStretchLastSection(false);
    m_result->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_result->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    for (QPushButton *button : { m_load, m_check, m_close })
        button->setAutoDefault(false);

    auto *agentRow = new QHBoxLayout;
    agentRow->addWidget(new QLabel(u"Crawler (User-agent):"_s, this));
    agentRow->addWidget(m_agent, 1);
    agentRow->addWidget(m_check);

    auto *columns = new QGridLayout;
    columns->addWidget(new QLabel(u"Adressen (Seiten des Projekts oder eine Liste):"_s, this), 0, 0);
    columns->addWidget(new QLabel(u"Blockierte Adressen:"_s, this), 0, 1);
    columns->addWidget(m_addresses, 1, 0);
    columns->addWidget(m_result, 1, 1);
    columns->addWidget(m_load, 2, 0, Qt::AlignLeft);
    columns->addWidget(m_summary, 2, 1);
    columns->setColumnStretch(0, 1);
    columns->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(agentRow);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(900, 480);

    connect(m_check, &QPushButton::clicked, this, &TRobotsBlockedForm::check);
    connect(m_load, &QPushButton::clicked, this, &TRobotsBlockedForm::loadList);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    m_chooser = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(owner, u"Liste laden"_s, QString(), u"Textdatei *.txt (*.txt)"_s);
    };
}

void TRobotsBlockedForm::prepare(const QString &robotsText, const QStringList &agents, const QStringList &addresses)
{
    m_text = robotsText;
    const QString chosen = m_agent->currentText();
    m_agent->clear();
    m_agent->addItems(agents);
    const int index = chosen.isEmpty() ? -1 : m_agent->findText(chosen, Qt::MatchFixedString);
    if (index >= 0)
        m_agent->setCurrentIndex(index);
    else if (!chosen.isEmpty())
        m_agent->setEditText(chosen);
    m_addresses->setPlainText(addresses.join(u'\n'));
    m_result->clear();
    m_summary->clear();
}

void TRobotsBlockedForm::check()
{
    const QString agent = m_agent->currentText().trimmed().isEmpty() ? u"*"_s : m_agent->currentText().trimmed();
    QStringList addresses;
    for (const QString &line : m_addresses->toPlainText().split(u'\n')) {
        if (!line.trimmed().isEmpty())
            addresses.append(line.trimmed());
    }
    const RobotsRules rules(m_text);
    const QList<RobotsRules::Blocked> blocked = rules.blockedAddresses(agent, addresses);
    m_result->clear();
    for (const RobotsRules::Blocked &entry : blocked) {
        const QString rule = u"Zeile %1: Disallow: %2"_s.arg(entry.rule.line).arg(entry.rule.pattern);
        auto *item = new QTreeWidgetItem(m_result, { entry.checked, rule });
        QString tip = entry.checked;
        if (entry.checked != entry.address)
            tip += u"\n(eingegeben als „"_s + entry.address + u"“)"_s;
        item->setToolTip(0, tip);
        item->setToolTip(1, u"blockiert durch "_s + rule);
        item->setData(0, AddressRole, entry.address);
    }
    if (addresses.isEmpty()) {
        m_summary->setText(u"Keine Adressen angegeben."_s);
        return;
    }
    QString summary
        = u"%1 von %2 Adressen würden für \"%3\" blockiert."_s.arg(blocked.size()).arg(addresses.size()).arg(agent);
    int schemeLess = 0;
    for (const QString &address : std::as_const(addresses)) {
        if (RobotsRules::checkedAddress(address) != address)
            ++schemeLess;
    }
    if (schemeLess > 0)
        summary += u" %1 Adresse(n) ohne http:// oder https:// wurden als http://… geprüft."_s.arg(schemeLess);
    m_summary->setText(summary);
}

void TRobotsBlockedForm::loadList()
{
    const QString path = m_chooser(this);
    if (path.isEmpty())
        return;
    QString text;
    QString error;
    if (!TListeForm::readListFile(path, &text, &error)) {
        MessageBox::warning(this, u"Problem"_s, error);
        return;
    }
    m_addresses->setPlainText(text);
    m_result->clear();
    m_summary->clear();
}
