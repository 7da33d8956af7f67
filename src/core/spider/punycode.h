#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

/// RFC 3492 Punycode encoding of one label (base 36, bias 72, initial code point 128,
/// delimiter "-"). Basic characters keep their case; digits are written "a"-"z", "0"-"9".
/// Returns false when the RFC's overflow test fires; \a output is then unspecified.
/// Surrogate pairs count as one code point; a lone surrogate counts as its own value.
bool punycodeEncode(QStringView label, QString *output);

/// Outcome of DomainEncode(): the ASCII form, or the message of the refusal.
struct DomainEncodeResult
{
    QString ascii;
    QString error; ///< empty on success; otherwise one of the four messages shown to the user
    bool ok() const { return error.isEmpty(); }
};

/// Converts a bare host name label by label to its ASCII-compatible form ("xn--" + Punycode
/// for labels with characters above 127). No case mapping, no normalisation: only
/// "a"-"z", "0"-"9", "-", ":" and "/" are allowed among the ASCII characters, labels may
/// have at most 63 characters before and after encoding, and empty labels are refused
/// (a single trailing dot is dropped).
DomainEncodeResult DomainEncode(const QString &host);

/// Converts every label of a whole address (split at each ".") that holds a character
/// above 127 to "xn--" + its Punycode form, without any check; ASCII labels come out in
/// Windows-1252 as they are, empty labels stay empty, and a label whose encoding
/// overflows stays unchanged.
QByteArray AddressToAscii(const QString &address);
