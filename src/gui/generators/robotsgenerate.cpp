#include "robotsgenerate.h"

#include "core/app/activitylog.h"
#include "core/app/programinfo.h"
#include "core/text/codepage.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"
#include "robotsblockedform.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QStringList AccessTexts { u"Wie Default"_s, u"Erlauben"_s, u"Verbieten"_s };

QComboBox *accessBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems(AccessTexts);
    return box;
}

RobotsAccess accessOf(const QComboBox *box)
{
    switch (box->currentIndex()) {
    case 1:
        return RobotsAccess::Allow;
    case 2:
        return RobotsAccess::Deny;
    default:
        return RobotsAccess::AsDefault;
    }
}

} // namespace

TRobotsgenerate::TRobotsgenerate(const DataPaths &paths,
    ActivityLog *log,
    const QList<RobotsCrawler> &presets,
    AddressSource addresses,
    QWidget *parent)
    : QDialog(parent)
    , m_paths(paths)
    , m_log(log)
    , m_addresses(std::move(addresses))
    , m_presets(presets)
{
    setObjectName(u"Robotsgenerate"_s);
    setWindowTitle(u"Robots.txt-Generator"_s);
    setWindowFlag(Qt::Tool);
    setModal(true);
    applyGradientBackground(this);

    // Basic settings.
    auto *basics = new QGroupBox(u"Grundsätzliche Einstellungen "_s, this);
    m_default = new QComboBox(basics);
    m_default->addItems({ u"Erlauben"_s, u"Verbieten"_s });
    m_delay = new QComboBox(basics);
    m_delay->addItems(robotsCrawlDelayTexts());
    m_sitemap = new QLineEdit(robotsSitemapPlaceholder(), basics);
    auto *basicsLayout = new QGridLayout(basics);
    basicsLayout->addWidget(new QLabel(u"Default Eintrag:"_s, basics), 0, 0);
    basicsLayout->addWidget(m_default, 0, 1);
    basicsLayout->addWidget(new QLabel(u"Crawl-Delay:"_s, basics), 0, 2);
    basicsLayout->addWidget(m_delay, 0, 3);
    basicsLayout->addWidget(new QLabel(u"Sitemap: (bitte leer lassen, falls keine vorhanden):"_s, basics), 1, 0, 1, 4);
    basicsLayout->addWidget(m_sitemap, 2, 0, 1, 4);
    basicsLayout->setColumnStretch(1, 1);
    basicsLayout->setColumnStretch(3, 1);

    // The seven named crawlers: five general ones, two image crawlers.
    const QList<RobotsCrawler> standard = standardRobotsCrawlers();
    auto *general = new QGroupBox(u"Allgemeine Suchmaschinen Robots "_s, this);
    auto *images = new QGroupBox(u"Spezifische Suchmaschinen Robots (Bilder)  "_s, this);
    auto *generalLayout = new QFormLayout(general);
    auto *imagesLayout = new QFormLayout(images);
    for (int i = 0; i < standard.size(); ++i) {
        QGroupBox *group = i < 5 ? general : images;
        QComboBox *box = accessBox(group);
        box->setToolTip(u"User-agent: "_s + standard.at(i).userAgent);
        m_crawlers.append(box);
        (i < 5 ? generalLayout : imagesLayout)->addRow(standard.at(i).label + u":"_s, box);
    }

    // Crawlers of today, from the shipped presets.
    auto *more = new QGroupBox(u"Weitere Crawler (Suchmaschinen und KI) "_s, this);
    m_presetTable = new QTableWidget(int(m_presets.size()), 2, more);
    m_presetTable->setObjectName(u"CrawlerPresetTable"_s);
    m_presetTable->setHorizontalHeaderLabels({ u"Crawler"_s, u"Eintrag"_s });
    m_presetTable->verticalHeader()->hide();
    m_presetTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_presetTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_presetTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_presetTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (int row = 0; row < m_presets.size(); ++row) {
        const RobotsCrawler &crawler = m_presets.at(row);
        auto *item = new QTableWidgetItem(crawler.label + u" – "_s + crawler.userAgent);
        item->setToolTip(u"User-agent: "_s + crawler.userAgent);
        m_presetTable->setItem(row, 0, item);
        QComboBox *box = accessBox(m_presetTable);
        m_presetBoxes.append(box);
        m_presetTable->setCellWidget(row, 1, box);
    }
    m_presetTable->resizeRowsToContents();
    m_presetTable->setMinimumHeight(150);
    auto *moreLayout = new QVBoxLayout(more);
    moreLayout->addWidget(m_presetTable);

    // Excluded directories.
    auto *folders = new QGroupBox(u"Verzeichnisse die ausgeschlossen, werden sollen"_s, this);
    auto *foldersLayout = new QGridLayout(folders);
    auto *folderNote
        = new QLabel(u"Die Pfade müssen relativ zum Root-Verzeichnis sein und mit einem / enden!"_s, folders);
    folderNote->setWordWrap(true);
    foldersLayout->addWidget(folderNote, 0, 0, 1, 2);
    const QStringList initial { u"/cgi-bin/"_s, u"/stats/"_s, QString(), QString() };
    for (int i = 0; i < initial.size(); ++i) {
        auto *edit = new QLineEdit(initial.at(i), folders);
        m_directories.append(edit);
        foldersLayout->addWidget(edit, 1 + i / 2, i % 2);
    }

    auto *inputs = new QWidget(this);
    auto *inputsLayout = new QVBoxLayout(inputs);
    inputsLayout->setContentsMargins(0, 0, 0, 0);
    auto *crawlerRow = new QHBoxLayout;
    crawlerRow->addWidget(general, 3);
    crawlerRow->addWidget(images, 2);
    images->setAlignment(Qt::AlignLeft);
    inputsLayout->addWidget(basics);
    inputsLayout->addLayout(crawlerRow);
    inputsLayout->addWidget(more, 1);
    inputsLayout->addWidget(folders);
    inputs->setFixedWidth(NarrowWidth - 60);

    m_toggle = new QPushButton(u">"_s, this);
    m_toggle->setObjectName(u"PreviewToggle"_s);
    m_toggle->setFixedWidth(22);
    m_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // Preview with the protocol hints below it.
    m_previewPanel = new QWidget(this);
    m_preview = new QPlainTextEdit(m_previewPanel);
    m_preview->setObjectName(u"RobotsMemo"_s);
    m_preview->setReadOnly(true);
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_hints = new QListWidget(m_previewPanel);
    m_hints->setObjectName(u"RobotsHints"_s);
    m_hints->setWordWrap(true);
    m_hints->setSpacing(3);
    m_blockedButton = new QPushButton(u"Was würde blockiert?"_s, m_previewPanel);
    auto *panelLayout = new QVBoxLayout(m_previewPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new QLabel(u"Vorschau der robots.txt:"_s, m_previewPanel));
    panelLayout->addWidget(m_preview, 3);
    panelLayout->addWidget(new QLabel(u"Hinweise (RFC 9309):"_s, m_previewPanel));
    panelLayout->addWidget(m_hints, 2);
    panelLayout->addWidget(m_blockedButton, 0, Qt::AlignRight);

    auto *body = new QHBoxLayout;
    body->addWidget(inputs);
    body->addWidget(m_toggle);
    body->addWidget(m_previewPanel, 1);

    m_save = new QPushButton(u"robots.txt speichern"_s, this);
    m_previewButton = new QPushButton(u"Vorschau"_s, this);
    m_help = new QPushButton(u"Hilfe"_s, this);
    m_close = new QPushButton(u"Fenster schliessen"_s, this);
    m_hintSummary = new QLabel(this);
    m_hintSummary->setObjectName(u"HintSummary"_s);
    m_hintSummary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_help);
    buttons->addWidget(m_hintSummary, 1);
    buttons->addWidget(m_close);
    for (QPushButton *button : { m_save, m_previewButton, m_help, m_close, m_toggle, m_blockedButton }) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    m_blockedForm = new TRobotsBlockedForm(this);

    for (QComboBox *box : { m_default, m_delay })
        connect(box, &QComboBox::currentIndexChanged, this, &TRobotsgenerate::regenerate);
    for (QComboBox *box : std::as_const(m_crawlers))
        connect(box, &QComboBox::currentIndexChanged, this, &TRobotsgenerate::regenerate);
    for (QComboBox *box : std::as_const(m_presetBoxes))
        connect(box, &QComboBox::currentIndexChanged, this, &TRobotsgenerate::regenerate);
    connect(m_sitemap, &QLineEdit::textChanged, this, &TRobotsgenerate::regenerate);
    for (QLineEdit *edit : std::as_const(m_directories))
        connect(edit, &QLineEdit::textChanged, this, &TRobotsgenerate::regenerate);
    connect(m_previewButton, &QPushButton::clicked, this, &TRobotsgenerate::showPreview);
    connect(m_toggle, &QPushButton::clicked, this, &TRobotsgenerate::togglePreview);
    connect(m_save, &QPushButton::clicked, this, &TRobotsgenerate::save);
    connect(m_help, &QPushButton::clicked, this, &TRobotsgenerate::showHelp);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_blockedButton, &QPushButton::clicked, this, &TRobotsgenerate::openBlockedCheck);

    m_chooser = [](QWidget *owner, const QString &suggested) {
        return QFileDialog::getSaveFileName(owner,
            u"robots.txt speichern"_s,
            suggested,
            u".txt Dateien (*.txt)"_s,
            nullptr,
            QFileDialog::DontConfirmOverwrite);
    };

    regenerate();
    setWidth(NarrowWidth);
}

QComboBox *TRobotsgenerate::presetBox(const QString &userAgent) const
{
    for (int i = 0; i < m_presets.size(); ++i) {
        if (m_presets.at(i).userAgent.compare(userAgent, Qt::CaseInsensitive) == 0)
            return m_presetBoxes.at(i);
    }
    return nullptr;
}

RobotsOptions TRobotsgenerate::options() const
{
    RobotsOptions options;
    options.defaultDeny = m_default->currentIndex() == 1;
    options.crawlDelayIndex = m_delay->currentIndex();
    options.sitemap = m_sitemap->text();
    for (const QComboBox *box : m_crawlers)
        options.standard.append(accessOf(box));
    for (int i = 0; i < m_presets.size(); ++i)
        options.extra.append({ m_presets.at(i), accessOf(m_presetBoxes.at(i)) });
    options.directories.clear();
    for (const QLineEdit *edit : m_directories)
        options.directories.append(edit->text());
    return options;
}

QString TRobotsgenerate::helpText()
{
    return u"Die robots.txt ist eine sehr einfache Textdatei, die im Root-Verzeichnis Ihres Webspaces abgelegt "
           u"wird. Ein Beispiel hierfür wäre "_s
        + robotsExampleAddress()
        + u". Diese Datei teilt Suchmaschinen-Robots mit, welche Bereiche Ihrer Website besucht und indexiert "
          u"werden sollen.\nAlle großen Suchmaschinen-Spider wenden die Regeln der robots.txt an. Viele kleinere "
          u"Suchmaschinen allerdings nicht, deswegen sollten Sie, Bereiche die auf keinen Fall in Suchmaschinen "
          u"auftauchen sollten, zusätzlich schützen."_s;
}

void TRobotsgenerate::regenerate()
{
    m_lines = generateRobotsTxt(options());
    m_preview->setPlainText(m_lines.join(u'\n'));

    // The check sees the bytes as they will be saved: Windows-1252 with CR LF.
    qint64 size = 0;
    for (const QString &line : std::as_const(m_lines))
        size += toCp1252(line).size() + 2;
    const QList<RobotsHint> hints = checkRobotsTxt(m_lines.join(u'\n'), size);
    m_hints->clear();
    for (const RobotsHint &hint : hints)
        m_hints->addItem(hint.display());
    if (hints.isEmpty()) {
        m_hints->addItem(u"Keine Hinweise: die Datei folgt dem Robots Exclusion Protocol."_s);
        m_hintSummary->clear();
    } else {
        m_hintSummary->setText(hints.size() == 1 ? u"1 Hinweis zur robots.txt (siehe Vorschau)"_s
                                                 : u"%1 Hinweise zur robots.txt (siehe Vorschau)"_s.arg(hints.size()));
    }
}

void TRobotsgenerate::setWidth(int width)
{
    // Below 800 pixels the preview is out of sight; hidden first, so it does not hold the
    // window wide.
    const bool wide = width >= 800;
    m_previewPanel->setVisible(wide);
    m_toggle->setText(wide ? u"<"_s : u">"_s);
    // The layout's old minimum would otherwise hold the window at its earlier width.
    layout()->activate();
    resize(width, qMax(height(), minimumSizeHint().height()));
}

void TRobotsgenerate::showPreview()
{
    regenerate();
    if (width() < 800)
        setWidth(WideWidth);
}

void TRobotsgenerate::togglePreview()
{
    regenerate();
    setWidth(width() >= 800 ? NarrowWidth : WideWidth);
}

void TRobotsgenerate::showEvent(QShowEvent *event)
{
    regenerate();
    setWidth(NarrowWidth);
    QDialog::showEvent(event);
}

void TRobotsgenerate::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const bool wide = width() >= 800;
    if (m_previewPanel->isVisibleTo(this) != wide) {
        m_previewPanel->setVisible(wide);
        m_toggle->setText(wide ? u"<"_s : u">"_s);
    }
}

void TRobotsgenerate::showHelp()
{
    MessageBox::information(this, u"Information"_s, helpText());
}

void TRobotsgenerate::save()
{
    regenerate();
    const QString path = m_chooser(this, m_paths.documentsFolder + u"robots.txt"_s);
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)
        && MessageBox::question(this, programTitle(), u"Datei besteht bereits, wollen Sie diese überschreiben?"_s)
            != QMessageBox::Yes) {
        return;
    }
    // The old file stays until the new one is complete.
    QString error;
    if (!saveRobotsTxt(path, m_lines, &error)) {
        MessageBox::critical(this,
            u"Fehler"_s,
            u"Die Datei \"%1\" konnte nicht gespeichert werden:\n%2"_s.arg(QDir::toNativeSeparators(path), error));
        return;
    }
    if (m_log)
        m_log->writeLogEntry(u" Robots.txt saved as "_s + QDir::toNativeSeparators(path));
    MessageBox::information(this, u"Information"_s, u"robots.txt Datei wurde erzeugt!"_s);
}

void TRobotsgenerate::openBlockedCheck()
{
    regenerate();
    QStringList agents { u"*"_s };
    for (const RobotsCrawler &crawler : standardRobotsCrawlers())
        agents.append(crawler.userAgent);
    for (const RobotsCrawler &crawler : std::as_const(m_presets)) {
        if (!agents.contains(crawler.userAgent, Qt::CaseInsensitive))
            agents.append(crawler.userAgent);
    }
    m_blockedForm->prepare(m_lines.join(u'\n'), agents, m_addresses ? m_addresses() : QStringList());
    m_blockedForm->exec();
}
