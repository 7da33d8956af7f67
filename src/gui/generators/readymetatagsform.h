#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// "Fertige MetaTags": the generated lines, highlighted as HTML, ready to be copied.
/// Nothing is put on the clipboard until "Ins Clipboard kopieren" is clicked, and the window
/// says so only afterwards.
class TReadyMetaTagsForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TReadyMetaTagsForm(QWidget *parent = nullptr);

    QLabel *infoLabel() const { return m_info; }
    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *closeButton() const { return m_close; }

    /// Fills the window with the lines and shows it modally.
    void showTags(const QStringList &lines);
    /// Puts the lines into the window without showing it.
    void setTags(const QStringList &lines);

public Q_SLOTS:
    /// "Ins Clipboard kopieren"
    void copyToClipboard();

private:
    QLabel *m_info = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
};
