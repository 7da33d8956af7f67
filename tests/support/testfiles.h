#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/// A loopback port with nobody listening on it: a connection there is refused at once.
quint16 closedPort();

/// Writes the bytes as they stand, creating the folders on the way; a failure fails the
/// running test.
void writeFile(const QString &path, const QByteArray &bytes);

/// Writes the engine template "<folder><engine>.ini" with section "SETTINGS" and the given
/// "Key=Value" lines (Windows-1252, CR LF); a failure fails the running test.
void writeTemplate(const QString &folder, const QString &engine, const QStringList &settings);
