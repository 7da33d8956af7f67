#include "importform.h"

#include "core/app/programinfo.h"
#include "core/projects/backup.h"
#include "core/projects/projectstore.h"
#include "gui/app/gradient.h"
#include "gui/app/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kAllProjects = u"Alle Projekte"_s;

QString defaultChooser(QWidget *parent, bool save, const QString &proposedPath)
{
    const QString filter = u"Quorbit Backup (*.qvb)"_s;
    if (save) {
        return QFileDialog::getSaveFileName(
            parent, QString(), proposedPath, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    }
    return QFileDialog::getOpenFileName(parent, QString(), proposedPath, filter);
}

// The hourglass for the length of one archive operation.
class WaitCursor final
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TImportForm::TImportForm(const DataPaths &paths, QWidget *parent)
    : QDialog(parent)
    , m_paths(paths)
    , m_chooser(defaultChooser)
{
    setObjectName(u"ImportForm"_s);
    setWindowTitle(u"Import/Export"_s);
    applyGradientBackground(this);
    auto *layout = new QVBoxLayout(this);

    auto *exportBox = new QGroupBox(u"Projekt(e) sichern (Export) "_s, this);
    auto *exportLayout = new QVBoxLayout(exportBox);
    exportLayout->addWidget(
        note(u"Wählen Sie ein Einzelnes oder alle Projekte aus, die Sie sichern möchten und klicken "
             "Sie danach den Button \"Projekt sichern\".\n\nDen Speicherort der Sicherungsdatei "
             "können Sie im Anschluss selbst festlegen."_s,
            exportBox));
    auto *exportRow = new QHBoxLayout;
    m_combo = new QComboBox(exportBox);
    m_combo->setObjectName(u"BackupCombo"_s);
    m_combo->setMinimumContentsLength(24);
    m_exportButton = new QPushButton(u"Projekt(e) sichern"_s, exportBox);
    exportRow->addWidget(m_combo, 1);
    exportRow->addWidget(m_exportButton);
    exportLayout->addLayout(exportRow);

    auto *importBox = new QGroupBox(u"Projekt(e) einlesen (Import) "_s, this);
    auto *importLayout = new QVBoxLayout(importBox);
    importLayout->addWidget(note(
        u"Beim Einlesen muss zwischen zwei Varianten unterschieden werden:\n\nEinlesen einzelner Projekte: Hier wird "
        "das eingelesene Projekt immer zu Ihren bestehenden Projekten hinzugefügt, die bestehenden bleiben "
        "erhalten.\n\nEinlesen einer Komplettsicherung: Hier werden zuvor ALLE Ihre bestehenden Projekte gelöscht "
        "und mit denen der Komplettsicherung ersetzt. Sichern Sie also Projekte, die noch benötigt werden, zuvor!"_s,
        importBox));
    m_importButton = new QPushButton(u"Projekt(e) einlesen"_s, importBox);
    auto *importRow = new QHBoxLayout;
    importRow->addStretch();
    importRow->addWidget(m_importButton);
    importLayout->addLayout(importRow);

    auto *closeRow = new QHBoxLayout;
    auto *close = new QPushButton(u"Fenster schliessen"_s, this);
    closeRow->addStretch();
    closeRow->addWidget(close);

    layout->addWidget(exportBox);
    layout->addWidget(importBox);
    layout->addLayout(closeRow);
    // Wrapped notes need the width fixed first to tell their height.
    setMinimumWidth(540);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(m_exportButton, &QPushButton::clicked, this, &TImportForm::exportBackup);
    connect(m_importButton, &QPushButton::clicked, this, &TImportForm::importBackup);
    connect(close, &QPushButton::clicked, this, &TImportForm::accept);
}

void TImportForm::setFileChooser(FileChooser chooser)
{
    m_chooser = chooser ? std::move(chooser) : FileChooser(defaultChooser);
}

void TImportForm::setBeforeCompleteRestore(std::function<void()> step)
{
    m_beforeCompleteRestore = std::move(step);
}

void TImportForm::rebuild()
{
    WaitCursor wait;
    m_combo->clear();
    m_lines.clear();
    m_combo->addItem(kAllProjects);
    m_lines.append(u"|"_s + kAllProjects);
    const QList<ProjectEntry> projects = ProjectStore(m_paths.projectsFolder()).projects();
    for (const ProjectEntry &p : projects) {
        m_combo->addItem(p.name);
        m_lines.append(p.folder + u'|' + p.name);
    }
    m_combo->setCurrentIndex(0);
}

void TImportForm::showEvent(QShowEvent *event)
{
    rebuild();
    QDialog::showEvent(event);
}

void TImportForm::exportBackup()
{
    const QString text = m_combo->currentText();
    const int index = m_combo->currentIndex();
    if (text.isEmpty() || index < 0 || index >= m_lines.size()) {
        MessageBox::information(this, programTitle(), u"Bitte wählen Sie zuerst ein zu sicherendes Projekt aus!"_s);
        return;
    }
    // A project name may hold "/", which would turn the proposal into a path of folders.
    QString fileName = ProjectBackup::proposedFileName(text, QDate::currentDate());
    fileName.replace(u'/', u'_').replace(u'\\', u'_');
    const QString proposed = m_paths.documentsFolder + fileName;
    QString path = m_chooser(this, true, proposed);
    if (path.isEmpty())
        return;
    if (!path.endsWith(u".qvb"_s, Qt::CaseInsensitive) && QFileInfo(path).suffix().isEmpty())
        path += u".qvb"_s;

    const QString folder = index == 0 ? QString() : m_lines.at(index).section(u'|', 0, 0);
    QString error;
    bool ok = false;
    {
        WaitCursor wait;
        ok = ProjectBackup(m_paths.projectsFolder(), m_paths.tempFolder).exportBackup(folder, path, &error);
    }
    if (!ok) {
        MessageBox::critical(this, u"Fehler"_s, error);
        return;
    }
    MessageBox::information(
        this, programTitle(), u"Fertig! Die Sicherung des Projektes \""_s + text + u"\" wurde gespeichert!"_s);
}

void TImportForm::importBackup()
{
    const QString path = m_chooser(this, false, m_paths.documentsFolder);
    if (path.isEmpty())
        return;
    const ProjectBackup backup(m_paths.projectsFolder(), m_paths.tempFolder);
    QString error;
    ProjectBackup::Kind kind = ProjectBackup::Kind::Invalid;
    {
        WaitCursor wait;
        kind = backup.inspect(path, &error);
    }
    switch (kind) {
    case ProjectBackup::Kind::Invalid: {
        QString text = u"Die von Ihnen gewählte Datei ist defekt oder keine Quorbit Sicherungsdatei!"_s;
        if (!error.isEmpty())
            text += u"\n\n"_s + error;
        MessageBox::critical(this, programTitle(), text);
        return;
    }
    case ProjectBackup::Kind::Complete: {
        if (MessageBox::question(this,
                programTitle(),
                u"Sie haben eine Komplettsicherung ausgewählt, wenn diese eingespielt werden soll, "
                "werden zuvor ALLE Ihre jetzigen Projekte gelöscht! Möchten Sie fortfahren? "_s)
            != QMessageBox::Yes)
            return;
        if (m_beforeCompleteRestore)
            m_beforeCompleteRestore();
        bool ok = false;
        ProjectBackup::Notes notes;
        {
            WaitCursor wait;
            ok = backup.restoreComplete(path, &error, &notes);
        }
        if (!ok) {
            MessageBox::critical(this, u"Fehler"_s, error);
            return;
        }
        MessageBox::information(this,
            programTitle(),
            u"Alte Projekte wurden gelöscht und die Projekte der Vollsicherung wurden wieder hergestellt!!"_s);
        if (!notes.isEmpty())
            MessageBox::warning(this, programTitle(), notes.message());
        break;
    }
    case ProjectBackup::Kind::Single: {
        bool ok = false;
        ProjectBackup::Notes notes;
        {
            WaitCursor wait;
            ok = backup.importSingle(path, nullptr, &error, &notes);
        }
        if (!ok) {
            MessageBox::critical(this, u"Fehler"_s, error);
            return;
        }
        MessageBox::information(this, programTitle(), u"Die gewählte Sicherungsdatei wurde zu Quorbit hinzugefügt!!"_s);
        if (!notes.isEmpty())
            MessageBox::warning(this, programTitle(), notes.message());
        break;
    }
    }
    rebuild();
}
