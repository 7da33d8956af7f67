#pragma once

#include <QDialog>

class PageCollector;
class QLineEdit;
class QPushButton;
class TListeForm;

/// "Seiten(n) / URL(s) hinzufügen": one address, optionally with its sub-pages up to a page
/// number, or a list of addresses, for the open project; or the address to analyse.
/// Each button hands the address and page number to the collector first.
class TAddURLForm final : public QDialog
{
    Q_OBJECT

public:
    TAddURLForm(PageCollector *collector, TListeForm *listForm, QWidget *parent = nullptr);

    QLineEdit *addressEdit() const { return m_addressEdit; }
    QLineEdit *pagesEdit() const { return m_pagesEdit; }
    /// "analysieren"
    QPushButton *analyseButton() const { return m_analyse; }
    /// "Seite hinzufügen"
    QPushButton *addPageButton() const { return m_addPage; }
    /// "Seite mit Unterseiten hinzufügen"
    QPushButton *addWithSubpagesButton() const { return m_addWithSubpages; }
    /// "Seiten aus Datei hinzufügen"
    QPushButton *addFromListButton() const { return m_addFromList; }

    /// Takes the collector's current site address (when one was entered) and page limit.
    void takeMainWindowValues();

public Q_SLOTS:
    void analyse();
    void addPage();
    void addWithSubpages();
    void addFromList();

Q_SIGNALS:
    /// The address check failed: the pages tab is to be shown.
    void pagesTabRequested();
    /// "analysieren" copied this address: the analysis tab's address edit takes it.
    void analysisAddressChanged(const QString &address);
    /// "analysieren" with a valid address, after the window closed.
    void analyseRequested();

private:
    void copyToMainWindow();
    /// The address check on the current site address; on failure the message is shown and
    /// the window stays open in front.
    bool checkAddress();

    PageCollector *m_collector;
    TListeForm *m_listForm;
    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_pagesEdit = nullptr;
    QPushButton *m_analyse = nullptr;
    QPushButton *m_addPage = nullptr;
    QPushButton *m_addWithSubpages = nullptr;
    QPushButton *m_addFromList = nullptr;
};
