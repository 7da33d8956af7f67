#include "enginecatalog.h"

using namespace Qt::StringLiterals;

EngineCatalog::EngineCatalog(QObject *parent)
    : QObject(parent)
{ }

void EngineCatalog::ListEngines(const QString &templateFolder)
{
    m_rows.clear();
    m_currentRow = -1;
    const QStringList files = engineTemplateFiles(templateFolder);
    for (const QString &file : files) {
        Row row;
        row.name = engineNameFromFileName(file);
        row.group = countryGroupOf(file);
        m_rows.append(row);
    }
    Q_EMIT listChanged();
}

void EngineCatalog::clear()
{
    m_rows.clear();
    m_currentRow = -1;
    Q_EMIT listChanged();
}

QString EngineCatalog::name(int row) const
{
    return row >= 0 && row < count() ? m_rows.at(row).name : QString();
}

CountryGroup EngineCatalog::countryGroup(int row) const
{
    return row >= 0 && row < count() ? m_rows.at(row).group : CountryGroup::Other;
}

bool EngineCatalog::isChecked(int row) const
{
    return row >= 0 && row < count() && m_rows.at(row).checked;
}

void EngineCatalog::setChecked(int row, bool checked)
{
    if (row < 0 || row >= count() || m_rows.at(row).checked == checked)
        return;
    m_rows[row].checked = checked;
    Q_EMIT checkChanged(row);
}

void EngineCatalog::toggle(int row)
{
    if (row >= 0 && row < count())
        setChecked(row, !m_rows.at(row).checked);
}

QStringList EngineCatalog::engineNames() const
{
    QStringList names;
    for (const Row &row : m_rows)
        names.append(row.name);
    return names;
}

QStringList EngineCatalog::checkedEngines() const
{
    QStringList names;
    for (const Row &row : m_rows) {
        if (row.checked)
            names.append(row.name);
    }
    return names;
}

int EngineCatalog::checkedCount() const
{
    return static_cast<int>(checkedEngines().size());
}

void EngineCatalog::setCurrentRow(int row)
{
    m_currentRow = row >= 0 && row < count() ? row : -1;
}

void EngineCatalog::toggleCurrent()
{
    toggle(m_currentRow);
}

void EngineCatalog::markAll()
{
    for (int i = 0; i < count(); ++i)
        setChecked(i, true);
}

void EngineCatalog::unmarkAll()
{
    for (int i = 0; i < count(); ++i)
        setChecked(i, false);
}

int EngineCatalog::markByCountry(CountryGroup group)
{
    int marked = 0;
    for (int i = 0; i < count(); ++i) {
        const bool hit = hasCountryMarker(m_rows.at(i).name, group);
        setChecked(i, hit);
        marked += hit ? 1 : 0;
    }
    return marked;
}
