#pragma once

#include "core/generators/indexnowannounce.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

/// What "Anmelden" offers for a saved sitemap.
struct SitemapAnnounceInput
{
    QString sitemapAddress; ///< as typed in the sitemap address edit
    QStringList addresses; ///< the checked rows, encoded as in the sitemap
    QString indexNowKey; ///< the open project's key; empty when it has none
    QList<IndexNowEngine> engines; ///< the IndexNow templates
    QNetworkAccessManager *network = nullptr;
    QString documentsFolder; ///< where the key file's save dialog starts
    QString pingAddress; ///< empty: no ping offered
    std::function<bool(const QString &)> openAddress;
    std::function<void(const QString &)> log;
};

/// "Sitemap anmelden": the "Sitemap:" line for robots.txt to copy, and the sitemap's
/// addresses sent through IndexNow with the project's key (after saving the key file the
/// engines look for on the site). Search engines read robots.txt on their own; IndexNow tells
/// them at once.
class TSitemapAnnounceDialog final : public QDialog
{
    Q_OBJECT

public:
    using SaveFileChooser = std::function<QString(const QString &folder, const QString &name)>;

    explicit TSitemapAnnounceDialog(SitemapAnnounceInput input, QWidget *parent = nullptr);
    ~TSitemapAnnounceDialog() override;

    void setSaveFileChooser(SaveFileChooser chooser) { m_chooser = std::move(chooser); }

    QString robotsLine() const { return m_robotsLine; }
    QListWidget *engineList() const { return m_engineList; }
    QPushButton *sendButton() const { return m_sendButton; }
    QPushButton *stopButton() const { return m_stopButton; }
    QPushButton *keyFileButton() const { return m_keyFileButton; }
    IndexNowAnnouncer *announcer() const { return m_announcer; }

public Q_SLOTS:
    void saveKeyFile();
    void sendAddresses();

protected:
    void reject() override;

private:
    void buildUi();
    QList<IndexNowEngine> chosenEngines() const;
    void updateButtons();
    void announceFinished(const QList<IndexNowEngineResult> &results, bool cancelled);

    SitemapAnnounceInput m_input;
    QString m_robotsLine;
    SaveFileChooser m_chooser;
    IndexNowAnnouncer *m_announcer;
    QListWidget *m_engineList = nullptr;
    QPushButton *m_keyFileButton = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    bool m_stoppedByUser = false;
    QProgressBar *m_progress = nullptr;
};
