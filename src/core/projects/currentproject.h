#pragma once

#include "project.h"

#include <QObject>

/// The project open in the main window: its folder below "Projects/" and what its
/// "Project.ini" holds. Other parts read the contact data from here (request builder,
/// semi-automatic forms) and follow the signals; the contact page writes each edit's text
/// through setContactFromEdit(), which keeps the value in its normalised form.
class CurrentProject final : public QObject
{
    Q_OBJECT

public:
    explicit CurrentProject(QObject *parent = nullptr);

    /// Folder name below "Projects/", empty while no project is open.
    QString folder() const { return m_folder; }
    bool isOpen() const { return !m_folder.isEmpty(); }
    const Project &project() const { return m_project; }
    const ContactData &contact() const { return m_project.contact; }
    QString name() const { return m_project.name; }
    QString address() const { return m_project.address; }

    /// Makes the folder current with the project's values.
    void open(const QString &folder, const Project &project);
    /// No project open; the values stay as they were (the page keeps showing them).
    void close();

    void setName(const QString &name);
    void setAddress(const QString &address);
    /// Stores the normalised form of an edit's text.
    void setContactFromEdit(ContactField field, const QString &editText);
    /// Stores a value as it is (values read from a file are already normalised).
    void setContactValue(ContactField field, const QString &value);
    void setUseOwnPageData(bool on);

Q_SIGNALS:
    void opened(const QString &folder);
    void closed();
    void nameChanged(const QString &name);
    void addressChanged(const QString &address);
    void contactChanged(ContactField field);

private:
    QString m_folder;
    Project m_project;
};
