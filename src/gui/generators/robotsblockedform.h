#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QTreeWidget;
class QPlainTextEdit;
class QPushButton;

/// "Was würde blockiert?": applies a robots.txt text to a list of addresses for one crawler
/// and lists the addresses it may not fetch, each with the rule that blocks it.
class TRobotsBlockedForm final : public QDialog
{
    Q_OBJECT

public:
    /// Picks a text file of addresses; "" when the user cancelled. Replaceable for tests.
    using FileChooser = std::function<QString(QWidget *parent)>;

    /// The blocked address of a result item as it was given (column 0 shows it as checked).
    static constexpr int AddressRole = Qt::UserRole + 1;

    explicit TRobotsBlockedForm(QWidget *parent = nullptr);

    QComboBox *agentBox() const { return m_agent; }
    QPlainTextEdit *addressMemo() const { return m_addresses; }
    QPushButton *checkButton() const { return m_check; }
    QPushButton *loadButton() const { return m_load; }
    QPushButton *closeButton() const { return m_close; }
    QTreeWidget *resultList() const { return m_result; }
    QLabel *summaryLabel() const { return m_summary; }
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    /// The robots.txt text to apply, the product tokens offered, the addresses to start with.
    void prepare(const QString &robotsText, const QStringList &agents, const QStringList &addresses);

public Q_SLOTS:
    /// "Prüfen"
    void check();
    /// "Liste laden …"
    void loadList();

private:
    QString m_text;
    FileChooser m_chooser;
    QComboBox *m_agent = nullptr;
    QPlainTextEdit *m_addresses = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_close = nullptr;
    QTreeWidget *m_result = nullptr;
    QLabel *m_summary = nullptr;
};
