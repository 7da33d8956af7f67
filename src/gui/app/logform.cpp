#include "logform.h"

#include "core/text/codepage.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfLog::TfLog(const QString &logFilePath, QWidget *parent)
    : QDialog(parent)
    , m_logFilePath(logFilePath)
    , m_memo(new QPlainTextEdit(this))
    , m_refreshButton(new QPushButton(u"Aktualisieren"_s, this))
    , m_closeButton(new QPushButton(u"Fenster schliessen"_s, this))
{
    setWindowTitle(u"Veltane Logbrowser"_s);
    resize(775, 544);
    setModal(true);

    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_refreshButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addLayout(buttons);

    connect(m_refreshButton, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        reload();
        QApplication::restoreOverrideCursor();
    });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TfLog::reload()
{
    m_memo->clear();
    QFile file(m_logFilePath);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        QString text = fromCp1252(file.readAll());
        text.replace(u"\r\n"_s, u"\n"_s);
        m_memo->setPlainText(text);
    } else {
        m_memo->setPlainText(u"Es wurde noch keine Logdatei geschrieben!"_s);
    }
    m_memo->moveCursor(QTextCursor::End);
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
}

void TfLog::showEvent(QShowEvent *event)
{
    reload();
    QDialog::showEvent(event);
}
