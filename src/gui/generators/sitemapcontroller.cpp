#include "sitemapcontroller.h"

#include "core/text/inifile.h"

#include <QAction>

using namespace Qt::StringLiterals;

SitemapController::SitemapController(
    QAction *command, SitemapFormContext context, const QString &programFolder, QWidget *window)
    : QObject(window)
    , m_context(std::move(context))
    , m_window(window)
{
    const IniFile config(programFolder + u"sitemap.ini"_s);
    m_context.infoAddress = config.readString(u"SETTINGS"_s, u"InfoAddress"_s).trimmed();
    m_context.pingAddress = config.readString(u"SETTINGS"_s, u"PingAddress"_s).trimmed();
    if (command) {
        command->setEnabled(true);
        connect(command, &QAction::triggered, this, &SitemapController::open);
    }
}

TSitemapForm *SitemapController::form()
{
    if (!m_form)
        m_form = new TSitemapForm(m_context, m_window);
    return m_form;
}

void SitemapController::open()
{
    if (m_context.connectionGate && !m_context.connectionGate())
        return;
    TSitemapForm *sitemap = form();
    sitemap->prepareShow();
    sitemap->exec();
}
