#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <limits>

/// Counts the pages that one of the engines received less than `days` days ago (from noon
/// of the recorded day), reading each engine's record file in the project folder. Lines
/// with "00.00.00" or an unreadable date never count; addresses compare trimmed and
/// without regard to case. Stops counting at `limit` pages.
int countRecentSubmissions(const QString &projectFolder,
    const QStringList &pages,
    const QStringList &engines,
    const QDateTime &now,
    int days,
    int limit = std::numeric_limits<int>::max());

/// The question asked before a run that would submit pages again too soon.
QString resubmissionWarningText(int pageCount, int days);
