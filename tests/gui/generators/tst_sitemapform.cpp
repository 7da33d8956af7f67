/*
 * Exercises the sitemap generator window and its announce dialog against local HTTP servers.
 * crawlSaveAndAnnounce walks the whole path: TSitemapForm crawls a TestHttpServer site through
 * SitemapCrawl, the grid's model takes edits, saveClick() writes sitemap.xml through an injected
 * file chooser, testClick() opens the published address, and announceClick() builds a
 * TSitemapAnnounceDialog whose announcer sends the checked rows to addresses built from engine
 * templates. The form takes folders, project pages, connection gate, logger, address opener,
 * network manager, templates and key through SitemapFormContext, so tests pass recording
 * callbacks. Other tests cover scheme-less starts, publish-folder limits, stopping a silent
 * announcement, the engine list and a missing key.
 */
#include "core/generators/sitemapcrawl.h"
#include "core/spider/httpscan.h"
#include "gui/app/messagebox.h"
#include "gui/generators/sitemapannouncedialog.h"
#include "gui/generators/sitemapform.h"
#include "testfiles.h"
#include "testhttpserver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSitemapForm final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crawlSaveAndAnnounce()
    {
        // The server lives for the whole test, since the announcement at the end also goes to it.
        TestHttpServer server;
        server.server().Get("/", [](const httplib::Request &, httplib::Response &res) {
            // Links carry percent-encoded UTF-8 and an &amp; entity; the crawler must decode them
            // to reach the routes below.
            res.set_content("<html><body><a href=\"gr%C3%B6%C3%9Fe.html\">Größe</a> "
                            "<a href=\"suche.php?q=M%C3%BCller&amp;s=2\">Suche</a></body></html>",
                "text/html");
        });
        // Registered with the decoded path; the Last-Modified header becomes "01.12.2026" in the
        // grid and "2026-12-01T07:00:00+00:00" in the XML.
        server.server().Get("/größe.html", [](const httplib::Request &, httplib::Response &res) {
            res.set_header("Last-Modified", "Tue, 01 Dec 2026 07:00:00 GMT");
            res.set_content("<html><body>Größe</body></html>", "text/html");
        });
        // No Last-Modified header, so this page's date cell stays empty.
        server.server().Get("/suche.php", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><body>Suche</body></html>", "text/html");
        });
        // Handlers run on the server's threads, so the list is locked there and read only after
        // the announcement has finished.
        QMutex indexNowMutex;
        QStringList indexNowUrls;
        server.server().Get("/indexnow", [&](const httplib::Request &req, httplib::Response &res) {
            QMutexLocker lock(&indexNowMutex);
            indexNowUrls << QString::fromStdString(req.get_param_value("url")) + u" "_s
                    + QString::fromStdString(req.get_param_value("key"));
            // 202 is counted as accepted, giving "2 von 2" below.
            res.status = 202;
        });
        QVERIFY(server.start());

        QTemporaryDir dir;
        const QString source = server.url(QString());
        QStringList opened;
        QStringList logged;
        SitemapFormContext context;
        context.tempFolder = dir.path() + u"/"_s;
        context.documentsFolder = dir.path() + u"/"_s;
        context.projectPages = [source] { return QStringList { u"http://zzz.test/"_s, source }; };
        // An open gate lets every network action go ahead without a probe.
        context.connectionGate = [] { return true; };
        context.log = [&logged](const QString &text) { logged << text; };
        context.openAddress = [&opened](const QString &address) {
            opened << address;
            return true;
        };
        context.infoAddress = u"http://127.0.0.1:1/sitemaps-info"_s;
        context.creator = u"Quorbit Test"_s;
        QNetworkAccessManager network;
        context.network = &network;
        context.templateFolder = dir.path() + u"/Templates/"_s;
        // This template does not appear in the announce list below, which shows one engine.
        writeTemplate(context.templateFolder, u"Katalog_DE"_s, { u"BasicURL=http://127.0.0.1:1/?u=KTQURL"_s });
        writeTemplate(context.templateFolder,
            u"IndexNow_COM"_s,
            { u"BasicURL="_s + server.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s), u"Encoding=UTF-8"_s });
        const QString key = u"5f0c2a9d8e7b6a5f4e3d2c1b0a998877"_s;
        context.indexNowKey = [key] { return key; };

        // Screenshots are saved only when this variable is set.
        const QString shot = qEnvironmentVariable("QUORBIT_SHOT_DIR");
        MessageBox::setSuppressPlainBoxes(true);
        MessageBox::clearShown();
        TSitemapForm form(context);
        form.prepareShow();
        QCOMPARE(form.windowTitle(), u"Quorbit - Sitemap Generator"_s);
        QCOMPARE(form.sourceComboBox()->currentText(), source);
        form.show();

        // The spy is made before the click so a quick finished signal is not missed; wait() then
        // allows up to 20 seconds.
        QSignalSpy finished(form.crawl(), &SitemapCrawl::finished);
        form.einlesenClick();
        QVERIFY(finished.wait(20000));
        // Three rows: the start page and its two links.
        QCOMPARE(form.grid()->model()->rowCount(), 3);
        QAbstractItemModel *model = form.grid()->model();
        // Downloads run side by side, so the two pages may come in either order.
        const int groesse = model->index(1, 1).data().toString().contains(u"größe"_s) ? 1 : 2;
        const int suche = 3 - groesse;
        // Dates show as dd.MM.yyyy.
        QCOMPARE(model->index(groesse, 2).data().toString(), u"01.12.2026"_s);
        QCOMPARE(model->index(suche, 2).data().toString(), QString());
        QCOMPARE(MessageBox::shownTexts().last(),
            u"Es wurden 3 Seiten von der Domain "_s + source
                + u" eingelesen!\n\nTauchen nicht alle Seiten Ihrer Domain auf, sind diese wahrscheinlich nicht "
                  u"richtig verlinkt und würden von Suchmaschinen auch nicht gefunden!"_s);
        QCOMPARE(logged, QStringList { u" Sitemap generated for "_s + source });

        // Editing the grid: a typed date and a frequency from the list.
        QVERIFY(model->setData(model->index(suche, 2), u"24.12.2026"_s));
        QVERIFY(!model->setData(model->index(suche, 2), u"morgen"_s));
        QVERIFY(model->setData(model->index(suche, 3), u"monthly"_s));
        QVERIFY(!model->setData(model->index(suche, 3), u"manchmal"_s));

        // Returns a path only when the form suggests the documents folder and "sitemap.xml"; any
        // other suggestion cancels and the file check below fails.
        form.setSaveFileChooser([&dir](const QString &folder, const QString &name) {
            return folder == dir.path() + u"/"_s && name == u"sitemap.xml"_s ? folder + name : QString();
        });
        form.saveClick();
        QFile file(dir.filePath(u"sitemap.xml"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        // Addresses are percent-encoded again in loc; lines end in CRLF with a six-space indent; a
        // header date keeps its time, an edited one is date-only with its frequency.
        QVERIFY(xml.contains(QByteArray("<loc>" + source.toUtf8()
            + "/gr%C3%B6%C3%9Fe.html</loc>\r\n"
              "      <lastmod>2026-12-01T07:00:00+00:00</lastmod>")));
        QVERIFY(xml.contains(QByteArray("<loc>" + source.toUtf8()
            + "/suche.php?q=M%C3%BCller&amp;s=2</loc>\r\n"
              "      <lastmod>2026-12-24</lastmod>\r\n"
              "      <changefreq>monthly</changefreq>")));
        // After saving, the sitemap address is the source plus "/sitemap.xml" and editable;
        // testClick() uses it.
        QCOMPARE(form.sitemapAddressEdit()->text(), source + u"/sitemap.xml"_s);
        QVERIFY(form.sitemapAddressEdit()->isEnabled());
        QCOMPARE(logged.last(), u" Sitemap saved as "_s + dir.filePath(u"sitemap.xml"_s));

        // Saving again over the file asks first; "no" leaves it alone.
        MessageBox::setNextAnswers({ QMessageBox::No });
        form.setSaveFileChooser([&dir](const QString &, const QString &) { return dir.filePath(u"sitemap.xml"_s); });
        const int shown = int(MessageBox::shownTexts().size());
        form.saveClick();
        QCOMPARE(MessageBox::shownTexts().mid(shown),
            QStringList { u"Datei besteht bereits, wollen Sie diese überschreiben?"_s });

        form.testClick();
        // The address is handed to the context's opener, which records it.
        QCOMPARE(opened, QStringList { source + u"/sitemap.xml"_s });

        // "Anmelden": the robots.txt line, the key file, and the checked rows through IndexNow.
        model->setData(model->index(suche, 0), Qt::Unchecked, Qt::CheckStateRole);
        bool announced = false;
        // announceClick() passes its dialog here; the body drives it directly and queues accept so
        // the dialog closes once its own loop runs.
        form.setAnnouncePreparer([&](TSitemapAnnounceDialog *dialog) {
            QCOMPARE(dialog->robotsLine(), u"Sitemap: "_s + source + u"/sitemap.xml"_s);
            QCOMPARE(dialog->engineList()->count(), 1);
            QCOMPARE(dialog->engineList()->item(0)->text(), u"IndexNow.COM"_s);
            QVERIFY(dialog->sendButton()->isEnabled());
            // The chooser accepts the dialog's suggested name; the key file is saved as the key
            // plus ".txt" and holds the key in Latin-1.
            dialog->setSaveFileChooser([&dir](const QString &, const QString &name) { return dir.filePath(name); });
            dialog->saveKeyFile();
            // "Yes" confirms the send question that sendAddresses() asks first.
            MessageBox::setNextAnswers({ QMessageBox::Yes });
            // Made before sending so the finished signal is caught.
            QSignalSpy done(dialog->announcer(), &IndexNowAnnouncer::finished);
            const int before = int(MessageBox::shownTexts().size());
            dialog->sendAddresses();
            QVERIFY(done.wait(20000));
            QCOMPARE(MessageBox::shownTexts().mid(before),
                (QStringList { u"2 Adresse(n) mit dem Schlüssel des Projekts an IndexNow.COM senden?"_s,
                    u"IndexNow.COM: 2 von 2 Adresse(n) angenommen."_s }));
            if (!shot.isEmpty())
                dialog->grab().save(shot + u"/sitemapannounce.png"_s);
            QTimer::singleShot(0, dialog, &QDialog::accept);
            announced = true;
        });
        form.announceClick();
        QVERIFY(announced);
        QFile keyFile(dir.filePath(key + u".txt"_s));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QCOMPARE(keyFile.readAll(), key.toLatin1());
        // Requests may arrive in any order, so the list is sorted before comparing.
        indexNowUrls.sort();
        QCOMPARE(indexNowUrls, (QStringList { source + u"/ "_s + key, source + u"/gr%C3%B6%C3%9Fe.html "_s + key }));
        QCOMPARE(logged.last(), u" Sitemap announced via IndexNow to IndexNow.COM"_s);

        if (!shot.isEmpty())
            form.grab().save(shot + u"/sitemapform.png"_s);
    }

    // An address typed without scheme is normalised once: the rows, the start page and the
    // publishing folder carry it. With no row ticked nothing is saved.
    void schemeLessStartAndNothingTicked()
    {
        TestHttpServer server;
        // The start page links to itself; liste.html links to index.html, which gives no row; the
        // third link has %20, &amp; and encoded umlauts in its path.
        server.server().Get("/", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><body><a href=\"/\">Start</a> <a href=\"liste.html\">Liste</a> "
                            "<a href=\"karten/preise%20&amp;%20größen.html\">Preise</a></body></html>",
                "text/html; charset=utf-8");
        });
        server.server().Get("/liste.html", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><body><a href=\"index.html\">Start</a></body></html>", "text/html");
        });
        server.server().Get("/karten/preise & größen.html", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<html><body>Preise</body></html>", "text/html");
        });
        QVERIFY(server.start());
        const QString site = server.url(QString());
        QString typed = site;
        typed.remove(u"http://"_s);

        QTemporaryDir dir;
        SitemapFormContext context;
        context.tempFolder = dir.path() + u"/"_s;
        context.documentsFolder = dir.path() + u"/"_s;
        context.connectionGate = [] { return true; };
        context.creator = u"Quorbit Test"_s;
        MessageBox::setSuppressPlainBoxes(true);
        MessageBox::clearShown();
        TSitemapForm form(context);
        form.prepareShow();
        form.sourceComboBox()->setEditText(typed);
        QSignalSpy finished(form.crawl(), &SitemapCrawl::finished);
        form.einlesenClick();
        QVERIFY(finished.wait(20000));
        QCOMPARE(form.sourceComboBox()->currentText(), site);
        QCOMPARE(form.publishFolderEdit()->text(), site + u"/"_s);
        QStringList urls;
        for (const SitemapRow &row : form.crawl()->rows())
            urls << row.url;
        urls.sort();
        QCOMPARE(
            urls, (QStringList { site + u"/"_s, site + u"/karten/preise & größen.html"_s, site + u"/liste.html"_s }));

        QAbstractItemModel *model = form.grid()->model();
        // With nothing ticked, saveClick() refuses before the chooser is asked.
        for (int row = 0; row < model->rowCount(); ++row)
            model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
        bool asked = false;
        form.setSaveFileChooser([&asked](const QString &, const QString &) {
            asked = true;
            return QString();
        });
        form.saveClick();
        QVERIFY(!asked);
        QCOMPARE(MessageBox::shownTexts().last(),
            u"Es ist keine Seite angehakt. Eine Sitemap muss mindestens eine Adresse nennen: bitte haken Sie die "
            u"Seiten an, die sie enthalten soll."_s);

        // Published in a folder of the user's choice: a sitemap there may only name that folder's
        // pages; the others are left out and the message says how many, why, and where the file goes.
        int karten = -1;
        // Ticks every row again and notes which one lies under /karten/.
        for (int row = 0; row < model->rowCount(); ++row) {
            model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            if (model->index(row, 1).data().toString().contains(u"/karten/"_s))
                karten = row;
        }
        QVERIFY(karten >= 0);
        const QString outside = u"außerhalb von "_s + site
            + u"/karten/ – eine Sitemap darf nur Adressen aus dem Ordner nennen, in dem sie veröffentlicht wird, und "
              u"aus seinen Unterordnern."_s;
        // A page address as publish folder: the folder ends at its last slash, so the sitemap goes
        // to /karten/sitemap.xml and only the one page under /karten/ may be named.
        form.publishFolderEdit()->setText(site + u"/karten/index.html"_s);
        form.setSaveFileChooser([&dir](const QString &, const QString &name) { return dir.filePath(name); });
        form.saveClick();
        QFile saved(dir.filePath(u"sitemap.xml"_s));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray xml = saved.readAll();
        // Exactly one address made it in; the other two are counted as left out.
        QCOMPARE(xml.count("<loc>"), 1);
        QVERIFY2(
            xml.contains(QByteArray("<loc>" + site.toUtf8() + "/karten/preise%20&amp;%20gr%C3%B6%C3%9Fen.html</loc>")),
            xml.constData());
        QCOMPARE(form.sitemapAddressEdit()->text(), site + u"/karten/sitemap.xml"_s);
        QVERIFY2(MessageBox::shownTexts().last().contains(u"sitemap.xml → "_s + site + u"/karten/sitemap.xml"_s),
            qPrintable(MessageBox::shownTexts().last()));
        QVERIFY2(MessageBox::shownTexts().last().contains(
                     u"Ausgelassen: 2 Adresse(n) "_s + outside + u" Die Sitemap nennt 1 Adresse(n)."_s),
            qPrintable(MessageBox::shownTexts().last()));

        // Only pages outside the folder ticked: nothing to save, and the message says why.
        model->setData(model->index(karten, 0), Qt::Unchecked, Qt::CheckStateRole);
        asked = false;
        form.setSaveFileChooser([&asked](const QString &, const QString &) {
            asked = true;
            return QString();
        });
        form.saveClick();
        QVERIFY(!asked);
        QCOMPARE(MessageBox::shownTexts().last(),
            u"Keine der angehakten Adressen kann in eine Sitemap: Ausgelassen: 2 Adresse(n) "_s + outside
                + u" Eine Sitemap muss mindestens eine Adresse nennen."_s);

        // A bare folder name is not accepted as a publish folder; the message asks for one.
        form.publishFolderEdit()->setText(u"karten"_s);
        form.saveClick();
        QVERIFY(MessageBox::shownTexts().last().startsWith(u"Bitte geben Sie unter \"Veröffentlicht im Ordner\""_s));

        // The window closes from its own button, whatever the window manager draws, and by Escape.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.closeButton()->text(), u"Schließen"_s);
        QVERIFY(form.closeButton()->isVisible());
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.sourceComboBox()->setFocus();
        // Escape goes to the focused widget, or to the form if none has focus; either way the
        // window hides.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    // Stop ends a run whose engine has fallen silent and tells what was sent before it.
    void stopEndsTheAnnouncement()
    {
        MessageBox::clearShown();
        // The handler never answers, so the request stays open until stopped.
        RawHttpServer silent([](const QByteArray &, QTcpSocket *) { return false; });
        QVERIFY(silent.start());
        QNetworkAccessManager network;
        SitemapAnnounceInput input;
        input.sitemapAddress = u"https://www.müller.de/sitemap.xml"_s;
        input.addresses = { u"https://www.m%C3%BCller.de/"_s };
        input.indexNowKey = u"0123456789abcdef0123456789abcdef"_s;
        EngineTemplate tpl;
        tpl.basicUrl = silent.url(u"/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s);
        input.engines = { { u"IndexNow_COM"_s, tpl } };
        input.network = &network;
        TSitemapAnnounceDialog dialog(input);
        // Stop is disabled until a send is running.
        QVERIFY(!dialog.stopButton()->isEnabled());
        MessageBox::setNextAnswers({ QMessageBox::Yes });
        dialog.sendAddresses();
        // Sending starts at once and runs asynchronously; the buttons swap while it runs.
        QVERIFY(dialog.announcer()->isRunning());
        QVERIFY(dialog.stopButton()->isEnabled());
        QVERIFY(!dialog.sendButton()->isEnabled());
        // Waits until a request has reached the server, so Stop interrupts a request in flight.
        QTRY_VERIFY(!silent.requests().isEmpty());

        // Stopping ends the run within the click: not running, buttons swapped back, and the box
        // reports 0 of 1 accepted.
        dialog.stopButton()->click();
        QVERIFY(!dialog.announcer()->isRunning());
        QVERIFY(!dialog.stopButton()->isEnabled());
        QVERIFY(dialog.sendButton()->isEnabled());
        QCOMPARE(MessageBox::shownTexts().constLast(),
            u"Die Anmeldung wurde abgebrochen.\nIndexNow.COM: 0 von 1 Adresse(n) angenommen."_s);
    }

    // Display names; only the shared endpoint is ticked; with seven engines all seven are in view.
    void engineListShowsEveryEngine()
    {
        SitemapAnnounceInput input;
        input.sitemapAddress = u"https://www.example.de/sitemap.xml"_s;
        input.addresses = { u"https://www.example.de/"_s };
        input.indexNowKey = u"5f0c2a9d8e7b6a5f4e3d2c1b0a998877"_s;
        EngineTemplate tpl;
        // All seven engines share one template; only their names differ.
        tpl.basicUrl = u"http://127.0.0.1:1/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s;
        for (const QString &name : { u"Bing_IndexNow_COM"_s,
                 u"IndexNow_COM"_s,
                 u"Naver_IndexNow"_s,
                 u"Seznam_IndexNow"_s,
                 u"Yandex_IndexNow_COM"_s,
                 u"Yep_IndexNow_COM"_s,
                 u"Eigene_Suche_DE"_s })
            input.engines.append({ name, tpl });
        TSitemapAnnounceDialog dialog(input);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget *list = dialog.engineList();
        QCOMPARE(list->count(), 7);
        QStringList shown;
        QStringList ticked;
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
            if (list->item(i)->checkState() == Qt::Checked)
                ticked << list->item(i)->text();
            const QRect rect = list->visualItemRect(list->item(i));
            // Each item must lie fully inside the viewport, so all seven are visible without
            // scrolling.
            QVERIFY2(list->viewport()->rect().contains(rect), qPrintable(list->item(i)->text()));
        }
        QCOMPARE(shown.first(), u"Bing.IndexNow.COM"_s);
        QCOMPARE(shown.last(), u"Eigene.Suche.DE"_s);
        // Only the engine named IndexNow_COM starts ticked.
        QCOMPARE(ticked, QStringList { u"IndexNow.COM"_s });
        if (const QString shot = qEnvironmentVariable("QUORBIT_SHOT_DIR"); !shot.isEmpty())
            dialog.grab().save(shot + u"/sitemapannounce-seven.png"_s);
    }

    // Without a key nothing can be sent, and the window says where the key is made.
    void announceWithoutKey()
    {
        // No key is set, which disables sending and saving the key file.
        SitemapAnnounceInput input;
        input.sitemapAddress = u"https://www.müller.de/sitemap.xml"_s;
        input.addresses = { u"https://www.m%C3%BCller.de/"_s };
        EngineTemplate tpl;
        tpl.basicUrl = u"http://127.0.0.1:1/indexnow?url=KTQURL&key=KTQINDEXNOWKEY"_s;
        input.engines = { { u"IndexNow_COM"_s, tpl } };
        TSitemapAnnounceDialog dialog(input);
        QVERIFY(!dialog.sendButton()->isEnabled());
        QVERIFY(!dialog.keyFileButton()->isEnabled());
        // Found by object name; its text says where the key is entered.
        auto *label = dialog.findChild<QLabel *>(u"IndexNowKeyLabel"_s);
        QVERIFY(label);
        QVERIFY(label->text().startsWith(u"Kein IndexNow-Schlüssel im Projekt (2. Schritt: Kontaktdaten)."_s));
    }
};

// Creates the QApplication and runs every slot of TestSitemapForm.
QTEST_MAIN(TestSitemapForm)
#include "tst_sitemapform.moc"
