#include "semiautorecords.h"

#include "core/text/linefile.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace {

// Most file systems allow 255 bytes per name; the rest is room for the extension.
constexpr qsizetype kMaxNameBytes = 240;
constexpr qsizetype kKeptChars = 160;

bool needsEscape(char16_t c)
{
    switch (c) {
    case u'%':
    case u'_':
    case u'\\':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return c < 0x20 || c == 0x7f;
    }
}

QString escapePart(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (!needsEscape(ch.unicode())) {
            out += ch;
            continue;
        }
        out += u'%';
        out += QString::number(ch.unicode(), 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

} // namespace

namespace SemiAutoRecords {

QString pageKey(const QString &address)
{
    QString rest = address.trimmed();
    QString prefix;
    if (rest.startsWith(u"http://"_s, Qt::CaseInsensitive)) {
        rest = rest.mid(7);
    } else if (rest.startsWith(u"https://"_s, Qt::CaseInsensitive)) {
        // A secure address is another page than the plain one and keeps its own record.
        rest = rest.mid(8);
        // "%S" cannot come out of the escaping, so no plain address gets this key.
        prefix = u"%S"_s;
    }
    QString key = prefix + escapePart(rest);
    key.replace(u'/', u'_');
    return key;
}

QString fileName(const QString &address, const QString &engine)
{
    QString name = pageKey(address) + u'_' + escapePart(engine);
    if (name.toUtf8().size() > kMaxNameBytes) {
        const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
        // "%H" cannot come out of the escaping, so a shortened name never equals a full one.
        name = name.left(kKeptChars) + u"%H"_s + QString::fromLatin1(hash);
        while (name.toUtf8().size() > kMaxNameBytes)
            name.remove(kKeptChars / 2, 1);
    }
    return name + u".smd"_s;
}

QString filePath(const QString &projectFolder, const QString &address, const QString &engine)
{
    return projectFolder + fileName(address, engine);
}

QString readDateText(const QString &projectFolder, const QString &address, const QString &engine)
{
    bool ok = false;
    const QStringList lines = readLineFile(filePath(projectFolder, address, engine), &ok);
    if (!ok || lines.isEmpty())
        return {};
    return lines.constFirst().trimmed();
}

QDate readDate(const QString &projectFolder, const QString &address, const QString &engine)
{
    return parseDate(readDateText(projectFolder, address, engine));
}

bool writeDate(
    const QString &projectFolder, const QString &address, const QString &engine, const QDate &date, QString *error)
{
    return writeLineFile(filePath(projectFolder, address, engine), { formatDate(date) }, error, FileAccess::OwnerOnly);
}

QString formatDate(const QDate &date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

QDate parseDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), u"dd.MM.yyyy"_s);
}

} // namespace SemiAutoRecords
