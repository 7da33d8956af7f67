#pragma once

#include <QDate>
#include <QString>

/// The record of the last confirmed semi-automatic submission of one page to one engine: a
/// file "<page key>_<engine name>.smd" in the project's folder whose first line holds the
/// date ("dd.mm.yyyy").
///
/// Writing and reading compute the file name with the same function, so a record is always
/// found again. The key is the address without "http://" and with "/" turned into "_" (the
/// form the records have always had); whatever could make two different addresses, or an
/// address and an engine, end in the same name is escaped: "%" and "_" themselves, the
/// characters no file name may hold, and the "https://" scheme (marked "%S"), which keeps its own
/// records.
/// Names too long for the file system are shortened and end in a hash of the full name.
namespace SemiAutoRecords {

/// The page key of an address.
QString pageKey(const QString &address);
/// The file name (without folder) of the record of one page and engine.
QString fileName(const QString &address, const QString &engine);
/// projectFolder ends in "/".
QString filePath(const QString &projectFolder, const QString &address, const QString &engine);

/// The trimmed first line of the record; empty when there is none.
QString readDateText(const QString &projectFolder, const QString &address, const QString &engine);
/// The record's date; invalid when there is none or it is not a date.
QDate readDate(const QString &projectFolder, const QString &address, const QString &engine);
/// Writes the date as the record's only line. False with the reason when it failed.
bool writeDate(const QString &projectFolder,
    const QString &address,
    const QString &engine,
    const QDate &date,
    QString *error = nullptr);

/// "dd.MM.yyyy"
QString formatDate(const QDate &date);
QDate parseDate(const QString &text);

} // namespace SemiAutoRecords
