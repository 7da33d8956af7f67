#include "ownengines.h"

#include "core/text/linefile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

const QList<OwnEngineLabel> &ownEngineLabels()
{
    static const QList<OwnEngineLabel> labels = {
        { u"Webseitenadresse/URL"_s, u"KTQURL"_s },
        { u"Firma"_s, u"KTQFIRMA"_s },
        { u"Ihr Name"_s, u"KTQNAME"_s },
        { u"E-Mail Adresse"_s, u"KTQMAIL"_s },
        { u"Vorname oder Ansprechpartner"_s, u"KTQSURNAME"_s },
        { u"Seitentitel"_s, u"KTQSEITENTITEL"_s },
        { u"Kurzbeschreibung"_s, u"KTQSHORTDESC"_s },
        { u"Langbeschreibung"_s, u"KTQLONGDESC"_s },
        { u"Keywörter"_s, u"KTQKEYS"_s },
        { u"Passwort"_s, u"KTQPASSWORT"_s },
        { u"Strasse"_s, u"KTQSTREET"_s },
        { u"PLZ"_s, u"KTQPLZ"_s },
        { u"Ort"_s, u"KTQORT"_s },
        { u"Land"_s, u"KTQLAND"_s },
        { u"Telefon"_s, u"KTQTELEFON"_s },
        { u"Fax"_s, u"KTQFAX"_s },
    };
    return labels;
}

QStringList ownEngineDragTexts()
{
    QStringList texts;
    for (const OwnEngineLabel &entry : ownEngineLabels())
        texts.append(entry.label);
    return texts;
}

QString ownEngineLabelsToPlaceholders(const QString &value)
{
    static const QRegularExpression pattern = [] {
        QList<OwnEngineLabel> labels = ownEngineLabels();
        std::stable_sort(labels.begin(), labels.end(), [](const OwnEngineLabel &a, const OwnEngineLabel &b) {
            return a.label.size() > b.label.size();
        });
        QStringList parts;
        for (const OwnEngineLabel &entry : std::as_const(labels))
            parts.append(QRegularExpression::escape(entry.label));
        return QRegularExpression(parts.join(u'|'));
    }();
    QString out;
    qsizetype last = 0;
    auto it = pattern.globalMatch(value);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(value).mid(last, match.capturedStart() - last);
        const QString label = match.captured();
        for (const OwnEngineLabel &entry : ownEngineLabels()) {
            if (entry.label == label) {
                out += entry.placeholder;
                break;
            }
        }
        last = match.capturedEnd();
    }
    out += QStringView(value).mid(last);
    return out;
}

QString ownEngineFileName(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (c == u' ')
            out += u'_';
        else if (QStringView(u"/\\~|*\"'").contains(c) || c.category() == QChar::Other_Control)
            continue;
        else
            out += c;
    }
    if (out.isEmpty() || out.startsWith(u'.'))
        return QString();
    return out;
}

bool isValidOwnEngineAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > OwnEngineMaxAddressLength)
        return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

QStringList buildOwnEngineTemplate(const QString &address, const QStringList &rules)
{
    QStringList lines { u"[URL]"_s, address, QString(), u"[FELDER]"_s };
    for (const QString &rule : rules) {
        const QString trimmed = rule.trimmed();
        const qsizetype bar = trimmed.indexOf(u'|');
        if (bar < 0) {
            lines.append(trimmed);
            continue;
        }
        lines.append(trimmed.left(bar + 1) + ownEngineLabelsToPlaceholders(trimmed.mid(bar + 1)));
    }
    return lines;
}

QByteArray ownEngineUploadBody(const QString &name, const QString &address, const QStringList &lines)
{
    QString content = u"|"_s;
    for (const QString &line : lines)
        content += line + u'|';
    return "name=" + QUrl::toPercentEncoding(name) + "&url=" + QUrl::toPercentEncoding(address)
        + "&inhalt=" + QUrl::toPercentEncoding(content);
}

OwnEngineStore::OwnEngineStore(const DataPaths &paths)
    : m_paths(paths)
{ }

QString OwnEngineStore::folder() const
{
    return m_paths.program(u"OwnProjects/"_s);
}

QStringList OwnEngineStore::names() const
{
    QStringList names;
    const QFileInfoList entries = QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // The extension is matched at the end, as the semi-automatic list matches it, so
        // "x.hamburg.ham" is the engine "x.hamburg".
        const QString fileName = entry.fileName();
        if (fileName.size() > 4 && fileName.endsWith(u".ham"_s, Qt::CaseInsensitive))
            names.append(fileName.chopped(4));
    }
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

QString OwnEngineStore::path(const QString &fileName) const
{
    const QString exact = folder() + fileName + u".ham"_s;
    if (QFileInfo::exists(exact))
        return exact;
    // A file written by hand as "X.HAM" is listed too, so it must be found for deleting.
    const QStringList entries = QDir(folder()).entryList({ fileName + u".ham"_s }, QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.chopped(4) == fileName)
            return folder() + entry;
    }
    return exact;
}

bool OwnEngineStore::exists(const QString &fileName) const
{
    return QFileInfo::exists(path(fileName));
}

bool OwnEngineStore::save(const QString &fileName, const QStringList &lines, QString *error) const
{
    if (ownEngineFileName(fileName) != fileName) {
        if (error)
            *error = u"Der Name ist als Dateiname nicht zulässig."_s;
        return false;
    }
    if (!QDir().mkpath(folder())) {
        if (error)
            *error = u"Der Ordner "_s + QDir::toNativeSeparators(folder()) + u" konnte nicht angelegt werden."_s;
        return false;
    }
    QString reason;
    if (!writeLineFile(path(fileName), lines, &reason)) {
        if (error)
            *error = u"Die Datei "_s + QDir::toNativeSeparators(path(fileName))
                + u" konnte nicht geschrieben werden: "_s + reason;
        return false;
    }
    return true;
}

bool OwnEngineStore::remove(const QString &fileName, QString *error) const
{
    QFile file(path(fileName));
    if (fileName.isEmpty() || !file.exists()) {
        if (error)
            *error = u"Die Datei "_s + QDir::toNativeSeparators(path(fileName)) + u" ist nicht vorhanden."_s;
        return false;
    }
    if (!file.remove()) {
        if (error)
            *error = u"Die Datei "_s + QDir::toNativeSeparators(path(fileName)) + u" konnte nicht gelöscht werden: "_s
                + file.errorString();
        return false;
    }
    return true;
}
