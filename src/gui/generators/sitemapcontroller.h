#pragma once

#include "gui/generators/sitemapform.h"

#include <QObject>
#include <QPointer>

class QAction;
class TMainForm;
class Workspace;

/// Binds the command "Sitemap Generator" to the sitemap window: asks the connection check,
/// then shows the window modally. The window is created once, on first use.
class SitemapController final : public QObject
{
    Q_OBJECT

public:
    /// `command` is the ribbon's "Sitemap Generator"; it is enabled here. The info and ping
    /// addresses come from "sitemap.ini" in the program folder.
    SitemapController(QAction *command, SitemapFormContext context, const QString &programFolder, QWidget *window);
    /// On the workspace: its folders, the open project's pages, the activity log, the
    /// connection question of the window and HttpScan1's proxy; bound to the window's
    /// "Sitemap Generator".
    static SitemapController *install(Workspace *workspace, TMainForm *form);

    TSitemapForm *form();

private:
    void open();

    SitemapFormContext m_context;
    QWidget *m_window;
    QPointer<TSitemapForm> m_form;
};
