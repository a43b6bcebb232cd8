/*
 * Paints a set of banner pictures and shows the one that fits the edition and country. The
 * constructor creates a hidden label for each row of kPictures; Init then picks by edition and
 * country, takes the window colour from the picture, sets the text, centres the window and paints
 * it. Init reads the properties at that moment, so they must be set before it; setting them later
 * changes nothing on the screen. Showing the window leads through showEvent to FormShow, which
 * lifts it above other windows.
 */
#include "uQvFrmTransient.h"

#include "uQvApplication.h"
#include "uQvResourceUtils.h"
#include "uQvWriteToLog.h"

#include "platform/win/Installation.h"
#include "platform/win/SystemClock.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <exception>

namespace {

// Shared by all banners of the process; while it is empty, edition() goes straight to the
// installation's letter.
std::function<QString()> g_systemTypeSource;

struct Picture {
    // Also becomes the object name of the label, by which Init finds it again, so each row needs a
    // different one.
    const char *name;
    const char *edition;
    const char *country; // "AR", "CL" or "" for the neutral picture
    const char *background;
    const char *caption;
};

// Our own drawings: one background per edition and family.
const Picture kPictures[] = {
    {"ImgMirvaDORVIKA", "DORVIKA", "AR", "#1f4e79", "Dorvika"},
    {"ImgPelnoDORVIKA", "DORVIKA", "CL", "#7a1f2b", "Dorvika"},
    {"ImgIniciandoDORVIKA", "DORVIKA", "", "#3a3f44", "Dorvika"},
    {"ImgMirvaVVBB", "VOLNAR_BIKETTE", "AR", "#245c3a", "Volnar Bikette"},
    {"ImgPelnoVVBB", "VOLNAR_BIKETTE", "CL", "#7a4a1f", "Volnar Bikette"},
    {"ImgIniciandoVVBB", "VOLNAR_BIKETTE", "", "#404850", "Volnar Bikette"},
    {"ImgMirvaZM", "ZUBRA_MOKEL", "AR", "#4b2c6f", "Zubra Mokel"},
    {"ImgPelnoZM", "ZUBRA_MOKEL", "CL", "#6f2c4b", "Zubra Mokel"},
    {"ImgIniciandoZM", "ZUBRA_MOKEL", "", "#2f4f4f", "Zubra Mokel"},
    {"ImgMirvaKuvel", "KUVEL", "AR", "#0b5563", "Kuvel"},
    {"ImgPelnoKUVEL", "KUVEL", "CL", "#8a3b12", "Kuvel"},
    {"ImgIniciandoKUVEL", "KUVEL", "", "#333333", "Kuvel"},
};

// Both circles are centred on (52, 48). The larger one has radius 30 and ends at x 82, which
// leaves a gap before the text at x 96; a bigger circle or a longer caption has to respect that.
QPixmap drawPicture(const Picture &p)
{
    QPixmap pixmap(360, 106);
    const QColor background(QString::fromLatin1(p.background));
    pixmap.fill(background);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background.lighter(135));
    painter.drawEllipse(QPointF(52, 48), 30, 30);
    painter.setBrush(background.lighter(170));
    painter.drawEllipse(QPointF(52, 48), 14, 14);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(96, 22, 256, 34), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(p.caption));
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(96, 56, 256, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Iniciando..."));
    return pixmap;
}

} // namespace

TQvFrmTransient::TQvFrmTransient(QWidget *AOwner)
    : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("QvFrmTransient"));
    setWindowTitle(QStringLiteral("Iniciando ..."));
    for (const Picture &p : kPictures) {
        auto *image = new QLabel(this);
        image->setObjectName(QString::fromLatin1(p.name));
        image->setPixmap(drawPicture(p));
        // All pictures share one place, so no more than one should be visible at a time.
        image->setGeometry(0, 10, 360, 106);
        image->hide();
    }
    lblNomAplic = new QLabel(QStringLiteral("Ingreso de Comprobantes"), this);
    lblNomAplic->setObjectName(QStringLiteral("lblNomAplic"));
    lblNomAplic->setAlignment(Qt::AlignCenter);
    lblNomAplic->setWordWrap(true);
    lblNomAplic->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(13);
    font.setBold(true);
    lblNomAplic->setFont(font);
    QPalette pal = lblNomAplic->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lblNomAplic->setPalette(pal);
    lblNomAplic->setGeometry(0, 90, 360, 42);
    // The pictures fill y 10 to 115 and the name starts at y 90, so the two overlap by 26 rows and
    // the name has to lie on top.
    lblNomAplic->raise();
    setFixedSize(360, 131);
}

void TQvFrmTransient::SetSystemTypeSource(std::function<QString()> source)
{
    g_systemTypeSource = std::move(source);
}

// Tries three sources in order: the type set by the caller, the installed source, then the
// installation's letter. The first two are returned as they come, without a check that a picture
// exists for them.
QString TQvFrmTransient::edition() const
{
    QString edition = FTipoSistema.trimmed();
    if (!edition.isEmpty())
        return edition;
    if (g_systemTypeSource) {
        // A throw skips the assignment and leaves edition empty, so after logging, control falls
        // through to the letter below. A failing source therefore does not keep the banner from
        // showing.
        try {
            edition = g_systemTypeSource().trimmed().toUpper();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, QStringLiteral("TQvFrmTransient.Init: tipo de sistema"), e);
        } catch (...) {
            TManagedLogFile::Write(ltError, QStringLiteral("TQvFrmTransient.Init: tipo de sistema no disponible"));
        }
        if (!edition.isEmpty())
            return edition;
    }
    QString letter = platform::win::Installation::edition().trimmed().toUpper();
    // An installation that reports no letter is treated like "G".
    if (letter.isEmpty())
        letter = QStringLiteral("G");
    if (letter == QStringLiteral("G"))
        return QStringLiteral("DORVIKA");
    if (letter == QStringLiteral("I"))
        return QStringLiteral("VOLNAR_BIKETTE");
    if (letter == QStringLiteral("KUVEL"))
        return QStringLiteral("KUVEL");
    if (letter == QStringLiteral("P"))
        return QStringLiteral("ZUBRA_MOKEL");
    // An unknown letter gives an empty edition, which equals no row of the table, so Init shows
    // the banner without a picture.
    return QString();
}

void TQvFrmTransient::Init()
{
    const QString chosenEdition = edition();
    // Any country but these two becomes empty and so selects the neutral row: "UY" is handled like
    // no country at all. The setter has already made the value upper case.
    const QString country = FCountryCustomization == QStringLiteral("AR") || FCountryCustomization == QStringLiteral("CL")
                                ? FCountryCustomization
                                : QString();
    for (const Picture &p : kPictures) {
        // The country may be a null string here and the table's "" an empty one; QString's ==
        // treats them as equal, which is what makes the neutral row match.
        if (chosenEdition == QString::fromLatin1(p.edition) && country == QString::fromLatin1(p.country)) {
            auto *image = findChild<QLabel *>(QString::fromLatin1(p.name));
            image->show();
            QPalette pal = palette();
            // The picture covers 106 of the window's 131 rows; this colour fills the strips above
            // and below it.
            pal.setColor(QPalette::Window, TPictureUtils::GetBackgroundColorFromPicture(image));
            setPalette(pal);
            setAutoFillBackground(true);
        }
    }
    // Right after the machine started the name may be unknown for a while.
    constexpr qint64 kStartingMs = 300000;
    // The limit is five minutes. After that an empty name leaves the label blank instead of asking
    // the user to wait.
    const bool starting = platform::win::SystemClock::uptimeMs() < kStartingMs;
    lblNomAplic->setText(FApplicationName.isEmpty() && starting ? QStringLiteral("Aguarde un momento...")
                                                               : FApplicationName);
    lblNomAplic->raise();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // The screen's own origin is added because a primary screen need not start at (0, 0). On a
        // 1920 by 1080 screen at the origin, the banner lands at (780, 474).
        move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    }
    show();
    // show only queues the painting; repaint does it at once, so the banner appears even if the
    // caller goes on working without returning to the event loop.
    repaint();
}

void TQvFrmTransient::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TQvFrmTransient::FormShow()
{
    // Lifting the window changes its flags and shows it again, which sends another show event
    // here. Without this flag the two would call each other without end.
    if (FInFormShow)
        return;
    FInFormShow = true;
    TQvApplication::BringToFrontForComWindows(this);
    FInFormShow = false;
}
