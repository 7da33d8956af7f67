#pragma once

#include "core/submission/requestbuilder.h"

#include <QString>
#include <QStringList>

/// A contact that carries `value` in every field, so one request shows how each placeholder
/// is filled.
inline SubmissionContact contactWithEveryValue(const QString &value)
{
    SubmissionContact c;
    c.email = c.lastName = c.firstName = c.password = c.street = c.town = c.country = c.fax = c.company = c.postcode
        = c.telephone = c.indexNowKey = value;
    return c;
}

/// Every value placeholder of a template (all but "KTQURL"), in the order they are replaced.
inline QStringList valuePlaceholders()
{
    return { QStringLiteral("KTQINDEXNOWKEY"),
        QStringLiteral("KTQMAIL"),
        QStringLiteral("KTQNAME"),
        QStringLiteral("KTQSURNAME"),
        QStringLiteral("KTQSEITENTITEL"),
        QStringLiteral("KTQSHORTDESC"),
        QStringLiteral("KTQLONGDESC"),
        QStringLiteral("KTQKEYS"),
        QStringLiteral("KTQPASSWORT"),
        QStringLiteral("KTQSTREET"),
        QStringLiteral("KTQORT"),
        QStringLiteral("KTQLAND"),
        QStringLiteral("KTQFAX"),
        QStringLiteral("KTQFIRMA"),
        QStringLiteral("KTQPLZ"),
        QStringLiteral("KTQTELEFON") };
}
