#pragma once

#include <QDialog>

#include <optional>

class PageCollection;
class QLineEdit;
class QPushButton;
class TListeForm;

/// "Seiten(n) / URL(s) hinzufügen": one address, optionally with its sub-pages up to a page
/// number, or a list of addresses, for the open project; or the address to analyse.
/// Each button hands the address and page number to the page collection first; the page
/// number is read here, so a text that is no whole number is refused here.
class TAddURLForm final : public QDialog
{
    Q_OBJECT

public:
    TAddURLForm(PageCollection *collection, TListeForm *listForm, QWidget *parent = nullptr);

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

    /// "Bitte geben Sie eine gültige Zahl …": the page number is no whole number.
    static QString pageLimitMessage();
    /// The page number of the edit's text; nullopt when it is no whole number.
    static std::optional<int> readPageLimit(const QString &text);

    /// Takes the collection's current site address (when one was entered) and page limit.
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

    PageCollection *m_collection;
    TListeForm *m_listForm;
    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_pagesEdit = nullptr;
    QPushButton *m_analyse = nullptr;
    QPushButton *m_addPage = nullptr;
    QPushButton *m_addWithSubpages = nullptr;
    QPushButton *m_addFromList = nullptr;
};
