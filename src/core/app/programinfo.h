#pragma once

#include <QString>

/// The product name shown in captions, message boxes, log entries and report footers.
QString programTitle();
/// The short build label shown after the title ("Quorbit - Pro : Shop", " Quorbit Pro closed").
QString productLabel();

/// The version text: the first line of "ver.ini" with every "Version " removed (any case).
/// Empty when the file is missing or empty.
QString readVersionText(const QString &verIniPath);

/// The main window caption: the title alone when no project is open, otherwise
/// title + " - " + label + " : " + project name.
QString mainWindowCaption(bool projectOpen, const QString &projectName);
