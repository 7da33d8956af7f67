/*
 * Turns page bytes into text and undoes a gzip or deflate content coding as the body arrives.
 * decodePageBody picks a decoder in a fixed order and rereads the whole body as Windows-1252 when
 * that decoder meets an error. contentCodingOf maps a Content-Encoding header to a coding.
 * TBodyInflater hides a zlib stream in a private Stream that is set up lazily on the first feed(),
 * so the first bytes of a deflate body can show whether a zlib wrapper is present. Each feed()
 * call caps the output it adds.
 */
#include "core/net/pagedecoding.h"

#include "core/text/codepage.h"

#include <QStringDecoder>

#include <utility>

#include <zlib.h>

namespace {

// Lower-cases first so the names compare with literals; 8 is the length of "charset=". Example:
// `text/html; Charset="UTF-8"; x` gives `utf-8`. A leading quote drops the first and the last
// character.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QByteArray lower = contentType.toLower();
    const int at = lower.indexOf("charset=");
    if (at < 0)
        return {};
    QByteArray name = lower.mid(at + 8);
    const int end = name.indexOf(';');
    if (end >= 0)
        name.truncate(end);
    name = name.trimmed();
    if (name.size() >= 2 && (name.startsWith('"') || name.startsWith('\'')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Every label listed here is decoded by fromCp1252, the Latin-1 and ASCII labels included.
bool isWestern(const QByteArray &name)
{
    return name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1"
        || name == "iso-8859-15" || name == "us-ascii" || name == "ascii";
}

} // namespace

QString decodePageBody(const QByteArray &body, const QByteArray &contentType)
{
    if (body.isEmpty())
        return {};
    const QByteArray charset = charsetOf(contentType);
    if (isWestern(charset))
        return fromCp1252(body);
    // Order: the header's charset when Qt knows it, then a byte-order mark or meta charset found
    // by decoderForHtml, then UTF-8.
    QStringDecoder decoder;
    if (!charset.isEmpty())
        decoder = QStringDecoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder::decoderForHtml(body);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    // One invalid sequence anywhere sends the whole body to Windows-1252, not just the bad bytes.
    if (decoder.hasError())
        return fromCp1252(body);
    return text;
}

// A list such as "gzip, deflate" matches no case and is Unsupported.
TContentCoding contentCodingOf(const QByteArray &contentEncoding)
{
    const QByteArray coding = contentEncoding.trimmed().toLower();
    if (coding.isEmpty() || coding == "identity")
        return TContentCoding::Identity;
    if (coding == "gzip" || coding == "x-gzip")
        return TContentCoding::Gzip;
    if (coding == "deflate")
        return TContentCoding::Deflate;
    return TContentCoding::Unsupported;
}

// `pending` is filled only for Deflate, until two bytes have arrived; `ended` makes later input be
// ignored.
struct TBodyInflater::Stream
{
    z_stream z {};
    TContentCoding coding = TContentCoding::Gzip;
    bool initialised = false;
    bool ended = false;
    QByteArray pending; // the first byte of a deflate body, until its kind can be told
};

TBodyInflater::TBodyInflater(TContentCoding coding)
    : m_stream(new Stream)
{
    m_stream->coding = coding;
}

TBodyInflater::~TBodyInflater()
{
    if (m_stream->initialised)
        inflateEnd(&m_stream->z);
    delete m_stream;
}

bool TBodyInflater::feed(QByteArrayView data, QByteArray *out, qsizetype maxOut)
{
    Stream &s = *m_stream;
    if (!s.initialised) {
        // Adding 16 to the window bits makes zlib expect and check a gzip header.
        int windowBits = 15 + 16; // gzip wrapper
        if (s.coding == TContentCoding::Deflate) {
            // With fewer than two bytes in total, the kind can't be told yet: the bytes are
            // stashed and the call succeeds without output.
            if (s.pending.size() + data.size() < 2) {
                s.pending.append(data);
                return true;
            }
            // A zlib wrapper starts with a deflate method byte and a header check that
            // makes the first two bytes a multiple of 31; raw deflate is what remains.
            const QByteArray head = s.pending + data.first(qMin<qsizetype>(2, data.size())).toByteArray();
            const auto b0 = static_cast<unsigned char>(head.at(0));
            const auto b1 = static_cast<unsigned char>(head.at(1));
            // Example: 0x78 0x9C has 8 in the low nibble and 0x789C = 30876 = 31 × 996, so it
            // counts as wrapped (windowBits 15); otherwise -15 selects raw deflate. The sniffed
            // bytes of `data` are only peeked and are inflated below.
            const bool zlibWrapped = (b0 & 0x0f) == 8 && ((b0 << 8) | b1) % 31 == 0;
            windowBits = zlibWrapped ? 15 : -15;
        }
        if (inflateInit2(&s.z, windowBits) != Z_OK)
            return false;
        s.initialised = true;
        // The stashed bytes are inflated first through a recursive call, which now skips set-up
        // because `initialised` is already true.
        if (!s.pending.isEmpty()) {
            const QByteArray first = std::exchange(s.pending, QByteArray());
            if (!feed(first, out, maxOut))
                return false;
        }
    }
    if (s.ended)
        return true; // anything after the end of the stream is not page text

    constexpr qsizetype Block = 64 * 1024;
    // zlib's next_in is not const, but inflate only reads through it.
    s.z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    qsizetype inLeft = data.size();
    while (maxOut > 0) {
        // avail_in is a uInt, so input is handed over in steps of at most 2^30 bytes.
        const auto inStep = uInt(qMin<qsizetype>(inLeft, 1 << 30));
        s.z.avail_in = inStep;
        // The buffer grows by at most 64 KB or what remains of maxOut, and is cut back below to
        // what inflate produced.
        const qsizetype room = qMin(Block, maxOut);
        const qsizetype before = out->size();
        out->resize(before + room);
        s.z.next_out = reinterpret_cast<Bytef *>(out->data() + before);
        s.z.avail_out = uInt(room);
        const int rc = inflate(&s.z, Z_NO_FLUSH);
        const qsizetype produced = room - qsizetype(s.z.avail_out);
        out->resize(before + produced);
        maxOut -= produced;
        inLeft -= qsizetype(inStep - s.z.avail_in);
        if (rc == Z_STREAM_END) {
            // gzip allows several members one after the other; deflate has one stream.
            if (s.coding == TContentCoding::Gzip && inLeft > 0 && inflateReset(&s.z) == Z_OK)
                continue;
            s.ended = true;
            return true;
        }
        // Z_BUF_ERROR with nothing produced means no progress without more input, which is not a
        // failure.
        if (rc == Z_BUF_ERROR && produced == 0)
            return true; // all input taken, more is needed
        if (rc != Z_OK)
            return false;
        // When the output room was filled exactly, zlib may still hold output, so the loop runs
        // again.
        if (inLeft == 0 && s.z.avail_out > 0)
            return true;
    }
    // Reached when maxOut is used up; input not yet taken from `data` is not kept for a later
    // call.
    return true;
}
