#pragma once

#include <QByteArray>
#include <QString>

/// Turns the bytes of a downloaded page into text: the charset of the Content-Type
/// header, else a byte-order mark or a meta charset in the page, else UTF-8; a page that
/// is not valid UTF-8 after all is read as Windows-1252, so no byte is lost.
QString decodePageBody(const QByteArray &body, const QByteArray &contentType);

/// A content coding the crawler can undo. The crawler asks for none ("identity"), but
/// some servers compress anyway; their pages would otherwise reach the scanner as noise.
enum class TContentCoding { Identity, Gzip, Deflate, Unsupported };

/// The coding named by a Content-Encoding header: "gzip" and "x-gzip", "deflate",
/// "identity" or nothing; anything else, and more than one coding, is unsupported.
TContentCoding contentCodingOf(const QByteArray &contentEncoding);

/// Undoes a gzip or deflate coding piece by piece as the body arrives, so only the decoded
/// page is kept. "deflate" is taken with or without its zlib wrapper, as servers send both.
class TBodyInflater final
{
public:
    explicit TBodyInflater(TContentCoding coding);
    ~TBodyInflater();
    TBodyInflater(const TBodyInflater &) = delete;
    TBodyInflater &operator=(const TBodyInflater &) = delete;

    /// Decodes \a data and appends at most \a maxOut bytes to \a out; more output than
    /// that is not produced at all, so a small bomb cannot grow beyond its cap. False when
    /// the data is not valid for the coding.
    bool feed(QByteArrayView data, QByteArray *out, qsizetype maxOut);

private:
    struct Stream;
    Stream *m_stream;
};
