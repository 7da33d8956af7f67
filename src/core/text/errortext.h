#pragma once

#include <QFileDevice>
#include <QString>

// Libraries explain their failures in English. Whatever reaches a message is said in German
// through these tables; the library's own text goes to the log for support.

/// The German reason for a libzip error code (ZIP_ER_…).
QString zipErrorReason(int zipErrorCode);

/// The German reason for a failed file operation.
QString fileErrorReason(QFileDevice::FileError error);
