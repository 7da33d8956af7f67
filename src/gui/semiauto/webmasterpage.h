#pragma once

#include "core/semiauto/webmastertools.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QWidget>

#include <functional>

class CheckGridView;
class QLabel;
class QLineEdit;
class QPushButton;

/// The page grid of the tab "Google": "Auswahl:", "Seiten-URL:", "Letzte Anmeldung:".
class WebmasterGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit WebmasterGridModel(WebmasterGrid *grid, QObject *parent = nullptr);

    void setClock(std::function<QDate()> today) { m_today = std::move(today); }
    void setInterval(int days);
    void reset();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void checkToggled(int row);

private:
    WebmasterGrid *m_grid;
    std::function<QDate()> m_today = [] { return QDate::currentDate(); };
    int m_interval = 90;
};

/// The content of the tab "Google": account fields, commands, the four links and the grid.
/// It shows what it is given; what the commands do is the binder's.
class WebmasterPage final : public QWidget
{
    Q_OBJECT

public:
    enum class Link { PageSpeed, SignUp, ManualLogin, MobileTest };

    explicit WebmasterPage(WebmasterGrid *grid, QWidget *parent = nullptr);

    WebmasterGridModel *model() const { return m_model; }
    CheckGridView *grid() const { return m_view; }
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLabel *keyringNote() const { return m_keyringNote; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *reportButton() const { return m_report; }
    QPushButton *linkButton(Link link) const;

    /// The grid's rows again; each row selected as its check box says.
    void showGrid();
    /// Every row's selection follows its check box.
    void selectChecked();
    /// The rows selected in the view, in order.
    QList<int> selectedRows() const;

Q_SIGNALS:
    void startRequested(int row);
    void testRequested();
    void reportRequested();
    void linkRequested(WebmasterPage::Link link);
    /// The user ticked or unticked a row (click, space, check box).
    void gridChanged();
    /// The account fields were edited and left.
    void accountEdited();

private:
    WebmasterGrid *m_grid;
    WebmasterGridModel *m_model = nullptr;
    CheckGridView *m_view = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_keyringNote = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_report = nullptr;
    QList<QPushButton *> m_links;
    bool m_syncing = false;
};
