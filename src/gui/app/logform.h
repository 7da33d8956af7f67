#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

/// "Veltane Logbrowser": shows the text of the activity log file.
class TfLog final : public QDialog
{
    Q_OBJECT

public:
    explicit TfLog(const QString &logFilePath, QWidget *parent = nullptr);

    /// Loads the file into the memo again and scrolls to its end.
    void reload();
    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QPushButton *closeButton() const { return m_closeButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_logFilePath;
    QPlainTextEdit *m_memo;
    QPushButton *m_refreshButton;
    QPushButton *m_closeButton;
};
