#pragma once

#include <QWidget>

class CheckGridView;
class EngineCatalog;
class EngineGridModel;
class QComboBox;

/// Page 2 ("3. Schritt: Suchmaschinen "): the automatic engine list `SuchmaschinenCheckGrid`
/// and the hidden engine chooser whose entry is the current engine of the record set.
class EnginesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit EnginesPage(EngineCatalog *catalog, QWidget *parent = nullptr);

    CheckGridView *grid() const { return m_grid; }
    QComboBox *engineChooser() const { return m_chooser; }

private:
    EngineCatalog *m_catalog;
    EngineGridModel *m_model;
    CheckGridView *m_grid;
    QComboBox *m_chooser;
};
