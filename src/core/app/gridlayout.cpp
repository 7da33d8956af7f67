#include "gridlayout.h"

#include "core/text/linefile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGridLayout, "quorbit.app.gridlayout")

using namespace Qt::StringLiterals;

namespace {

QString commonSection(const QString &name)
{
    return u"Common"_s + name;
}
QString sortKindSection(const QString &name)
{
    return u"Columns Sort Kind"_s + name;
}
QString visibleSection(const QString &name)
{
    return u"Visible Columns"_s + name;
}
QString sortedSection(const QString &name)
{
    return u"Sorted"_s + name;
}
QString positionsSection(const QString &name)
{
    return u"Positions"_s + name;
}
QString sizesSection(const QString &name)
{
    return u"Columns Sizes"_s + name;
}
QString columnKey(int column)
{
    return u"Column"_s + QString::number(column);
}

std::optional<int> readNumber(const IniFile &ini, const QString &section, const QString &key)
{
    if (!ini.hasKey(section, key))
        return std::nullopt;
    bool ok = false;
    const int value = ini.readString(section, key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Written as "1"/"0" like every Boolean of our INI files; "True"/"False" are read as well.
std::optional<bool> readFlag(const IniFile &ini, const QString &section, const QString &key)
{
    if (!ini.hasKey(section, key))
        return std::nullopt;
    const QString value = ini.readString(section, key);
    if (value.compare(u"True"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"False"_s, Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<bool>(number != 0) : std::nullopt;
}

// INI text has only blank lines, comments, "[section]" headers and "key=value" lines. Anything
// else (a NUL byte, a line cut off in the middle) means the file is not what we wrote.
bool looksLikeIniText(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return false;
    const QStringList lines = splitCp1252Lines(bytes);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') ? !line.endsWith(u']') : !line.contains(u'='))
            return false;
    }
    return true;
}

} // namespace

QList<int> GridLayout::displayOrder(const QList<int> &current) const
{
    const int count = columnCount();
    QList<int> order(current);
    if (order.size() != count)
        return order;
    // Place of each column: the saved position, clamped, or where it stands now.
    QList<int> place(count);
    for (int visual = 0; visual < count; ++visual) {
        const int logical = current.at(visual);
        if (logical < 0 || logical >= count)
            return current;
        const std::optional<int> &saved = columns.at(logical).position;
        place[logical] = saved ? std::clamp(*saved, 0, count - 1) : visual;
    }
    std::stable_sort(order.begin(), order.end(), [&place](int a, int b) { return place.at(a) < place.at(b); });
    return order;
}

GridLayoutFile::GridLayoutFile(const QString &path)
    : m_path(path)
{
    QFile file(path);
    m_exists = file.exists();
    if (!m_exists)
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_damaged = true;
        qCWarning(lcGridLayout) << "layout file not readable:" << path << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (!looksLikeIniText(bytes)) {
        m_damaged = true;
        qCWarning(lcGridLayout) << "layout file damaged, grids keep their designed columns:" << path;
        return;
    }
    m_ini.parse(bytes);
}

std::optional<GridLayout> GridLayoutFile::read(const QString &name, int columnCount) const
{
    if (!m_exists || m_damaged || columnCount <= 0)
        return std::nullopt;
    const std::optional<int> saved = readNumber(m_ini, commonSection(name), u"ColumnsCount"_s);
    if (!saved || *saved != columnCount)
        return std::nullopt;
    GridLayout layout;
    layout.columns.resize(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        const QString key = columnKey(c);
        GridColumnLayout &column = layout.columns[c];
        column.width = readNumber(m_ini, sizesSection(name), key);
        column.position = readNumber(m_ini, positionsSection(name), key);
        column.visible = readFlag(m_ini, visibleSection(name), key);
        column.sorted = readFlag(m_ini, sortedSection(name), key);
        if (m_ini.hasKey(sortKindSection(name), key)) {
            const QString kind = m_ini.readString(sortKindSection(name), key);
            if (kind.compare(u"Descending"_s, Qt::CaseInsensitive) == 0)
                column.descending = true;
            else if (kind.compare(u"Ascending"_s, Qt::CaseInsensitive) == 0)
                column.descending = false;
        }
    }
    return layout;
}

void GridLayoutFile::write(const QString &name, const GridLayout &layout)
{
    for (const QString &section : { commonSection(name),
             sortKindSection(name),
             visibleSection(name),
             sortedSection(name),
             positionsSection(name),
             sizesSection(name) })
        m_ini.eraseSection(section);
    m_ini.writeInteger(commonSection(name), u"ColumnsCount"_s, layout.columnCount());
    for (int c = 0; c < layout.columnCount(); ++c) {
        const GridColumnLayout &column = layout.columns.at(c);
        const QString key = columnKey(c);
        m_ini.writeString(
            sortKindSection(name), key, column.descending.value_or(false) ? u"Descending"_s : u"Ascending"_s);
        m_ini.writeBool(visibleSection(name), key, column.visible.value_or(true));
        m_ini.writeBool(sortedSection(name), key, column.sorted.value_or(false));
        m_ini.writeInteger(positionsSection(name), key, column.position.value_or(c));
        if (column.width)
            m_ini.writeInteger(sizesSection(name), key, *column.width);
    }
}

bool GridLayoutFile::save(QString *error)
{
    if (!m_ini.saveAs(m_path, error))
        return false;
    m_exists = true;
    m_damaged = false;
    return true;
}
