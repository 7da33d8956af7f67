#pragma once

#include <QString>

/// A new IndexNow key: 32 hexadecimal characters (128 bits) from the system's secure random
/// source.
QString generateIndexNowKey();

/// True for a key the IndexNow protocol accepts: 8 to 128 characters, each a letter a-z or
/// A-Z, a digit or "-".
bool isValidIndexNowKey(const QString &key);

/// What is wrong with a typed key, in German, for the contact page and the save command;
/// empty for a valid key and for no key (a project without a key simply sends no IndexNow
/// requests).
QString indexNowKeyProblem(const QString &key);
