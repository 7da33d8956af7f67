#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class TBrowserForm;
class TKeywordsForm;
class TMainForm;

/// Binds the keyword tools to the main window: "Multisuche" asks for a search term and opens
/// one browser window per engine of "OpenEngines.ini", cascaded from the top left corner;
/// "Suchbegriff Vorschlags Tool" (also the analysis tools link "Suchbegriffsvorschläge")
/// switches to the competitor analysis and opens the keyword page of the settings in the
/// default browser.
class KeywordToolsController final : public QObject
{
    Q_OBJECT

public:
    /// Shows the search-term dialog modally; true when it was left with "Weiter".
    using DialogRunner = std::function<bool(TKeywordsForm *dialog)>;

    explicit KeywordToolsController(TMainForm *form, QObject *parent = nullptr);

    TKeywordsForm *keywordsForm() const { return m_keywords; }
    void setDialogRunner(DialogRunner runner) { m_run = std::move(runner); }

    /// "Multisuche".
    void runMultiSearch();
    /// "Suchbegriff Vorschlags Tool".
    void openKeywordSuggestion();

    /// The result windows still open, in the order they were opened.
    QList<TBrowserForm *> browserWindows() const;

private:
    TMainForm *m_form;
    TKeywordsForm *m_keywords;
    DialogRunner m_run;
    QList<QPointer<TBrowserForm>> m_windows;
};
