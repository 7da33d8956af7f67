#include "indexnowkey.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

using namespace Qt::StringLiterals;

QString generateIndexNowKey()
{
    std::array<quint32, 4> words {};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toHex());
}

bool isValidIndexNowKey(const QString &key)
{
    if (key.size() < 8 || key.size() > 128)
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

QString indexNowKeyProblem(const QString &key)
{
    if (key.isEmpty() || isValidIndexNowKey(key))
        return QString();
    return u"Der IndexNow-Schlüssel ist ungültig: Er muss 8 bis 128 Zeichen lang sein und darf nur die "
           "Buchstaben a-z und A-Z (ohne Umlaute), die Ziffern 0-9 und den Bindestrich \"-\" enthalten. "
           "Mit diesem Schlüssel werden keine IndexNow-Anmeldungen gesendet."_s;
}
