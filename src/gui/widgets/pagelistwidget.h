#pragma once

#include <QWidget>

#include <functional>

class CheckGridView;
class QLabel;
class RecordSet;
class RecordSetModel;

/// The project's page list on page 0 (`ProjectCheckGrid1`): one row per page, the check box
/// marks pages for "&lösche\r\nmarkierte"; a double click opens the page.
class PageListWidget final : public QWidget
{
    Q_OBJECT

public:
    using Opener = std::function<bool(const QString &text)>;

    explicit PageListWidget(RecordSet *records, QWidget *parent = nullptr);

    CheckGridView *grid() const { return m_grid; }
    RecordSetModel *model() const { return m_model; }
    /// "Internetseiten zum Anmelden im Projekt: " + name
    void setLabelText(const QString &text);
    QString labelText() const;
    /// Replaces OpenAddress (tests).
    void setOpener(Opener opener) { m_open = std::move(opener); }

private:
    RecordSet *m_records;
    RecordSetModel *m_model;
    QLabel *m_label;
    CheckGridView *m_grid;
    Opener m_open;
};
