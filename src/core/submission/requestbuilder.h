#pragma once

#include "core/engines/enginetemplate.h"

#include <QByteArray>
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
    /// The project's IndexNow key (never the account password).
    QString indexNowKey;
};

/// The placeholder of the project's IndexNow key. A template that uses it is an IndexNow
/// engine: it is not sent to while the project has no key.
inline constexpr QStringView IndexNowKeyPlaceholder = u"KTQINDEXNOWKEY";

/// True when the template's request carries the project's IndexNow key.
bool usesIndexNowKey(const EngineTemplate &tpl);

/// The text that stands in for the account password wherever a request address is shown.
inline constexpr QStringView MaskedPassword = u"********";

/// How the account password goes into a request.
enum class PasswordForm {
    /// The password itself, percent-encoded like every value.
    Sent,
    /// MaskedPassword, as it is: for the address shown in the job list and the report.
    Masked,
};

/// The bytes of a value in the template's encoding, percent-encoded: letters, digits and
/// "-", ".", "_", "~" stay, every other byte (blank, "&", "+", "#", "%", umlauts …) becomes
/// "%XX". The result is plain ASCII, safe in a query and in a form body alike.
QString percentEncodeValue(const QString &value, bool utf8);

/// The page address as a template wants it: each "/", ":" and "." replaced by the template's
/// text for it (inserted as it stands, so a template may ask for "%2F"), every other
/// character percent-encoded like a value.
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

/// Fills a template's "BasicURL": every placeholder ("KTQINDEXNOWKEY", "KTQMAIL" … "KTQURL") is
/// replaced in one pass, so a value that reads like a placeholder is sent as that text. Each value is percent-encoded
/// in the template's encoding (Windows-1252 unless the template says "Encoding=UTF-8"); the template's own text stays
/// as it is, except that characters an address cannot carry raw (blanks, non-ASCII) are percent-encoded too, so the
/// request is plain ASCII. Title, short description and keywords are cut to 80 characters, the long description to 160.
/// A POST template's request is a POST with the template's Referer.
SubmissionRequest buildSubmissionRequest(const EngineTemplate &tpl,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords,
    PasswordForm passwordForm = PasswordForm::Sent);

/// The same as text (SubmissionRequest::toText()).
QString BuildSubmissionRequest(const EngineTemplate &tpl,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords,
    PasswordForm passwordForm = PasswordForm::Sent);

/// The same for an engine of the template folder (ReadEngineTemplate).
QString BuildSubmissionRequest(const QString &templateFolder,
    const QString &engineName,
    const SubmissionContact &contact,
    const QString &pageAddress,
    const QString &title,
    const QString &shortDescription,
    const QString &longDescription,
    const QString &keywords);
