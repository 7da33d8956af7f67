#include "core/app/activitylog.h"
#include "core/app/programsettings.h"
#include "core/text/linefile.h"
#include "gui/app/logform.h"
#include "gui/app/messagebox.h"
#include "gui/app/proxypasswordstore.h"
#include "gui/app/settingspage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSettingsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MessageBox::setSuppressPlainBoxes(true);
        MessageBox::clearShown();
    }

    void editsReachTheSettings_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("expectedDays");
        QTest::newRow("number") << u"30"_s << 30;
        QTest::newRow("not a number") << u"bald"_s << 90;
    }

    void editsReachTheSettings()
    {
        QFETCH(QString, days);
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.setReSubmitDays(12);
        SettingsPage page(&settings);
        page.show();
        QCOMPARE(page.daysEdit()->text(), u"12"_s);

        page.daysEdit()->clear();
        QTest::keyClicks(page.daysEdit(), days);
        QTEST(settings.reSubmitDays(), "expectedDays");
        QCOMPARE(page.daysEdit()->text(), days); // what the user typed stays

        page.timeoutEdit()->clear();
        QTest::keyClicks(page.timeoutEdit(), u"500"_s);
        QCOMPARE(settings.timeoutMs(), 500);
        page.proxyGroup()->button(1)->click();
        QCOMPARE(settings.proxyOption(), 1);
        QTest::keyClicks(page.proxyPortEdit(), u"8080"_s);
        QCOMPARE(settings.proxyPort(), 8080);
    }

    // Keys only: the field is emptied with BackSpace as a user does, then "61" is typed. No
    // value may be refilled under the cursor on the way ("" must not become "90").
    void numberFieldsKeepWhatIsTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("Tage nach denen Wiederanmeldungen sinnvoll sind") << u"days"_s;
        QTest::newRow("TimeOut (ms)") << u"timeout"_s;
        QTest::newRow("Anzahl der Wiederholungen") << u"retry"_s;
        QTest::newRow("Port") << u"port"_s;
    }
    void numberFieldsKeepWhatIsTyped()
    {
        QFETCH(QString, field);
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.setProxyPortText(u"8080"_s);
        SettingsPage page(&settings);
        page.show();
        QLineEdit *edit = field == u"days"_s ? page.daysEdit()
            : field == u"timeout"_s          ? page.timeoutEdit()
            : field == u"retry"_s            ? page.retryEdit()
                                             : page.proxyPortEdit();
        QVERIFY(!edit->text().isEmpty());
        QTest::keyClick(edit, Qt::Key_End);
        while (!edit->text().isEmpty()) {
            const qsizetype before = edit->text().size();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(edit->text().size(), before - 1);
        }
        QTest::keyClicks(edit, u"61"_s);
        QCOMPARE(edit->text(), u"61"_s);
        const int used = field == u"days"_s ? settings.reSubmitDays()
            : field == u"timeout"_s         ? settings.timeoutMs()
            : field == u"retry"_s           ? settings.retries()
                                            : settings.proxyPort();
        QCOMPARE(used, 61);
    }

    void daysFieldShowsTheUsedValueWhenLeft()
    {
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        SettingsPage page(&settings);
        page.show();
        page.daysEdit()->selectAll();
        QTest::keyClick(page.daysEdit(), Qt::Key_Backspace);
        QCOMPARE(page.daysEdit()->text(), QString());
        QCOMPARE(settings.reSubmitDays(), 90);
        Q_EMIT page.daysEdit()->editingFinished();
        QCOMPARE(page.daysEdit()->text(), u"90"_s);
    }

    // Anything that changes a box's state (keyboard, accessibility "toggle", a program)
    // changes the setting, not only a mouse click.
    void checkBoxStateIsTheSetting()
    {
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        ActivityLog log(dir.filePath(u"qv.log"_s), u"anna"_s, u"pc"_s);
        log.followSettings(&settings);
        SettingsPage page(&settings);
        page.setActivityLog(&log);
        page.show();
        page.logFileCheckBox()->toggle();
        QVERIFY(settings.logFile());
        QVERIFY(log.isActive());
        QTest::keyClick(page.logFileCheckBox(), Qt::Key_Space);
        QVERIFY(!settings.logFile());
        QVERIFY(!log.isActive());
        const bool complete = settings.completeCheck();
        page.completeCheckBox()->setChecked(!complete);
        QCOMPARE(settings.completeCheck(), !complete);
        page.proxyGroup()->button(2)->setChecked(true);
        QCOMPARE(settings.proxyOption(), 2);
    }

    void ignoreBoxWritesTheFileAtOnce()
    {
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(u"Program.ini"_s);
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.load(iniPath);
        SettingsPage page(&settings);
        page.show();
        QTest::keyClicks(page.retryEdit(), u"7"_s);
        page.ignoreConnectionCheckBox()->click();
        QVERIFY(settings.ignoreConnection());
        const QStringList lines = readLineFile(iniPath);
        QVERIFY(lines.contains(u"IgnoreConnection=1"_s));
        QVERIFY(lines.contains(u"Retrys=37"_s)); // the whole file is written

        // A change made elsewhere (the connection dialog) shows on the page.
        settings.setIgnoreConnection(false);
        QVERIFY(!page.ignoreConnectionCheckBox()->isChecked());
    }

    void logBoxSwitchesTheLog()
    {
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        ActivityLog log(dir.filePath(u"qv.log"_s), u"anna"_s, u"pc"_s);
        log.followSettings(&settings);
        SettingsPage page(&settings);
        page.setActivityLog(&log);
        page.show();
        page.logFileCheckBox()->click();
        QVERIFY(log.isActive());
        page.logFileCheckBox()->click();
        QVERIFY(!log.isActive());
        const QList<LogEntry> onDisk = ActivityLog::parseLines(readLineFile(log.filePath()));
        QCOMPARE(onDisk.size(), 2);
        QCOMPARE(onDisk.at(0).message, u" Logging activated"_s);
        QCOMPARE(onDisk.at(1).message, u" Logging deactivated"_s);
    }

    void viewerShowsTheFileOrSaysThereIsNone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qv.log"_s);
        TfLog viewer(path);
        viewer.show();
        QCOMPARE(viewer.memo()->toPlainText(), u"Es wurde noch keine Logdatei geschrieben!"_s);
        QVERIFY(writeLineFile(path, { u"[01.01.2015 00:00:00] User: Jörg Computer: C > Project opened X"_s }));
        QTest::mouseClick(viewer.refreshButton(), Qt::LeftButton);
        QCOMPARE(viewer.memo()->toPlainText(), u"[01.01.2015 00:00:00] User: Jörg Computer: C > Project opened X\n"_s);
        QTest::mouseClick(viewer.closeButton(), Qt::LeftButton);
        QVERIFY(!viewer.isVisible());
    }

    void restoringTheHeaderWithoutOwnOneSaysSo()
    {
        QTemporaryDir dir;
        ProgramSettings settings(dir.path() + u"/"_s);
        SettingsPage page(&settings);
        page.setProgramFolder(dir.path());
        page.show();
        QPushButton *button = nullptr;
        for (QPushButton *candidate : page.findChildren<QPushButton *>())
            if (candidate->text() == u"Original Header wiederherstellen"_s)
                button = candidate;
        QVERIFY(button && button->isEnabled());
        button->click();
        QCOMPARE(MessageBox::shownTexts(), QStringList { u"Es wird bereits der Standardheader benutzt!"_s });

        QVERIFY(QDir().mkpath(dir.filePath(u"recom"_s)));
        QFile custom(dir.filePath(u"recom/customheader.jpg"_s));
        QVERIFY(custom.open(QIODevice::WriteOnly));
        custom.close();
        MessageBox::clearShown();
        button->click();
        QVERIFY(!custom.exists());
        QVERIFY(MessageBox::shownTexts().isEmpty());
    }

    void passwordNeverReachesTheFile()
    {
        // No keyring service on the test machine: the password is kept for the session and
        // the user is told so; it is never written in clear.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(u"Program.ini"_s);
        QVERIFY(writeLineFile(iniPath, { u"[SETTINGS]"_s, u"UserName=anna"_s, u"Password=alt-geheim"_s }));
        ProgramSettings settings(dir.path() + u"/"_s);
        settings.load(iniPath);
        ProxyPasswordStore store(&settings, u"QuorbitTest-%1"_s.arg(QCoreApplication::applicationPid()));
        QSignalSpy loaded(&store, &ProxyPasswordStore::loaded);
        QSignalSpy stored(&store, &ProxyPasswordStore::stored);
        store.load();
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() == 1 && stored.count() >= 1, 30000);
        QCOMPARE(settings.proxyPassword(), u"alt-geheim"_s);

        SettingsPage page(&settings);
        page.setPasswordStore(&store);
        page.show();
        QCOMPARE(page.proxyPasswordEdit()->echoMode(), QLineEdit::Password);
        page.proxyPasswordEdit()->clear();
        QTest::keyClicks(page.proxyPasswordEdit(), u"neu"_s);
        QCOMPARE(settings.proxyPassword(), u"neu"_s);
        if (store.sessionOnly())
            QCOMPARE(MessageBox::shownTexts(), QStringList { ProxyPasswordStore::sessionOnlyMessage() });
        QVERIFY(settings.save());
        QTRY_VERIFY_WITH_TIMEOUT(!store.isBusy(), 30000);
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("alt-geheim"));
        QVERIFY(!bytes.contains("Password=neu"));
        QVERIFY(bytes.contains("UserName=anna"));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
