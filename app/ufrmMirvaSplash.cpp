/*
 * Shows a small frameless start-up window, centred on the primary screen, with a status text over
 * the lower right corner of its picture. The constructor first installs a gradient painted here,
 * then asks the shared image source for a picture and swaps it in if it is not null. The source is
 * consulted during construction alone, so SetSplashImageSource must run before the form is created
 * to have an effect on it.
 */
#include "ufrmMirvaSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kWidth = 309;
constexpr int kHeight = 87;

TSplashImageSource &imageSource()
{
    // Built on first use, so a source may be installed even during static initialisation.
    static TSplashImageSource s;
    return s;
}

} // namespace

void SetSplashImageSource(TSplashImageSource source)
{
    imageSource() = std::move(source);
}

QPixmap TfrmMirvaSplash::OwnPicture()
{
    QPixmap picture(kWidth, kHeight);
    QPainter p(&picture);
    QLinearGradient fill(0, 0, 0, kHeight);
    fill.setColorAt(0, QColor(0x59, 0x7A, 0xA4));
    fill.setColorAt(1, QColor(0x2E, 0x40, 0x57));
    p.fillRect(picture.rect(), fill);
    p.setPen(QColor(0xFF, 0xFF, 0xFF, 0x60));
    // A one-pixel outline reaches one pixel past its rectangle: shrunk to 308 wide, it ends on
    // column 308, the last of 309.
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

TfrmMirvaSplash::TfrmMirvaSplash(QWidget *AOwner)
    : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmMirvaSplash"));
    setFixedSize(kWidth, kHeight);

    ImgSplash = new QLabel(this);
    ImgSplash->setObjectName(QStringLiteral("ImgSplash"));
    ImgSplash->setGeometry(0, 0, kWidth, kHeight);
    ImgSplash->setAlignment(Qt::AlignCenter);
    ImgSplash->setPixmap(OwnPicture());

    lblIniciando = new QLabel(QStringLiteral("Iniciando proceso..."), this);
    lblIniciando->setObjectName(QStringLiteral("lblIniciando"));
    lblIniciando->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    lblIniciando->setAttribute(Qt::WA_TranslucentBackground);
    QPalette white = lblIniciando->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblIniciando->setPalette(white);
    // The reduced size holds the text 8 pixels off the right edge and 6 off the bottom.
    lblIniciando->setGeometry(0, 0, kWidth - 8, kHeight - 6);

    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.left() + (g.width() - kWidth) / 2, g.top() + (g.height() - kHeight) / 2);
    }

    // The installation's picture is a nicety: without it the form keeps its own.
    try {
        if (imageSource()) {
            const QPixmap picture = imageSource()();
            if (!picture.isNull())
                ImgSplash->setPixmap(picture);
        }
    } catch (...) {
    }
}

void TfrmMirvaSplash::SetAppTitle(const QString &Value)
{
    FAppTitle = QStringLiteral("Iniciando... ") + Value;
    setWindowTitle(FAppTitle);
}
