#include "analysispage.h"

#include "core/analysis/analysiskinds.h"
#include "core/analysis/reportframe.h"
#include "core/analysis/welcomepage.h"
#include "core/app/programinfo.h"
#include "core/app/programsettings.h"
#include "core/spider/punycode.h"
#include "gui/app/messagebox.h"
#include "gui/widgets/pdfexport.h"
#include "gui/widgets/webbrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBox>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(lcAnalysisPage, "quorbit.analysis.page")

const QString kInitialAddress = u"http://www."_s;
constexpr int kAnalysisGroup = 0;
// "Broken Links": the kind whose option the page carries.
constexpr int kBrokenLinksKind = 6;

QStringList toolCaptions()
{
    return { u"Suchbegriffsvorschläge"_s, u"Metatag Generator"_s, u"Sitemap Generator"_s, u"robots.txt Generator"_s };
}
} // namespace

/// A link-like label of the navigation groups: underlined, bold while chosen.
class NavLabel final : public QLabel
{
public:
    NavLabel(const QString &text, int kind, QWidget *parent)
        : QLabel(text, parent)
        , m_kind(kind)
    {
        setCursor(Qt::PointingHandCursor);
        setChosen(false);
    }

    int kind() const { return m_kind; }
    void setChosen(bool chosen)
    {
        QFont f = font();
        f.setUnderline(true);
        f.setBold(chosen);
        setFont(f);
    }

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onDoubleClick)
            onDoubleClick();
    }

private:
    int m_kind;
};

AnalysisPage::AnalysisPage(const DataPaths &paths, ProgramSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_paths(paths)
    , m_settings(settings)
{
    buildUi();

    connect(m_browser, &WebBrowser::backEnabledChanged, this, &AnalysisPage::backEnabledChanged);
    connect(m_browser, &WebBrowser::readyStateChanged, this, [this](WebBrowser::ReadyState state) {
        const bool loading = state != WebBrowser::Complete;
        if (loading)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
        Q_EMIT loadingChanged(loading);
    });
    connect(m_browser, &WebBrowser::documentComplete, this, [this] { m_welcomePending = false; });
}

AnalysisPage::~AnalysisPage() = default;

void AnalysisPage::buildUi()
{
    // Navigation groups on the left.
    m_groups = new QToolBox(this);
    m_groups->setMinimumWidth(210);
    m_groups->setMaximumWidth(260);
    auto *analysisGroup = new QWidget(m_groups);
    auto *analysisLayout = new QVBoxLayout(analysisGroup);
    for (const int kind : analysisNavigationOrder()) {
        auto *label = new NavLabel(findAnalysisKind(kind)->caption, kind, analysisGroup);
        label->onClick = [this, kind] { Labelclick(kind); };
        label->onDoubleClick = [this, kind] { LabelDoubleclick(kind); };
        analysisLayout->addWidget(label);
        m_kindLabels.append(label);
    }
    analysisLayout->addStretch();
    m_groups->addItem(analysisGroup, u"Seitenanalysen"_s);

    auto *toolGroup = new QWidget(m_groups);
    auto *toolLayout = new QVBoxLayout(toolGroup);
    for (const QString &caption : toolCaptions()) {
        auto *label = new NavLabel(caption, 0, toolGroup);
        label->onClick = [this, caption] { onToolLink(caption); };
        toolLayout->addWidget(label);
    }
    toolLayout->addStretch();
    m_groups->addItem(toolGroup, u"Tools"_s);

    // Addresses, caption, description and the buttons above the result area.
    m_addressEdit = new QLineEdit(kInitialAddress, this);
    m_compareEdit = new QLineEdit(kInitialAddress, this);
    m_compareCaption = new QLabel(u"Zu vergleichende Webseite"_s, this);
    m_compareCaption->setBuddy(m_compareEdit);
    auto *addressCaption = new QLabel(u"Zu analysierende Webseite"_s, this);
    addressCaption->setBuddy(m_addressEdit);
    m_captionLabel = new QLabel(this);
    QFont captionFont = m_captionLabel->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.3);
    m_captionLabel->setFont(captionFont);
    m_descriptionLabel = new QLabel(this);
    m_descriptionLabel->setWordWrap(true);
    m_startButton = new QPushButton(u"Start"_s, this);
    m_stopButton = new QPushButton(u"Stop"_s, this);
    // Nothing runs yet: Stop comes on with the first run.
    m_stopButton->setEnabled(false);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setEnabled(false);
    connect(m_startButton, &QPushButton::clicked, this, &AnalysisPage::start);
    connect(m_stopButton, &QPushButton::clicked, this, &AnalysisPage::stop);

    auto *fields = new QGridLayout;
    fields->addWidget(addressCaption, 0, 0);
    fields->addWidget(m_addressEdit, 0, 1);
    fields->addWidget(m_startButton, 0, 2);
    fields->addWidget(m_compareCaption, 1, 0);
    fields->addWidget(m_compareEdit, 1, 1);
    fields->addWidget(m_stopButton, 1, 2);
    m_checkFilesBox = new QCheckBox(u"Auch Bilder, Skripte, Stylesheets und Dokumente prüfen"_s, this);
    m_checkFilesBox->setChecked(!m_settings || m_settings->brokenLinksCheckFiles());
    if (ProgramSettings *program = m_settings) {
        connect(m_checkFilesBox, &QCheckBox::toggled, this, [program](bool on) {
            program->setBrokenLinksCheckFiles(on);
            program->save();
        });
    }
    fields->addWidget(m_checkFilesBox, 2, 1);
    fields->setColumnStretch(1, 1);

    // The result area: browser pane or memo, one at a time.
    m_resultStack = new QStackedWidget(this);
    m_browser = new WebBrowser(m_resultStack);
    m_browser->setSilent(true);
    // The pane shows local report files with texts copied from foreign pages: a report view
    // runs nothing of theirs and cannot be sent elsewhere by them.
    m_browser->setReportView(true);
    m_memo = new QPlainTextEdit(m_resultStack);
    m_memo->setReadOnly(true);
    // Read-only still walkable by keyboard, so a screen reader can read it line by line.
    m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Named for screen readers: neither pane has a caption of its own.
    m_browser->setAccessibleName(u"Analysebericht"_s);
    m_browser->view()->setAccessibleName(u"Analysebericht"_s);
    m_memo->setAccessibleName(u"Ergebnis der Analyse"_s);
    m_resultStack->addWidget(m_browser);
    m_resultStack->addWidget(m_memo);
    m_hiddenBrowser = new WebBrowser(this);
    // Silent too: a script dialog of a page nobody sees would wait for an answer nobody gives.
    m_hiddenBrowser->setSilent(true);
    m_hiddenBrowser->hide();

    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addWidget(m_captionLabel);
    right->addWidget(m_descriptionLabel);
    right->addWidget(m_progress);
    right->addWidget(m_resultStack, 1);

    m_left = new QVBoxLayout;
    m_left->addWidget(m_groups, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(m_left);
    layout->addLayout(right, 1);

    m_compareCaption->setVisible(false);
    m_compareEdit->setVisible(false);
    m_checkFilesBox->setVisible(false);
}

bool AnalysisPage::isMemoShown() const
{
    return m_resultStack->currentWidget() == m_memo;
}

void AnalysisPage::setCrawlStatisticsView(QWidget *view)
{
    // The view is usually created as our child already; what counts is the layout.
    if (!view || m_left->indexOf(view) >= 0)
        return;
    view->setParent(this);
    view->setMaximumWidth(m_groups->maximumWidth());
    m_left->addWidget(view);
}

void AnalysisPage::setCrawlRunning(bool running)
{
    setRunActive(u"crawl"_s, running);
}

void AnalysisPage::setStartHandler(int kind, std::function<void()> handler)
{
    m_startHandlers.insert(kind, std::move(handler));
}

void AnalysisPage::setToolHandler(const QString &caption, std::function<void()> handler)
{
    m_toolHandlers.insert(caption, std::move(handler));
}

void AnalysisPage::setSaveFileChooser(SaveFileChooser chooser)
{
    m_chooser = std::move(chooser);
}

void AnalysisPage::setProjectInfo(
    std::function<QString()> address, std::function<QString()> name, std::function<QString()> companyName)
{
    m_projectAddress = std::move(address);
    m_projectName = std::move(name);
    m_companyName = std::move(companyName);
}

void AnalysisPage::enterPage()
{
    if (m_addressEdit->text().trimmed().isEmpty() && m_projectAddress)
        m_addressEdit->setText(m_projectAddress());
    showBrowser();
    WriteWelcomePage();
    if (m_kind == 0) {
        Labelclick(1);
        activateAnalysisGroup();
    }
}

void AnalysisPage::Labelclick(int kind)
{
    const AnalysisKind *chosen = findAnalysisKind(kind);
    if (!chosen || isRunActive())
        return;
    if (isMemoShown())
        showBrowser();
    // Choosing a kind returns the pane to the welcome page; "Analyse Ergebnis" still reaches
    // the last report.
    const QUrl shown = m_browser->locationUrl();
    if (!shown.isEmpty() && !shown.toString().contains(u"defaultpage.html"_s)) {
        m_welcomePending = true;
        WriteWelcomePage();
    }
    for (NavLabel *label : std::as_const(m_kindLabels))
        label->setChosen(label->kind() == kind);
    m_kind = kind;
    m_captionLabel->setText(chosen->caption);
    m_descriptionLabel->setText(chosen->description);
    const bool comparison = kind == 3;
    m_compareCaption->setVisible(comparison);
    m_compareEdit->setVisible(comparison);
    m_checkFilesBox->setVisible(kind == kBrokenLinksKind);
    Q_EMIT kindChanged(kind);
}

void AnalysisPage::LabelDoubleclick(int kind)
{
    Labelclick(kind);
    start();
}

void AnalysisPage::activateAnalysisGroup()
{
    m_groups->setCurrentIndex(kAnalysisGroup);
}

void AnalysisPage::start()
{
    // A run in progress owns the work files and the report; a second start would mix them.
    if (isRunActive())
        return;
    const auto handler = m_startHandlers.value(m_kind);
    if (!handler) {
        tellNoHandler();
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString address = m_addressEdit->text().trimmed();
    const QString upper = address.toUpper();
    if (!upper.contains(u"HTTP://"_s) && !upper.contains(u"HTTPS://"_s))
        address = u"http://"_s + address;
    m_addressEdit->setText(address);
    setPdfEnabled(false);
    m_progress->setEnabled(false);
    m_progress->setValue(0);

    // The services and the crawler know a domain with umlauts only by its ASCII form; the
    // field shows it while the start runs and gets the typed text back afterwards.
    QString typed;
    static const QString umlauts = u"ÜÖÄüöäß"_s;
    for (const QChar c : umlauts) {
        if (address.contains(c)) {
            typed = address;
            address = QString::fromLatin1(AddressToAscii(address));
            m_addressEdit->setText(address);
            break;
        }
    }
    const auto restoreTyped = [this, &typed] {
        if (!typed.isEmpty() && typed != m_addressEdit->text())
            m_addressEdit->setText(typed);
    };

    if (m_connectionCheck && !m_connectionCheck()) {
        QApplication::restoreOverrideCursor();
        restoreTyped();
        return;
    }
    if (m_logWriter) {
        const AnalysisKind *chosen = findAnalysisKind(m_kind);
        m_logWriter(u" Analysis "_s + (chosen ? chosen->caption : QString()) + u" for "_s + address + u" started"_s);
    }
    QApplication::restoreOverrideCursor();
    handler();
    restoreTyped();
}

void AnalysisPage::tellNoHandler()
{
    QStringList available;
    for (const int kind : analysisNavigationOrder()) {
        if (m_startHandlers.value(kind))
            available << u"\""_s + findAnalysisKind(kind)->caption + u"\""_s;
    }
    const AnalysisKind *chosen = findAnalysisKind(m_kind);
    QString text = chosen
        ? u"Die Analyse \""_s + chosen->caption + u"\" ist in dieser Programmversion noch nicht enthalten."_s
        : u"Bitte wählen Sie zuerst links eine Analyse aus."_s;
    if (available.isEmpty())
        text += u"\n\nIn dieser Programmversion ist noch keine Analyse verfügbar."_s;
    else
        text += u"\n\nVerfügbar sind: "_s + available.join(u", "_s) + u"."_s;
    MessageBox::information(this, programTitle(), text);
}

bool AnalysisPage::isBlankAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    return trimmed.isEmpty() || trimmed == kInitialAddress || trimmed == u"http://"_s || trimmed == u"https://"_s;
}

void AnalysisPage::setConnectionCheck(std::function<bool()> check)
{
    m_connectionCheck = std::move(check);
}

void AnalysisPage::setLogWriter(std::function<void(const QString &)> writer)
{
    m_logWriter = std::move(writer);
}

void AnalysisPage::setRunActive(const QString &holder, bool active)
{
    if (active)
        m_runHolders.insert(holder);
    else
        m_runHolders.remove(holder);
    applyRunGuard();
}

void AnalysisPage::applyRunGuard()
{
    const bool free = !isRunActive();
    m_startButton->setEnabled(free);
    m_stopButton->setEnabled(!free);
    m_groups->setEnabled(free);
    Q_EMIT runActiveChanged(!free);
}

void AnalysisPage::showRunStatus(const QString &text)
{
    if (m_logWriter)
        m_logWriter(u" Analysis: "_s + text);
    Q_EMIT runStatus(text);
}

void AnalysisPage::stop()
{
    Q_EMIT stopRequested();
}

void AnalysisPage::WriteWelcomePage()
{
    QString error;
    if (!writeWelcomePage(m_paths.programFolder, &error))
        qCWarning(lcAnalysisPage) << "welcome page not written:" << error;
    else if (m_welcomePending)
        m_browser->navigate(QUrl::fromLocalFile(welcomePageFile(m_paths.programFolder)));
    showBrowser();
    m_browser->raise();
}

void AnalysisPage::ShowAnalysisResult()
{
    showBrowser();
    m_browser->navigate(QUrl::fromLocalFile(analysisReportFile(m_paths.tempFolder)));
}

void AnalysisPage::showFinishedReport()
{
    // A run that reported no steps left the bar without a scale; done is still 100 %.
    if (m_progress->maximum() <= m_progress->minimum())
        m_progress->setRange(0, 100);
    m_progress->setValue(m_progress->maximum());
    m_progress->setEnabled(true);
    ShowAnalysisResult();
    setPdfEnabled(true);
}

void AnalysisPage::resetProgress()
{
    m_progress->setValue(m_progress->minimum());
    m_progress->setEnabled(false);
}

void AnalysisPage::showMemo()
{
    m_resultStack->setCurrentWidget(m_memo);
}

void AnalysisPage::showBrowser()
{
    m_resultStack->setCurrentWidget(m_browser);
}

void AnalysisPage::goBack()
{
    m_browser->goBack();
}

void AnalysisPage::showImprovementTips()
{
    showBrowser();
    m_browser->navigate(QUrl::fromLocalFile(m_paths.program(u"suchmaschinenoptimierung.html"_s)));
}

void AnalysisPage::setPdfEnabled(bool enabled)
{
    if (m_pdfEnabled == enabled)
        return;
    m_pdfEnabled = enabled;
    Q_EMIT pdfEnabledChanged(enabled);
}

QString AnalysisPage::chooseSaveFile(const QString &folder, const QString &suggestedName)
{
    if (m_chooser)
        return m_chooser(folder, suggestedName);
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(u"PDF-Datei (*.pdf)"_s);
    dialog.setDefaultSuffix(u"pdf"_s);
    dialog.setDirectory(folder);
    dialog.selectFile(suggestedName);
    // The question below is ours, in our words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void AnalysisPage::exportPdf()
{
    ReportNameFields fields;
    fields.format = m_settings ? m_settings->filenameFormat() : defaultReportFileNameFormat();
    fields.address = m_addressEdit->text();
    fields.projectName = m_projectName ? m_projectName() : QString();
    fields.companyName = m_companyName ? m_companyName() : QString();
    fields.date = QDate::currentDate();
    const QString suggested = MakeReportFileName(reportTypeForKind(m_kind), fields) + u".pdf"_s;
    const QString folder = m_settings ? m_settings->defaultFolder() : m_paths.documentsFolder;

    const QString target = chooseSaveFile(folder, suggested);
    if (target.isEmpty())
        return;
    if (QFileInfo::exists(target)
        && MessageBox::question(this,
               programTitle(),
               u"Datei besteht bereits, wollen Sie diese überschreiben?"_s,
               QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No)
            != QMessageBox::Yes) {
        return;
    }
    // The old file is replaced only once the new PDF is complete, so a failed export keeps it.
    const QString report = analysisReportFile(m_paths.tempFolder);
    if (!QFileInfo::exists(report)) {
        MessageBox::warning(this,
            u"Information"_s,
            u"Es liegt noch kein Analyse-Bericht vor. Bitte starten Sie zuerst eine Analyse."_s);
        return;
    }
    setCursor(Qt::BusyCursor);
    const bool ok = ConvertHtmlToPdf(report, target);
    unsetCursor();
    if (ok)
        MessageBox::information(this, u"Information"_s, u"PDF Datei wurde erzeugt!"_s);
    else
        MessageBox::critical(this, u"Fehler"_s, u"Die PDF Datei konnte nicht erzeugt werden:\n"_s + target);
}

void AnalysisPage::onToolLink(const QString &caption)
{
    const auto handler = m_toolHandlers.value(caption);
    if (handler) {
        handler();
        return;
    }
    MessageBox::information(this,
        programTitle(),
        u"Das Werkzeug \""_s + caption + u"\" ist in dieser Programmversion noch nicht enthalten."_s);
}
