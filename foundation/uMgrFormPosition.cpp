#include "uMgrFormPosition.h"

#include "uQvRadUtils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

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
    if (onSomeScreen(QRect(left, top, width, height)))
        FSender->move(left, top);
    else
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
    rad->WriteInt(f, kFile, FSectionId, QStringLiteral("Top"), FSender->y(), ptHKLM);
    rad->WriteInt(f, kFile, FSectionId, QStringLiteral("Left"), FSender->x(), ptHKLM);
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
