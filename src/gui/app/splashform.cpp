#include "splashform.h"

#include "core/app/programinfo.h"
#include "gradient.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TSplashForm::TSplashForm(const QString &programFolder, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(u"SplashForm"_s);
    setWindowTitle(programTitle());
    setFixedSize(483, 279);
    applyGradientBackground(this);

    auto *picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap(programFolder + u"recom/vt_program.png"_s);
    if (!pixmap.isNull())
        picture->setPixmap(pixmap.scaled(440, 190, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        picture->setText(u"<h1>"_s + programTitle() + u"</h1>"_s);

    // An endless bar is the animated picture: it tells the user that start-up is busy.
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(10);

    m_line = new QLabel(programTitle() + u' ' + productLabel() + u" – Suchmaschineneintrag und Webseitenanalyse © "_s
            + QString::number(QDate::currentDate().year()),
        this);
    m_line->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(picture, 1);
    layout->addWidget(m_busy);
    layout->addWidget(m_line);
}

QString TSplashForm::lineText() const
{
    return m_line->text();
}

void TSplashForm::showCentred()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
