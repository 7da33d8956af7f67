#pragma once

#include <QList>
#include <QString>

/// One line of the multi-search engine list "OpenEngines.ini": "<query address>|<engine name>".
struct OpenEngine
{
    /// The address with the placeholder KTQKEYWORD where the search term goes.
    QString queryAddress;
    QString name;
    /// The whole line as read (the analyses pick engines by a text the line contains).
    QString line;
};

/// "OpenEngines.ini" in the program folder (ends in "/").
QString openEnginesFile(const QString &programFolder);

/// Reads the engine list (Windows-1252, one engine a line). Lines whose query address is empty
/// after trimming are skipped; both fields are trimmed. A missing file gives an empty list.
QList<OpenEngine> ReadOpenEngines(const QString &path);

/// The query address with its first KTQKEYWORD replaced by the search term, UTF-8
/// percent-encoded (every character outside A–Z, a–z, 0–9, "-", ".", "_", "~"; a blank is
/// "%20"), so "&", "#" or "+" in a term never change the query. An address without the
/// placeholder is used as it is.
QString MultiSearchAddress(const QString &queryAddress, const QString &searchTerm);

/// The query address of the last engine whose line contains `entryName` (both compared in
/// upper case); empty when none does.
QString OpenEngineQueryAddress(const QList<OpenEngine> &engines, const QString &entryName);

/// "<engine name>  Suchbegriff(e): <search term>" (two blanks before "Suchbegriff(e):"), the
/// caption and first status line of a multi-search window.
QString MultiSearchCaption(const QString &engineName, const QString &searchTerm);
