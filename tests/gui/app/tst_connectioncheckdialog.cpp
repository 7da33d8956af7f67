#include "core/app/connectioncheck.h"
#include "core/app/programsettings.h"
#include "gui/app/connectioncheckdialog.h"
#include "gui/app/messagebox.h"

#include "testfiles.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The notice expected as the second box after a cancel or a close; it is compared exactly with
// shownTexts()[1].
const QString kCancelled = u"Sie haben die Operation abgebrochen!"_s;

} // namespace

class TestConnectionCheckDialog : public QObject
{
    Q_OBJECT

private:
    // Members initialise in declaration order, so dir exists before iniPath and settings use its
    // path, and manager and settings exist before check is given their addresses.
    struct Fixture
    {
        QTemporaryDir dir;
        QString iniPath = dir.filePath(u"Program.ini"_s);
        ProgramSettings settings { dir.path() + u"/"_s };
        QNetworkAccessManager manager;
        // Receives the addresses of the sibling members, which live exactly as long as the
        // Fixture.
        ConnectionCheck check { &manager, &settings };
        explicit Fixture(quint16 port)
        {
            // The ini is loaded before the probe URL is set, so the test's URL is the last value
            // written into settings.
            settings.load(iniPath);
            settings.setConnectionProbeUrl(QUrl(u"http://127.0.0.1:%1/"_s.arg(port)));
            // With the system status off, the probe request to the test port is what the outcome
            // is checked against.
            check.setUseSystemStatus(false);
        }
    };

private Q_SLOTS:
    // Runs before every row, so each row starts with plain boxes suppressed and no recorded texts.
    void init()
    {
        MessageBox::setSuppressPlainBoxes(true);
        MessageBox::clearShown();
    }

    // Only answers 0 to 2 return true; untilExit is set only by answer 1 and permanently only by
    // answer 2.
    void answers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("untilExit");
        QTest::addColumn<bool>("permanently");
        QTest::newRow("Einmalig") << 0 << true << false << false;
        QTest::newRow("Bis zum Programmende") << 1 << true << true << false;
        QTest::newRow("Dauerhaft") << 2 << true << false << true;
        QTest::newRow("Abbrechen") << 3 << false << false << false;
        QTest::newRow("closed otherwise") << -1 << false << false << false;
    }

    void answers()
    {
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(bool, untilExit);
        QFETCH(bool, permanently);
        // The test expects the question to appear, so the probe to this port does not succeed.
        const RefusingPort refusing;
        Fixture f(refusing.port());
        MessageBox::setNextAnswers({ answer });
        // One answer is queued, so a pendingAnswers() of 0 shows exactly one question box consumed
        // it.
        QCOMPARE(CheckInternetConnection(nullptr, &f.check), result);
        QCOMPARE(MessageBox::pendingAnswers(), 0);

        const QStringList shown = MessageBox::shownTexts();
        QVERIFY(shown.value(0).startsWith(u"Es konnte nicht zweifelsfrei festgestellt werden, ob Ihrem PC"_s));
        QVERIFY(shown.value(0).contains(u"dann brechen Sie einfach ab."_s));
        // Accepting answers show only the question; cancel or close adds the kCancelled notice, so
        // the size is 2.
        QCOMPARE(shown.size(), result ? 1 : 2);
        if (!result)
            QCOMPARE(shown.at(1), kCancelled);

        QCOMPARE(f.check.ignoreUntilExit(), untilExit);
        QCOMPARE(f.settings.ignoreConnection(), permanently);
        // "Dauerhaft" is in the file at once; no other answer writes it.
        ProgramSettings reread(f.dir.path() + u"/"_s);
        // A separate ProgramSettings on the same folder reads the file, so the value compared is
        // the one on disk, not the in-memory flag.
        reread.load(f.iniPath);
        QCOMPARE(reread.ignoreConnection(), permanently);

        // The next check asks again unless an ignore flag was set.
        MessageBox::clearShown();
        MessageBox::setNextAnswers({ 0 });
        QVERIFY(CheckInternetConnection(nullptr, &f.check));
        // For the row "Dauerhaft", untilExit is false and permanently true, so the expected
        // isEmpty() is true and the queued 0 stays unused.
        QCOMPARE(MessageBox::shownTexts().isEmpty(), untilExit || permanently);
        // init() clears only the shown texts, so an answer left unused here is dropped before the
        // next row.
        MessageBox::setNextAnswers({});
    }

    void reachableSiteAsksNothing()
    {
        QTcpServer server;
        // Port 0 lets the system choose a free port, which serverPort() then reports to the
        // Fixture.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Each connection gets its request read and discarded, then an empty 200 reply and a
        // close; the test expects that reply to count as reachable.
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });
        Fixture f(server.serverPort());
        // Passes with no answer queued, and the check below confirms no box came up.
        QVERIFY(CheckInternetConnection(nullptr, &f.check));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void permanentChoiceHoldsAfterRestart()
    {
        // Three scopes stand for three program runs on one data folder; each builds its own
        // settings, manager and check from the same ini.
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(u"Program.ini"_s);
        const RefusingPort refusing;
        const quint16 port = refusing.port();
        {
            ProgramSettings settings(dir.path() + u"/"_s);
            settings.load(iniPath);
            settings.setConnectionProbeUrl(QUrl(u"http://127.0.0.1:%1/"_s.arg(port)));
            QNetworkAccessManager manager;
            ConnectionCheck check(&manager, &settings);
            check.setUseSystemStatus(false);
            MessageBox::setNextAnswers({ 1 });
            // Answer 1 is accepted; its ignore state goes away with the check object at the end of
            // the scope.
            QVERIFY(CheckInternetConnection(nullptr, &check));
        }
        {
            // "Bis zum Programmende" ends with the program.
            ProgramSettings settings(dir.path() + u"/"_s);
            settings.load(iniPath);
            settings.setConnectionProbeUrl(QUrl(u"http://127.0.0.1:%1/"_s.arg(port)));
            QNetworkAccessManager manager;
            ConnectionCheck check(&manager, &settings);
            check.setUseSystemStatus(false);
            MessageBox::clearShown();
            MessageBox::setNextAnswers({ 2 });
            QVERIFY(CheckInternetConnection(nullptr, &check));
            // The second run asks again, so exactly one box was shown; answering 2 writes the
            // permanent choice to the ini.
            QCOMPARE(MessageBox::shownTexts().size(), 1);
        }
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.load(iniPath);
        // The third run never sets the probe URL, so the port read back shows the URL set in the
        // earlier run was saved to the ini.
        QCOMPARE(settings.connectionProbeUrl().port(), int(port));
        QNetworkAccessManager manager;
        ConnectionCheck check(&manager, &settings);
        check.setUseSystemStatus(false);
        MessageBox::clearShown();
        // No answer is queued and no box appears: the permanent flag loaded from the ini alone
        // lets the check pass.
        QVERIFY(CheckInternetConnection(nullptr, &check));
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }
};

QTEST_MAIN(TestConnectionCheckDialog)
#include "tst_connectioncheckdialog.moc"
