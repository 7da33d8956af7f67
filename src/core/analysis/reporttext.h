#pragma once

#include <QString>

// The one way foreign text enters a report. Reports are built as HTML lines; anything taken
// from a fetched page, a lookup service or the user's typing goes through these helpers so
// that a title like "<meta http-equiv=refresh …>" shows as text and never acts in the
// report pane or the PDF renderer.

/// The text with "&", "<", ">", '"' and "'" written as entities; fit for element content
/// and for quoted attribute values.
QString ReportText(const QString &text);

/// The address as an attribute value for href/src when its scheme is http or https
/// (escaped as ReportText does); an empty string for any other scheme (javascript:, data:,
/// file:, mailto: …) or an unparsable address, so a caller never builds an active link to it.
QString ReportHref(const QString &address);

/// A complete link: `<a href="…" target="_blank">text</a>` for an http/https address, else
/// the escaped text alone. `text` defaults to the address itself.
QString ReportLink(const QString &address, const QString &text = QString());

/// A count in the German number form the reports use: "1.234.567".
QString ReportNumber(qint64 value);
