// Draws the program picture data/recom/vt_program.png (splash window, main window).
// Build and run from the repository root:
//   g++ -std=c++20 -fPIC scripts/make-logo.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-logo
//   QT_QPA_PLATFORM=offscreen /tmp/make-logo data/recom/vt_program.png
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QImage image(440, 180, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 0, 180);
    background.setColorAt(0, QColor(255, 255, 255));
    background.setColorAt(1, QColor(226, 231, 238));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(0, 0, 440, 180), 14, 14);

    // A planet with a tilted orbit and a small satellite: the "orbit" in the name.
    const QPointF centre(92, 90);
    p.setBrush(QColor(31, 95, 168));
    p.drawEllipse(centre, 34, 34);
    p.save();
    p.translate(centre);
    p.rotate(-20);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(31, 60, 104), 5));
    p.drawEllipse(QPointF(0, 0), 74, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(242, 145, 0));
    p.drawEllipse(QPointF(62, -17), 10, 10);
    p.restore();

    QFont letter(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
    p.setFont(letter);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - 34, centre.y() - 34, 68, 68), Qt::AlignCenter, QStringLiteral("Q"));

    QFont title(QStringLiteral("DejaVu Sans"), 40, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(31, 60, 104));
    p.drawText(QRectF(180, 30, 260, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorbit"));

    QFont sub(QStringLiteral("DejaVu Sans"), 12);
    p.setFont(sub);
    p.setPen(QColor(90, 107, 128));
    p.drawText(QRectF(183, 100, 257, 50),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
        QString::fromUtf8("Suchmaschineneintrag und Webseitenanalyse"));
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
