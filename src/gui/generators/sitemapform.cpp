/*
 * Runs the sitemap window. The user reads a site with SitemapCrawl, edits the result in a table
 * backed by SitemapRowModel, saves it as sitemap files, then tests and announces it. prepareShow
 * resets depth, proxy and the address list before each showing. einlesenClick normalises the
 * address, sets the publishing folder and starts the crawl. The crawl's workingChanged and
 * finished signals switch the buttons and report the result. saveClick checks the input, builds
 * the files and writes them, then enables the address-based actions used by testClick and
 * announceClick. Every exit path restores the busy cursor through the m_busyCursor flag.
 */
#include "sitemapform.h"

#include "core/app/programinfo.h"
#include "core/generators/sitemapcrawl.h"
#include "core/spider/httpscan.h"
#include "gui/app/gridlayouts.h"
#include "gui/app/messagebox.h"
#include "gui/generators/sitemapannouncedialog.h"
#include "gui/generators/sitemaprowmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A choice from a fixed list for the frequency and priority columns.
class ChoiceDelegate final : public QStyledItemDelegate
{
public:
    // The choice list is copied once and offered in every editor this delegate creates.
    ChoiceDelegate(QStringList choices, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_choices(std::move(choices))
    { }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems(m_choices);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // On a non-editable combo box, a text that is not in the list changes nothing, so the
        // first choice stays selected.
        box->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The model refuses any text outside SitemapWriter's lists; the combo box only offers
        // entries from those same lists.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_choices;
};

} // namespace

// Members are initialised in declaration order, so m_context is filled before m_crawl reads
// tempFolder, and m_crawl exists before the model is given it.
TSitemapForm::TSitemapForm(SitemapFormContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
    , m_crawl(new SitemapCrawl(m_context.tempFolder, this))
    , m_model(new SitemapRowModel(m_crawl, this))
{
    setObjectName(u"SitemapForm"_s);
    setWindowTitle(u"Sitemap-Generator"_s);
    // The widgets must exist before the lambda below uses the buttons.
    buildUi();
    connect(m_crawl, &SitemapCrawl::finished, this, &TSitemapForm::onFinished);
    // Start and Stop are mutually exclusive while a crawl runs. Save becomes available only when
    // the crawl has produced at least one row.
    connect(m_crawl, &SitemapCrawl::workingChanged, this, [this](bool working) {
        m_startButton->setEnabled(!working);
        m_stopButton->setEnabled(working);
        m_saveButton->setEnabled(m_model->rowCount() > 0);
    });
}

// If the window goes away during a crawl, this pops the application-wide wait cursor, which would
// otherwise stay on.
TSitemapForm::~TSitemapForm()
{
    setBusyCursor(false);
}

void TSitemapForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);

    auto *source = new QGridLayout;
    source->addWidget(new QLabel(u"Von folgender Webseite einlesen:"_s, this), 0, 0);
    m_source = new QComboBox(this);
    m_source->setObjectName(u"cbbSourceComboBox"_s);
    m_source->setEditable(true);
    m_source->setMinimumWidth(320);
    source->addWidget(m_source, 0, 1);
    m_startButton = new QPushButton(u"einlesen"_s, this);
    m_startButton->setToolTip(u"Einlesen starten"_s);
    source->addWidget(m_startButton, 0, 2);
    m_stopButton = new QPushButton(u"Stop"_s, this);
    m_stopButton->setToolTip(u"Einlesen abbrechen"_s);
    m_stopButton->setEnabled(false);
    source->addWidget(m_stopButton, 0, 3);
    source->addWidget(new QLabel(u"zu verfolgende Ebenen:"_s, this), 1, 0);
    m_depth = new QSpinBox(this);
    m_depth->setObjectName(u"EbenenEdit"_s);
    // Depth is limited to 1 to 99 levels.
    m_depth->setRange(1, 99);
    m_depth->setValue(SitemapCrawl::DefaultDepth);
    auto *depthRow = new QHBoxLayout;
    depthRow->addWidget(m_depth);
    m_session = new QCheckBox(u"Rest entfernen (z.B. SessionID's)"_s, this);
    m_session->setObjectName(u"SessionCheckBox"_s);
    depthRow->addSpacing(16);
    depthRow->addWidget(m_session);
    // The session pattern stays disabled until the checkbox is ticked (see the toggled connection
    // below). Its text reaches the crawl only at the start of a read.
    m_sessionEdit = new QLineEdit(u"?oscId=*"_s, this);
    m_sessionEdit->setObjectName(u"SessionEdit"_s);
    m_sessionEdit->setEnabled(false);
    depthRow->addWidget(m_sessionEdit, 1);
    source->addLayout(depthRow, 1, 1, 1, 3);
    source->addWidget(new QLabel(u"Veröffentlicht im Ordner:"_s, this), 2, 0);
    m_publish = new QLineEdit(this);
    m_publish->setObjectName(u"PublishFolderEdit"_s);
    m_publish->setPlaceholderText(u"https://www.example.com/"_s);
    m_publish->setToolTip(u"Die Adresse des Ordners, in den Sie die Sitemap-Dateien hochladen (in der Regel das "
                          u"Hauptverzeichnis Ihrer Webseite). Die Sitemap darf nur Seiten aus diesem Ordner und "
                          u"seinen Unterordnern nennen."_s);
    source->addWidget(m_publish, 2, 1, 1, 3);
    source->setColumnStretch(1, 1);
    layout->addLayout(source);

    m_grid = new QTableView(this);
    m_grid->setObjectName(u"NextGrid1"_s);
    m_grid->setModel(m_model);
    // The delegates are parented to the grid and live as long as it does.
    m_grid->setItemDelegateForColumn(
        SitemapRowModel::Frequency, new ChoiceDelegate(SitemapWriter::frequencies(), m_grid));
    m_grid->setItemDelegateForColumn(
        SitemapRowModel::Priority, new ChoiceDelegate(SitemapWriter::priorities(), m_grid));
    m_grid->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels of padding.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setSectionResizeMode(SitemapRowModel::Url, QHeaderView::Stretch);
    m_grid->setColumnWidth(SitemapRowModel::Checked, 70);
    m_grid->setColumnWidth(SitemapRowModel::Date, 100);
    m_grid->setColumnWidth(SitemapRowModel::Frequency, 100);
    m_grid->setColumnWidth(SitemapRowModel::Priority, 80);
    layout->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    auto *actions = new QGridLayout;
    m_saveButton = new QPushButton(u"Sitemap Datei speichern"_s, this);
    m_helpButton = new QPushButton(u"Wie geht es nun weiter?"_s, this);
    m_testButton = new QPushButton(u"Testen"_s, this);
    m_announceButton = new QPushButton(u"Anmelden"_s, this);
    m_address = new QLineEdit(this);
    m_address->setObjectName(u"SitemapAddressEdit"_s);
    // Save is enabled by workingChanged. The other four are enabled only after a successful save,
    // because they need a written sitemap address.
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_saveButton, m_helpButton, m_testButton, m_announceButton, m_address })
        w->setEnabled(false);
    actions->addWidget(m_saveButton, 0, 0);
    actions->addWidget(m_helpButton, 0, 1);
    actions->addWidget(new QLabel(u"Adresse der Sitemap:"_s, this), 1, 0);
    actions->addWidget(m_address, 1, 1, 1, 3);
    actions->addWidget(m_testButton, 0, 2);
    actions->addWidget(m_announceButton, 0, 3);
    bottom->addLayout(actions, 3);

    auto *info = new QGroupBox(u"Was ist eine Sitemap Datei? "_s, this);
    auto *infoLayout = new QVBoxLayout(info);
    auto *text = new QLabel(u"Eine Sitemap ist eine XML-Datei, die Suchmaschinen alle Seiten Ihrer Webseite nennt – "
                            u"auch solche, die über Links nur schwer zu finden sind."_s,
        info);
    text->setWordWrap(true);
    infoLayout->addWidget(text);
    auto *more = new QPushButton(u"Mehr Info's zu Sitemaps"_s, info);
    // The button stays disabled when sitemap.ini gives no info address.
    more->setEnabled(!m_context.infoAddress.isEmpty());
    infoLayout->addWidget(more, 0, Qt::AlignLeft);
    bottom->addWidget(info, 2);
    layout->addLayout(bottom);

    // The window manager may give a dialog no close box; the window closes from its own button.
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    m_closeButton = new QPushButton(u"Schließen"_s, this);
    m_closeButton->setObjectName(u"CloseButton"_s);
    // With auto-default off, pressing Enter in the address fields does not trigger Close.
    m_closeButton->setAutoDefault(false);
    closeRow->addWidget(m_closeButton);
    layout->addLayout(closeRow);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_startButton, &QPushButton::clicked, this, &TSitemapForm::einlesenClick);
    connect(m_stopButton, &QPushButton::clicked, this, &TSitemapForm::stopClick);
    // Each change of the spin box is passed straight to the crawler's scan.
    connect(m_depth, &QSpinBox::valueChanged, this, [this](int value) { m_crawl->scan()->setDepthSearchLevel(value); });
    connect(m_session, &QCheckBox::toggled, m_sessionEdit, &QWidget::setEnabled);
    connect(m_saveButton, &QPushButton::clicked, this, &TSitemapForm::saveClick);
    connect(m_helpButton, &QPushButton::clicked, this, &TSitemapForm::helpClick);
    connect(m_testButton, &QPushButton::clicked, this, &TSitemapForm::testClick);
    connect(m_announceButton, &QPushButton::clicked, this, &TSitemapForm::announceClick);
    connect(more, &QPushButton::clicked, this, [this] {
        if (m_context.openAddress)
            m_context.openAddress(m_context.infoAddress);
    });
    resize(900, 600);
}

// Called before each exec, so a reused window starts fresh each time.
void TSitemapForm::prepareShow()
{
    setWindowTitle(programTitle() + u" - Sitemap Generator"_s);
    THttpScan *scan = m_crawl->scan();
    // The scan is set directly because setValue emits nothing when the spin box already shows the
    // default, so the slot would not run.
    scan->setDepthSearchLevel(SitemapCrawl::DefaultDepth);
    m_depth->setValue(SitemapCrawl::DefaultDepth);
    // The crawl uses an explicit proxy only when HttpScan1 does. Otherwise it falls back to the
    // default proxy type.
    if (m_context.proxySource && m_context.proxySource->ProxyType() == PROXY_USEPROXY) {
        scan->setProxyType(PROXY_USEPROXY);
        scan->setProxyAddress(m_context.proxySource->ProxyAddress());
        scan->setProxyPort(m_context.proxySource->ProxyPort());
        if (!m_context.proxySource->ProxyUser().trimmed().isEmpty()) {
            scan->setProxyUser(m_context.proxySource->ProxyUser());
            scan->setProxyPassword(m_context.proxySource->ProxyPassword());
        }
    } else {
        scan->setProxyType(PROXY_DEFAULT);
    }
    // A missing provider gives an empty list. The pages are sorted, and the first one is
    // preselected when there is any.
    QStringList pages = m_context.projectPages ? m_context.projectPages() : QStringList();
    pages.sort();
    m_source->clear();
    m_source->addItems(pages);
    if (!pages.isEmpty())
        m_source->setCurrentIndex(0);
    // Restores the saved column layout under the key "SitemapForm.NextGrid1" and passes the
    // checkbox column.
    if (m_context.gridLayouts)
        m_context.gridLayouts->restore(
            m_grid->horizontalHeader(), u"SitemapForm.NextGrid1"_s, { .checkColumn = SitemapRowModel::Checked });
}

// The flag keeps the QApplication override-cursor stack balanced. Repeated true calls push only
// once, and false with nothing pushed pops nothing. For example, Stop followed by finished
// restores the cursor once.
void TSitemapForm::setBusyCursor(bool busy)
{
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TSitemapForm::einlesenClick()
{
    // The connection is checked again on every read, not only when the window opens.
    if (m_context.connectionGate && !m_context.connectionGate())
        return;
    // Normalised once, where it is typed: the rows, the start page and the publishing
    // folder all rest on this one address.
    const QString source = THttpScan::normalizeStartingUrl(m_source->currentText());
    if (source.isEmpty()) {
        MessageBox::warning(this, programTitle(), u"Bitte geben Sie zuerst die Adresse Ihrer Webseite ein."_s);
        return;
    }
    // The normalised form is written back only when it differs from what was typed.
    if (source != m_source->currentText())
        m_source->setEditText(source);
    // Each read replaces the publishing folder with the root of the new site, discarding any
    // earlier edit.
    m_publish->setText(SitemapWriter::siteRootOf(source));
    m_crawl->setSessionPattern(m_session->isChecked(), m_sessionEdit->text());
    setBusyCursor(true);
    // When start fails, the cursor is restored here, before the warning.
    if (!m_crawl->start(source)) {
        setBusyCursor(false);
        MessageBox::warning(this, programTitle(), u"Die Webseite "_s + source + u" kann nicht eingelesen werden."_s);
        return;
    }
    // Only a read that actually started is logged.
    if (m_context.log)
        m_context.log(u" Sitemap generated for "_s + source);
}

void TSitemapForm::stopClick()
{
    m_crawl->stop();
    setBusyCursor(false);
}

// The row count is ignored; caption and message come from the crawl itself.
void TSitemapForm::onFinished(int rows)
{
    Q_UNUSED(rows)
    setBusyCursor(false);
    // The count of pages read is news, not an error; only a site that could not be read at
    // all is reported under "Fehler".
    if (m_crawl->siteRead())
        MessageBox::information(this, m_crawl->endCaption(), m_crawl->endMessage());
    else
        MessageBox::warning(this, m_crawl->endCaption(), m_crawl->endMessage());
}

void TSitemapForm::saveClick()
{
    // An empty result means the typed folder address was not accepted, and nothing is written.
    const QString publish = SitemapWriter::publishFolderOf(m_publish->text());
    if (publish.isEmpty()) {
        MessageBox::warning(this,
            programTitle(),
            u"Bitte geben Sie unter \"Veröffentlicht im Ordner\" die Adresse des Ordners an, in den Sie die Sitemap "
            u"hochladen, z. B. https://www.example.com/"_s);
        return;
    }
    // A sitemap needs at least one checked row, so the checked rows are looked for before anything
    // else.
    bool anyTicked = false;
    for (const SitemapRow &row : m_crawl->rows())
        anyTicked = anyTicked || row.checked;
    if (!anyTicked) {
        MessageBox::warning(this,
            programTitle(),
            u"Es ist keine Seite angehakt. Eine Sitemap muss mindestens eine Adresse nennen: bitte haken Sie die "
            u"Seiten an, die sie enthalten soll."_s);
        return;
    }
    const QString suggested = u"sitemap.xml"_s;
    // The name decides the part names, so the build waits for it; a build without entries
    // is known before any file is touched.
    const SitemapBuild probe = SitemapWriter::build(m_crawl->rows(), suggested, publish, m_context.creator);
    // An empty probe means every checked row was left out. The message then lists the reasons by
    // count.
    if (probe.isEmpty()) {
        MessageBox::warning(this,
            programTitle(),
            u"Keine der angehakten Adressen kann in eine Sitemap: "_s + leftOutText(probe, publish)
                + u" Eine Sitemap muss mindestens eine Adresse nennen."_s);
        return;
    }
    QString path;
    // An installed chooser replaces the file dialog; an empty answer from either means cancel.
    if (m_chooser) {
        path = m_chooser(m_context.documentsFolder, suggested);
    } else {
        path = QFileDialog::getSaveFileName(
            this, u"Sitemap speichern"_s, m_context.documentsFolder + suggested, u"XML Datei (*.xml)"_s);
    }
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    // Overwriting an existing file needs an explicit Yes. Any other answer stops without writing.
    if (file.exists()
        && MessageBox::question(this, programTitle(), u"Datei besteht bereits, wollen Sie diese überschreiben?"_s)
            != QMessageBox::Yes)
        return;
    // This is rebuilt with the name actually chosen, because the part names follow from it.
    const SitemapBuild built = SitemapWriter::build(m_crawl->rows(), file.fileName(), publish, m_context.creator);
    QString error;
    // All parts go into the folder of the chosen file. On failure, stale parts are not touched and
    // the buttons stay as they were.
    if (!SitemapWriter::writeFiles(file.absolutePath(), built.files, &error)) {
        MessageBox::critical(this,
            u"Fehler"_s,
            u"Die Sitemap konnte nicht gespeichert werden:\n"_s + error
                + u"\n\nVorhandene Sitemap-Dateien im Ordner blieben unverändert."_s);
        return;
    }
    // Old parts are cleaned up only after every new file was written.
    const SitemapStaleParts stale
        = SitemapWriter::removeStaleParts(file.absolutePath(), file.fileName(), built.files, m_context.creator);
    m_address->setText(publish + file.fileName());
    for (QWidget *w : std::initializer_list<QWidget *> { m_address, m_helpButton, m_testButton, m_announceButton })
        w->setEnabled(true);
    MessageBox::information(this, u"Information"_s, savedText(file, built, publish, stale));
    if (m_context.log)
        m_context.log(u" Sitemap saved as "_s + file.absoluteFilePath());
}

// Lists only the reasons with a non-zero count, and returns an empty string when none apply, so
// callers can test isEmpty. For example, tooLong 2 and notWebAddress 1 give two reasons joined by
// a comma and ending in a full stop.
QString TSitemapForm::leftOutText(const SitemapBuild &built, const QString &publish)
{
    QStringList reasons;
    if (built.tooLong > 0)
        reasons << u"%1 Adresse(n) länger als %2 Zeichen"_s.arg(built.tooLong).arg(SitemapWriter::MaxAddressLength);
    if (built.notWebAddress > 0)
        reasons << u"%1 Adresse(n) ohne vollständiges http:// oder https://"_s.arg(built.notWebAddress);
    if (built.outsideFolder > 0)
        reasons << u"%1 Adresse(n) außerhalb von %2 – eine Sitemap darf nur Adressen aus dem Ordner nennen, in dem "
                   u"sie veröffentlicht wird, und aus seinen Unterordnern"_s.arg(built.outsideFolder)
                       .arg(publish);
    if (reasons.isEmpty())
        return QString();
    return u"Ausgelassen: "_s + reasons.join(u", "_s) + u'.';
}

// Builds the success message from the written files, the rows left out and the stale parts that
// were found.
QString TSitemapForm::savedText(
    const QFileInfo &file, const SitemapBuild &built, const QString &publish, const SitemapStaleParts &stale)
{
    QString text = u"Datei wurde erfolgreich nach "_s + file.absoluteFilePath() + u" gespeichert!"_s;
    // More than one file means a split: the count shown is files.size() - 1, so 3 files are
    // reported as 2 numbered parts plus this file as the index.
    if (built.files.size() > 1) {
        text += u"\n\nDie Sitemap war für eine Datei zu groß: sie wurde auf "_s
            + QString::number(built.files.size() - 1)
            + u" nummerierte Dateien im selben Ordner verteilt, die diese Datei als Sitemap-Index nennt."_s;
    }
    text += u"\n\nLaden Sie "_s + (built.files.size() > 1 ? u"jede Datei"_s : u"die Datei"_s)
        + u" so hoch, dass sie unter dieser Adresse erreichbar ist:"_s;
    // Each written file is paired with the address it must be reachable at: publish plus its name.
    for (const SitemapFile &part : built.files)
        text += u"\n"_s + part.fileName + u" → "_s + publish + part.fileName;
    // The number of addresses in the sitemap is shown only when some rows were left out.
    if (const QString leftOut = leftOutText(built, publish); !leftOut.isEmpty())
        text += u"\n\n"_s + leftOut + u" Die Sitemap nennt "_s + QString::number(built.entries) + u" Adresse(n)."_s;
    if (!stale.removed.isEmpty())
        text += u"\n\nNicht mehr benötigte Teile einer früheren Sitemap wurden gelöscht: "_s
            + stale.removed.join(u", "_s) + u'.';
    // Files that could not be removed are named so the user does not upload them.
    if (!stale.remaining.isEmpty())
        text += u"\n\nIm Ordner liegen noch Dateien, die der Sitemap-Index nicht mehr nennt: "_s
            + stale.remaining.join(u", "_s) + u". Laden Sie sie nicht mit hoch."_s;
    return text;
}

void TSitemapForm::helpClick()
{
    MessageBox::information(this,
        programTitle(),
        u"Sie müssen nun die erstellte XML-Datei auf Ihren Webspace z.B. per FTP übertragen. Über den Button "
        u"\"Testen\" können Sie überprüfen, ob die Datei auch wirklich unter diesem Link verfügbar ist!\n\n"
        u"Suchmaschinen finden Ihre Sitemap über die Zeile \"Sitemap:\" in Ihrer robots.txt; in den Webmaster-Tools "
        u"von Google und Bing können Sie sie außerdem direkt einreichen. Die Funktion \"Anmelden\" zeigt Ihnen die "
        u"Zeile für die robots.txt."_s);
}

// Opens whatever is in the address field, which is filled in by a successful save.
void TSitemapForm::testClick()
{
    if (m_context.openAddress)
        m_context.openAddress(m_address->text().trimmed());
}

// Collects everything the announce dialog needs. Only checked rows are sent, each address encoded
// the same way as the sitemap address.
void TSitemapForm::announceClick()
{
    SitemapAnnounceInput input;
    input.sitemapAddress = SitemapWriter::encodeAddress(m_address->text().trimmed());
    for (const SitemapRow &row : m_crawl->rows()) {
        if (row.checked)
            input.addresses << SitemapWriter::encodeAddress(row.url);
    }
    if (m_context.indexNowKey)
        input.indexNowKey = m_context.indexNowKey();
    // The IndexNow engines are read from the template folder again on each click.
    input.engines = readIndexNowEngines(m_context.templateFolder);
    input.network = m_context.network;
    input.documentsFolder = m_context.documentsFolder;
    input.pingAddress = m_context.pingAddress;
    input.openAddress = m_context.openAddress;
    input.log = m_context.log;
    // The dialog lives on the stack and is finished when exec returns.
    TSitemapAnnounceDialog dialog(std::move(input), this);
    // The hook runs after construction and before the modal loop, so it can act on the dialog
    // while it is shown.
    if (m_announcePrepare)
        m_announcePrepare(&dialog);
    dialog.exec();
}

// Closing through the window frame has to stop the crawl and the cursor as well, because the form
// is kept and reused.
void TSitemapForm::closeEvent(QCloseEvent *event)
{
    m_crawl->stop();
    setBusyCursor(false);
    QDialog::closeEvent(event);
}

// Escape and the Close button arrive here; the crawl is stopped before the dialog hides.
void TSitemapForm::reject()
{
    m_crawl->stop();
    setBusyCursor(false);
    QDialog::reject();
}
