// Draws the shipped report images (header and score-bar parts) into data/recom/.
// The images are committed; run this only to change them:
//   g++ -std=c++20 -fPIC scripts/make-report-images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-report-images
//   QT_QPA_PLATFORM=offscreen /tmp/make-report-images data/recom
// Qt reads GIF but cannot write it, so a small GIF writer is included.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// GIF89a with an uncompressed LZW stream: a clear code before the code table would grow past
// 9 bits, so every pixel is one literal code. Larger than real LZW, but these images are tiny.
QByteArray encodeGif(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> table = image.colorTable();
    while (table.size() < 256)
        table.append(qRgb(0, 0, 0));

    QByteArray out("GIF89a");
    auto put16 = [&out](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    put16(image.width());
    put16(image.height());
    out.append(char(0xF7)); // global colour table, 8 bits per colour, 256 entries
    out.append(char(0));
    out.append(char(0));
    for (const QRgb rgb : table) {
        out.append(char(qRed(rgb)));
        out.append(char(qGreen(rgb)));
        out.append(char(qBlue(rgb)));
    }
    out.append(char(0x2C)); // image descriptor
    put16(0);
    put16(0);
    put16(image.width());
    put16(image.height());
    out.append(char(0));
    out.append(char(8)); // minimum code size

    QByteArray data;
    quint32 bitBuffer = 0;
    int bitCount = 0;
    auto emitCode = [&](int code) {
        bitBuffer |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            data.append(char(bitBuffer & 0xFF));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    const int clear = 256;
    const int end = 257;
    int sinceClear = 0;
    emitCode(clear);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (sinceClear == 254) {
                emitCode(clear);
                sinceClear = 0;
            }
            emitCode(line[x]);
            ++sinceClear;
        }
    }
    emitCode(end);
    if (bitCount > 0)
        data.append(char(bitBuffer & 0xFF));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

bool writeGif(const QString &path, const QImage &image)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(encodeGif(image)) > 0;
}

QImage bar(const QColor &light, const QColor &dark)
{
    QImage image(200, 25, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 25);
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.fillRect(image.rect(), g);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-report-images <recom folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/");
    bool ok = true;

    // Frame of the score bar: a light trough with a rounded border, 216 x 41.
    QImage frame(216, 41, QImage::Format_RGB32);
    frame.fill(Qt::white);
    {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x9A, 0xA4, 0xAE), 1));
        p.setBrush(QColor(0xEE, 0xF1, 0xF4));
        p.drawRoundedRect(QRectF(3.5, 4.5, 208, 31), 6, 6);
    }
    ok &= writeGif(dir + QStringLiteral("bg_bar.gif"), frame);
    ok &= writeGif(dir + QStringLiteral("red.gif"), bar(QColor(0xF2, 0x6B, 0x5E), QColor(0xC0, 0x1E, 0x12)));
    ok &= writeGif(dir + QStringLiteral("orange.gif"), bar(QColor(0xFF, 0xC0, 0x5A), QColor(0xE0, 0x7A, 0x00)));
    ok &= writeGif(dir + QStringLiteral("green.gif"), bar(QColor(0x8E, 0xD8, 0x6A), QColor(0x2E, 0x8B, 0x24)));
    ok &= writeGif(dir + QStringLiteral("bar.gif"), bar(QColor(0x7F, 0xA8, 0xD6), QColor(0x33, 0x66, 0x99)));
    // The cover hides the part of the bar above the value; it repeats horizontally.
    ok &= writeGif(dir + QStringLiteral("bg_cover.gif"),
        bar(QColor(0xF4, 0xF6, 0xF8), QColor(0xDD, 0xE2, 0xE7)).copy(0, 0, 10, 25));

    // Standard report header, 700 pixels wide like the report column.
    QImage header(700, 90, QImage::Format_RGB32);
    {
        QPainter p(&header);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 700, 0);
        g.setColorAt(0, QColor(0x3A, 0x48, 0x56));
        g.setColorAt(1, QColor(0x6A, 0x86, 0xA0));
        p.fillRect(header.rect(), g);
        QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRect(24, 8, 660, 46), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorbit"));
        QFont sub(QStringLiteral("DejaVu Sans"), 13);
        p.setFont(sub);
        p.setPen(QColor(0xDD, 0xE6, 0xEE));
        p.drawText(QRect(26, 54, 660, 28),
            Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromUtf8("Webseitenanalyse und Suchmaschinenoptimierung"));
    }
    ok &= header.save(dir + QStringLiteral("vt_berichtheader.jpg"), "JPG", 90);
    return ok ? 0 : 1;
}
