#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

/// The window " Anmeldung vorbereiten": shows, page by page, the data read from each page
/// before the jobs of a run are built. Shown without blocking.
class PreparePagesForm final : public QDialog
{
    Q_OBJECT

public:
    explicit PreparePagesForm(QWidget *parent = nullptr);

    /// Empties the shown values and the bar.
    void reset();
    void showPage(const QString &address,
        const QString &title,
        const QString &shortDescription,
        const QString &longDescription,
        const QString &keywords,
        int percent);

    QString shownAddress() const;
    QString shownTitle() const;
    int progress() const;

private:
    QLabel *m_address = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_keywords = nullptr;
    QLabel *m_shortDescription = nullptr;
    QLabel *m_longDescription = nullptr;
    QProgressBar *m_bar = nullptr;
};
