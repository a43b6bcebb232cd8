// The ancestor window's on-screen keyboard: when it is offered, where it
// stands beside the control being typed into, the window's place with it,
// and its positions kept per user.
#include "uFrmAncestroInicialERP.h"
#include "uFrmAncestroInicialERP_p.h"

#include "app/uInicializacion.h"
#include "controls/UCWDBCombos.h"
#include "foundation/uMgrFormPosition.h"
#include "foundation/uQvKeyboard.h"
#include "foundation/uQvRadUtils.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/remoting/WindowMessages.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/Installation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

using platform::ui::ApplicationShell;
using namespace AncestroInicialERP;

namespace {

// The lookup combos' orders are stored in the same file and section, so a new key here must not
// clash with a combo's name.
const QString kIniTeclado = QStringLiteral("General.ini");
const QString kSeccionTeclado = QStringLiteral("MAIN");

// Where a window keeps its on-screen keyboard's places; null when it keeps
// none (no keyboard, or one shown at start wherever it is put).
TRadUtils *UtilsTeclado(TfrmAncestroInicialERP &Form)
{
    // CargarConfigTeclado and GrabarConfigTeclado both start from this test, so places are saved
    // under the same conditions in which they are loaded. RadUtils can itself be null, which
    // callers treat the same way.
    if (!Form.TecladoHabilitado() || Form.MostrarTecladoAlIniciar)
        return nullptr;
    return RadUtils();
}

} // namespace

// Reads the setting anew on each call. A missing client, a missing entry or an exception all count
// as disabled, so callers need no handling of their own.
bool TfrmAncestroInicialERP::TecladoHabilitado()
{
    try {
        if (TSysClient *client = TQvSysInfoGateWay::GetClient(platform::win::Installation::number()))
            return client->CUConfig().ReadBool(QStringLiteral("MostrarTeclado"), false);
    } catch (const std::exception &e) {
        // No installation data: no keyboard.
        TManagedLogFile::Write(ltError, logName("TecladoHabilitado"), e);
    }
    return false;
}

// This body accepts every control, so the class names in EsControlDeEntrada alone decide.
bool TfrmAncestroInicialERP::IsKeyboardControl(QWidget *Control)
{
    Q_UNUSED(Control);
    return true;
}

bool TfrmAncestroInicialERP::EsControlDeEntrada(QWidget *Control)
{
    if (!Control)
        return false;
    static const QStringList entradas{QStringLiteral("TNumEditMv"), QStringLiteral("TDBLookupComboBoxMv"),
                                      QStringLiteral("TcxRichEdit"), QStringLiteral("TcxMaskEdit"),
                                      QStringLiteral("TcxTextEdit"), QStringLiteral("TcxDBTextEdit"),
                                      QStringLiteral("TMaskEditMv"), QStringLiteral("QLineEdit"),
                                      QStringLiteral("QTextEdit"), QStringLiteral("QPlainTextEdit")};
    // The class name is compared exactly, so a subclass with a meta-object of its own is not taken
    // for an input control until its name is in the list.
    const QString n = QString::fromLatin1(Control->metaObject()->className());
    if (entradas.contains(n) && IsKeyboardControl(Control))
        return true;
    return false;
}

// Null gives false, which ActOnScreenKeyboardExecute relies on when nothing has the focus.
bool TfrmAncestroInicialERP::EsControlNumerico(QWidget *Control)
{
    if (!Control)
        return false;
    const QString n = QString::fromLatin1(Control->metaObject()->className());
    if (n == QStringLiteral("TNumEditMv"))
        return true;
    // The focus may be in the line edit inside a TNumEditMv instead of the control itself, so the
    // parent's class is checked as well.
    if (qobject_cast<QLineEdit *>(Control) && Control->parentWidget()
        && QString::fromLatin1(Control->parentWidget()->metaObject()->className()) == QStringLiteral("TNumEditMv"))
        return true;
    // Other controls count as numeric when their object name is listed for this window.
    return FNumericControls.contains(Control->objectName());
}

void TfrmAncestroInicialERP::PosicionTecladoControl(QWidget *Control, QPoint &Point)
{
    if (!Control)
        return;
    // The default place is the control's lower right corner on the screen: a control at 100, 200
    // that is 150 wide and 24 high gives 250, 224.
    Point = Control->mapToGlobal(QPoint(Control->width(), Control->height()));
    QString key = Control->objectName();
    // An inner editor often has no name, so its parent's name stands in. KeyboardPositionReceived
    // forms the key by the same rule; if the two differed, a stored place would not be found.
    if (key.isEmpty() && Control->parentWidget())
        key = Control->parentWidget()->objectName();
    for (const auto &[name, p] : FKeyboardOnControlPositions) {
        if (name == key) {
            Point = QPoint(p.X, p.Y);
            return;
        }
    }
}

// Shows the keyboard for the focused control, or changes and moves one that is already showing. A
// fixed keyboard goes to the window's stored place, a free one beside the control.
void TfrmAncestroInicialERP::MostrarTecladoControl()
{
    QWidget *c = QApplication::focusWidget();
    if (!c || !QvKeyboard())
        return;
    const TKeyboardType kind = EsControlNumerico(c) ? kt_Num : kt_AlfaNumSE;
    QPoint point = FKeyboardPosition;
    if (!FFixedKeyboard)
        PosicionTecladoControl(c, point);
    if (QvKeyboard()->ShowingKeyboard()) {
        QvKeyboard()->SetType(kind);
        QvKeyboard()->SetPosition(point);
    } else {
        QvKeyboard()->Show(point, kind);
        QvKeyboard()->SetFixed(FFixedKeyboard);
    }
}

void TfrmAncestroInicialERP::CerrarTeclado()
{
    if (QvKeyboard() && QvKeyboard()->ShowingKeyboard())
        QvKeyboard()->CloseKeyboard();
}

void TfrmAncestroInicialERP::ShowKeyboardForInput()
{
    if (!TecladoHabilitado())
        return;
    QWidget *c = QApplication::focusWidget();
    if (!c)
        return;
    if (EsControlDeEntrada(c)) {
        // Remembered so that a position arriving later can be stored under this control, even if
        // the focus has moved.
        FLastInputFocusedControl = c;
        // On the first activation of a maximized window only the request is noted in
        // FShowKeyboardOnActivate, and nothing is shown from here.
        if (isMaximized() && PrimeraActivacion)
            FShowKeyboardOnActivate = true;
        else
            MostrarTecladoControl();
    } else {
        // Moving the focus to a control that takes no typing closes the keyboard.
        CerrarTeclado();
    }
}

// Acts as a switch: a showing keyboard is closed, otherwise one is shown. Unlike
// MostrarTecladoControl it also works with no focused control, and then uses the window's stored
// place and the alphanumeric kind.
void TfrmAncestroInicialERP::ActOnScreenKeyboardExecute(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!QvKeyboard())
        return;
    if (QvKeyboard()->ShowingKeyboard()) {
        QvKeyboard()->CloseKeyboard();
        return;
    }
    QWidget *c = QApplication::focusWidget();
    const TKeyboardType kind = EsControlNumerico(c) ? kt_Num : kt_AlfaNumSE;
    QPoint point = FKeyboardPosition;
    // A focused control that is not an input, such as a button, does not draw the keyboard to
    // itself; the stored place is used.
    if (!FFixedKeyboard && c && EsControlDeEntrada(c))
        PosicionTecladoControl(c, point);
    QvKeyboard()->Show(point, kind);
    QvKeyboard()->SetFixed(FFixedKeyboard);
}

void TfrmAncestroInicialERP::ActOnScreenKeyboardFullExecute(QObject *Sender)
{
    Q_UNUSED(Sender);
    QString params;
    // With no focused control the geometry is empty and the parameters are just " F".
    GeometriaControlActivo(params);
    params += QStringLiteral(" F");
    if (Inicializacion)
        Inicializacion->EjecutarExe(KeyboardExeName, 0, 0, params, true, ClassName() + QStringLiteral("FULL"),
                                    rdsCommonClient);
}

void TfrmAncestroInicialERP::GeometriaControlActivo(QString &Texto)
{
    Texto.clear();
    QWidget *c = QApplication::focusWidget();
    if (!c)
        return;
    const QPoint topLeft = c->mapToGlobal(QPoint(0, 0));
    const QPoint bottomRight = c->mapToGlobal(QPoint(c->width(), c->height()));
    int top = topLeft.y();
    // For a window mapToGlobal gives the top of the client area, so the height taken by the title
    // bar and borders is subtracted.
    if (c->isWindow())
        top -= frameGeometry().height() - height();
    // The order is top, height, right edge, width. A control at 100, 200 that is 150 by 24 gives
    // "200 24 250 150".
    Texto = QStringLiteral("%1 %2 %3 %4").arg(top).arg(c->height()).arg(bottomRight.x()).arg(c->width());
}

void TfrmAncestroInicialERP::GeometriaControlTeclado(QString &Texto)
{
    Texto.clear();
    QWidget *c = ControlTecladoCompleto();
    if (!c)
        return;
    const QPoint origin = c->mapToGlobal(QPoint(0, 0));
    const int top = origin.y() - (frameGeometry().height() - height());
    // Same order of numbers as in GeometriaControlActivo, with height and width sent as 0 and a
    // closing N. Here the frame's height is always taken off the top.
    Texto = QStringLiteral("%1 0 %2 0 N").arg(top).arg(origin.x() + c->width());
}

QWidget *TfrmAncestroInicialERP::ControlTecladoCompleto()
{
    // With null GeometriaControlTeclado leaves its text empty.
    return nullptr;
}

void TfrmAncestroInicialERP::KeyboardPositionReceived(const QPoint &Position)
{
    // A waiting window takes one position as its own place and stops waiting, so later broadcasts
    // do not move it.
    if (FEsperandoRespuesta) {
        FKeyboardPosition = Position;
        FEsperandoRespuesta = false;
    }
    // Places per control are kept only by the main form, and only while it is the active window;
    // otherwise a move made for another window would be stored under its last control.
    if (mainFormSlot() == this && FLastInputFocusedControl && QApplication::activeWindow() == this) {
        QString key = FLastInputFocusedControl->objectName();
        if (key.isEmpty() && FLastInputFocusedControl->parentWidget())
            key = FLastInputFocusedControl->parentWidget()->objectName();
        if (key.isEmpty())
            return;
        // An existing entry is overwritten and a new one added only when the name is absent, so
        // each name appears once.
        for (auto &[name, p] : FKeyboardOnControlPositions) {
            if (name == key) {
                p = TPointClass{Position.x(), Position.y()};
                return;
            }
        }
        FKeyboardOnControlPositions << std::make_pair(key, TPointClass{Position.x(), Position.y()});
    }
}

void TfrmAncestroInicialERP::KeyboardFixedStateReceived(bool Fixed)
{
    // The state is taken only by the active window, so each window keeps its own setting.
    if (QApplication::activeWindow() == this)
        FFixedKeyboard = Fixed;
}

void TfrmAncestroInicialERP::EscucharTeclado()
{
    using platform::remoting::MessageEndpoint;
    // Both endpoints have the window as parent and end with it. A failure to listen is only
    // logged, and the window works on without these messages.
    auto *pos = new MessageEndpoint(this);
    auto *fixed = new MessageEndpoint(this);
    if (!pos->listenBroadcast(QStringLiteral("WM_QVKEYBOARDSENDPOS"))
        || !fixed->listenBroadcast(QStringLiteral("WM_QVKEYBOARDFIXEDSTATE")))
        TManagedLogFile::Write(ltError, logName("EscucharTeclado"));
    connect(pos, &MessageEndpoint::messageReceived, this, [this](quint32, qint64, qint64 lParam) {
        // The low word is x and the high word is y, each read as a signed 16-bit number. That
        // keeps places left of or above the main screen: 0x0064FFF6 gives -10, 100, where an
        // unsigned reading would give 65526.
        const QPoint p(qint16(lParam & 0xFFFF), qint16((lParam >> 16) & 0xFFFF));
        ApplicationShell::Guard(this, [&] {
            // Every window waiting for the place takes it; the main form also
            // keeps it for the control that last had the keyboard.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // This window is left out of the loop because it is served once below, whether it
                // is waiting or not.
                if (auto *f = qobject_cast<TfrmAncestroInicialERP *>(w); f && f != this && f->FEsperandoRespuesta)
                    f->KeyboardPositionReceived(p);
            }
            KeyboardPositionReceived(p);
        });
    });
    connect(fixed, &MessageEndpoint::messageReceived, this, [this](quint32, qint64, qint64 lParam) {
        // Only the low byte counts, and any value in it other than zero means fixed.
        KeyboardFixedStateReceived((lParam & 0xFF) != 0);
    });
}

// Enlarges W or H by the room the keyboard needs beside or below the window. These are figures for
// the calculation only; the window is not resized.
void TfrmAncestroInicialERP::HabitacionTeclado(TTipoTeclado Tipo, TPosicionTeclado Posicion, int WorkWidth, int &W,
                                               int &H)
{
    const bool right = Posicion == TS_RIGHT;
    switch (Tipo) {
    case NUMERICO:
        // Only the numeric keyboard checks that it fits at the side. With a work width of 1024, a
        // window 700 wide grows to 930, but one of 800 would reach 1030, so the 250 goes to the
        // height instead.
        if (right && W + 230 <= WorkWidth)
            W += 230;
        else
            H += 250;
        break;
    case ALFANUMERICO:
        right ? W += 590 : H += 200;
        break;
    case FULL:
        right ? W += 770 : H += 230;
        break;
    case ALFANUMERICOPLUS:
        right ? W += 900 : H += 280;
        break;
    case NINGUNO:
        break;
    }
}

// Centres the room and corrects it where it would leave the work area. Designed is only ever set
// to true here, so a true passed in by the caller survives.
QPoint TfrmAncestroInicialERP::CalcularUbicacion(const QSize &Room, const QRect &WorkArea, bool &Designed)
{
    const int W = Room.width();
    const int H = Room.height();
    // The work area as the platform gives it: right and bottom exclusive.
    const int rLeft = WorkArea.left();
    const int rTop = WorkArea.top();
    const int rRight = WorkArea.left() + WorkArea.width();
    const int rBottom = WorkArea.top() + WorkArea.height();
    // The centre is measured from the screen's origin, not from the work area's own corner. With a
    // top edge at 40, a bottom at 768 and a height of 700, this gives 34, which lies above the
    // area and is moved to 41 below.
    int top = (rBottom - H) / 2;
    int left = (rRight - W) / 2;
    if (rTop == 0) {
        // A negative top needs no test of its own: it occurs only when the room is taller than the
        // area, and then the bottom overflows too. A height of 800 in 728 gives -36, which ends as
        // 0.
        if (top + H > rBottom) {
            top = std::max(rBottom - H - 1, 0);
            Designed = true;
        }
    } else if (top < rTop) {
        top = rTop + 1;
        Designed = true;
    }
    if (rLeft == 0) {
        if (left + W > rRight) {
            left = std::max(rRight - W - 1, 0);
            Designed = true;
        }
    } else if (left < rLeft) {
        left = rLeft + 1;
        Designed = true;
    }
    return QPoint(left, top);
}

void TfrmAncestroInicialERP::UbicarFormulario()
{
    // A maximized, minimized or full-screen window is left where it is.
    if (windowState() != Qt::WindowNoState)
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    int W = width();
    int H = height();
    bool designed = false;
    // A keyboard shown from the start forces a move even if the window alone would fit, because
    // the space is shared between the two.
    if (TecladoHabilitado() && MostrarTecladoAlIniciar) {
        designed = true;
        HabitacionTeclado(TipoTeclado, PosicionTeclado, work.width(), W, H);
    }
    const QPoint at = CalcularUbicacion(QSize(W, H), work, designed);
    // If nothing had to be corrected and no keyboard takes room, the window keeps the place it
    // already has.
    if (designed) {
        setProperty("Position", int(poDesigned));
        move(at);
    }
}

void TfrmAncestroInicialERP::CargarConfigTeclado()
{
    TRadUtils *ru = UtilsTeclado(*this);
    if (!ru)
        return;
    const QString folder = PathConfigForm();
    const QString &ini = kIniTeclado, &main = kSeccionTeclado;
    FFixedKeyboard = ru->ReadBoolDef(folder, ini, main, QStringLiteral("QvKeyboardFixed"), false, ptHKCU);
    FKeyboardPosition.setX(ru->ReadIntDef(folder, ini, main, QStringLiteral("QvKeyboardPosX"), 0, ptHKCU));
    FKeyboardPosition.setY(ru->ReadIntDef(folder, ini, main, QStringLiteral("QvKeyboardPosY"), 0, ptHKCU));
    // This list says which controls have a stored place. Each name leads to its own entry, for
    // example edtCodigo to "edtCodigoKeyboardPosition" with a value such as "250;224".
    const QStringList names = ru->ReadString(folder, ini, main, QStringLiteral("OverridenKeyboardPositions"), ptHKCU)
                                  .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const QString value = ru->ReadString(folder, ini, main, name + QStringLiteral("KeyboardPosition"), ptHKCU);
        if (value.isEmpty())
            continue;
        const QStringList parts = value.split(QLatin1Char(';'));
        bool okX = false, okY = false;
        // With fewer than two parts the flags stay false, so a short value takes the same path as
        // one that is not a number.
        const int x = parts.size() >= 2 ? parts.at(0).trimmed().toInt(&okX) : 0;
        const int y = parts.size() >= 2 ? parts.at(1).trimmed().toInt(&okY) : 0;
        if (!okX || !okY) {
            // A damaged value is skipped: the control keeps the default place.
            TManagedLogFile::Write(ltError, logName("CargarConfigTeclado") + QStringLiteral(": ") + name
                                                + QStringLiteral("KeyboardPosition=") + value);
            continue;
        }
        bool found = false;
        // A place already in memory is replaced and not doubled, and entries the stored list does
        // not mention stay as they are.
        for (auto &[n, p] : FKeyboardOnControlPositions) {
            if (n == name) {
                p = TPointClass{x, y};
                found = true;
            }
        }
        if (!found)
            FKeyboardOnControlPositions << std::make_pair(name, TPointClass{x, y});
    }
}

void TfrmAncestroInicialERP::GrabarConfigTeclado()
{
    // With a null result nothing is written, so places saved earlier remain in the user's
    // settings.
    TRadUtils *ru = UtilsTeclado(*this);
    if (!ru)
        return;
    const QString folder = PathConfigForm();
    const QString &ini = kIniTeclado, &main = kSeccionTeclado;
    ru->WriteBool(folder, ini, main, QStringLiteral("QvKeyboardFixed"), FFixedKeyboard, ptHKCU);
    ru->WriteInt(folder, ini, main, QStringLiteral("QvKeyboardPosX"), FKeyboardPosition.x(), ptHKCU);
    ru->WriteInt(folder, ini, main, QStringLiteral("QvKeyboardPosY"), FKeyboardPosition.y(), ptHKCU);
    QStringList names;
    // X and Y are joined with a semicolon in the form CargarConfigTeclado splits, so the key
    // suffix and the separator must be changed in both methods together.
    for (const auto &[name, p] : FKeyboardOnControlPositions) {
        ru->WriteString(folder, ini, main, name + QStringLiteral("KeyboardPosition"),
                        QStringLiteral("%1;%2").arg(p.X).arg(p.Y), ptHKCU);
        names << name;
    }
    // Without this list the single entries would not be found again, since loading starts from the
    // names in it.
    ru->WriteString(folder, ini, main, QStringLiteral("OverridenKeyboardPositions"), names.join(QLatin1Char(';')), ptHKCU);
}
