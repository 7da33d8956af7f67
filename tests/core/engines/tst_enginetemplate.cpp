/*
 * Checks how engine templates are named, grouped by country, read, listed and turned into record
 * files. The name and group tests are data-driven. Every other test writes its templates into its
 * own QTemporaryDir through writeFile, so no test sees another's files. The catalog test drives
 * one EngineCatalog through listing, marking by country, marking all, toggling and listing again.
 */
#include "core/engines/enginecatalog.h"
#include "core/engines/enginetemplate.h"
#include "core/text/linefile.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers CountryGroup with the meta-type system so countryGroup_data can declare it as a column
// and countryGroup can QFETCH it.
Q_DECLARE_METATYPE(CountryGroup)

namespace { } // namespace

class TestEngineTemplate final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("engine");
        QTest::newRow("plain") << u"Suchfix_DE.ini"_s << u"Suchfix_DE"_s;
        // Only the part before the first dot is kept: Web.Katalog_AT.ini yields Web, not
        // Web.Katalog_AT.
        QTest::newRow("second dot cut at the first") << u"Web.Katalog_AT.ini"_s << u"Web"_s;
        QTest::newRow("upper-case extension") << u"Find_COM.INI"_s << u"Find_COM"_s;
    }
    void engineName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, engine);
        QCOMPARE(engineNameFromFileName(fileName), engine);
    }

    void countryGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<CountryGroup>("group");
        QTest::newRow("german") << u"Suchfix_DE"_s << CountryGroup::Germany;
        // A name carrying both AT and DE markers is grouped as German, so the German marker wins
        // over the Austrian one.
        QTest::newRow("austrian and german is german") << u"Mix_AT_DE"_s << CountryGroup::Germany;
        QTest::newRow("lower-case marker") << u"alpen_at"_s << CountryGroup::Austria;
        QTest::newRow("swiss") << u"Berg_CH"_s << CountryGroup::Switzerland;
        QTest::newRow("international") << u"World_COM"_s << CountryGroup::International;
        QTest::newRow("other") << u"Katalog"_s << CountryGroup::Other;
    }
    void countryGroup()
    {
        QFETCH(QString, name);
        QFETCH(CountryGroup, group);
        QCOMPARE(countryGroupOf(name), group);
    }

    void readsTemplateKeysAndDefaults()
    {
        QTemporaryDir root;
        // The folder spelled in lower case on disk must still be found.
        const QString folder = root.path() + u"/Projects/templates/"_s;
        // Section and key names differ in case between the two files and the lines end in CR LF;
        // both files must still be read.
        writeFile(folder + u"Full_DE.ini"_s,
            "[settings]\r\nbasicurl=http://e.test/add?u=KTQURL\r\nReplaceSlashInURL=%2F\r\n"
            "ReplaceDoppelpunktInURL=%3A\r\nReplacePunktInURL=\r\nPost=true\r\nReferer=http://e.test/\r\n");
        writeFile(folder + u"Empty_DE.ini"_s, "[SETTINGS]\r\n");
        QCOMPARE(engineTemplateFolder(root.path() + u'/'), folder);

        const EngineTemplate full = ReadEngineTemplate(folder, u"Full_DE"_s);
        QCOMPARE(full.basicUrl, u"http://e.test/add?u=KTQURL"_s);
        QCOMPARE(full.replaceSlashInUrl, u"%2F"_s);
        QCOMPARE(full.replaceDoppelpunktInUrl, u"%3A"_s);
        // A key present with an empty value stays empty; the default dot applies only when the key
        // is absent, as the loop below shows.
        QCOMPARE(full.replacePunktInUrl, QString());
        QVERIFY(full.isPost());
        QCOMPARE(full.referer, u"http://e.test/"_s);

        // An empty section and a file that does not exist give the same defaults: each replacement
        // keeps its character unchanged, the method is not POST and there is no referer.
        for (const QString &engine : { u"Empty_DE"_s, u"Missing_DE"_s }) {
            const EngineTemplate tpl = ReadEngineTemplate(folder, engine);
            QVERIFY(tpl.basicUrl.isEmpty());
            QCOMPARE(tpl.replaceSlashInUrl, u"/"_s);
            QCOMPARE(tpl.replaceDoppelpunktInUrl, u":"_s);
            QCOMPARE(tpl.replacePunktInUrl, u"."_s);
            QVERIFY(!tpl.isPost());
            QVERIFY(tpl.referer.isEmpty());
        }
    }

    void listsEnginesAndMarksCountries()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/Templates/"_s;
        // Covers an upper-case extension, a name with a dot, two country markers in one name, and
        // a .ran file that must not be listed.
        for (const char *name :
            { "b_AT.INI", "A_DE.ini", "c.d_CH.ini", "World_COM.ini", "Mix_AT_DE.ini", "ranking.ran" })
            writeFile(folder + QString::fromLatin1(name), "[SETTINGS]\r\n");

        EngineCatalog catalog;
        QSignalSpy reset(&catalog, &EngineCatalog::listChanged);
        catalog.ListEngines(folder);
        QCOMPARE(reset.count(), 1);
        // Names are sorted without regard to case: b_AT comes between A_DE and c, and Mix_AT_DE
        // comes before World_COM.
        QCOMPARE(catalog.engineNames(), (QStringList { u"A_DE"_s, u"b_AT"_s, u"c"_s, u"Mix_AT_DE"_s, u"World_COM"_s }));
        QCOMPARE(catalog.checkedCount(), 0);
        QCOMPARE(catalog.countryGroup(1), CountryGroup::Austria);
        // The group comes from the file name, the marker test of the commands from the name.
        QCOMPARE(catalog.countryGroup(2), CountryGroup::Switzerland);

        // markByCountry replaces the previous marks and returns how many rows it marked; Mix_AT_DE
        // is marked for Austria though its group is Germany.
        QCOMPARE(catalog.markByCountry(CountryGroup::Austria), 2);
        QCOMPARE(catalog.checkedEngines(), (QStringList { u"b_AT"_s, u"Mix_AT_DE"_s }));
        QCOMPARE(catalog.markByCountry(CountryGroup::Germany), 2);
        QCOMPARE(catalog.checkedEngines(), (QStringList { u"A_DE"_s, u"Mix_AT_DE"_s }));
        QCOMPARE(catalog.markByCountry(CountryGroup::International), 1);
        QCOMPARE(catalog.checkedEngines(), QStringList { u"World_COM"_s });
        // The c row from c.d_CH.ini has group Switzerland, yet its name has no CH marker, so
        // nothing is marked and the earlier marks are cleared.
        QCOMPARE(catalog.markByCountry(CountryGroup::Switzerland), 0);
        QCOMPARE(catalog.checkedCount(), 0);

        catalog.markAll();
        QCOMPARE(catalog.checkedCount(), 5);
        // Row 3 is Mix_AT_DE; toggling it after markAll unchecks just that row.
        catalog.setCurrentRow(3);
        catalog.toggleCurrent();
        QVERIFY(!catalog.isChecked(3));
        catalog.unmarkAll();
        QCOMPARE(catalog.checkedCount(), 0);

        // Listing again starts from an empty, unmarked list.
        catalog.markAll();
        catalog.ListEngines(folder);
        QCOMPARE(catalog.count(), 5);
        QCOMPARE(catalog.checkedCount(), 0);
        // A folder that does not exist yields an empty list rather than keeping the previous
        // entries.
        catalog.ListEngines(root.path() + u"/nowhere/"_s);
        QCOMPARE(catalog.count(), 0);
    }

    void createsOneEmptyRecordFilePerTemplate()
    {
        QTemporaryDir root;
        const QString folder = root.path() + u"/Templates/"_s;
        for (const char *name : { "A_DE.ini", "c.d_CH.ini", "Old_AT.ini" })
            writeFile(folder + QString::fromLatin1(name), "[SETTINGS]\r\n");
        const QString project = root.path() + u"/Projects/Project_0001/"_s;
        writeFile(project + u"Old_AT.ser"_s, "01.02.24 | http://a.test/ | FALSE\r\n");

        // A new record file is named after the engine, not the template file: c.d_CH.ini gives
        // c.ser, and the file is created empty.
        QVERIFY(createEngineRecordFiles(folder, project));
        QCOMPARE(QFileInfo(project + u"A_DE.ser"_s).size(), 0);
        QVERIFY(QFileInfo::exists(project + u"c.ser"_s));
        // An existing record file is left as it is, so its record must survive the call.
        QCOMPARE(readLineFile(project + u"Old_AT.ser"_s), QStringList { u"01.02.24 | http://a.test/ | FALSE"_s });
    }
};

QTEST_GUILESS_MAIN(TestEngineTemplate)
#include "tst_enginetemplate.moc"
