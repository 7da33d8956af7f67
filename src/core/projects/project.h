#pragma once

#include "contactdata.h"

#include <QString>

/// What "Project.ini" holds: the name shown to the user, the main address and the contact data.
struct Project
{
    QString name;
    QString address = QStringLiteral("http://www.");
    ContactData contact;

    bool operator==(const Project &other) const = default;
};
