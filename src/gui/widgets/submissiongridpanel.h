#pragma once

#include <QWidget>

class CheckGridView;
class QLineEdit;
class RecordSet;
class RecordSetModel;

/// The submission grid of page 3 (`AnmeldeSeitenCheckGrid`: check box = selected for the
/// next submission, "Letzte Anmeldung", "Projektname") with the search term `SearchEdit`
/// of "Filter anwenden" above it.
class SubmissionGridPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit SubmissionGridPanel(RecordSet *records, QWidget *parent = nullptr);

    CheckGridView *grid() const { return m_grid; }
    RecordSetModel *model() const { return m_model; }
    QLineEdit *searchEdit() const { return m_search; }

private:
    RecordSetModel *m_model;
    QLineEdit *m_search;
    CheckGridView *m_grid;
};
