/*
 * A dialog that lists the store's projects as folder and name rows and works in two modes: Open
 * picks one row, and Delete lets the user pick several. The caller calls setMode before exec and
 * reads selectedProjects once the dialog is accepted. On each showing, showEvent refills the list
 * from the store, restores the saved column layout and empties the search field. Key presses in
 * the list pass through eventFilter first: Return accepts in Open mode, Ctrl+A selects every row,
 * and other text goes to the type-ahead.
 */
#include "openform.h"

#include "core/app/typeahead.h"
#include "gui/app/gradient.h"
#include "gui/app/gridlayouts.h"
#include "gui/app/messagebox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TOpenForm::TOpenForm(const ProjectStore &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_typeAhead(new TypeAhead(this))
{
    setObjectName(u"OpenForm"_s);
    setWindowTitle(u"Auswahl"_s);
    applyGradientBackground(this);
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"NextGrid1"_s);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ u"Nummer:"_s, u"Projektname:"_s });
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    // Installing the filter lets eventFilter see the list's key presses before the list's own
    // handling does.
    m_list->installEventFilter(this);
    // A double click accepts only in Open mode. In Delete mode it does nothing beyond the list's
    // own selection handling.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_mode == Mode::Open)
            accept();
    });

    m_searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    m_searchEdit = new QLineEdit(m_searchRow);
    m_searchEdit->setObjectName(u"SearchEdit"_s);
    auto *searchButton = new QPushButton(u"Suche"_s, m_searchRow);
    // With auto-default off, none of the dialog's buttons becomes the default, so Return presses
    // no button. Return reaches search through returnPressed and the list's Return goes through
    // eventFilter.
    searchButton->setAutoDefault(false);
    searchLayout->addWidget(m_searchEdit);
    searchLayout->addWidget(searchButton);
    connect(searchButton, &QPushButton::clicked, this, [this] { search(m_searchEdit->text()); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { search(m_searchEdit->text()); });
    // The search row is hidden in Delete mode, so the shortcut only moves focus while searching is
    // possible.
    auto *focusSearch = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(focusSearch, &QShortcut::activated, this, [this] {
        if (m_mode == Mode::Open)
            m_searchEdit->setFocus();
    });

    auto *buttons = new QHBoxLayout;
    m_action = new QPushButton(this);
    m_action->setAutoDefault(false);
    auto *cancel = new QPushButton(u"Abbrechen"_s, this);
    cancel->setAutoDefault(false);
    connect(m_action, &QPushButton::clicked, this, &TOpenForm::accept);
    connect(cancel, &QPushButton::clicked, this, &TOpenForm::reject);
    buttons->addStretch();
    buttons->addWidget(m_action);
    buttons->addWidget(cancel);

    layout->addWidget(m_heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_searchRow);
    layout->addLayout(buttons);
    resize(285, 363);
    // The heading and the action button have no text until this first setMode call.
    setMode(Mode::Open);
}

void TOpenForm::setMode(Mode mode)
{
    m_mode = mode;
    const bool open = mode == Mode::Open;
    m_heading->setText(open ? u"Projekt öffnen"_s : u"Projekt löschen (Mehrfachselektion mit Strg)"_s);
    m_action->setText(open ? u"Öffnen"_s : u"Löschen"_s);
    m_list->setSelectionMode(open ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    m_searchRow->setVisible(open);
}

void TOpenForm::rebuild()
{
    m_list->clear();
    const QList<ProjectEntry> projects = m_store.projects();
    for (const ProjectEntry &p : projects)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList { p.folder, p.name }));
    // The folder column is sized to its widest number, and the name column takes the remaining
    // width because the last section stretches.
    m_list->resizeColumnToContents(0);
}

// Builds entries back from the shown texts, with column 0 as the folder and column 1 as the name.
// Rows come in list order, not in the order they were clicked. The result is empty when nothing is
// selected.
QList<ProjectEntry> TOpenForm::selectedProjects() const
{
    QList<ProjectEntry> selected;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->isSelected())
            selected.append(ProjectEntry { item->text(0), item->text(1) });
    }
    return selected;
}

bool TOpenForm::search(const QString &text)
{
    // The old selection is dropped even when the search then finds nothing.
    m_list->clearSelection();
    // Upper-casing both sides makes the match ignore case: "bau" finds "Neubau". An empty needle
    // is contained in every name, so it selects the first row.
    const QString needle = text.toUpper();
    bool found = false;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->text(1).toUpper().contains(needle)) {
            item->setSelected(true);
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
            found = true;
            break;
        }
    }
    if (!found)
        MessageBox::warning(this, u"Fehler"_s, u"Es wurde kein Suchtreffer erzielt!"_s);
    // Focus returns to the list so that a following Return opens the hit.
    m_list->setFocus();
    return found;
}

void TOpenForm::selectTypedProject()
{
    QStringList names;
    // The names are collected in row order, so the index firstMatch returns is also the top-level
    // item index.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        names.append(m_list->topLevelItem(i)->text(1));
    const int row = TypeAhead::firstMatch(names, m_typeAhead->prefix());
    // Without a match the list stays as it is: in delete mode the rows chosen so far would
    // otherwise be lost to a slip of the finger.
    if (row < 0)
        return;
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    // ClearAndSelect replaces the whole selection with this one row, in Delete mode as well.
    m_list->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollToItem(item);
}

void TOpenForm::accept()
{
    // Every accepting path comes here, including the action button, a double click and Return, so
    // none of them can close the dialog with no row chosen.
    if (selectedProjects().isEmpty()) {
        MessageBox::warning(this, u"Fehler"_s, u"Bitte treffen Sie zuerst eine Auswahl!"_s);
        return;
    }
    QDialog::accept();
}

void TOpenForm::showEvent(QShowEvent *event)
{
    // Because rebuild clears the list, any selection from an earlier showing is gone.
    rebuild();
    if (m_layouts)
        m_layouts->restore(m_list->header(), u"OpenForm.NextGrid1"_s);
    m_searchEdit->clear();
    m_list->setFocus();
    QDialog::showEvent(event);
}

bool TOpenForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_mode == Mode::Open) {
                accept();
                return true;
            }
            // In Delete mode Return is not used to accept, and the key goes on to the list's
            // normal handling.
            return QDialog::eventFilter(watched, event);
        }
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_A) {
                m_list->selectAll();
                return true;
            }
            // Other Ctrl combinations are kept away from the type-ahead and passed on unchanged.
            return QDialog::eventFilter(watched, event);
        }
        // The list's own keyboard search would look at the folder numbers in the first column.
        if (m_typeAhead->type(key->text())) {
            selectTypedProject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
