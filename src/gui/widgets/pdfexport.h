#pragma once

#include <QString>

/// Renders the HTML file `input` (a report of the report frame: its own charset declaration,
/// an embedded style sheet, local images) into a PDF file at `output`, both full paths.
///
/// Synchronous for the caller: a hidden page renders the file while a local event loop runs.
/// Page scripts are not run. The PDF is written through a temporary file and renamed into
/// place, so `output` is either the complete new PDF or left as it was. Returns false when
/// the input cannot be loaded, rendering fails or times out, or the output cannot be written.
bool ConvertHtmlToPdf(const QString &input, const QString &output);
