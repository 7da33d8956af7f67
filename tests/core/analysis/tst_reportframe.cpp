#include "core/analysis/analysiskinds.h"
#include "core/analysis/reportframe.h"
#include "core/analysis/welcomepage.h"
#include "core/app/programinfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestReportFrame final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headLines_data();
    void headLines();
    void headScoreBarRulesCarryTheFolder();
    void headerImage_data();
    void headerImage();
    void headingBlock_data();
    void headingBlock();
    void footerLines();
    void completeStatus_data();
    void completeStatus();
    void cleanUrl_data();
    void cleanUrl();
    void reportFileName_data();
    void reportFileName();
    void saveReportWritesCp1252WithCrLf();
    void welcomePageHasTwelveTiles();
    void kindsTable();
};

static const QString kFolder = u"/daten/quorbit/"_s;
static const QDate kToday(2026, 3, 7);

static QStringList head(const QString &heading = u"Bericht"_s, bool withDate = true, const QString &folder = kFolder)
{
    QStringList lines;
    WriteReportHead(lines, folder, heading, withDate, kToday);
    return lines;
}

void TestReportFrame::headLines_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("line");

    QTest::newRow("doctype") << 0 << u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"_s;
    QTest::newRow("html") << 1 << u"<html><head>"_s;
    QTest::newRow("title and charset")
        << 2
        << u"<title>VT Analyse Management</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=iso-8859-1\">"_s;
    QTest::newRow("style open") << 3 << u"<style type=\"text/css\"><!--"_s;
    QTest::newRow("body rule") << 4
                               << u"BODY {font-family: \"Trebuchet MS\", Arial, Helvetica, sans-serif; size: 14px; "
                                  "background-color: #FFFFFF; color: #484848;}"_s;
    QTest::newRow("custom th") << 7
                               << u"#custom th { font-size:1.1em; text-align:left; padding-top:5px; "
                                  "padding-bottom:4px; background-color:#3A4856; color:#ffffff; height:20px}"_s;
    QTest::newRow("a.back:active") << 17
                                   << u"A.back:active {color : #000000; font-size : 10px; text-decoration : none; "
                                      "font-weight : bold;}"_s;
    QTest::newRow("error class") << 26 << u".Z_error {color: red;}"_s;
    QTest::newRow("good class") << 28 << u".X_good {color: green;}"_s;
    QTest::newRow("headlinebig") << 32 << u".headlinebig {color: #000099; font-size : 20px; font-weight: bold;}"_s;
    QTest::newRow("dl reset") << 33 << u"dl, dt, dd{margin:0;padding:0;}"_s;
    QTest::newRow("style close") << 42 << u"--></style>"_s;
    QTest::newRow("head close") << 43 << u"</head>"_s;
    QTest::newRow("body") << 44
                          << u"<body bgcolor=\"#FFFFFF\" text=\"#000000\" topmargin=\"0\" leftmargin=\"0\" "
                             "marginheight=\"0\" marginwidth=\"0\">"_s;
    QTest::newRow("outer table") << 46 << u"<table width=\"100%\" border=\"0\" cellpadding=\"5\"><tr><td>"_s;
    QTest::newRow("heading table") << 47 << u"<table width=\"100%\" border=\"0\"><tr><td class=\"headcol\">"_s;
}

void TestReportFrame::headLines()
{
    QFETCH(int, index);
    const QStringList lines = head();
    QTEST(lines.at(index), "line");
}

void TestReportFrame::headScoreBarRulesCarryTheFolder()
{
    const QStringList lines = head();
    QCOMPARE(lines.at(34),
        u"dd{ width:216px; height:41px; background:url(\"/daten/quorbit/recom/bg_bar.gif\") no-repeat 0 0; "
        "position:relative; }"_s);
    QCOMPARE(lines.at(36),
        u".orange dd span { position:absolute;\tdisplay:block;\twidth:200px;\theight:25px;\t"
        "background:url(\"/daten/quorbit/recom/orange.gif\") no-repeat 0 0;\ttop:8px;\tleft:8px;\t"
        "overflow:hidden;\ttext-indent:-8000px; }"_s);
    QVERIFY(lines.at(35).startsWith(u".red dd span { position:absolute;\t"_s));
    QVERIFY(lines.at(37).startsWith(u".green dd span { position:absolute;\t"_s));
    QCOMPARE(lines.at(38),
        u"dd em{ \tposition:absolute; \tdisplay:block; \twidth:200px; \theight:25px; \t"
        "background:url(\"/daten/quorbit/recom/bg_cover.gif\") repeat-x; \ttop:0; }"_s);
    QCOMPARE(lines.at(40),
        u".progressBar span{ position:absolute; display:block; width:200px; height:25px; "
        "background:url(\"/daten/quorbit/recom/bar.gif\") no-repeat 0 0; top:8px; left:8px; overflow:hidden; "
        "text-indent:-8000px; }"_s);
    QCOMPARE(lines.at(41),
        u".progressBar em{ position:absolute; display:block; width:200px; height:25px; "
        "background:url(\"/daten/quorbit/recom/bg_cover.gif\") repeat-x 0 0; top:0; }"_s);
}

void TestReportFrame::headerImage_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("line");

    QTest::newRow("standard header at report width")
        << false << u"<img src=\"%1recom/vt_berichtheader.jpg\" width=\"700\" border=\"0\"><br><br>"_s;
    QTest::newRow("custom header at its own size")
        << true << u"<img src=\"%1recom/customheader.jpg\" border=\"0\"><br><br>"_s;
}

void TestReportFrame::headerImage()
{
    QFETCH(bool, custom);
    QFETCH(QString, line);
    QTemporaryDir root;
    const QString folder = root.path() + u"/"_s;
    if (custom) {
        QVERIFY(QDir(folder).mkpath(u"recom"_s));
        QFile file(folder + u"recom/customheader.jpg"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(head(u"x"_s, false, folder).at(45), line.arg(folder));
}

void TestReportFrame::headingBlock_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("withDate");
    QTest::addColumn<QStringList>("tail");

    QTest::newRow("heading with date") << u"Onsite Analyse für http://host.test/"_s << true
                                       << QStringList { u"Onsite Analyse für http://host.test/"_s,
                                              u"<br>Datum: 07.03.2026"_s,
                                              u"</td><td>"_s,
                                              u"</td></tr></table>"_s };
    QTest::newRow("empty heading still an entry")
        << QString() << false << QStringList { QString(), u"</td><td>"_s, u"</td></tr></table>"_s };
    QTest::newRow("empty heading with date")
        << QString() << true
        << QStringList { QString(), u"<br>Datum: 07.03.2026"_s, u"</td><td>"_s, u"</td></tr></table>"_s };
}

void TestReportFrame::headingBlock()
{
    QFETCH(QString, heading);
    QFETCH(bool, withDate);
    QFETCH(QStringList, tail);
    const QStringList lines = head(heading, withDate);
    QCOMPARE(lines.size(), 48 + tail.size());
    QCOMPARE(lines.mid(48), tail);
}

void TestReportFrame::footerLines()
{
    QStringList lines { u"Inhalt"_s };
    WriteReportFooter(lines);
    const QStringList expected {
        u"Inhalt"_s,
        u"</td></tr></table>"_s,
        u"<table id=custom><tr><td><div align=\"center\"><font size=\"1\" color=\"#000000\"><b>Dieser Bericht wurde "
        "mit Quorbit - "_s
            + productLabel() + u" von Veltane erstellt!</b></font></div></td></tr></table></td></tr></table>"_s,
        u"</body>"_s,
        u"</html>"_s,
    };
    QCOMPARE(lines, expected);
}

void TestReportFrame::completeStatus_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("asBar");
    QTest::addColumn<QString>("fragment");

    const QString bar = u"<dl class=\"%1\"><dt><font size=\"+1\">Gesamt:</font></dt><dd><span><em style=\"left:%2px\" "
                        "id=\"3\">%3%</em></span></dd></dl><br>"_s;
    QTest::newRow("66 orange") << 66 << true << bar.arg(u"orange"_s).arg(132).arg(66);
    QTest::newRow("67 green") << 67 << true << bar.arg(u"green"_s).arg(134).arg(67);
    QTest::newRow("33 red") << 33 << true << bar.arg(u"red"_s).arg(66).arg(33);
    QTest::newRow("34 orange") << 34 << true << bar.arg(u"orange"_s).arg(68).arg(34);
    QTest::newRow("above 100 written as is") << 140 << true << bar.arg(u"green"_s).arg(280).arg(140);
    const QString text = u"<BIG style=\"color: #000000;\">Bewertung: %1 von 10 Punkten</BIG><br><br>"_s;
    QTest::newRow("text 95") << 95 << false << text.arg(9);
    QTest::newRow("text 133 capped") << 133 << false << text.arg(10);
    QTest::newRow("text 0") << 0 << false << text.arg(0);
}

void TestReportFrame::completeStatus()
{
    QFETCH(int, value);
    QFETCH(bool, asBar);
    QTEST(CreateCompleteStatus(u"Gesamt"_s, value, asBar), "fragment");
}

void TestReportFrame::cleanUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("clean");

    QTest::newRow("path and query") << u"http://www.host.test/shop/index.php?id=3"_s << u"host_test_shop_index_php"_s;
    QTest::newRow("https with final slash") << u"https://www.host.test/"_s << u"host_test_"_s;
    QTest::newRow("no query keeps the rest") << u"http://host.test/a.b/c"_s << u"host_test_a_b_c"_s;
    QTest::newRow("upper case is not removed") << u"HTTP://WWW.HOST.TEST"_s << u"HTTP:__WWW_HOST_TEST"_s;
    QTest::newRow("only first www") << u"www.www.host.test"_s << u"www_host_test"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestReportFrame::cleanUrl()
{
    QFETCH(QString, address);
    QTEST(CleanUrlForFileName(address), "clean");
}

void TestReportFrame::reportFileName_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");

    QTest::newRow("default format") << defaultReportFileNameFormat()
                                    << u"Onsiteanalyse_host_test_index_html_07.03.2026"_s;
    QTest::newRow("no placeholders") << u"Bericht"_s << u"Bericht"_s;
    QTest::newRow("placeholder twice") << u"%URL%-%URL%"_s << u"host_test_index_html-host_test_index_html"_s;
    QTest::newRow("project and company") << u"%PROJEKT% %FIRMA% %BERICHTSTYP%"_s
                                         << u"Mein Projekt Müller GmbH Onsiteanalyse"_s;
    QTest::newRow("placeholders are case-sensitive") << u"%url%_%Datum%"_s << u"%url%_%Datum%"_s;
}

void TestReportFrame::reportFileName()
{
    QFETCH(QString, format);
    ReportNameFields fields;
    fields.format = format;
    fields.address = u"http://www.host.test/index.html"_s;
    fields.projectName = u"Mein Projekt"_s;
    fields.companyName = u"Müller GmbH"_s;
    fields.date = kToday;
    QTEST(MakeReportFileName(u"Onsiteanalyse"_s, fields), "name");
}

void TestReportFrame::saveReportWritesCp1252WithCrLf()
{
    QTemporaryDir root;
    const QString path = root.filePath(u"analyse.html"_s);
    QVERIFY(SaveReport(path, { u"Größe €"_s, u"Ω 😀"_s }));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
        QByteArray("Gr\xF6\xDF"
                   "e \x80\r\n&#937; &#128512;\r\n"));
}

void TestReportFrame::welcomePageHasTwelveTiles()
{
    QTemporaryDir root;
    const QString folder = root.path() + u"/"_s;
    QVERIFY(writeWelcomePage(folder));
    QCOMPARE(welcomePageFile(folder), folder + u"reports/defaultpage.html"_s);
    QFile file(welcomePageFile(folder));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    QCOMPARE(page.count("<TABLE ID=CUSTOM style=\"height:300px;\"><TR><TH><BIG>"), 12);
    QCOMPARE(page.count("<TR valign=\"top\"><TD width=\"25%\" height=\"200\">"), 3);
    QVERIFY(page.contains("<BIG>Onsite Analyse</BIG>"));
    QVERIFY(page.contains("<BIG>Ladezeitanalyse</BIG>"));
    QVERIFY(page.contains("Willkommen zur Webseitenanalyse und -optimierung"));
    QVERIFY(page.endsWith("</body>\r\n</html>\r\n"));
    // No heading and no date on the welcome page.
    QVERIFY(!page.contains("Datum: "));
}

void TestReportFrame::kindsTable()
{
    QCOMPARE(analysisKinds().size(), 12);
    QStringList captions;
    for (const int kind : analysisNavigationOrder())
        captions << findAnalysisKind(kind)->caption;
    QCOMPARE(captions,
        QStringList({ u"Onsite Analyse"_s,
            u"Metatag Analyse"_s,
            u"Wettbewerber Analyse"_s,
            u"Broken Links"_s,
            u"Ranking Analyse"_s,
            u"ausgehende Links"_s,
            u"Fehlende Tags ermitteln"_s,
            u"Offsite Analyse"_s,
            u"Seitenvergleich"_s,
            u"Ladezeit Analyse"_s,
            u"Spider Vorschau"_s,
            u"Text zu Code Verhältnis"_s }));
    QCOMPARE(reportTypeForKind(12), u"Codeverhaeltnisanalyse"_s);
    QCOMPARE(reportTypeForKind(4), u"Analyse"_s);
    QCOMPARE(reportTypeForKind(0), u"Analyse"_s);
}

QTEST_GUILESS_MAIN(TestReportFrame)
#include "tst_reportframe.moc"
