#include "currentproject.h"

CurrentProject::CurrentProject(QObject *parent)
    : QObject(parent)
{ }

void CurrentProject::open(const QString &folder, const Project &project)
{
    m_folder = folder;
    m_project = project;
    Q_EMIT opened(folder);
}

void CurrentProject::close()
{
    if (m_folder.isEmpty())
        return;
    m_folder.clear();
    Q_EMIT closed();
}

void CurrentProject::setName(const QString &name)
{
    if (m_project.name == name)
        return;
    m_project.name = name;
    Q_EMIT nameChanged(name);
}

void CurrentProject::setAddress(const QString &address)
{
    if (m_project.address == address)
        return;
    m_project.address = address;
    Q_EMIT addressChanged(address);
}

void CurrentProject::setContactFromEdit(ContactField field, const QString &editText)
{
    setContactValue(field, ContactData::normalize(field, editText));
}

void CurrentProject::setContactValue(ContactField field, const QString &value)
{
    if (m_project.contact.value(field) == value)
        return;
    m_project.contact.setValue(field, value);
    Q_EMIT contactChanged(field);
}

void CurrentProject::setUseOwnPageData(bool on)
{
    m_project.contact.setUseOwnPageData(on);
}
