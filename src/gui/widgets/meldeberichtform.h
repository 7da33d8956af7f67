#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QStatusBar;
class QWidget;
class WebBrowser;

/// The report window: the submission report or a project's results page in an embedded
/// browser, with "Zurück" and "Schliessen" above and, for the submission report, "Bericht
/// ausdrucken" and "Bericht als PDF exportieren" below.
class TMeldeberichForm final : public QDialog
{
    Q_OBJECT

public:
    /// Chooses the PDF file to write, starting from the suggested path; empty = cancelled.
    using SaveFileChooser = std::function<QString(const QString &suggestedPath)>;
    /// Converts the HTML file into the PDF file; false on failure.
    using PdfConverter = std::function<bool(const QString &html, const QString &pdf)>;

    explicit TMeldeberichForm(QWidget *parent = nullptr);

    void setDocumentPath(const QString &path);
    QString documentPath() const { return m_documentPath; }
    void setBottomBarVisible(bool visible);
    bool bottomBarVisible() const;
    void setBackEnabled(bool enabled);

    /// The suggested PDF path (folder and name) for "Bericht als PDF exportieren".
    void setSuggestedPdfPath(std::function<QString()> suggestion) { m_suggestion = std::move(suggestion); }
    /// Replace the save dialog and the converter (tests; the defaults are a file dialog with
    /// the filter "PDF-Datei (*.pdf)" and ConvertHtmlToPdf).
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooser = std::move(chooser); }
    void setPdfConverter(PdfConverter converter) { m_converter = std::move(converter); }

    /// "Bericht als PDF exportieren".
    void exportPdf();

    WebBrowser *browser() const { return m_browser; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *pdfButton() const { return m_pdf; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updatePdfButton();

    QString m_documentPath;
    WebBrowser *m_browser = nullptr;
    QWidget *m_bottomBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_pdf = nullptr;
    std::function<QString()> m_suggestion;
    SaveFileChooser m_chooser;
    PdfConverter m_converter;
};
