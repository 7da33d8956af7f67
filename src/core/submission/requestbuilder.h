#pragma once

#include "core/engines/enginetemplate.h"

#include <QString>

/// The contact values a request may carry, as the project holds them (already normalised).
struct SubmissionContact
{
    QString email;
    QString lastName;
    /// First name, or the contact person of a company.
    QString firstName;
    QString password;
    QString street;
    QString town;
    QString country;
    QString fax;
    QString company;
    QString postcode;
    QString telephone;
};

/// The page address as a template wants it: each "/", ":" and "." replaced by the template's
/// text for it, every other character unchanged.
QString rewritePageAddress(const EngineTemplate &tpl, const QString &pageAddress);

/// Fills a template's "BasicURL": the sixteen placeholders are replaced one after the other
/// ("KTQMAIL" … "KTQURL"), each step working on the result of the previous one, values
/// inserted without any encoding. Title, short description and keywords are cut to 80
/// characters, the long description to 160. A POST template gets "|post" or "|post|" + Referer
/// appended.
QString BuildSubmissionRequest(const EngineTemplate &tpl,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords);

/// The same for an engine of the template folder (ReadEngineTemplate).
QString BuildSubmissionRequest(const QString &templateFolder,
    const QString &engineName,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords);
