#pragma once

#include <QByteArray>
#include <QString>

/// Turns the bytes of a downloaded page into text: the charset of the Content-Type
/// header, else a byte-order mark or a meta charset in the page, else UTF-8; a page that
/// is not valid UTF-8 after all is read as Windows-1252, so no byte is lost.
QString decodePageBody(const QByteArray &body, const QByteArray &contentType);
