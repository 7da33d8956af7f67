#pragma once

#include "gui/widgets/webbrowser.h"

#include "core/app/datapaths.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

/// "Eintragsbrowser": an engine's own submission form in the embedded browser, filled from
/// the field rules of its form template, with the project's contact texts on the right to
/// drag onto further fields (or to choose from the right-click menu). The submission
/// sequence opens it in fill mode; the own-engine editor in template mode, where every drop
/// records a field rule instead.
///
/// It is opened through the three exchange files in the temporary folder, read each time the
/// window is shown. Filling on load happens only on the template's own site: a link or a
/// redirect to another site is filled only when the user asks with the fill button.
class TFillBrowserForm final : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Fill, Template };
    struct Options
    {
        bool offerContactTexts = true;
        bool loadFormRules = true;
        bool fillOnLoad = true;
    };

    /// The MIME type of a contact text being dragged; other drags reach the page unchanged.
    static QString contactTextMimeType();
    /// The item role of the contact text list that holds the text a drag inserts (the item
    /// itself may show it masked).
    static constexpr int ContactTextRole = Qt::UserRole + 1;

    /// The exchange files are read from the temporary folder of `paths`; defaultStartPage is
    /// shown when they name no address.
    TFillBrowserForm(
        const DataPaths &paths, const QString &userAgent, const QUrl &defaultStartPage, QWidget *parent = nullptr);
    ~TFillBrowserForm() override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void setOptions(const Options &options) { m_options = options; }
    Options options() const { return m_options; }

    /// Reads the exchange files, sets up the panel and starts loading the start address.
    /// Runs on every show; public for callers that drive the window without showing it.
    void prepare();

    /// "Automatisches Ausfüllen des Formulares": runs the field rules against the page.
    /// `done` gets the number of elements set.
    void fillPage(std::function<void(int)> done = {});
    /// A contact text dropped at a point of the browser (client coordinates of browser()).
    /// `done` gets whether a field took the text.
    void dropText(const QString &text, const QPoint &pos, std::function<void(bool)> done = {});
    /// A menu entry chosen for the field at the point; says "Hier kann nichts eingefügt
    /// werden!" when there is no text field. `done` gets whether a field took the text.
    void insertContactText(int entry, const QPoint &pos, std::function<void(bool)> done = {});

    WebBrowser *browser() const { return m_browser; }
    /// The address box and the caption naming the host of the page on screen.
    QComboBox *addressBox() const { return m_urlBox; }
    QLabel *hostLabel() const { return m_pageRankLabel; }
    QString startAddress() const { return m_startAddress; }
    QStringList fieldRules() const { return m_fieldRules; }
    QStringList contactTexts() const { return m_contactTexts; }
    /// The contact texts as the panel and the menu show them (the password masked).
    QStringList shownContactTexts() const { return m_shownTexts; }
    QListWidget *contactTextList() const { return m_textList; }
    QMenu *contactMenu() const { return m_menu; }
    /// The rules recorded by drops in template mode, in their order.
    QStringList templateRules() const { return m_templateRules; }
    void setTemplateRules(const QStringList &rules) { m_templateRules = rules; }
    /// Whether a load of this address is filled automatically: the same registrable domain
    /// as the start address.
    bool fillsAutomatically(const QUrl &url) const;
    /// How many automatic fills ran since the window was shown (for tests and the log).
    int automaticFills() const { return m_automaticFills; }

Q_SIGNALS:
    /// A fill (automatic or by the button) has set its fields.
    void pageFilled(int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void readExchangeFiles();
    void rebuildMenu();
    void showContextMenu(const QPoint &viewPos);
    void updatePageRank();
    void onProgress(int progress, int maximum);
    void onDocumentComplete(const QUrl &url, bool ok);
    void watchFocusProxy();
    QString valueFor(const WebBrowser::Element &element, const QString &text) const;

    DataPaths m_paths;
    QUrl m_defaultStartPage;
    Mode m_mode = Mode::Fill;
    Options m_options;
    QString m_startAddress;
    QStringList m_fieldRules;
    QStringList m_contactTexts;
    QStringList m_templateRules;
    int m_automaticFills = 0;
    QPoint m_menuPoint;
    QObject *m_watched = nullptr;

    QComboBox *m_urlBox = nullptr;
    QPushButton *m_goButton = nullptr;
    QLabel *m_pageRankLabel = nullptr;
    QProgressBar *m_pageRankBar = nullptr;
    QPushButton *m_fillButton = nullptr;
    QPushButton *m_backButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    WebBrowser *m_browser = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_instructions = nullptr;
    QLabel *m_arrow = nullptr;
    QListWidget *m_textList = nullptr;
    QStringList m_shownTexts;
    QProgressBar *m_progress = nullptr;
    QMenu *m_menu = nullptr;
};
