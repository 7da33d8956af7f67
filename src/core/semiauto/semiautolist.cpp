#include "semiautolist.h"

#include "semiautorecords.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void SemiAutoList::fill(const DataPaths &paths, const QString &projectFolder, const QString &pageAddress)
{
    m_rows.clear();
    const QList<SemiAutoEngine> engines = listSemiAutoEngines(paths);
    for (const SemiAutoEngine &engine : engines) {
        Row row;
        row.name = engine.name;
        row.kind = engine.kind;
        if (!projectFolder.isEmpty() && !pageAddress.trimmed().isEmpty())
            row.dateText = SemiAutoRecords::readDateText(projectFolder, pageAddress, engine.name);
        m_rows.append(row);
    }
}

void SemiAutoList::setChecked(int index, bool on)
{
    if (index >= 0 && index < rowCount())
        m_rows[index].checked = on;
}

void SemiAutoList::setSelected(int index, bool on)
{
    if (index >= 0 && index < rowCount())
        m_rows[index].selected = on;
}

bool SemiAutoList::anyChecked() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.checked; });
}

void SemiAutoList::applyFilter(const QString &filter)
{
    for (Row &row : m_rows) {
        const QString kind = semiAutoKindText(row.kind);
        bool on = false;
        if (filter == u"alle"_s)
            on = true;
        else if (filter == u"reverse"_s)
            on = !row.checked;
        else if (filter == u"nicht"_s)
            on = !kind.contains(u"eigene"_s);
        else if (filter == u"nurangemeldete"_s)
            on = !row.dateText.isEmpty();
        else if (filter == u"nichtangemeldete"_s)
            on = row.dateText.isEmpty();
        else
            on = kind.contains(filter);
        row.checked = on;
        row.selected = on;
    }
}

void SemiAutoList::clearMarks()
{
    for (Row &row : m_rows) {
        row.checked = false;
        row.selected = false;
    }
}

QList<int> SemiAutoList::rowsToSubmit() const
{
    QList<int> result;
    for (int i = 0; i < rowCount(); ++i) {
        if (m_rows.at(i).checked || m_rows.at(i).selected)
            result.append(i);
    }
    return result;
}

int SemiAutoList::lastRowNamed(const QString &name) const
{
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (m_rows.at(i).name == name)
            return i;
    }
    return -1;
}

SemiAutoList::DateState SemiAutoList::dateState(const QString &dateText, const QDate &today, int interval)
{
    if (dateText.trimmed().isEmpty())
        return DateState::None;
    const QDate date = SemiAutoRecords::parseDate(dateText);
    // A line that is no date counts as long ago: better offered again than hidden.
    if (!date.isValid() || date.daysTo(today) > interval)
        return DateState::Due;
    return DateState::Recent;
}

QString SemiAutoList::dateHint(const QString &dateText, const QDate &today, int interval)
{
    switch (dateState(dateText, today, interval)) {
    case DateState::None:
        return u"noch nicht angemeldet!"_s;
    case DateState::Due:
        return u"Wurde seit mehr als "_s + QString::number(interval) + u" Tagen nicht mehr angemeldet"_s;
    case DateState::Recent:
        break;
    }
    return u"Wurde am "_s + dateText.trimmed() + u" angemeldet"_s;
}
