#include "punycode.h"

#include "core/text/codepage.h"

#include <QList>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// RFC 3492 parameters for Punycode.
constexpr uint32_t kBase = 36;
constexpr uint32_t kTMin = 1;
constexpr uint32_t kTMax = 26;
constexpr uint32_t kSkew = 38;
constexpr uint32_t kDamp = 700;
constexpr uint32_t kInitialBias = 72;
constexpr uint32_t kInitialN = 128;
constexpr uint32_t kMaxInt = UINT32_MAX;
constexpr int kMaxLabel = 63;

char16_t encodeDigit(uint32_t d)
{
    return d < 26 ? char16_t(u'a' + d) : char16_t(u'0' + (d - 26));
}

uint32_t adapt(uint32_t delta, uint32_t numPoints, bool firstTime)
{
    delta = firstTime ? delta / kDamp : delta / 2;
    delta += delta / numPoints;
    uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
        delta /= kBase - kTMin;
        k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

QList<uint32_t> codePoints(QStringView text)
{
    QList<uint32_t> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.append(c.unicode());
        }
    }
    return out;
}

bool isAllowedAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'/';
}

} // namespace

bool punycodeEncode(QStringView label, QString *output)
{
    const QList<uint32_t> input = codePoints(label);
    QString out;
    out.reserve(label.size() * 2 + 1);

    for (uint32_t cp : input) {
        if (cp < 0x80)
            out.append(QChar(char16_t(cp)));
    }
    const uint32_t basicCount = uint32_t(out.size());
    uint32_t handled = basicCount;
    if (basicCount > 0)
        out.append(u'-');

    uint32_t n = kInitialN;
    uint32_t delta = 0;
    uint32_t bias = kInitialBias;
    const auto total = uint32_t(input.size());

    while (handled < total) {
        uint32_t m = kMaxInt;
        for (uint32_t cp : input) {
            if (cp >= n && cp < m)
                m = cp;
        }
        if (m - n > (kMaxInt - delta) / (handled + 1))
            return false;
        delta += (m - n) * (handled + 1);
        n = m;
        for (uint32_t cp : input) {
            if (cp < n) {
                if (++delta == 0)
                    return false;
            }
            if (cp == n) {
                uint32_t q = delta;
                for (uint32_t k = kBase;; k += kBase) {
                    const uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
                    if (q < t)
                        break;
                    out.append(QChar(encodeDigit(t + (q - t) % (kBase - t))));
                    q = (q - t) / (kBase - t);
                }
                out.append(QChar(encodeDigit(q)));
                bias = adapt(delta, handled + 1, handled == basicCount);
                delta = 0;
                ++handled;
            }
        }
        ++delta;
        ++n;
    }
    if (output)
        *output = out;
    return true;
}

DomainEncodeResult DomainEncode(const QString &host)
{
    DomainEncodeResult result;
    QStringView rest(host);
    while (!rest.isEmpty()) {
        const qsizetype dot = rest.indexOf(u'.');
        const QStringView label = dot >= 0 ? rest.left(dot) : rest;
        if (label.isEmpty()) {
            result.error = u"Invalid placement of dot in domain name"_s;
            return result;
        }
        if (label.size() > kMaxLabel) {
            result.error = u"Invalid domain name - segment between dots longer than 63 characters"_s;
            return result;
        }
        rest = dot >= 0 ? rest.mid(dot + 1) : QStringView();

        bool needsEncoding = false;
        for (QChar c : label) {
            if (c.unicode() > 127)
                needsEncoding = true;
            else if (!isAllowedAscii(c.unicode())) {
                result.error = u"Invalid character in domain name: "_s + c;
                return result;
            }
        }
        QString form;
        if (needsEncoding) {
            QString encoded;
            // An overflow cannot happen within 63 code units; treat it as too long anyway.
            if (!punycodeEncode(label, &encoded)) {
                result.error = u"Invalid domain name - encoded segment longer than 63 characters"_s;
                return result;
            }
            form = u"xn--"_s + encoded;
        } else {
            form = label.toString();
        }
        if (form.size() > kMaxLabel) {
            result.error = u"Invalid domain name - encoded segment longer than 63 characters"_s;
            return result;
        }
        if (!result.ascii.isEmpty())
            result.ascii += u'.';
        result.ascii += form;
    }
    return result;
}

QByteArray AddressToAscii(const QString &address)
{
    QByteArray out;
    out.reserve(address.size() + 16);
    qsizetype start = 0;
    while (true) {
        qsizetype dot = address.indexOf(u'.', start);
        const qsizetype end = dot >= 0 ? dot : address.size();
        const QStringView label = QStringView(address).mid(start, end - start);

        bool asciiOnly = true;
        for (QChar c : label) {
            if (c.unicode() >= 128) {
                asciiOnly = false;
                break;
            }
        }
        QString encoded;
        // Empty labels stay empty: "a..b" and a trailing dot come out as written.
        if (asciiOnly || !punycodeEncode(label, &encoded))
            out += toCp1252(label.toString());
        else
            out += "xn--" + encoded.toLatin1();

        if (dot < 0)
            break;
        out += '.';
        start = dot + 1;
    }
    return out;
}
