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

/// A filled request of one engine for one page.
struct SubmissionRequest
{
    /// GET: the whole address; POST: address "?" form body, split when it is sent.
    QString address;
    bool post = false;
    /// Sent with a POST only.
    QString referer;

    /// "address", "address|post" or "address|post|referer": the form of the job list.
    QString toText() const;
    /// Reads that form back; "|post|" is found at its first place, so a referer may hold "|".
    static SubmissionRequest fromText(const QString &text);
    bool operator==(const SubmissionRequest &) const = default;
};

/// Fills a template's "BasicURL": the sixteen placeholders are replaced one after the other
/// ("KTQMAIL" … "KTQURL"), each step working on the result of the previous one, values
/// inserted without any encoding. Title, short description and keywords are cut to 80
/// characters, the long description to 160. A POST template's request is a POST with the
/// template's Referer.
SubmissionRequest buildSubmissionRequest(const EngineTemplate &tpl,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords);

/// The same as text (SubmissionRequest::toText()).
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
