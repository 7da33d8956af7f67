#pragma once

#include <QString>
#include <QUrl>

/// What "open this address with the shell" may open: the text as a web address (http, https,
/// ftp, mailto) or a local document (a "file:" address or a plain path). Double quotes and
/// blanks around the text are dropped (callers quote addresses the way the shell wants).
/// Programs are never opened this way: a local file that is executable, or a ".desktop"
/// launcher, and every other scheme give an invalid QUrl.
QUrl urlForOpenAddress(const QString &text);
