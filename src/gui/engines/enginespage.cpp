#include "enginespage.h"

#include "core/engines/enginecatalog.h"
#include "enginegridmodel.h"
#include "gui/widgets/checkgridview.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EnginesPage::EnginesPage(EngineCatalog *catalog, QWidget *parent)
    : QWidget(parent)
    , m_catalog(catalog)
    , m_model(new EngineGridModel(catalog, this))
    , m_grid(new CheckGridView(this))
    , m_chooser(new QComboBox(this))
{
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(u"Vollautomatische Suchmaschinen und Verzeichnisse"_s, this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);

    m_grid->setObjectName(u"SuchmaschinenCheckGrid"_s);
    m_grid->setModel(m_model);
    m_grid->setColumnWidth(EngineGridModel::CheckColumn, 28);
    m_grid->setColumnWidth(EngineGridModel::LocationColumn, 70);
    layout->addWidget(m_grid, 1);

    // The record set follows this chooser; the user never sees it.
    m_chooser->setObjectName(u"EngineChooser"_s);
    m_chooser->hide();
    layout->addWidget(m_chooser);

    connect(m_grid, &CheckGridView::currentRowChanged, catalog, &EngineCatalog::setCurrentRow);
    connect(catalog, &EngineCatalog::listChanged, this, [this] {
        const QSignalBlocker blocker(m_chooser);
        m_chooser->clear();
        m_chooser->addItems(m_catalog->engineNames());
    });
}
