/*
 * Shows a web page in an embedded browser beside a panel of contact texts, and fills the page's
 * form fields from line-based field rules or from texts the user drags onto a field or picks from
 * a right-click menu. Each non-spontaneous show runs prepare(), which reads the exchange files
 * (addresses, field rules, contact texts), deletes them and starts loading the start address.
 * Drops and menu choices first ask the browser which element lies under a point, then set its
 * value asynchronously; the callbacks hold a QPointer so a destroyed dialog is not touched. An
 * event filter on the view's focus proxy takes only drags of the program's own MIME type, and in
 * template mode a drop on a text field also records a field rule.
 */
#include "fillbrowserform.h"

#include "core/semiauto/exchangefiles.h"
#include "core/semiauto/formtemplate.h"
#include "core/submission/requestbuilder.h"
#include "core/text/linefile.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"

#include <QComboBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// The list of contact texts: drags carry the text under the program's own MIME type, so
/// the page cannot mistake them for a drag from outside and outside drags stay the page's.
class ContactTextList final : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    // Advertises only the private type, the same one mimeData() writes and eventFilter() checks
    // for.
    QStringList mimeTypes() const override { return { TFillBrowserForm::contactTextMimeType() }; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        // With no items there is no drag data, and Qt starts no drag when this returns null.
        if (items.isEmpty())
            return nullptr;
        // Only the first item is used; the list is set to single selection in buildUi(), so there
        // is at most one.
        auto *mime = new QMimeData;
        // The item may show the password masked; the drag carries the value itself.
        mime->setData(TFillBrowserForm::contactTextMimeType(),
            items.constFirst()->data(TFillBrowserForm::ContactTextRole).toString().toUtf8());
        return mime;
    }
};

// Loads the arrow from the given file, or draws a 48×48 replacement when the file gives no
// picture.
QPixmap arrowPicture(const QString &path)
{
    QPixmap picture(path);
    if (!picture.isNull())
        return picture;
    // Without the shipped picture the panel still points down to the texts.
    QPixmap drawn(48, 48);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // The outline is a shaft from x 16 to 32 down to y 26, then a head spreading from x 4 to 44
    // with its tip at (24, 46), so the arrow points down.
    arrow.moveTo(16, 4);
    arrow.lineTo(32, 4);
    arrow.lineTo(32, 26);
    arrow.lineTo(44, 26);
    arrow.lineTo(24, 46);
    arrow.lineTo(4, 26);
    arrow.lineTo(16, 26);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(0, 102, 204));
    return drawn;
}

// Instruction texts for the two modes; prepare() puts one of them into the panel.
const QString kFillInstructions = u"Sie haben zwei Möglichkeiten die Formulare noch zu den automatisch ausgefüllten "
                                  u"Inhalten zu befüllen.\n\nZiehen Sie einen der unten stehenden Texte mit gedrückter "
                                  u"Maustaste auf das gewünschte Formularfeld\n\noder\n\ndrücken Sie auf dem "
                                  u"gewünschten Feld die rechte Maustaste für ein Auswahlmenü."_s;
const QString kTemplateInstructions
    = u"Bitte ziehen Sie die Platzhalter aus dem rechten Fenster in die gewünschten Felder auf der Anmeldeseite.\n\n"
      u"Sie brauchen selbstverständlich das Formular auf der Seite nicht abzusenden!\n\nWeiterhin ist es auch möglich, "
      u"dass Sie Platzhalter auf Folgeseiten ebenfalls ausfüllen.\n\nSchliessen Sie die Eingabe mit einem Button "
      u"\"Fertig\" ab."_s;

} // namespace

// The list, the event filter and dropped data all compare against this one string.
QString TFillBrowserForm::contactTextMimeType()
{
    return u"application/x-quorbit-contact-text"_s;
}

TFillBrowserForm::TFillBrowserForm(
    const DataPaths &paths, const QString &userAgent, const QUrl &defaultStartPage, QWidget *parent)
    : QDialog(parent)
    , m_paths(paths)
    , m_defaultStartPage(defaultStartPage)
{
    // The browser only exists once buildUi() has run, so its user agent and silent mode are set
    // after it.
    buildUi();
    m_browser->setUserAgent(userAgent);
    m_browser->setSilent(true);
}

TFillBrowserForm::~TFillBrowserForm()
{
    // m_watched is cleared when the watched widget is destroyed, so a null here means there is no
    // filter left to remove.
    if (m_watched)
        m_watched->removeEventFilter(this);
}

void TFillBrowserForm::buildUi()
{
    setObjectName(u"FillBrowserForm"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    applyGradientBackground(this);
    resize(1100, 760);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);

    auto *bar = new QHBoxLayout;
    m_urlBox = new QComboBox(this);
    m_urlBox->setObjectName(u"URLComboBox"_s);
    m_urlBox->setEditable(true);
    // Typed addresses are not added to the list; the list holds only what readExchangeFiles() put
    // there.
    m_urlBox->setInsertPolicy(QComboBox::NoInsert);
    m_urlBox->setMinimumContentsLength(40);
    m_urlBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_goButton = new QPushButton(u"GO"_s, this);
    m_goButton->setObjectName(u"GoButton"_s);
    m_goButton->setToolTip(u"Die eingegebene Webseite aufrufen"_s);
    m_pageRankLabel = new QLabel(this);
    m_pageRankLabel->setObjectName(u"PageRankLabel"_s);
    m_pageRankBar = new QProgressBar(this);
    m_pageRankBar->setObjectName(u"PageRankBar"_s);
    // updatePageRank() always sets the bar to 0 within this range, so no figure is ever shown.
    m_pageRankBar->setRange(0, 10);
    m_pageRankBar->setFixedWidth(170);
    m_fillButton = new QPushButton(u"Automatisches Ausfüllen des Formulares"_s, this);
    m_fillButton->setObjectName(u"FillButton"_s);
    m_backButton = new QPushButton(u"Zurück"_s, this);
    m_backButton->setObjectName(u"BackButton"_s);
    m_closeButton = new QPushButton(u"Anmeldung abschliessen"_s, this);
    m_closeButton->setObjectName(u"CloseButton"_s);
    // With auto-default off, Return in the address field does not press a dialog button; it
    // reaches the Go button only through returnPressed below.
    m_closeButton->setAutoDefault(false);
    m_goButton->setAutoDefault(false);
    m_fillButton->setAutoDefault(false);
    m_backButton->setAutoDefault(false);
    bar->addWidget(m_urlBox, 1);
    bar->addWidget(m_goButton);
    bar->addSpacing(8);
    bar->addWidget(m_pageRankLabel);
    bar->addWidget(m_pageRankBar);
    bar->addSpacing(8);
    bar->addWidget(m_fillButton);
    bar->addWidget(m_backButton);
    bar->addWidget(m_closeButton);
    root->addLayout(bar);

    auto *middle = new QHBoxLayout;
    m_browser = new WebBrowser(this);
    m_browser->setObjectName(u"FillBrowser"_s);
    middle->addWidget(m_browser, 1);

    m_panel = new QWidget(this);
    m_panel->setObjectName(u"ContactPanel"_s);
    m_panel->setFixedWidth(250);
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(6, 0, 0, 0);
    m_header = new QLabel(m_panel);
    m_header->setObjectName(u"PanelHeader"_s);
    QFont headerFont = m_header->font();
    headerFont.setBold(true);
    headerFont.setPixelSize(16);
    m_header->setFont(headerFont);
    m_header->setWordWrap(true);
    m_instructions = new QLabel(m_panel);
    m_instructions->setObjectName(u"PanelInstructions"_s);
    m_instructions->setWordWrap(true);
    m_instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_arrow = new QLabel(m_panel);
    m_arrow->setAlignment(Qt::AlignCenter);
    m_textList = new ContactTextList(m_panel);
    m_textList->setObjectName(u"ContactTextList"_s);
    m_textList->setDragEnabled(true);
    // The list is only a drag source and accepts no drops itself.
    m_textList->setDragDropMode(QAbstractItemView::DragOnly);
    m_textList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long texts wrap inside the panel instead of running out of it.
    m_textList->setWordWrap(true);
    m_textList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textList->setSpacing(2);
    QFont listFont = m_textList->font();
    listFont.setBold(true);
    listFont.setPixelSize(13);
    m_textList->setFont(listFont);
    panel->addWidget(m_header);
    panel->addWidget(m_instructions);
    panel->addWidget(m_arrow);
    panel->addWidget(m_textList, 1);
    middle->addWidget(m_panel);
    root->addLayout(middle, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"LoadProgress"_s);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(12);
    root->addWidget(m_progress);

    // The entries are added by rebuildMenu() each time the contact texts are read.
    m_menu = new QMenu(this);

    connect(m_goButton, &QPushButton::clicked, this, [this] {
        // The host caption follows the typed address at once; locationChanged corrects it when the
        // page actually arrives.
        m_browser->navigate(m_urlBox->currentText());
        updatePageRank();
    });
    // Return in the address field takes the same path as clicking Go.
    connect(m_urlBox->lineEdit(), &QLineEdit::returnPressed, m_goButton, &QPushButton::click);
    connect(m_backButton, &QPushButton::clicked, m_browser, &WebBrowser::goBack);
    connect(m_fillButton, &QPushButton::clicked, this, [this] { fillPage(); });
    // The close button only accepts the dialog in both modes; rules recorded in template mode stay
    // readable through templateRules().
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_browser, &WebBrowser::progressChange, this, &TFillBrowserForm::onProgress);
    connect(m_browser, &WebBrowser::documentComplete, this, &TFillBrowserForm::onDocumentComplete);
    // A navigation can give the view a new focus proxy, so the filter is moved to it.
    connect(m_browser, &WebBrowser::navigateComplete, this, [this] { watchFocusProxy(); });
    // The box and the host caption follow the page on screen, not the address asked for
    // when a load started: a redirect or a followed link changes it later.
    connect(m_browser, &WebBrowser::locationChanged, this, [this](const QUrl &url) {
        // Invalid addresses and about: pages, such as the blank page, leave the box and caption
        // unchanged.
        if (!url.isValid() || url.scheme() == u"about"_s)
            return;
        m_urlBox->setEditText(url.toString());
        updatePageRank();
    });

    // Our own menu of contact texts replaces the page's context menu.
    m_browser->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_browser->view(), &QWidget::customContextMenuRequested, this, &TFillBrowserForm::showContextMenu);
    // Drag events are delivered only to a widget that accepts drops; the event filter then decides
    // which of them it keeps.
    m_browser->view()->setAcceptDrops(true);
    // Watching starts before any page loads, so a drop is caught from the first moment.
    watchFocusProxy();
}

void TFillBrowserForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored; only
    // shows by the program re-read the files and reload.
    if (!event->spontaneous())
        prepare();
}

void TFillBrowserForm::prepare()
{
    // The count restarts with each prepare(), which is why it counts fills since the window was
    // shown.
    m_automaticFills = 0;
    m_arrow->setPixmap(arrowPicture(m_paths.program(u"recom/pfeil.png"_s)));
    const bool templateMode = m_mode == Mode::Template;
    m_header->setText(templateMode ? u"Vorlage erstellen"_s : u"Ausfüllen von Formularen"_s);
    m_closeButton->setText(templateMode ? u"Vorlage speichern"_s : u"Anmeldung abschliessen"_s);
    m_instructions->setText(templateMode ? kTemplateInstructions : kFillInstructions);
    m_browser->setSilent(true);
    m_panel->setVisible(m_options.offerContactTexts);
    // In template mode fillPage() fills nothing, so the button is disabled there as well as when
    // no rules are loaded.
    m_fillButton->setEnabled(m_options.loadFormRules && !templateMode);

    readExchangeFiles();

    // fromUserInput accepts an address without a scheme, such as "example.com". Without a start
    // address the default page is loaded and written into the box.
    const QUrl start = m_startAddress.isEmpty() ? m_defaultStartPage : QUrl::fromUserInput(m_startAddress);
    if (m_startAddress.isEmpty())
        m_urlBox->setEditText(m_defaultStartPage.toString());
    m_browser->navigate(start);
    updatePageRank();
    watchFocusProxy();
}

void TFillBrowserForm::readExchangeFiles()
{
    const ExchangeFiles files(m_paths.tempFolder);
    QStringList missing;

    // Nothing of an earlier opening may stand in for this one: a missing file leaves its
    // part empty.
    m_startAddress.clear();
    m_urlBox->clear();
    bool ok = false;
    // ok is false when the file cannot be read; that file is then reported after the files are
    // removed.
    const QStringList urls = readLineFile(files.urlPath(), &ok);
    if (ok) {
        m_urlBox->addItems(urls);
        // An empty file gives an empty first line, so it behaves like no start address, falls back
        // to the default page and shows no message.
        m_startAddress = urls.value(0).trimmed();
        m_urlBox->setEditText(m_startAddress);
    } else {
        missing.append(files.urlPath());
    }

    m_fieldRules.clear();
    // Without this option the rules stay empty and a missing rule file is not reported.
    if (m_options.loadFormRules) {
        m_fieldRules = readLineFile(files.formPath(), &ok);
        if (!ok)
            missing.append(files.formPath());
    }

    if (m_options.offerContactTexts) {
        m_contactTexts.clear();
        m_shownTexts.clear();
        m_textList->clear();
        const QStringList texts = readLineFile(files.dragDropPath(), &ok);
        if (!ok)
            missing.append(files.dragDropPath());
        // i counts every line, blank ones included, so the DragDropPassword index matches the
        // line's place in the file even when earlier lines are skipped.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString &text = texts.at(i);
            if (text.trimmed().isEmpty())
                continue;
            // The password is shown as the job list shows it: someone looking over the
            // user's shoulder or at a screen share must not read it.
            const QString shown = i == DragDropPassword ? MaskedPassword.toString() : text;
            // m_contactTexts and m_shownTexts stay index-aligned; rebuildMenu() and
            // insertContactText() rely on the same index into both.
            m_contactTexts.append(text);
            m_shownTexts.append(shown);
            auto *item = new QListWidgetItem(shown, m_textList);
            // The drag reads this role, so it carries the real text while the item shows the mask.
            item->setData(ContactTextRole, text);
            item->setToolTip(shown);
        }
        rebuildMenu();
    }

    // What was read is held here; the files hold the password and need not wait on disk
    // until the browser closes.
    files.removeAll();
    // Each missing file gets its own message.
    for (const QString &path : std::as_const(missing))
        MessageBox::critical(this, u"Fehler"_s, u"File not found: "_s + QDir::toNativeSeparators(path));
}

void TFillBrowserForm::rebuildMenu()
{
    m_menu->clear();
    for (qsizetype i = 0; i < m_shownTexts.size(); ++i) {
        QString label = m_shownTexts.at(i);
        // A label longer than 80 characters keeps 80: for a 100-character text, its first 77
        // characters followed by "...".
        if (label.size() > 80)
            label = label.left(77) + u"..."_s;
        // "&" in a contact text is a character, not a shortcut mark.
        label.replace(u'&', u"&&"_s);
        QAction *action = m_menu->addAction(label);
        const int entry = int(i);
        // The entry captures the index, not the label, so the real text is inserted even when the
        // label shows the mask; m_menuPoint is read when the entry fires, after showContextMenu()
        // has set it.
        connect(action, &QAction::triggered, this, [this, entry] { insertContactText(entry, m_menuPoint); });
    }
}

bool TFillBrowserForm::fillsAutomatically(const QUrl &url) const
{
    if (m_startAddress.isEmpty())
        return false;
    // The start address may lack a scheme; fromUserInput gives it one before the sites are
    // compared.
    return sameSite(QUrl::fromUserInput(m_startAddress), url);
}

void TFillBrowserForm::fillPage(std::function<void(int)> done)
{
    // Template mode fills nothing: done gets 0 and pageFilled is not emitted.
    if (m_mode == Mode::Template) {
        if (done)
            done(0);
        return;
    }
    // Shared by every callback of one fill: open counts outstanding calls, count sums the elements
    // set. The shared_ptr keeps it alive after fillPage() returns. With three rules setting 1, 0
    // and 2 elements, open goes 3, 2, 1, 0, and pageFilled(3) is emitted once, after the third
    // call.
    struct Tally
    {
        int open = 0;
        int count = 0;
        std::function<void(int)> done;
    };
    auto tally = std::make_shared<Tally>();
    tally->done = std::move(done);
    QPointer<TFillBrowserForm> guard(this);
    auto finishOne = [tally, guard](int count) {
        tally->count += count;
        if (--tally->open > 0)
            return;
        // The signal needs a living dialog; done is still called when the dialog is gone.
        if (guard)
            Q_EMIT guard->pageFilled(tally->count);
        if (tally->done)
            tally->done(tally->count);
    };
    QList<FieldRule> rules;
    for (const QString &line : std::as_const(m_fieldRules)) {
        if (line.trimmed().isEmpty())
            continue;
        const FieldRule rule = splitFieldRule(line);
        // A rule without a name would hit every unnamed element, buttons included.
        if (!rule.name.isEmpty())
            rules.append(rule);
    }
    // With no usable rules, open is set to 1 so this single call brings it to 0; pageFilled(0) and
    // done(0) are still reported.
    if (rules.isEmpty()) {
        tally->open = 1;
        finishOne(0);
        return;
    }
    // open holds the full count before the first call, so a callback that arrives during the loop
    // cannot bring it to zero while calls are still being made.
    tally->open = int(rules.size());
    for (const FieldRule &rule : std::as_const(rules)) {
        // Both forms are passed: the value as written and a copy with "~" turned into line breaks,
        // so "a~b" also goes as "a\nb".
        QString multiLine = rule.value;
        multiLine.replace(u'~', u'\n');
        m_browser->setFormValuesByName(rule.name, rule.value, multiLine, finishOne);
    }
}

QString TFillBrowserForm::valueFor(const WebBrowser::Element &element, const QString &text) const
{
    // The long texts keep their line breaks as "~"; a multi-line field shows them again.
    if (element.tagName.compare(u"TEXTAREA"_s, Qt::CaseInsensitive) != 0)
        return text;
    QString value = text;
    return value.replace(u'~', u'\n');
}

void TFillBrowserForm::dropText(const QString &text, const QPoint &pos, std::function<void(bool)> done)
{
    // While the page is still loading, a drop is refused at once with false.
    if (!m_browser->isComplete()) {
        if (done)
            done(false);
        return;
    }
    const QString trimmed = text.trimmed();
    QPointer<TFillBrowserForm> guard(this);
    m_browser->elementFromPoint(pos, [guard, trimmed, done](const WebBrowser::Element &element) {
        // A drop that lands off a text field is refused without a message, unlike the menu path.
        if (!guard || !element.isValid() || !element.isTextField()) {
            if (done)
                done(false);
            return;
        }
        // The rule is keyed by the element's name; the value is also set below so the user sees
        // what was recorded.
        if (guard->m_mode == Mode::Template)
            addOrReplaceFieldRule(guard->m_templateRules, element.name, trimmed);
        guard->m_browser->setElementValue(element.index, guard->valueFor(element, trimmed), [done](bool ok) {
            if (done)
                done(ok);
        });
    });
}

void TFillBrowserForm::insertContactText(int entry, const QPoint &pos, std::function<void(bool)> done)
{
    // An index outside the list gives false without a message.
    if (entry < 0 || entry >= m_contactTexts.size()) {
        if (done)
            done(false);
        return;
    }
    const QString text = m_contactTexts.at(entry);
    QPointer<TFillBrowserForm> guard(this);
    m_browser->elementFromPoint(pos, [guard, text, done](const WebBrowser::Element &element) {
        // When the dialog is gone, done is not called at all.
        if (!guard)
            return;
        if (!element.isValid() || !element.isTextField()) {
            MessageBox::critical(guard, u"Fehler"_s, u"Hier kann nichts eingefügt werden!"_s);
            if (done)
                done(false);
            return;
        }
        guard->m_browser->setElementValue(element.index, guard->valueFor(element, text), [done](bool ok) {
            if (done)
                done(ok);
        });
    });
}

void TFillBrowserForm::showContextMenu(const QPoint &viewPos)
{
    // With no contact texts there is no menu to show.
    if (m_contactTexts.isEmpty())
        return;
    // The point is taken when the menu opens; the entry chosen later fills what was under it.
    m_menuPoint = m_browser->view()->mapTo(m_browser, viewPos);
    // m_menuPoint is kept in browser coordinates, as elementFromPoint() expects, while the menu
    // opens at the matching screen position.
    m_menu->popup(m_browser->view()->mapToGlobal(viewPos));
}

void TFillBrowserForm::watchFocusProxy()
{
    // The page is drawn by a child widget the view creates (and may replace); drags land there.
    QWidget *target = m_browser->view()->focusProxy();
    if (!target)
        target = m_browser->view();
    // Repeated calls after each navigation and load install the filter only once per widget.
    if (target == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = target;
    target->installEventFilter(this);
    // Clearing m_watched on destruction keeps the destructor and the next call from touching a
    // deleted widget.
    connect(target, &QObject::destroyed, this, [this, target] {
        if (m_watched == target)
            m_watched = nullptr;
    });
}

bool TFillBrowserForm::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other object take the normal path.
    if (watched != m_watched)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Drags without the private type go on to the page unchanged.
        if (!drag->mimeData()->hasFormat(contactTextMimeType()))
            break;
        // While loading, the drag is ignored so no drop is offered, but it is still consumed so
        // the page never sees it.
        if (m_browser->isComplete())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasFormat(contactTextMimeType()))
            break;
        const QString text = QString::fromUtf8(drop->mimeData()->data(contactTextMimeType()));
        // The drop position is in the watched widget's coordinates; it is mapped to the browser,
        // as dropText() expects.
        const QPoint pos = static_cast<QWidget *>(watched)->mapTo(m_browser, drop->position().toPoint());
        // The drop is accepted before dropText()'s asynchronous work has a result.
        drop->acceptProposedAction();
        dropText(text, pos);
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFillBrowserForm::updatePageRank()
{
    QString address = m_urlBox->currentText().trimmed();
    if (address.count(u'/') < 3)
        address += u'/';
    else
        address = address.left(address.lastIndexOf(u'/') + 1);
    const QStringList parts = address.split(u'/');
    const QString host = parts.size() > 2 ? parts.at(2) : QString();
    m_pageRankLabel->setText(u"Aktueller PageRank der Seite: "_s + host);
    // The public PageRank lookup is gone; the bar says so instead of showing a figure.
    m_pageRankBar->setValue(0);
    m_pageRankBar->setFormat(u"Daten nicht verfügbar!"_s);
    m_pageRankBar->setToolTip(QString());
}

void TFillBrowserForm::onProgress(int progress, int maximum)
{
    // A report with maximum 0 or progress outside 0 to maximum empties the bar and restores the
    // cursor.
    if (maximum == 0 || progress < 0 || progress > maximum) {
        m_progress->setValue(0);
        unsetCursor();
        return;
    }
    // Integer percent: 30 of 120 gives 30 * 100 / 120 = 25.
    m_progress->setValue(progress * 100 / maximum);
    setCursor(Qt::BusyCursor);
}

void TFillBrowserForm::onDocumentComplete(const QUrl &url, bool ok)
{
    // Every finished load re-checks the focus proxy, even a failed one.
    watchFocusProxy();
    // An automatic fill needs a successful load in fill mode, with both fill-on-load and loaded
    // rules enabled, on the start address's site.
    if (!ok || m_mode != Mode::Fill || !m_options.fillOnLoad || !m_options.loadFormRules)
        return;
    if (!fillsAutomatically(url))
        return;
    ++m_automaticFills;
    fillPage();
}
