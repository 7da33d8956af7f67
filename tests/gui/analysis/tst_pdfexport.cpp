/*
 * Converts a small Latin-1 HTML report with an embedded style sheet and an absolute image path to
 * PDF, then checks it with the external pdftotext and pdfimages tools. A second, data-driven test
 * covers a missing input and a missing output folder: a failed conversion must leave any existing
 * output byte for byte unchanged and must not create a new one. The run helper executes a tool and
 * returns its standard output.
 */
#include "gui/widgets/pdfexport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPdfExport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportWithImageAndUmlautsBecomesPdf();
    void failureLeavesOutputAlone_data();
    void failureLeavesOutputAlone();

private:
    static QString run(const QString &program, const QStringList &args);
};

// Waits up to 60 s; a timeout returns an empty string, which then fails the caller's text checks.
QString TestPdfExport::run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

void TestPdfExport::reportWithImageAndUmlautsBecomesPdf()
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    const QString pdfimages = QStandardPaths::findExecutable(u"pdfimages"_s);
    // A missing checker must not pass the test unchecked.
    QVERIFY2(
        !pdftotext.isEmpty() && !pdfimages.isEmpty(), "poppler-utils missing (scripts/install-deps.sh installs them)");

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.path() + u"/"_s;
    QVERIFY(QDir(folder).mkpath(u"recom"_s));
    // A solid 700 x 80 header, so the PDF must contain at least one embedded image.
    QImage header(700, 80, QImage::Format_RGB32);
    header.fill(QColor(0x3A, 0x48, 0x56));
    QVERIFY(header.save(folder + u"recom/vt_berichtheader.png"_s));

    // Written the way the report frame writes: Windows-1252 bytes declared as ISO-8859-1,
    // an embedded style sheet and images by absolute path.
    const QString html
        = u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
          "<html><head><title>VT Analyse Management</title>"
          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
          "<style type=\"text/css\"><!--\r\n.headcol {color: #3A4856; font-size : 16px;}\r\n--></style>\r\n"
          "</head><body>\r\n<img src=\""_s
        + folder
        + u"recom/vt_berichtheader.png\" width=\"700\" border=\"0\"><br><br>\r\n"
          "<table><tr><td class=\"headcol\">Prüfbericht für Größe</td></tr></table>\r\n"
          "</body></html>\r\n"_s;
    const QString input = folder + u"analyse.html"_s;
    {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // toLatin1 gives one byte per umlaut, matching the iso-8859-1 declaration; the umlauts
        // must come back as the same text from pdftotext.
        file.write(html.toLatin1());
    }
    const QString output = folder + u"Onsiteanalyse_host_test.pdf"_s;

    QVERIFY(ConvertHtmlToPdf(input, output));

    QFile pdf(output);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with the %PDF- signature.
    QVERIFY(pdf.read(5) == "%PDF-");
    const QString text = run(pdftotext, { output, u"-"_s });
    QVERIFY2(text.contains(u"Prüfbericht für Größe"_s), qPrintable(text));
    // pdfimages -list prints a table; empty lines are dropped before counting.
    const QStringList images = run(pdfimages, { u"-list"_s, output }).split(u'\n', Qt::SkipEmptyParts);
    // Two header lines, then one line per image.
    QVERIFY2(images.size() >= 3, qPrintable(images.join(u'\n')));
    // Nothing but the PDF is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
}

void TestPdfExport::failureLeavesOutputAlone_data()
{
    QTest::addColumn<bool>("inputExists");
    QTest::addColumn<QString>("outputName");

    QTest::newRow("missing input") << false << u"bericht.pdf"_s;
    // The input exists here, but the fehlt folder does not, so no output can be written.
    QTest::newRow("output folder missing") << true << u"fehlt/bericht.pdf"_s;
}

void TestPdfExport::failureLeavesOutputAlone()
{
    QFETCH(bool, inputExists);
    QFETCH(QString, outputName);
    QTemporaryDir root;
    const QString input = root.filePath(u"analyse.html"_s);
    if (inputExists) {
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body>Bericht</body></html>");
    }
    const QString output = root.filePath(outputName);
    // Only where the folder exists is an old output file seeded with alt, so the test can see that
    // the failed run left it untouched.
    const bool outputFolderExists = QFileInfo(output).absoluteDir().exists();
    if (outputFolderExists) {
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }

    QVERIFY(!ConvertHtmlToPdf(input, output));

    if (outputFolderExists) {
        QFile old(output);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("alt"));
    } else {
        // With no folder there must be no file either, which rules out a conversion that creates
        // the path.
        QVERIFY(!QFile::exists(output));
    }
}

QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
