#include "keywordtoolscontroller.h"

#include "browserform.h"
#include "keywordsform.h"

#include "core/app/activitylog.h"
#include "core/app/programsettings.h"
#include "core/tools/openengines.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "gui/app/shell.h"

#include <QAction>

using namespace Qt::StringLiterals;

KeywordToolsController::KeywordToolsController(TMainForm *form, QObject *parent)
    : QObject(parent)
    , m_form(form)
    , m_keywords(new TKeywordsForm(form->paths().programFolder, form))
    , m_run([](TKeywordsForm *dialog) { return dialog->exec() == QDialog::Accepted; })
{
    if (QAction *multi = form->command(CommandId::MultiSearch)) {
        multi->setEnabled(true);
        connect(multi, &QAction::triggered, this, &KeywordToolsController::runMultiSearch);
    }
    // The analysis page's tools link "Suchbegriffsvorschläge" triggers this command too.
    if (QAction *suggest = form->command(CommandId::KeywordSuggestion)) {
        suggest->setEnabled(true);
        connect(suggest, &QAction::triggered, this, &KeywordToolsController::openKeywordSuggestion);
    }
}

QList<TBrowserForm *> KeywordToolsController::browserWindows() const
{
    QList<TBrowserForm *> open;
    for (const QPointer<TBrowserForm> &window : m_windows) {
        if (window)
            open.append(window.data());
    }
    return open;
}

void KeywordToolsController::runMultiSearch()
{
    if (!CheckInternetConnection(m_form, m_form->connectionCheck()))
        return;
    if (!m_run(m_keywords))
        return;
    const QString term = m_keywords->searchTerm();
    m_form->activityLog()->writeLogEntry(u" Multisearch Tool started"_s);

    const QList<OpenEngine> engines = ReadOpenEngines(openEnginesFile(m_form->paths().programFolder));
    if (engines.isEmpty()) {
        MessageBox::warning(
            m_form, u"Problem"_s, u"In der Datei \"OpenEngines.ini\" ist keine Suchmaschine eingetragen."_s);
        return;
    }
    m_windows.removeAll(nullptr);
    for (int c = 0; c < engines.size(); ++c) {
        const OpenEngine &engine = engines.at(c);
        const QString caption = MultiSearchCaption(engine.name, term);
        auto *window = new TBrowserForm(caption, MultiSearchAddress(engine.queryAddress, term), m_form);
        window->resize(600, 600);
        window->move(20 * (c + 1), 20 * (c + 1));
        m_windows.append(window);
        window->show();
    }
}

void KeywordToolsController::openKeywordSuggestion()
{
    // Where it applies: the suggestions belong with the competitor analysis.
    if (QAction *competitors = m_form->command(CommandId::CompetitorAnalysis); competitors && competitors->isEnabled())
        competitors->trigger();
    m_form->activityLog()->writeLogEntry(u" Searchsuggestion Tool started"_s);
    const QString address = m_form->settings()->keywordSuggestionUrl().toString();
    if (!OpenAddress(address)) {
        MessageBox::warning(
            m_form, u"Problem"_s, u"Die Seite für Suchbegriffsvorschläge konnte nicht geöffnet werden:\n"_s + address);
    }
}
