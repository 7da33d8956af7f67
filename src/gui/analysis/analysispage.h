#pragma once

#include "core/app/datapaths.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class NavLabel;
class ProgramSettings;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolBox;
class QVBoxLayout;
class WebBrowser;

/// The analysis page of the main window: the navigation groups "Seitenanalysen" (the twelve
/// analysis kinds) and "Tools", the address fields, Start and Stop, and the result area where
/// either the browser pane (HTML reports) or the text memo (text results) is shown.
///
/// The analyses plug in from outside: each registers its Start action with setStartHandler()
/// and works with the controls below (address fields, browser pane, memo, hidden browser,
/// progress bar, setPdfEnabled()). The report commands of the ribbon are bound to the slots
/// by AnalysisController.
class AnalysisPage final : public QWidget
{
    Q_OBJECT

public:
    /// Picks the PDF file to write; gets the folder and the suggested file name, returns the
    /// full path or "" when the user cancelled. Replaceable for tests.
    using SaveFileChooser = std::function<QString(const QString &folder, const QString &suggestedName)>;

    AnalysisPage(const DataPaths &paths, ProgramSettings *settings, QWidget *parent = nullptr);
    ~AnalysisPage() override;

    // Controls other parts use.
    QLineEdit *addressEdit() const { return m_addressEdit; }
    QLineEdit *compareEdit() const { return m_compareEdit; }
    /// The broken-links audit's option (shown with that kind only): also check the pictures,
    /// scripts, style sheets and documents the pages reference. Kept in the program settings.
    QCheckBox *checkFilesBox() const { return m_checkFilesBox; }
    QLabel *captionLabel() const { return m_captionLabel; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }
    QPushButton *startButton() const { return m_startButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    /// The browser pane showing reports.
    WebBrowser *browser() const { return m_browser; }
    /// A second browser, silent and normally invisible, for pages the analyses read.
    WebBrowser *hiddenBrowser() const { return m_hiddenBrowser; }
    QPlainTextEdit *memo() const { return m_memo; }
    /// The progress item of the offsite analysis.
    QProgressBar *progressBar() const { return m_progress; }

    /// The selected analysis kind, 0 while none has been chosen.
    int analysisKind() const { return m_kind; }
    bool welcomePending() const { return m_welcomePending; }
    bool isMemoShown() const;

    /// The action run by Start while `kind` is selected. When it runs, the common steps have
    /// been taken: the address field holds the address to analyse ("http://" in front, a
    /// domain with umlauts in its ASCII form; the typed text returns after the handler), the
    /// connection is checked and the start logged. A handler reads the field at once.
    void setStartHandler(int kind, std::function<void()> handler);
    /// True for an address field that names no site ("http://www." as the field starts).
    static bool isBlankAddress(const QString &address);
    /// Asked before every start; false ends the start (the GUI asks the user itself).
    void setConnectionCheck(std::function<bool()> check);
    /// Receives the log entry of every start.
    void setLogWriter(std::function<void(const QString &message)> writer);

    /// A run (an analysis or a crawl) holds the page: Start, the navigation groups and the
    /// tools are off until every holder has let go, since two runs share the work files;
    /// Stop is on while any run holds it. `holder` names the run; holding twice under one
    /// name counts once.
    void setRunActive(const QString &holder, bool active);
    /// A run tells the user how it ended without a report ("… abgebrochen").
    void showRunStatus(const QString &text);
    bool isRunActive() const { return !m_runHolders.isEmpty(); }
    /// Places the crawl statistics display (kept by the spider) below the navigation groups,
    /// shown while a crawl of this tab has something to say.
    void setCrawlStatisticsView(QWidget *view);
    /// While a crawl runs, Start and the navigation rest and Stop is offered.
    void setCrawlRunning(bool running);
    /// The action of a "Tools" link ("Suchbegriffsvorschläge", "Metatag Generator",
    /// "Sitemap Generator", "robots.txt Generator").
    void setToolHandler(const QString &caption, std::function<void()> handler);
    void setSaveFileChooser(SaveFileChooser chooser);
    /// Where the project's address, name and contact name come from (for the address field and
    /// the report file name).
    void setProjectInfo(
        std::function<QString()> address, std::function<QString()> name, std::function<QString()> companyName);

    bool isPdfEnabled() const { return m_pdfEnabled; }

public Q_SLOTS:
    /// Entering the page: project address into a blank address field, welcome page, and kind 1
    /// when none has been chosen yet.
    void enterPage();
    /// Selects an analysis kind as a click on its label does.
    void Labelclick(int kind);
    /// Selects the kind and runs Start.
    void LabelDoubleclick(int kind);
    void activateAnalysisGroup();
    void start();
    void stop();
    /// Rewrites the welcome page and shows it while the welcome flag is set.
    void WriteWelcomePage();
    /// Shows the browser pane with the analysis report file.
    void ShowAnalysisResult();
    /// A run has written its report: it is shown and may be exported, and the progress bar
    /// stands full beside it.
    void showFinishedReport();
    /// A run ended without a report (stopped or failed): the progress bar is empty again.
    void resetProgress();
    /// Shows the text memo instead of the browser pane.
    void showMemo();
    void showBrowser();
    void goBack();
    void showImprovementTips();
    /// "Bericht als PDF exportieren": asks for the file and converts the analysis report file.
    void exportPdf();
    void setPdfEnabled(bool enabled);

Q_SIGNALS:
    void kindChanged(int kind);
    /// Going back in the browser pane became possible or impossible ("vorige Ansicht" and
    /// "Analyse Ergebnis" follow it).
    void backEnabledChanged(bool enabled);
    void pdfEnabledChanged(bool enabled);
    /// The browser pane started or finished loading a document.
    void loadingChanged(bool loading);
    void stopRequested();
    /// A line for the status bar about the run.
    void runStatus(const QString &text);
    /// A run began holding the page, or the last one let go.
    void runActiveChanged(bool active);

private:
    void buildUi();
    void onToolLink(const QString &caption);
    void applyRunGuard();
    void tellNoHandler();
    QString chooseSaveFile(const QString &folder, const QString &suggestedName);

    DataPaths m_paths;
    ProgramSettings *m_settings;

    QToolBox *m_groups = nullptr;

    QVBoxLayout *m_left = nullptr;
    QList<NavLabel *> m_kindLabels; // in navigation order
    QLineEdit *m_addressEdit = nullptr;
    QLabel *m_compareCaption = nullptr;
    QLineEdit *m_compareEdit = nullptr;
    QCheckBox *m_checkFilesBox = nullptr;
    QLabel *m_captionLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QStackedWidget *m_resultStack = nullptr;
    WebBrowser *m_browser = nullptr;
    WebBrowser *m_hiddenBrowser = nullptr;
    QPlainTextEdit *m_memo = nullptr;

    QHash<int, std::function<void()>> m_startHandlers;
    std::function<bool()> m_connectionCheck;
    std::function<void(const QString &)> m_logWriter;
    QSet<QString> m_runHolders;
    QHash<QString, std::function<void()>> m_toolHandlers;
    SaveFileChooser m_chooser;
    std::function<QString()> m_projectAddress;
    std::function<QString()> m_projectName;
    std::function<QString()> m_companyName;

    int m_kind = 0;
    bool m_welcomePending = true;
    bool m_pdfEnabled = false; // until a run has written a report
};
