#include "gui/app/messagebox.h"
#include "gui/app/translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString plain(QString text)
{
    return text.remove(u'&');
}

} // namespace

class TestTranslations final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The same call the program makes at start.
        QVERIFY(installGermanQtTranslations(qApp));
    }

    void questionsShowGermanButtons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Ja/Nein") << int(QMessageBox::Yes | QMessageBox::No) << QStringList { u"Ja"_s, u"Nein"_s };
        QTest::newRow("OK/Abbrechen") << int(QMessageBox::Ok | QMessageBox::Cancel)
                                      << QStringList { u"OK"_s, u"Abbrechen"_s };
    }
    void questionsShowGermanButtons()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, expected);
        QStringList seen;
        QTimer::singleShot(0, this, [&seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *button : box->buttons())
                seen.append(plain(button->text()));
            box->reject();
        });
        MessageBox::question(nullptr,
            u"Quorbit"_s,
            u"Markierte URL's wirklich löschen?"_s,
            QMessageBox::StandardButtons(QMessageBox::StandardButton(buttons)));
        seen.sort();
        expected.sort();
        QCOMPARE(seen, expected);
    }

    void fileDialogsSpeakGerman_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("accept");
        QTest::newRow("open") << int(QFileDialog::AcceptOpen) << u"Öffnen"_s;
        QTest::newRow("save") << int(QFileDialog::AcceptSave) << u"Speichern"_s;
    }
    void fileDialogsSpeakGerman()
    {
        QFETCH(int, mode);
        QFETCH(QString, accept);
        QFileDialog dialog(nullptr, u"Sicherung"_s, QDir::tempPath(), u"Quorbit Backup (*.qvb)"_s);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptMode(mode));
        dialog.show();
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        QStringList texts;
        for (QAbstractButton *button : box->buttons())
            texts.append(plain(button->text()));
        QVERIFY2(texts.contains(accept), qPrintable(texts.join(u", "_s)));
        QVERIFY2(texts.contains(u"Abbrechen"_s), qPrintable(texts.join(u", "_s)));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
