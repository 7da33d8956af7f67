#include "core/analysis/reportframe.h"
#include "core/app/programsettings.h"
#include "gui/analysis/analysispage.h"
#include "gui/app/messagebox.h"
#include "gui/semiauto/browserwait.h"
#include "gui/widgets/webbrowser.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
struct Fixture
{
    QTemporaryDir root;
    DataPaths paths;
    std::unique_ptr<ProgramSettings> settings;
    std::unique_ptr<AnalysisPage> page;

    Fixture()
    {
        paths = DataPaths::forRoot(root.path() + u"/"_s);
        QDir().mkpath(paths.tempFolder);
        settings = std::make_unique<ProgramSettings>(paths.documentsFolder);
        page = std::make_unique<AnalysisPage>(paths, settings.get());
        page->resize(1000, 700);
        page->show();
    }

    QString bodyText() const
    {
        return BrowserWait::result<QString>([this](auto done) { page->browser()->bodyText(done); }).value_or(QString());
    }

    /// A report as the single-page analyses leave it in the temporary folder.
    bool writeAnalysisReport(const QString &heading) const
    {
        QStringList lines;
        WriteReportHead(lines, paths.programFolder, heading, true);
        lines << u"<p>Inhalt des Berichts</p>"_s;
        lines << CreateCompleteStatus(u"Gesamtbewertung"_s, 72, true);
        WriteReportFooter(lines);
        return SaveReport(analysisReportFile(paths.tempFolder), lines);
    }
};

QLabel *labelWithText(QWidget *parent, const QString &text)
{
    const auto labels = parent->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}
} // namespace

class TestAnalysisPage final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void enteringShowsWelcomePage();
    void labelClickSelectsKind_data();
    void labelClickSelectsKind();
    void labelClickReturnsToWelcomePage();
    void resultAndBackNavigation();
    void pdfExportWritesPdf();
    void pdfExportAsksBeforeOverwriting_data();
    void pdfExportAsksBeforeOverwriting();
    void startWithoutAnalysisSaysWhatIsAvailable();
    void startRunsRegisteredAnalysis();
    void startPreparesAddress_data();
    void startPreparesAddress();
    void startEndsWithoutConnection();
    void runningAnalysisHoldsThePage();
};

void TestAnalysisPage::init()
{
    MessageBox::clearShown();
    MessageBox::setSuppressPlainBoxes(true);
}

void TestAnalysisPage::enteringShowsWelcomePage()
{
    Fixture f;
    // Both result panes carry a name for screen readers; nothing is exportable yet.
    QCOMPARE(f.page->browser()->view()->accessibleName(), u"Analysebericht"_s);
    QCOMPARE(f.page->memo()->accessibleName(), u"Ergebnis der Analyse"_s);
    QVERIFY(f.page->memo()->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QVERIFY(!f.page->isPdfEnabled());
    f.page->setProjectInfo([] { return u"http://www.projekt.test/"_s; }, {}, {});
    f.page->addressEdit()->clear();
    QVERIFY(f.page->welcomePending());

    f.page->enterPage();

    QCOMPARE(f.page->addressEdit()->text(), u"http://www.projekt.test/"_s);
    QVERIFY(QFile::exists(f.paths.programFolder + u"reports/defaultpage.html"_s));
    QVERIFY(BrowserWait::untilComplete(*f.page->browser()));
    QCOMPARE(
        f.page->browser()->locationUrl(), QUrl::fromLocalFile(f.paths.programFolder + u"reports/defaultpage.html"_s));
    QTRY_VERIFY(f.bodyText().contains(u"Willkommen zur Webseitenanalyse und -optimierung"_s));
    QVERIFY(f.bodyText().contains(u"Bitte geben Sie die gewünschten Daten oben ein"_s));
    QVERIFY(!f.page->welcomePending());
    QVERIFY(!f.page->isMemoShown());
    QCOMPARE(f.page->analysisKind(), 1);
    QCOMPARE(f.page->captionLabel()->text(), u"Onsite Analyse"_s);
    QCOMPARE(f.page->findChild<QToolBox *>()->currentIndex(), 0);
}

void TestAnalysisPage::labelClickSelectsKind_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("descriptionStart");
    QTest::addColumn<bool>("comparison");

    QTest::newRow("onsite") << u"Onsite Analyse"_s << 1 << u"Analyse einer bestimmten Seite"_s << false;
    QTest::newRow("comparison shows second address")
        << u"Seitenvergleich"_s << 3 << u"Vergleichen Sie direkt"_s << true;
    QTest::newRow("broken links") << u"Broken Links"_s << 6 << u"Überprüfung auf Broken Links."_s << false;
    QTest::newRow("text to code") << u"Text zu Code Verhältnis"_s << 12 << u"Das Text zu Code-Verhältnis"_s << false;
}

void TestAnalysisPage::labelClickSelectsKind()
{
    QFETCH(QString, label);
    Fixture f;
    QSignalSpy changed(f.page.get(), &AnalysisPage::kindChanged);
    QLabel *link = labelWithText(f.page.get(), label);
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton);

    QTEST(f.page->analysisKind(), "kind");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.page->captionLabel()->text(), label);
    QFETCH(QString, descriptionStart);
    QVERIFY(f.page->descriptionLabel()->text().startsWith(descriptionStart));
    QTEST(f.page->compareEdit()->isVisible(), "comparison");
    QVERIFY(link->font().bold());
    QVERIFY(link->font().underline());
    QVERIFY(!labelWithText(f.page.get(), u"Ladezeit Analyse"_s)->font().bold());
}

void TestAnalysisPage::labelClickReturnsToWelcomePage()
{
    Fixture f;
    f.page->enterPage();
    QVERIFY(BrowserWait::untilComplete(*f.page->browser()));
    QVERIFY(f.writeAnalysisReport(u"Onsite Analyse für http://host.test/"_s));
    f.page->ShowAnalysisResult();
    QVERIFY(BrowserWait::untilComplete(*f.page->browser()));
    QVERIFY(f.bodyText().contains(u"Inhalt des Berichts"_s));

    f.page->showMemo();
    f.page->Labelclick(9);

    QVERIFY(!f.page->isMemoShown());
    QVERIFY(BrowserWait::untilComplete(*f.page->browser()));
    QVERIFY(f.page->browser()->locationUrl().toString().contains(u"defaultpage.html"_s));
}

void TestAnalysisPage::resultAndBackNavigation()
{
    Fixture f;
    QSignalSpy back(f.page.get(), &AnalysisPage::backEnabledChanged);
    f.page->enterPage();
    QVERIFY(BrowserWait::untilComplete(*f.page->browser()));
    QVERIFY(f.writeAnalysisReport(u"Ladezeit-Analyse"_s));

    f.page->ShowAnalysisResult();
    QVERIFY(BrowserWait::untilComplete(*f.page->browser()));
    QCOMPARE(f.page->browser()->locationUrl(), QUrl::fromLocalFile(f.paths.tempFolder + u"analyse.html"_s));
    QTRY_VERIFY(!back.isEmpty() && back.last().at(0).toBool());

    f.page->goBack();
    QVERIFY(BrowserWait::untilComplete(*f.page->browser()));
    QTRY_VERIFY(f.page->browser()->locationUrl().toString().contains(u"defaultpage.html"_s));
    QTRY_VERIFY(!back.last().at(0).toBool());
}

void TestAnalysisPage::pdfExportWritesPdf()
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty())
        QSKIP("poppler-utils missing (scripts/install-deps.sh installs them)");
    Fixture f;
    f.page->Labelclick(12);
    f.page->addressEdit()->setText(u"http://www.host.test/seite.html?x=1"_s);
    QVERIFY(f.writeAnalysisReport(u"Text zu Code Verhältnis-Bericht für http://www.host.test/"_s));

    QString offeredFolder;
    QString offeredName;
    const QString target = f.paths.documentsFolder + u"bericht.pdf"_s;
    f.page->setSaveFileChooser([&](const QString &folder, const QString &name) {
        offeredFolder = folder;
        offeredName = name;
        return target;
    });

    f.page->exportPdf();

    QCOMPARE(offeredFolder, f.paths.documentsFolder);
    QCOMPARE(
        offeredName, u"Codeverhaeltnisanalyse_host_test_seite_html_"_s + reportDate(QDate::currentDate()) + u".pdf"_s);
    QCOMPARE(MessageBox::shownTexts(), QStringList { u"PDF Datei wurde erzeugt!"_s });
    QProcess process;
    process.start(pdftotext, { target, u"-"_s });
    QVERIFY(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(text.contains(u"Text zu Code Verhältnis-Bericht"_s), qPrintable(text));
}

void TestAnalysisPage::pdfExportAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("yes replaces") << int(QMessageBox::Yes) << true;
    QTest::newRow("no keeps the old file") << int(QMessageBox::No) << false;
}

void TestAnalysisPage::pdfExportAsksBeforeOverwriting()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    Fixture f;
    QVERIFY(f.writeAnalysisReport(u"Bericht"_s));
    const QString target = f.paths.documentsFolder + u"alt.pdf"_s;
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    f.page->setSaveFileChooser([&](const QString &, const QString &) { return target; });
    MessageBox::setNextAnswers({ answer });

    f.page->exportPdf();

    const QStringList shown = MessageBox::shownTexts();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first(), u"Datei besteht bereits, wollen Sie diese überschreiben?"_s);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(5) == "%PDF-", replaced);
}

void TestAnalysisPage::startWithoutAnalysisSaysWhatIsAvailable()
{
    Fixture f;
    f.page->Labelclick(4);
    f.page->setStartHandler(9, [] {});
    QTest::mouseClick(f.page->startButton(), Qt::LeftButton);
    const QStringList shown = MessageBox::shownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().contains(u"\"Metatag Analyse\" ist in dieser Programmversion noch nicht enthalten"_s));
    QVERIFY(shown.first().contains(u"Verfügbar sind: \"Ladezeit Analyse\"."_s));
}

void TestAnalysisPage::startRunsRegisteredAnalysis()
{
    Fixture f;
    int runs = 0;
    f.page->setStartHandler(10, [&runs] { ++runs; });
    QLabel *link = labelWithText(f.page.get(), u"Spider Vorschau"_s);
    QVERIFY(link);
    QTest::mouseDClick(link, Qt::LeftButton);
    QCOMPARE(f.page->analysisKind(), 10);
    QCOMPARE(runs, 1);
    QVERIFY(MessageBox::shownTexts().isEmpty());
}

void TestAnalysisPage::startPreparesAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("analysed");
    QTest::addColumn<QString>("afterwards");
    QTest::newRow("scheme added") << u"www.kaffee.test"_s << u"http://www.kaffee.test"_s << u"http://www.kaffee.test"_s;
    QTest::newRow("https kept") << u"HTTPS://www.kaffee.test/"_s << u"HTTPS://www.kaffee.test/"_s
                                << u"HTTPS://www.kaffee.test/"_s;
    QTest::newRow("umlaut domain") << u"www.bäckerei-müller.test"_s
                                   << u"http://"_s + QString::fromLatin1(QUrl::toAce(u"www.bäckerei-müller.test"_s))
                                   << u"http://www.bäckerei-müller.test"_s;
}

void TestAnalysisPage::startPreparesAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, analysed);
    QFETCH(QString, afterwards);
    Fixture f;
    QStringList log;
    f.page->setLogWriter([&log](const QString &message) { log << message; });
    f.page->setConnectionCheck([] { return true; });
    QString seen;
    f.page->setStartHandler(1, [&] { seen = f.page->addressEdit()->text(); });
    f.page->Labelclick(1);
    f.page->addressEdit()->setText(typed);
    QTest::mouseClick(f.page->startButton(), Qt::LeftButton);
    QCOMPARE(seen, analysed);
    QCOMPARE(f.page->addressEdit()->text(), afterwards);
    QCOMPARE(log, QStringList { u" Analysis Onsite Analyse for "_s + analysed + u" started"_s });
    QVERIFY(!f.page->isPdfEnabled());
}

void TestAnalysisPage::startEndsWithoutConnection()
{
    Fixture f;
    int runs = 0;
    QStringList log;
    f.page->setLogWriter([&log](const QString &message) { log << message; });
    f.page->setConnectionCheck([] { return false; });
    f.page->setStartHandler(9, [&runs] { ++runs; });
    f.page->Labelclick(9);
    f.page->addressEdit()->setText(u"http://www.grüße.test"_s);
    f.page->start();
    QCOMPARE(runs, 0);
    QVERIFY(log.isEmpty());
    QCOMPARE(f.page->addressEdit()->text(), u"http://www.grüße.test"_s);
}

void TestAnalysisPage::runningAnalysisHoldsThePage()
{
    Fixture f;
    int runs = 0;
    f.page->setStartHandler(1, [&runs] { ++runs; });
    f.page->setStartHandler(10, [&runs] { ++runs; });
    f.page->Labelclick(1);
    f.page->addressEdit()->setText(u"http://www.kaffee.test"_s);
    QSignalSpy changes(f.page.get(), &AnalysisPage::runActiveChanged);

    f.page->setRunActive(u"onsite"_s, true);
    f.page->setRunActive(u"crawl"_s, true);
    QVERIFY(!f.page->startButton()->isEnabled());
    QVERIFY(!f.page->findChild<QToolBox *>()->isEnabled());
    f.page->start();
    f.page->LabelDoubleclick(10);
    QCOMPARE(runs, 0);
    QCOMPARE(f.page->analysisKind(), 1);

    // One holder letting go leaves the other's run protected.
    f.page->setRunActive(u"onsite"_s, false);
    QVERIFY(!f.page->startButton()->isEnabled());
    f.page->setRunActive(u"crawl"_s, false);
    QVERIFY(f.page->startButton()->isEnabled());
    QVERIFY(f.page->findChild<QToolBox *>()->isEnabled());
    f.page->LabelDoubleclick(10);
    QCOMPARE(runs, 1);
    QCOMPARE(changes.last().at(0).toBool(), false);
}

QTEST_MAIN(TestAnalysisPage)
#include "tst_analysispage.moc"
