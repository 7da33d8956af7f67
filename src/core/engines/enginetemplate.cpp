/*
 * Locates the per-engine template files below the program folder, reads their settings and derives
 * facts from engine names. Folder and file lookups try the exact spelling first and then fall back
 * to a case-insensitive match in the directory listing. ReadEngineTemplate fills an EngineTemplate
 * from the "SETTINGS" section and keeps each field's default when a key or the whole file is
 * missing. createEngineRecordFiles uses the same folder listing and name rule to lay out one empty
 * ".ser" file per template.
 */
#include "enginetemplate.h"

#include "core/text/inifile.h"
#include "core/text/linefile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString Settings = u"SETTINGS"_s;

// The program's folder names are spelled in more than one case ("Templates"/"templates");
// on a case-sensitive file system we take whichever spelling is on disk.
QString childFolder(const QString &parent, const QString &name)
{
    // parent is joined to the name by plain concatenation, so it must already end in "/". An exact
    // match wins, then the first directory whose name differs only in letter case; with neither,
    // the requested spelling is returned even though it is not on disk.
    const QDir dir(parent);
    if (dir.exists(name))
        return parent + name + u'/';
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return parent + entry + u'/';
    }
    return parent + name + u'/';
}

QString templateFilePath(const QString &templateFolder, const QString &engineName)
{
    // Same two-step lookup as childFolder, but for files: "Google_DE" finds "Google_DE.ini"
    // directly or "google_de.INI" through the listing. An empty result tells ReadEngineTemplate
    // that there is no template.
    const QString wanted = engineName + u".ini"_s;
    if (QFileInfo::exists(templateFolder + wanted))
        return templateFolder + wanted;
    const QStringList files = QDir(templateFolder).entryList({ u"*.ini"_s }, QDir::Files);
    for (const QString &file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return templateFolder + file;
    }
    return QString();
}

} // namespace

bool EngineTemplate::isPost() const
{
    return post.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0;
}

bool EngineTemplate::usesUtf8() const
{
    const QString name = encoding.trimmed();
    return name.compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0 || name.compare(u"UTF8"_s, Qt::CaseInsensitive) == 0;
}

QString engineNameFromFileName(const QString &fileName)
{
    // Cut at the first dot, so "Name.v2.ini" gives "Name"; a name without a dot is returned whole.
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? fileName : fileName.left(dot);
}

bool hasCountryMarker(const QString &engineName, CountryGroup group)
{
    QStringView marker;
    switch (group) {
    case CountryGroup::Germany:
        marker = u"_DE";
        break;
    case CountryGroup::Austria:
        marker = u"_AT";
        break;
    case CountryGroup::Switzerland:
        marker = u"_CH";
        break;
    case CountryGroup::International:
        marker = u"_COM";
        break;
    case CountryGroup::Other:
        return false;
    }
    return engineName.contains(marker, Qt::CaseInsensitive);
}

CountryGroup countryGroupOf(const QString &engineName)
{
    // This order settles names with several markers: "X_DE_COM" carries both "_DE" and "_COM" and
    // counts as Germany.
    for (CountryGroup group :
        { CountryGroup::Germany, CountryGroup::Austria, CountryGroup::Switzerland, CountryGroup::International }) {
        if (hasCountryMarker(engineName, group))
            return group;
    }
    return CountryGroup::Other;
}

QString engineTemplateFolder(const QString &programFolder)
{
    // Two lookups in turn, each adding a trailing "/", so programFolder itself must end in "/".
    return childFolder(childFolder(programFolder, u"Projects"_s), u"Templates"_s);
}

QStringList engineTemplateFiles(const QString &templateFolder)
{
    // Name filters of QDir ignore letter case unless told otherwise, so "X.INI" counts too.
    return QDir(templateFolder).entryList({ u"*.ini"_s }, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

EngineTemplate ReadEngineTemplate(const QString &templateFolder, const QString &engineName)
{
    EngineTemplate tpl;
    const QString path = templateFilePath(templateFolder, engineName);
    // With no file, every field keeps its in-class default, so basicUrl stays empty.
    if (path.isEmpty())
        return tpl;
    const IniFile ini(path);
    tpl.basicUrl = ini.readString(Settings, u"BasicURL"_s, tpl.basicUrl);
    tpl.replaceSlashInUrl = ini.readString(Settings, u"ReplaceSlashInURL"_s, tpl.replaceSlashInUrl);
    tpl.replaceDoppelpunktInUrl = ini.readString(Settings, u"ReplaceDoppelpunktInURL"_s, tpl.replaceDoppelpunktInUrl);
    tpl.replacePunktInUrl = ini.readString(Settings, u"ReplacePunktInURL"_s, tpl.replacePunktInUrl);
    tpl.post = ini.readString(Settings, u"Post"_s, tpl.post);
    tpl.referer = ini.readString(Settings, u"Referer"_s, tpl.referer);
    tpl.encoding = ini.readString(Settings, u"Encoding"_s, tpl.encoding);
    return tpl;
}

bool createEngineRecordFiles(const QString &templateFolder, const QString &projectFolder)
{
    // The folder is created first; if that fails the result is false, but the loop still tries
    // every file.
    bool ok = QDir().mkpath(projectFolder);
    const QStringList files = engineTemplateFiles(templateFolder);
    for (const QString &file : files) {
        // Named after the engine, not after the template file, so that a template whose name
        // holds a second "." still gets the record file its engine name looks for.
        const QString path = projectFolder + engineNameFromFileName(file) + u".ser"_s;
        // An existing record file is never overwritten, so calling this again on a filled project
        // keeps its records.
        if (QFileInfo::exists(path))
            continue;
        // The write comes before "&& ok" so that an earlier failure does not stop the later files
        // from being written.
        ok = writeLineFile(path, {}, nullptr, FileAccess::OwnerOnly) && ok;
    }
    return ok;
}
