#pragma once

#include "core/semiauto/semiautolist.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QWidget>

#include <functional>

class CheckGridView;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

/// The grid model of the semi-automatic list: "Auswahl", "Bezeichnung", "Art",
/// "Letzte Anmeldung", with the date cell's hint and colour.
class SemiAutoGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SemiAutoGridModel(SemiAutoList *list, QObject *parent = nullptr);

    /// The date column's rules use today and the re-submission interval.
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }
    void setInterval(int days);
    /// The list was rebuilt or its marks changed.
    void reset();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    SemiAutoList *m_list;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    int m_interval = 90;
};

/// The content of the page "halbaut. Anmeldung ": the page chooser, the marking menu
/// ("Diverse Markierungen"), "Anmeldung starten" and the engine grid. It shows the list it
/// is given; what a start does is the binder's.
class SemiAutoPage final : public QWidget
{
    Q_OBJECT

public:
    explicit SemiAutoPage(SemiAutoList *list, QWidget *parent = nullptr);

    SemiAutoGridModel *model() const { return m_model; }
    CheckGridView *grid() const { return m_grid; }
    QComboBox *pageCombo() const { return m_pageCombo; }
    QPushButton *startButton() const { return m_startButton; }
    /// "Gesamtbericht als PDF" and "hinzufügen/verwalten" of the page.
    QPushButton *reportButton() const { return m_reportButton; }
    QPushButton *ownEnginesButton() const { return m_ownEnginesButton; }
    QToolButton *marksButton() const { return m_marksButton; }
    /// The marking menu, shared with the ribbon button "Alle markieren".
    QMenu *marksMenu() const { return m_marksMenu; }

    /// The page addresses (sorted by the caller) with the entry to select (-1: first).
    void setPages(const QStringList &addresses, int index);
    QString currentPageAddress() const;

    /// Shows the list's rows again, ticks and selections as the list holds them.
    void showList();
    /// Copies the view's selection into the list.
    void takeSelection();
    /// Applies a marking filter and shows the marks.
    void applyFilter(const QString &filter);
    /// "Alle unmarkieren": nothing ticked or selected.
    void clearMarks();

Q_SIGNALS:
    void pageChanged(const QString &address);
    /// -1: every ticked or selected row; otherwise the double-clicked row.
    void startRequested(int row);
    /// A marking command ran (the start buttons follow at once).
    void marksApplied();
    void reportRequested();
    void ownEnginesRequested();

private:
    void applySelectionFromList();

    SemiAutoList *m_list;
    SemiAutoGridModel *m_model = nullptr;
    CheckGridView *m_grid = nullptr;
    QComboBox *m_pageCombo = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_reportButton = nullptr;
    QPushButton *m_ownEnginesButton = nullptr;
    QToolButton *m_marksButton = nullptr;
    QMenu *m_marksMenu = nullptr;
    QLabel *m_title = nullptr;
    bool m_syncing = false;
};
