#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;

/// "Von Hand mehrere Webseiten oder Domains hinzufügen": a memo of addresses, one a line,
/// typed or loaded from a text file. "Übernehmen" accepts only when every non-empty line
/// has "http://" or "https://"; the accepted lines are then in addresses().
class TListeForm final : public QDialog
{
    Q_OBJECT

public:
    /// Picks the text file to load; "" when the user cancelled. Replaceable for tests.
    using FileChooser = std::function<QString(QWidget *parent)>;

    explicit TListeForm(QWidget *parent = nullptr);

    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *openButton() const { return m_openButton; }
    QPushButton *takeButton() const { return m_takeButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    /// The non-empty trimmed lines taken over by "Übernehmen".
    QStringList addresses() const { return m_addresses; }

    /// The memo text of a list file: Windows-1252 unless the bytes are UTF-8 (a byte-order
    /// mark dropped); CR LF, LF or CR line ends. False when the file cannot be read.
    static bool readListFile(const QString &path, QString *text, QString *error);

public Q_SLOTS:
    /// "Liste aus Datei öffnen"
    void openList();
    /// "Übernehmen"
    void takeOver();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_takeButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    FileChooser m_chooser;
    QStringList m_addresses;
};
