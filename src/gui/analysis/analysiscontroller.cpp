#include "analysiscontroller.h"

#include "analysispage.h"
#include "core/app/activitylog.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/mainform.h"
#include "gui/app/messagebox.h"
#include "core/app/programinfo.h"
#include "core/projects/currentproject.h"
#include "gui/projects/projectcontroller.h"
#include "gui/semiauto/webbrowser.h"

#include <QAction>
#include <QLineEdit>

using namespace Qt::StringLiterals;

AnalysisController *AnalysisController::install(TMainForm *form)
{
    return new AnalysisController(form);
}

AnalysisController::AnalysisController(TMainForm *form)
    : QObject(form)
    , m_form(form)
{
    m_page = new AnalysisPage(form->paths(), form->settings());
    m_page->setProjectInfo([this] { return projectAddress(); },
        [form] { return form->currentProjectName(); },
        [this] { return projectCompany(); });
    form->setPageContent(TMainForm::PageAnalyse, m_page);

    form->addPageSwitchHook(TMainForm::SwitchStage::Load, [this](int page) {
        if (page == TMainForm::PageAnalyse)
            m_page->enterPage();
        return true;
    });

    m_page->setConnectionCheck([form] { return CheckInternetConnection(form, form->connectionCheck()); });
    m_page->setLogWriter([form](const QString &message) {
        if (ActivityLog *log = form->activityLog())
            log->writeLogEntry(message);
    });

    bindReportCommands();
    bindMenuEntries();
    bindTools();
}

QString AnalysisController::projectAddress() const
{
    const auto *projects = m_form->findChild<ProjectController *>();
    if (!projects || !projects->currentProject()->isOpen())
        return QString();
    return projects->currentProject()->address();
}

QString AnalysisController::projectCompany() const
{
    const auto *projects = m_form->findChild<ProjectController *>();
    if (!projects || !projects->currentProject()->isOpen())
        return QString();
    return projects->currentProject()->contact().value(ContactField::Company);
}

QAction *AnalysisController::enable(const QString &caption)
{
    QAction *action = m_form->command(caption);
    if (action)
        action->setEnabled(true);
    return action;
}

void AnalysisController::bindReportCommands()
{
    AnalysisPage *page = m_page;
    QAction *result = enable(u"Analyse Ergebnis"_s);
    QAction *back = enable(u"vorige Ansicht"_s);
    QAction *pdf = enable(u"Bericht als PDF exportieren"_s);
    QAction *tips = m_form->addCommand(TMainForm::PageAnalyse, u"Bericht"_s, u"Verbesserungs-Tipps"_s);

    // Both follow whether the pane can go back.
    for (QAction *action : { result, back }) {
        if (!action)
            continue;
        action->setEnabled(page->browser()->canGoBack());
        connect(page, &AnalysisPage::backEnabledChanged, action, &QAction::setEnabled);
    }
    if (result)
        connect(result, &QAction::triggered, page, &AnalysisPage::ShowAnalysisResult);
    if (back)
        connect(back, &QAction::triggered, page, &AnalysisPage::goBack);
    if (pdf) {
        pdf->setEnabled(page->isPdfEnabled());
        connect(pdf, &QAction::triggered, page, &AnalysisPage::exportPdf);
        connect(page, &AnalysisPage::pdfEnabledChanged, pdf, &QAction::setEnabled);
    }
    if (tips) {
        tips->setEnabled(true);
        connect(tips, &QAction::triggered, page, &AnalysisPage::showImprovementTips);
    }

    // The generator button rests while the pane loads a document.
    connect(page, &AnalysisPage::loadingChanged, this, [this](bool loading) {
        QAction *generator = m_form->command(u"Metatag-Generator starten"_s);
        if (!generator || loading == m_loading)
            return;
        m_loading = loading;
        if (loading) {
            m_generatorWasEnabled = generator->isEnabled();
            generator->setEnabled(false);
        } else {
            generator->setEnabled(m_generatorWasEnabled);
        }
    });
}

void AnalysisController::bindMenuEntries()
{
    const struct
    {
        const char16_t *caption;
        int kind;
    } entries[] = {
        { u"Onsite Analyse", 1 },
        { u"Offsite Analyse", 2 },
        { u"Seitenvergleich", 3 },
        { u"Metatag-Analyse", 4 },
        { u"Wettbewerber Analyse", 5 },
        { u"Verwaiste Links (broken links)  ermitteln", 6 },
        { u"Ranking Analyse", 7 },
        { u"Ausgehende Links ermitteln", 8 },
        { u"Ladezeit Analyse", 9 },
        { u"Spider Vorschau", 10 },
        { u"Fehlende Tags ermittlen", 11 },
        { u"Text zu Code Verhältnis", 12 },
    };
    for (const auto &entry : entries) {
        QAction *action = enable(QString::fromUtf16(entry.caption));
        if (!action)
            continue;
        // A running analysis or crawl keeps its kind; the entries wait for it to end.
        connect(m_page, &AnalysisPage::runActiveChanged, action, [action](bool active) {
            action->setEnabled(!active);
        });
        const int kind = entry.kind;
        connect(action, &QAction::triggered, this, [this, kind] {
            if (kind == 1 && m_page->addressEdit()->text().trimmed().isEmpty())
                m_page->addressEdit()->setText(projectAddress());
            if (m_form->currentPage() != TMainForm::PageAnalyse && !m_form->switchToPage(TMainForm::PageAnalyse))
                return;
            m_page->Labelclick(kind);
            m_page->activateAnalysisGroup();
        });
    }
}

void AnalysisController::bindTools()
{
    const struct
    {
        const char16_t *link;
        const char16_t *command;
    } tools[] = {
        { u"Suchbegriffsvorschläge", u"Suchbegriff Vorschlags Tool" },
        { u"Metatag Generator", u"Metatag-Generator starten" },
        { u"Sitemap Generator", u"Sitemap Generator" },
        { u"robots.txt Generator", u"robots.txt Generator" },
    };
    for (const auto &tool : tools) {
        const QString link = QString::fromUtf16(tool.link);
        const QString command = QString::fromUtf16(tool.command);
        m_page->setToolHandler(link, [this, link, command] {
            QAction *action = m_form->command(command);
            if (action && action->isEnabled()) {
                action->trigger();
                return;
            }
            MessageBox::information(m_page,
                programTitle(),
                u"Das Werkzeug \""_s + link + u"\" ist in dieser Programmversion noch nicht enthalten."_s);
        });
    }
}
