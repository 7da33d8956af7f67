#include "errortext.h"

#include <zip.h>

using namespace Qt::StringLiterals;

QString zipErrorReason(int zipErrorCode)
{
    switch (zipErrorCode) {
    case ZIP_ER_OK:
        return u"kein Fehler"_s;
    case ZIP_ER_NOZIP:
        return u"keine ZIP-Datei"_s;
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ZLIB:
    case ZIP_ER_MULTIDISK:
        return u"die Datei ist beschädigt oder unvollständig"_s;
    case ZIP_ER_NOENT:
        return u"die Datei wurde nicht gefunden"_s;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return u"die Datei kann nicht gelesen werden"_s;
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE:
        return u"die Datei kann nicht geschrieben werden"_s;
    case ZIP_ER_EXISTS:
        return u"die Datei ist bereits vorhanden"_s;
    case ZIP_ER_MEMORY:
        return u"nicht genügend Arbeitsspeicher"_s;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return u"die Datei ist verschlüsselt"_s;
    case ZIP_ER_RDONLY:
        return u"die Datei ist schreibgeschützt"_s;
    default:
        return u"unbekannter Fehler der ZIP-Verarbeitung (Nr. %1)"_s.arg(zipErrorCode);
    }
}

QString fileErrorReason(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError:
        return u"kein Fehler"_s;
    case QFileDevice::ReadError:
        return u"die Datei kann nicht gelesen werden"_s;
    case QFileDevice::WriteError:
        return u"die Datei kann nicht geschrieben werden (Datenträger voll oder schreibgeschützt?)"_s;
    case QFileDevice::OpenError:
        return u"die Datei kann nicht geöffnet werden"_s;
    case QFileDevice::PermissionsError:
        return u"keine Berechtigung"_s;
    case QFileDevice::ResourceError:
        return u"nicht genügend Speicherplatz oder Systemressourcen"_s;
    case QFileDevice::AbortError:
        return u"der Vorgang wurde abgebrochen"_s;
    case QFileDevice::TimeOutError:
        return u"Zeitüberschreitung"_s;
    case QFileDevice::RemoveError:
        return u"die Datei kann nicht gelöscht werden"_s;
    case QFileDevice::RenameError:
        return u"die Datei kann nicht umbenannt werden"_s;
    case QFileDevice::PositionError:
    case QFileDevice::ResizeError:
    case QFileDevice::CopyError:
    case QFileDevice::FatalError:
    case QFileDevice::UnspecifiedError:
        break;
    }
    return u"unbekannter Dateifehler"_s;
}
