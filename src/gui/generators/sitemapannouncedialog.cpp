#include "sitemapannouncedialog.h"

#include "core/app/programinfo.h"
#include "core/submission/submissionreport.h"
#include "gui/app/messagebox.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The shipped template of the shared endpoint is "IndexNow_COM"; the engines' own ones carry
// the engine's name in front ("Bing_IndexNow_COM").
bool isSharedEndpoint(const QString &engineName)
{
    return engineName.startsWith(u"IndexNow"_s, Qt::CaseInsensitive);
}

} // namespace

TSitemapAnnounceDialog::TSitemapAnnounceDialog(SitemapAnnounceInput input, QWidget *parent)
    : QDialog(parent)
    , m_input(std::move(input))
    , m_robotsLine(u"Sitemap: "_s + m_input.sitemapAddress)
    , m_announcer(new IndexNowAnnouncer(m_input.network, this))
{
    setObjectName(u"SitemapAnnounceDialog"_s);
    setWindowTitle(programTitle() + u" - Sitemap anmelden"_s);
    buildUi();
    connect(m_announcer, &IndexNowAnnouncer::progress, this, [this](int done, int total) {
        m_progress->setMaximum(total);
        m_progress->setValue(done);
    });
    connect(m_announcer, &IndexNowAnnouncer::finished, this, &TSitemapAnnounceDialog::announceFinished);
    updateButtons();
}

TSitemapAnnounceDialog::~TSitemapAnnounceDialog() = default;

void TSitemapAnnounceDialog::buildUi()
{
    auto *layout = new QVBoxLayout(this);

    auto *robots = new QGroupBox(u"robots.txt"_s, this);
    auto *robotsLayout = new QVBoxLayout(robots);
    auto *explain = new QLabel(u"Tragen Sie diese Zeile in die robots.txt Ihrer Webseite ein. Suchmaschinen lesen "
                               u"die robots.txt regelmäßig und finden so Ihre Sitemap:"_s,
        robots);
    explain->setWordWrap(true);
    robotsLayout->addWidget(explain);
    auto *lineRow = new QHBoxLayout;
    auto *edit = new QLineEdit(m_robotsLine, robots);
    edit->setObjectName(u"RobotsLineEdit"_s);
    edit->setReadOnly(true);
    edit->setMinimumWidth(420);
    lineRow->addWidget(edit, 1);
    auto *copy = new QPushButton(u"Kopieren"_s, robots);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(m_robotsLine); });
    lineRow->addWidget(copy);
    robotsLayout->addLayout(lineRow);
    layout->addWidget(robots);

    auto *indexNow = new QGroupBox(u"IndexNow"_s, this);
    auto *indexLayout = new QVBoxLayout(indexNow);
    const QString keyFile = m_input.indexNowKey.isEmpty() ? u"<Schlüssel>.txt"_s : m_input.indexNowKey + u".txt"_s;
    auto *about = new QLabel(u"IndexNow meldet die "_s + QString::number(m_input.addresses.size())
            + u" Adresse(n) Ihrer Sitemap sofort an die teilnehmenden Suchmaschinen. Eine Suchmaschine genügt: "
              u"sie gibt die Adressen an die anderen weiter. Vorher muss die Schlüsseldatei \""_s
            + keyFile + u"\" im Hauptverzeichnis Ihrer Webseite liegen."_s,
        indexNow);
    about->setWordWrap(true);
    indexLayout->addWidget(about);
    auto *key = new QLabel(indexNow);
    key->setObjectName(u"IndexNowKeyLabel"_s);
    key->setWordWrap(true);
    key->setTextFormat(Qt::PlainText);
    if (m_input.indexNowKey.isEmpty())
        key->setText(u"Kein IndexNow-Schlüssel im Projekt (2. Schritt: Kontaktdaten). Ohne Schlüssel kann nichts "
                     u"gesendet werden."_s);
    else
        key->setText(u"Schlüssel des Projekts: "_s + m_input.indexNowKey);
    indexLayout->addWidget(key);

    m_engineList = new QListWidget(indexNow);
    m_engineList->setObjectName(u"IndexNowEngineList"_s);
    for (const IndexNowEngine &engine : std::as_const(m_input.engines)) {
        auto *item = new QListWidgetItem(engineDisplayName(engine.name), m_engineList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The shared IndexNow endpoint passes the addresses on to every taking part engine;
        // a particular engine is the user's choice, never a default.
        item->setCheckState(isSharedEndpoint(engine.name) ? Qt::Checked : Qt::Unchecked);
    }
    // Every entry in view (up to ten; more scroll), none cut at the bottom edge.
    const int rows = int(std::clamp<qsizetype>(m_input.engines.size(), 1, 10));
    const int listHeight = m_engineList->sizeHintForRow(0) * rows + 2 * m_engineList->frameWidth()
        + 2 * m_engineList->spacing() * rows + 2;
    m_engineList->setMinimumHeight(listHeight);
    m_engineList->setMaximumHeight(listHeight);
    if (m_input.engines.isEmpty()) {
        auto *none = new QLabel(u"Es wurde keine IndexNow-Vorlage gefunden."_s, indexNow);
        indexLayout->addWidget(none);
        m_engineList->hide();
    }
    connect(m_engineList, &QListWidget::itemChanged, this, &TSitemapAnnounceDialog::updateButtons);
    indexLayout->addWidget(m_engineList);

    m_progress = new QProgressBar(indexNow);
    m_progress->setRange(0, qMax(1, int(m_input.addresses.size())));
    m_progress->setValue(0);
    m_progress->hide();
    indexLayout->addWidget(m_progress);

    auto *indexButtons = new QHBoxLayout;
    m_keyFileButton = new QPushButton(u"Schlüsseldatei speichern..."_s, indexNow);
    connect(m_keyFileButton, &QPushButton::clicked, this, &TSitemapAnnounceDialog::saveKeyFile);
    m_sendButton = new QPushButton(u"Adressen senden"_s, indexNow);
    connect(m_sendButton, &QPushButton::clicked, this, &TSitemapAnnounceDialog::sendAddresses);
    indexButtons->addWidget(m_keyFileButton);
    indexButtons->addStretch(1);
    m_stopButton = new QPushButton(u"Stop"_s, indexNow);
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        if (!m_announcer->isRunning())
            return;
        m_stoppedByUser = true;
        m_announcer->cancel();
    });
    indexButtons->addWidget(m_sendButton);
    indexButtons->addWidget(m_stopButton);
    indexLayout->addLayout(indexButtons);
    layout->addWidget(indexNow);

    auto *buttons = new QDialogButtonBox(this);
    if (!m_input.pingAddress.isEmpty()) {
        QPushButton *ping = buttons->addButton(u"Ping senden"_s, QDialogButtonBox::ActionRole);
        connect(ping, &QPushButton::clicked, this, [this] {
            if (m_input.openAddress)
                m_input.openAddress(
                    m_input.pingAddress + QString::fromLatin1(QUrl::toPercentEncoding(m_input.sitemapAddress)));
        });
    }
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSitemapAnnounceDialog::reject);
    layout->addWidget(buttons);
}

QList<IndexNowEngine> TSitemapAnnounceDialog::chosenEngines() const
{
    QList<IndexNowEngine> chosen;
    for (int i = 0; i < m_engineList->count(); ++i) {
        if (m_engineList->item(i)->checkState() == Qt::Checked)
            chosen.append(m_input.engines.at(i));
    }
    return chosen;
}

void TSitemapAnnounceDialog::updateButtons()
{
    const bool running = m_announcer->isRunning();
    const bool hasKey = !m_input.indexNowKey.isEmpty();
    m_keyFileButton->setEnabled(hasKey);
    m_engineList->setEnabled(!running);
    m_sendButton->setEnabled(!running && hasKey && !m_input.addresses.isEmpty() && !chosenEngines().isEmpty());
    m_stopButton->setEnabled(running);
}

void TSitemapAnnounceDialog::saveKeyFile()
{
    const QString name = m_input.indexNowKey + u".txt"_s;
    QString folder = m_input.documentsFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const QString path = m_chooser
        ? m_chooser(folder, name)
        : QFileDialog::getSaveFileName(this, u"Schlüsseldatei speichern"_s, folder + name, u"Textdatei (*.txt)"_s);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_input.indexNowKey.toLatin1()) < 0 || !file.commit()) {
        MessageBox::critical(this,
            u"Fehler"_s,
            u"Die Schlüsseldatei "_s + QFileInfo(path).fileName() + u" konnte nicht gespeichert werden."_s);
        return;
    }
    MessageBox::information(this,
        u"Information"_s,
        u"Die Schlüsseldatei wurde nach "_s + QDir::toNativeSeparators(path)
            + u" gespeichert. Laden Sie sie in das Hauptverzeichnis Ihrer Webseite hoch, bevor Sie die Adressen "
              u"senden."_s);
}

void TSitemapAnnounceDialog::sendAddresses()
{
    const QList<IndexNowEngine> engines = chosenEngines();
    if (engines.isEmpty() || m_announcer->isRunning())
        return;
    QStringList names;
    for (const IndexNowEngine &engine : engines)
        names << engineDisplayName(engine.name);
    const QString question = QString::number(m_input.addresses.size())
        + u" Adresse(n) mit dem Schlüssel des Projekts an "_s + names.join(u", "_s) + u" senden?"_s;
    if (MessageBox::question(this, programTitle(), question) != QMessageBox::Yes)
        return;
    if (!m_announcer->start(engines, m_input.indexNowKey, m_input.addresses)) {
        MessageBox::warning(this, programTitle(), u"Der IndexNow-Schlüssel des Projekts ist ungültig."_s);
        return;
    }
    m_stoppedByUser = false;
    m_progress->show();
    if (m_input.log)
        m_input.log(u" Sitemap announced via IndexNow to "_s + names.join(u", "_s));
    updateButtons();
}

void TSitemapAnnounceDialog::announceFinished(const QList<IndexNowEngineResult> &results, bool cancelled)
{
    updateButtons();
    if (cancelled) {
        // Stopped: say what was sent before; closed with the window: nothing to show any more.
        if (m_stoppedByUser)
            MessageBox::information(this, u"IndexNow"_s, IndexNowAnnouncer::summaryText(results, true));
        m_stoppedByUser = false;
        return;
    }
    MessageBox::information(this, u"IndexNow"_s, IndexNowAnnouncer::summaryText(results, false));
}

void TSitemapAnnounceDialog::reject()
{
    m_announcer->cancel();
    QDialog::reject();
}
