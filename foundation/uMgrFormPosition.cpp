#include "uMgrFormPosition.h"

#include "uQvRadUtils.h"

#include <QGuiApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

const QString kFile = QStringLiteral("Form.ini");

int stateCode(const QWidget *form)
{
    const Qt::WindowStates s = form->windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

bool onSomeScreen(const QRect &r)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(r))
            return true;
    }
    return false;
}

// Where the window manager put the inside of a window against its frame,
// once known; kept on the window, since Qt may forget it (hidden, or after
// other windows came and went) while the window is still to be saved.
const char *const kFrameOffset = "gencotFrameOffset";

QPoint frameOffset(const QWidget *form, bool &known)
{
    known = false;
    if (QWindow *w = form->windowHandle(); w && form->isVisible()) {
        // Margins without a left or top side are not a frame yet: the
        // window manager has still to put one round the window.
        const QMargins m = w->frameMargins();
        if (m.left() > 0 || m.top() > 0) {
            const QPoint offset(m.left(), m.top());
            const_cast<QWidget *>(form)->setProperty(kFrameOffset, offset);
            known = true;
            return offset;
        }
    }
    const QVariant kept = form->property(kFrameOffset);
    known = kept.isValid();
    return kept.toPoint();
}

// The frame's top-left corner: the inside's place less the frame, not what
// Qt holds as the position, which is the inside's while it does not know the
// frame.
QPoint framePosition(const QWidget *form)
{
    bool known = false;
    const QPoint offset = frameOffset(form, known);
    return known ? form->geometry().topLeft() - offset : form->pos();
}

// A window whose native window exists before it is first shown takes a move
// as the place of its inside: the stored place is the frame's, so once the
// window manager has framed it the inside is put that far from the frame's
// place. Nothing tells the window when its frame becomes known: it is looked
// at for a while after the show. Frees itself.
class FramePlacer : public QObject
{
public:
    FramePlacer(QWidget *form, QPoint frameAt) : QObject(form), FForm(form), FFrameAt(frameAt)
    {
        form->installEventFilter(this);
        FTimer.setInterval(25);
        connect(&FTimer, &QTimer::timeout, this, &FramePlacer::Check);
        // A window never framed keeps no watcher for long after its show.
        FLife.setSingleShot(true);
        FLife.setInterval(10000);
        connect(&FLife, &QTimer::timeout, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == FForm && e->type() == QEvent::Show && !FTimer.isActive()) {
            FTimer.start();
            FLife.start();
        }
        return false;
    }

private:
    void Check()
    {
        bool known = false;
        if (!FForm->isVisible())
            return;
        const QPoint offset = frameOffset(FForm, known);
        if (!known)
            return;
        FTimer.stop();
        FLife.stop();
        FForm->removeEventFilter(this);
        if (!(FForm->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
            && FForm->geometry().topLeft() != FFrameAt + offset)
            FForm->setGeometry(QRect(FFrameAt + offset, FForm->size()));
        deleteLater();
    }

    QWidget *FForm;
    QPoint FFrameAt;
    QTimer FTimer, FLife;
};

} // namespace

TPosition FormPosition(const QWidget *form)
{
    const QVariant v = form->property("Position");
    return v.isValid() ? static_cast<TPosition>(v.toInt()) : poDesigned;
}

QString TMgrFormPosition::folder() const
{
    auto delimited = [](QString s) {
        if (!s.endsWith(QLatin1Char('\\')) && !s.endsWith(QLatin1Char('/')))
            s += QLatin1Char('\\');
        return s;
    };
    return delimited(FInitialId) + delimited(QString::fromLatin1(FSender->metaObject()->className()));
}

bool TMgrFormPosition::Exists() const
{
    TRadUtils *rad = RadUtils();
    if (!rad || !FSender)
        return false;
    return rad->ReadBoolDef(folder(), kFile, FSectionId, QStringLiteral("Exists"), false, ptHKLM);
}

bool TMgrFormPosition::LoadPosition()
{
    TRadUtils *rad = RadUtils();
    if (!rad || !FSender)
        return false;
    const TPosition position = FormPosition(FSender);
    if (position != poDesigned && position != poDefault)
        return false;
    if (!Exists())
        return false;
    const QString f = folder();
    auto read = [&](const char *key, int def) {
        return rad->ReadIntDef(f, kFile, FSectionId, QString::fromLatin1(key), def, ptHKLM);
    };
    const int top = read("Top", FSender->y());
    const int left = read("Left", FSender->x());
    const int width = read("Width", FSender->width());
    const int height = read("Height", FSender->height());
    const int state = read("WindowState", 0);

    FSender->resize(width, height);
    // A monitor that is gone must not leave the window where nobody can reach it.
    if (onSomeScreen(QRect(left, top, width, height))) {
        FSender->move(left, top);
        if (FSender->testAttribute(Qt::WA_WState_Created) && !FSender->isVisible())
            new FramePlacer(FSender, QPoint(left, top));
    } else
        CenterForm();

    Qt::WindowStates states = FSender->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1)
        states |= Qt::WindowMinimized;
    else if (state == 2)
        states |= Qt::WindowMaximized;
    FSender->setWindowState(states);
    return true;
}

void TMgrFormPosition::SavePosition()
{
    TRadUtils *rad = RadUtils();
    if (!rad || !FSender)
        return;
    const QString f = folder();
    const int state = stateCode(FSender);
    rad->WriteInt(f, kFile, FSectionId, QStringLiteral("WindowState"), state, ptHKLM);
    rad->WriteBool(f, kFile, FSectionId, QStringLiteral("Exists"), true, ptHKLM);
    if (state != 0)
        return;
    const QPoint frame = framePosition(FSender);
    rad->WriteInt(f, kFile, FSectionId, QStringLiteral("Top"), frame.y(), ptHKLM);
    rad->WriteInt(f, kFile, FSectionId, QStringLiteral("Left"), frame.x(), ptHKLM);
    rad->WriteInt(f, kFile, FSectionId, QStringLiteral("Width"), FSender->width(), ptHKLM);
    rad->WriteInt(f, kFile, FSectionId, QStringLiteral("Height"), FSender->height(), ptHKLM);
}

void TMgrFormPosition::CenterForm()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!FSender || !screen)
        return;
    const QRect s = screen->geometry();
    FSender->move(s.x() + (s.width() - FSender->width()) / 2, s.y() + (s.height() - FSender->height()) / 2);
}
