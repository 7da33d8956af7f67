#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QFileInfo;
class QComboBox;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QSpinBox;
class QTableView;
class SitemapCrawl;
class SitemapRowModel;
class TSitemapAnnounceDialog;
struct SitemapBuild;
struct SitemapStaleParts;
class THttpScan;

/// What the sitemap window needs from the program, handed in by its binder.
class GridLayouts;

struct SitemapFormContext
{
    QString tempFolder; ///< receives "quorbit3.bin"; ends in "/"
    QString documentsFolder; ///< where the save dialog starts
    std::function<QStringList()> projectPages; ///< the open project's page addresses
    std::function<bool()> connectionGate; ///< CheckInternetConnection
    std::function<void(const QString &)> log; ///< the activity log (it drops entries while off)
    std::function<bool(const QString &)> openAddress; ///< OpenAddress
    THttpScan *proxySource = nullptr; ///< HttpScan1, whose explicit proxy the crawl copies
    QString infoAddress; ///< "Mehr Info's zu Sitemaps"
    QString pingAddress; ///< a search engine's sitemap ping; empty: none offered
    QString creator; ///< program title and product label for the file's comment
    QNetworkAccessManager *network = nullptr; ///< carries the IndexNow requests
    QString templateFolder; ///< the engine templates, searched for IndexNow engines
    std::function<QString()> indexNowKey; ///< the open project's key; "" without one
    GridLayouts *gridLayouts = nullptr; ///< keeps the grid's columns ("SitemapForm.NextGrid1")
};

/// "Sitemap-Generator": crawls the user's site with its own crawler, lists the pages in an
/// editable grid and writes the checked rows as an XML sitemap.
class TSitemapForm final : public QDialog
{
    Q_OBJECT

public:
    /// Picks the file to write (folder, suggested name); "" when cancelled. For tests.
    using SaveFileChooser = std::function<QString(const QString &folder, const QString &name)>;

    explicit TSitemapForm(SitemapFormContext context, QWidget *parent = nullptr);
    ~TSitemapForm() override;

    void setSaveFileChooser(SaveFileChooser chooser) { m_chooser = std::move(chooser); }
    /// Called with the "Anmelden" dialog before it is shown (tests answer it from here).
    void setAnnouncePreparer(std::function<void(TSitemapAnnounceDialog *)> prepare)
    {
        m_announcePrepare = std::move(prepare);
    }
    SitemapCrawl *crawl() const { return m_crawl; }
    QComboBox *sourceComboBox() const { return m_source; }
    QTableView *grid() const { return m_grid; }
    QLineEdit *sitemapAddressEdit() const { return m_address; }
    /// The address of the folder the sitemap is published in; the site's root after "einlesen".
    QLineEdit *publishFolderEdit() const { return m_publish; }
    QPushButton *closeButton() const { return m_closeButton; }

    /// Resets the window for showing: title, depth 15, proxy, the project's pages.
    void prepareShow();

public Q_SLOTS:
    void einlesenClick();
    void stopClick();
    void saveClick();
    void helpClick();
    void testClick();
    void announceClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildUi();
    void onFinished(int rows);
    void setBusyCursor(bool busy);
    static QString leftOutText(const SitemapBuild &built, const QString &publish);
    static QString savedText(
        const QFileInfo &file, const SitemapBuild &built, const QString &publish, const SitemapStaleParts &stale);

    SitemapFormContext m_context;
    SitemapCrawl *m_crawl;
    SitemapRowModel *m_model;
    SaveFileChooser m_chooser;
    std::function<void(TSitemapAnnounceDialog *)> m_announcePrepare;
    QComboBox *m_source = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QSpinBox *m_depth = nullptr;
    QCheckBox *m_session = nullptr;
    QLineEdit *m_sessionEdit = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_helpButton = nullptr;
    QPushButton *m_testButton = nullptr;
    QPushButton *m_announceButton = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_publish = nullptr;
    QPushButton *m_closeButton = nullptr;
    bool m_busyCursor = false;
};
