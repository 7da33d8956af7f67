#include "windowposition.h"

#include "core/text/inifile.h"

using namespace Qt::StringLiterals;

WindowPositionStore::WindowPositionStore(const QString &filePath)
    : m_filePath(filePath)
{ }

QString WindowPositionStore::keyName(const QString &application, const QString &window, const QSize &screen)
{
    return u"Software\\Veltane\\WindowPos\\"_s + application + u'\\' + window + u'\\' + QString::number(screen.width())
        + u'X' + QString::number(screen.height());
}

std::optional<WindowPlacement> WindowPositionStore::load(
    const QString &application, const QString &window, const QSize &screen, const WindowPlacement &current) const
{
    const IniFile ini(m_filePath);
    const QString key = keyName(application, window, screen);
    if (!ini.hasSection(key))
        return std::nullopt;
    WindowPlacement placement;
    const QRect &now = current.normal;
    const int top = ini.readInteger(key, u"Top"_s, 0);
    const int left = ini.readInteger(key, u"Left"_s, now.left());
    const int right = ini.readInteger(key, u"Right"_s, now.left() + now.width());
    const int bottom = ini.readInteger(key, u"Bottom"_s, now.top() + now.height());
    // Edges that cross (a hand-edited or half-written key) would give a window of no size,
    // which cannot be grabbed again; such a rectangle keeps the current size.
    const int width = right > left ? right - left : now.width();
    const int height = bottom > top ? bottom - top : now.height();
    placement.normal = QRect(QPoint(left, top), QSize(width, height));
    placement.state = ini.readInteger(key, u"FormState"_s, current.state);
    return placement;
}

bool WindowPositionStore::save(const QString &application,
    const QString &window,
    const QSize &screen,
    const WindowPlacement &placement,
    QString *error) const
{
    IniFile ini(m_filePath);
    const QString key = keyName(application, window, screen);
    const QRect &r = placement.normal;
    ini.writeInteger(key, u"FormState"_s, placement.state);
    ini.writeInteger(key, u"Top"_s, r.top());
    ini.writeInteger(key, u"Left"_s, r.left());
    ini.writeInteger(key, u"Right"_s, r.left() + r.width());
    ini.writeInteger(key, u"Bottom"_s, r.top() + r.height());
    return ini.saveAs(m_filePath, error);
}

QRect WindowPositionStore::fitToScreen(const QRect &rect, const QRect &screen)
{
    QRect r = rect;
    r.setWidth(qMin(r.width(), screen.width()));
    r.setHeight(qMin(r.height(), screen.height()));
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    if (r.left() + r.width() > screen.left() + screen.width())
        r.moveLeft(screen.left() + screen.width() - r.width());
    if (r.top() + r.height() > screen.top() + screen.height())
        r.moveTop(screen.top() + screen.height() - r.height());
    return r;
}
