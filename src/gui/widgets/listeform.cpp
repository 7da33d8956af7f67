#include "listeform.h"

#include "core/app/programinfo.h"
#include "core/collection/pagecollection.h"
#include "core/spider/urlutil.h"
#include "core/text/codepage.h"
#include "core/text/errortext.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A list of addresses is small; anything far larger is not a list the user meant.
constexpr qint64 MaxListFileSize = 16 * 1024 * 1024;

} // namespace

TListeForm::TListeForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Von Hand mehrere Webseiten oder Domains hinzufügen"_s);
    applyGradientBackground(this);

    auto *hints = new QLabel(u"Schreiben Sie Ihre Webseiten zum Anmelden in dieses Feld.\n"
                             u"Bitte immer nur eine Webseite pro Zeile.\n"
                             u"Vergessen Sie nicht \"http://\" vor die Seiten zu schreiben."_s,
        this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(u"ListeMemo"_s);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_openButton = new QPushButton(u"Liste aus Datei öffnen"_s, this);
    m_takeButton = new QPushButton(u"Übernehmen"_s, this);
    m_cancelButton = new QPushButton(u"Abbrechen"_s, this);
    m_takeButton->setDefault(false);
    m_takeButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_openButton);
    buttons->addStretch();
    buttons->addWidget(m_takeButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hints);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(m_openButton, &QPushButton::clicked, this, &TListeForm::openList);
    connect(m_takeButton, &QPushButton::clicked, this, &TListeForm::takeOver);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    m_chooser = [](QWidget *owner) {
        return QFileDialog::getOpenFileName(
            owner, u"Liste aus Datei öffnen"_s, QString(), u"Textdatei *.txt (*.txt)"_s);
    };
}

void TListeForm::showEvent(QShowEvent *event)
{
    m_memo->clear();
    m_addresses.clear();
    QDialog::showEvent(event);
}

bool TListeForm::readListFile(const QString &path, QString *text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"Die Datei \""_s + QFileInfo(path).fileName() + u"\" konnte nicht geöffnet werden ("_s
            + fileErrorReason(file.error()) + u")."_s;
        return false;
    }
    if (file.size() > MaxListFileSize) {
        *error = u"Die Datei \""_s + QFileInfo(path).fileName() + u"\" ist zu groß für eine Liste von Webseiten."_s;
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Lists saved by newer editors are UTF-8; older ones are in the Windows code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        decoded = fromCp1252(bytes);
    decoded.replace(u"\r\n"_s, u"\n"_s);
    decoded.replace(u'\r', u'\n');
    *text = decoded;
    return true;
}

void TListeForm::openList()
{
    MessageBox::information(this,
        programTitle(),
        u"Hier kann eine Liste von URLs zum anmelden eingefügt werden. Öffnen Sie hierzu eine "
        u"Text-Datei in der Sie alle URLs eingetragen haben. (Bitte immer nur eine URL pro Zeile)"_s);
    const QString path = m_chooser ? m_chooser(this) : QString();
    if (path.isEmpty())
        return;
    QString text;
    QString error;
    if (!readListFile(path, &text, &error)) {
        MessageBox::critical(this, u"Fehler"_s, error);
        return;
    }
    m_memo->setPlainText(text);
}

void TListeForm::takeOver()
{
    const QStringList lines = m_memo->toPlainText().split(u'\n');
    for (const QString &line : lines) {
        const QString lower = line.toLower().trimmed();
        if (!lower.isEmpty() && !lower.contains(u"http://"_s) && !lower.contains(u"https://"_s)) {
            MessageBox::critical(this, u"Fehler"_s, PageCollection::missingSchemeMessage());
            return;
        }
    }
    QStringList accepted;
    QStringList refused;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            (isProjectAddress(trimmed) ? accepted : refused) << trimmed;
    }
    if (!refused.isEmpty()) {
        // The list stays open with every line as typed, so the user can mend the named ones.
        MessageBox::critical(this, u"Fehler"_s, refusedAddressesMessage(refused));
        return;
    }
    m_addresses = accepted;
    accept();
}
