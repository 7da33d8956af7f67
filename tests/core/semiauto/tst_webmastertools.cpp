/*
 * Tests the webmaster tools. The grid data file keeps one checked flag, address and date per row,
 * is written as UTF-16 little endian with a byte order mark and quoted cells, and older encodings
 * can still be read, while broken files are refused. WebmasterGrid merges saved rows with the
 * project's page list, keeps column layout in the project folder and moves a broken data file
 * aside. The account file keeps the user name but loses the password once rewritten, and link
 * patterns are expanded with encoded page addresses. init() gives each test a fresh project
 * folder.
 */
#include "core/semiauto/webmastertools.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestWebmasterTools final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fileRoundTrip();
    void fileBytes();
    void readsOlderFiles_data();
    void readsOlderFiles();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void fillFollowsPageList();
    void layoutKeptInTheProject();
    void brokenFileIsKeptAside();
    void saveNeedsProjectAndFirstAddress();
    void accountNeverWritesPassword();
    void addressesEncodedAsAWhole_data();
    void addressesEncodedAsAWhole();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_project;
};

void TestWebmasterTools::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_project = m_dir->path() + u"/Project_0001/"_s;
    QVERIFY(QDir().mkpath(m_project));
}

void TestWebmasterTools::fileRoundTrip()
{
    // Rows hold a comma, quotes and a bar in addresses and one invalid date, all of which must
    // survive the round trip.
    const QList<WebmasterRow> rows {
        { true, u"http://www.bäcker.de/brot,brötchen"_s, QDate(2026, 12, 1) },
        { false, u"http://x.de/a|b?c=\"d\""_s, QDate() },
        { false, u"https://plain.test/"_s, QDate(2025, 1, 31) },
    };
    QList<WebmasterRow> back;
    QString error;
    QVERIFY2(parseWebmasterGridFile(writeWebmasterGridFile(rows), &back, &error), qPrintable(error));
    QCOMPARE(back, rows);
}

void TestWebmasterTools::fileBytes()
{
    const QByteArray bytes = writeWebmasterGridFile({ { true, u"http://a.de/x,y"_s, QDate() } });
    // The file starts with FF FE, the UTF-16 little endian byte order mark.
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text
        = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // The address holding a comma is quoted, the tick is "True" and the line ends in CRLF; an
    // empty date is written as the fixed date shown and read back as invalid.
    QCOMPARE(text, u"True,\"http://a.de/x,y\",30.12.1899\r\n"_s);
}

void TestWebmasterTools::readsOlderFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QDate>("date");
    // A quote doubled inside a quoted cell reads back as one quote.
    const QString line = u"False,\"http://ä.de/a,\"\"b\"\"\",05.03.2026\r\n"_s;
    QByteArray be("\xFE\xFF", 2);
    for (const QChar c : line) {
        // Big-endian UTF-16 built by hand: high byte first, then low byte.
        be.append(char(c.unicode() >> 8));
        be.append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16 big endian") << be << u"http://ä.de/a,\"b\""_s << QDate(2026, 3, 5);
    // Without a mark the bytes are read as 8-bit text, byte E4 becoming 'ä', and the fixed date
    // read back is invalid.
    QTest::newRow("8-bit without mark") << QByteArray("True,http://\xE4.de/,30.12.1899\r\n") << u"http://ä.de/"_s
                                        << QDate();
    // Lower-case "false", an empty date cell and a missing final line end are all accepted.
    QTest::newRow("empty date, no final line end") << QByteArray("false,http://a.de/,") << u"http://a.de/"_s << QDate();
}

void TestWebmasterTools::readsOlderFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, address);
    QFETCH(QDate, date);
    QList<WebmasterRow> rows;
    QVERIFY(parseWebmasterGridFile(bytes, &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().address, address);
    QCOMPARE(rows.first().date, date);
}

void TestWebmasterTools::refusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A line with only two cells is refused.
    QTest::newRow("two cells") << QByteArray("True,http://a.de/\r\n");
    QTest::newRow("open quote") << QByteArray("True,\"http://a.de/,01.01.2026\r\n");
    // The tick cell must be true or false; any other word is refused.
    QTest::newRow("not a tick") << QByteArray("Ja,http://a.de/,01.01.2026\r\n");
    QTest::newRow("not a date") << QByteArray("True,http://a.de/,gestern\r\n");
    // One byte after the mark cannot be a UTF-16 character.
    QTest::newRow("odd UTF-16") << QByteArray("\xFF\xFE\x41", 3);
}

void TestWebmasterTools::refusesBrokenFiles()
{
    QFETCH(QByteArray, bytes);
    // Rows filled beforehand stay as they are when parsing fails, so the output is replaced only
    // on success.
    QList<WebmasterRow> rows { { true, u"bleibt"_s, QDate() } };
    QString error;
    QVERIFY(!parseWebmasterGridFile(bytes, &rows, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(rows.size(), 1);
}

void TestWebmasterTools::fillFollowsPageList()
{
    WebmasterGrid grid;
    grid.setProjectFolder(m_project);
    // An empty message means filling succeeded.
    QVERIFY(grid.fill({ u"http://a.de/"_s, u"http://b.de/x,y"_s }).isEmpty());
    // Fresh, because no saved file existed before this fill.
    QVERIFY(grid.freshLayout());
    QCOMPARE(grid.rowCount(), 2);
    grid.setChecked(1, true);
    grid.setDate(1, QDate(2026, 12, 1));
    QVERIFY(grid.save());

    WebmasterGrid again;
    again.setProjectFolder(m_project);
    // The page list changed: a.de is gone, b.de keeps its saved check and date, c.de is new and
    // unchecked.
    QVERIFY(again.fill({ u"http://b.de/x,y"_s, u"http://c.de/a|b"_s }).isEmpty());
    QVERIFY(!again.freshLayout());
    const QList<WebmasterRow> expected { { true, u"http://b.de/x,y"_s, QDate(2026, 12, 1) },
        { false, u"http://c.de/a|b"_s, QDate() } };
    QCOMPARE(again.rows(), expected);
    // -1 selects the checked rows; an index selects that row whether or not it is checked.
    QCOMPARE(again.addressesToSubmit(-1), QStringList { u"http://b.de/x,y"_s });
    QCOMPARE(again.addressesToSubmit(1), QStringList { u"http://c.de/a|b"_s });
}

void TestWebmasterTools::layoutKeptInTheProject()
{
    WebmasterGrid grid;
    grid.setProjectFolder(m_project);
    grid.fill({ u"http://a.de/"_s });
    // Filling writes the file (its existence marks saved rows), with nothing arranged yet.
    QVERIFY(grid.savedLayout());
    // Right after fill() the saved layout exists but has no width for column 1.
    QVERIFY(!grid.savedLayout()->columns.at(1).width);
    GridLayout layout;
    layout.columns = QList<GridColumnLayout>(3);
    layout.columns[0].width = 60;
    layout.columns[1].width = 480;
    // Positions of columns 1 and 2 are swapped, which must survive saving and reloading.
    layout.columns[1].position = 2;
    layout.columns[2].width = 120;
    layout.columns[2].position = 1;
    grid.setLayout(layout);
    QVERIFY(grid.save());

    // The sections of every other grid, with an empty layout name, in the project's own file.
    QFile file(grid.layoutPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The layout file uses sections with CRLF line ends and stores the column count and one width
    // per column.
    QVERIFY(text.contains("[Common]\r\nColumnsCount=3"));
    QVERIFY(text.contains("[Columns Sizes]\r\nColumn0=60\r\nColumn1=480\r\nColumn2=120"));
    file.close();

    WebmasterGrid again;
    again.setProjectFolder(m_project);
    // Filling again rewrites the data file, yet the layout the user arranged stays.
    again.fill({ u"http://a.de/"_s });
    // fill() wrote the file again; what the user arranged is still in it.
    const std::optional<GridLayout> back = again.savedLayout();
    QVERIFY(back);
    QCOMPARE(back->columns.at(1).width, 480);
    QCOMPARE(back->columns.at(1).position, 2);

    // Saved for another number of columns: the grid keeps its designed columns.
    GridLayoutFile stale(grid.layoutPath());
    GridLayout four;
    four.columns = QList<GridColumnLayout>(4);
    stale.write(QString(), four);
    QVERIFY(stale.save());
    // Once the stored layout has four columns, it no longer matches and savedLayout() is empty.
    QVERIFY(!again.savedLayout());
}

void TestWebmasterTools::brokenFileIsKeptAside()
{
    WebmasterGrid grid;
    grid.setProjectFolder(m_project);
    grid.fill({ u"http://a.de/"_s });
    // An unclosed quote makes the file unreadable.
    const QByteArray broken("True,\"http://a.de/,01.01.2026\r\n");
    QFile file(grid.dataPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();

    WebmasterGrid again;
    again.setProjectFolder(m_project);
    // The message tells the user the broken file was kept.
    const QString message = again.fill({ u"http://a.de/"_s });
    QVERIFY(message.contains(u"aufbewahrt"_s));
    // The broken file is renamed to the data file's name plus a suffix; exactly one such copy
    // exists.
    const QStringList aside = QDir(again.folder()).entryList({ u"GoogleSubmissionData.qvm.defekt-*"_s }, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(again.folder() + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The copy holds the broken bytes unchanged.
    QCOMPARE(kept.readAll(), broken);
}

void TestWebmasterTools::saveNeedsProjectAndFirstAddress()
{
    WebmasterGrid grid;
    grid.setRows({ { false, u"http://a.de/"_s, QDate() } });
    // No project folder set, so saving fails.
    QVERIFY(!grid.save()); // no project
    grid.setProjectFolder(m_project);
    // A first row without an address also blocks saving, and no data file is created.
    grid.setRows({ { false, QString(), QDate() } });
    QVERIFY(!grid.save());
    QVERIFY(!QFile::exists(grid.dataPath()));
}

void TestWebmasterTools::accountNeverWritesPassword()
{
    // An account file written with a clear password line, as found in older projects.
    QVERIFY(writeLineFile(
        WebmasterAccount::filePath(m_project), { u"[gwt]"_s, u"username=jörg@example.de"_s, u"pwd=alt&geheim"_s }));
    const WebmasterAccount old = WebmasterAccount::read(m_project);
    QCOMPARE(old.userName, u"jörg@example.de"_s);
    // Reading still returns the old password.
    QCOMPARE(old.clearPassword, u"alt&geheim"_s);
    // write() takes only the user name.
    QVERIFY(WebmasterAccount::write(m_project, u"neu@example.de"_s));
    const WebmasterAccount now = WebmasterAccount::read(m_project);
    QCOMPARE(now.userName, u"neu@example.de"_s);
    QVERIFY(now.clearPassword.isEmpty());
    // After the rewrite the password text is nowhere in the file.
    QVERIFY(!readLineFile(WebmasterAccount::filePath(m_project)).join(u'\n').contains(u"geheim"_s));
}

void TestWebmasterTools::addressesEncodedAsAWhole_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expected");
    // %SITE% becomes scheme, host with its ASCII-compatible form, port and a slash, encoded; %URL%
    // becomes the whole page address, with the host's UTF-8 bytes, blank as %20 and '?', '&', '=',
    // '#' escaped.
    QTest::newRow("inspection")
        << u"https://console.test/inspect?resource_id=%SITE%&id=%URL%"_s << u"http://www.bäcker.de:8080/a b?x=1&y=2#z"_s
        << u"https://console.test/inspect?resource_id=http%3A%2F%2Fwww.xn--bcker-gra.de%3A8080%2F"
           "&id=http%3A%2F%2Fwww.b%C3%A4cker.de%3A8080%2Fa%20b%3Fx%3D1%26y%3D2%23z"_s;
    // Comma and bar are escaped as %2C and %7C.
    QTest::newRow("mobile test") << u"https://speed.test/report?url=%URL%&form_factor=mobile"_s << u"https://a.de/,|"_s
                                 << u"https://speed.test/report?url=https%3A%2F%2Fa.de%2F%2C%7C&form_factor=mobile"_s;
    // No pattern gives an empty URL.
    QTest::newRow("not configured") << QString() << u"https://a.de/"_s << QString();
    // A pattern with a non-web scheme also gives an empty URL.
    QTest::newRow("not a web address") << u"javascript:%URL%"_s << u"https://a.de/"_s << QString();
}

void TestWebmasterTools::addressesEncodedAsAWhole()
{
    QFETCH(QString, pattern);
    QFETCH(QString, page);
    QFETCH(QString, expected);
    const QUrl url = WebmasterLinks::expand(pattern, page);
    // toEncoded() yields ASCII only, so reading it as Latin-1 gives the exact text to compare.
    QCOMPARE(QString::fromLatin1(url.toEncoded()), expected);
}

QTEST_GUILESS_MAIN(TestWebmasterTools)
#include "tst_webmastertools.moc"
