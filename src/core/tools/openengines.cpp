#include "openengines.h"

#include "core/text/linefile.h"

#include <QUrl>

using namespace Qt::StringLiterals;

QString openEnginesFile(const QString &programFolder)
{
    return programFolder + u"OpenEngines.ini"_s;
}

QList<OpenEngine> ReadOpenEngines(const QString &path)
{
    QList<OpenEngine> engines;
    const QStringList lines = readLineFile(path);
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'|');
        OpenEngine engine;
        engine.queryAddress = fields.value(0).trimmed();
        if (engine.queryAddress.isEmpty())
            continue;
        engine.name = fields.value(1).trimmed();
        engine.line = line;
        engines.append(engine);
    }
    return engines;
}

QString MultiSearchAddress(const QString &queryAddress, const QString &searchTerm)
{
    QString address = queryAddress;
    const qsizetype at = address.indexOf(u"KTQKEYWORD"_s);
    if (at >= 0)
        address.replace(at, 10, QString::fromLatin1(QUrl::toPercentEncoding(searchTerm)));
    return address;
}

QString OpenEngineQueryAddress(const QList<OpenEngine> &engines, const QString &entryName)
{
    const QString wanted = entryName.toUpper();
    QString address;
    for (const OpenEngine &engine : engines) {
        if (engine.line.toUpper().contains(wanted))
            address = engine.queryAddress;
    }
    return address;
}

QString MultiSearchCaption(const QString &engineName, const QString &searchTerm)
{
    return engineName + u"  Suchbegriff(e): "_s + searchTerm;
}
