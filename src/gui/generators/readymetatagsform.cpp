#include "readymetatagsform.h"

#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString ReadyText = u"Die fertigen MetaTags stehen unten bereit. Mit \"Ins Clipboard kopieren\" kommen sie in "
                          u"die Zwischenablage."_s;
const QString CopiedText = u"Die fertigen MetaTags wurden in die Zwischenablage kopiert"_s;

// Tags in blue, attribute values in red, as an HTML editor shows them.
class HtmlHighlighter final : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override
    {
        static const QRegularExpression tag(u"<[^>]*>"_s);
        static const QRegularExpression value(u"\"[^\"]*\""_s);
        QTextCharFormat tagFormat;
        tagFormat.setForeground(QColor(0x00, 0x00, 0xa0));
        QTextCharFormat valueFormat;
        valueFormat.setForeground(QColor(0xa0, 0x10, 0x10));
        for (auto it = tag.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), tagFormat);
            const QString inside = match.captured();
            for (auto values = value.globalMatch(inside); values.hasNext();) {
                const QRegularExpressionMatch quoted = values.next();
                setFormat(
                    int(match.capturedStart() + quoted.capturedStart()), int(quoted.capturedLength()), valueFormat);
            }
        }
    }
};

} // namespace

TReadyMetaTagsForm::TReadyMetaTagsForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"ReadyMetaTagsForm"_s);
    setWindowTitle(u"Fertige MetaTags"_s);
    setModal(true);
    applyGradientBackground(this);

    m_info = new QLabel(ReadyText, this);
    m_info->setWordWrap(true);
    QFont bold = m_info->font();
    bold.setBold(true);
    m_info->setFont(bold);
    auto *hint = new QLabel(
        u"Wechseln Sie nun in Ihren HTML-Editor und fügen Sie den Quelltext an der richtigen Stelle ein."_s, this);
    hint->setWordWrap(true);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(u"MetaTagsMemo"_s);
    m_memo->setAccessibleName(u"Erzeugte Metatags"_s);
    m_memo->setReadOnly(true);
    // Read-only still walkable by keyboard, so a screen reader can read it line by line.
    m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    new HtmlHighlighter(m_memo->document());
    m_copy = new QPushButton(u"Ins Clipboard kopieren"_s, this);
    m_close = new QPushButton(u"Schließen"_s, this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_copy);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(hint);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    connect(m_copy, &QPushButton::clicked, this, &TReadyMetaTagsForm::copyToClipboard);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

void TReadyMetaTagsForm::setTags(const QStringList &lines)
{
    m_info->setText(ReadyText);
    m_memo->setPlainText(lines.join(u'\n'));
}

void TReadyMetaTagsForm::showTags(const QStringList &lines)
{
    setTags(lines);
    exec();
}

void TReadyMetaTagsForm::copyToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_memo->toPlainText());
    m_info->setText(CopiedText);
    MessageBox::information(this, u"Information"_s, u"Die MetaTags wurden in Ihr Clipboard kopiert!"_s);
}
