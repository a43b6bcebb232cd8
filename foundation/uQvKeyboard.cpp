/*
 * Starts the on-screen keyboard as a separate program and steers it by broadcast messages. Every
 * Show variant ends in start, which joins a place on the screen and a layout letter into the
 * command line. A keyboard that is already running is not started again, so its place, layout and
 * fixed state are changed through SetPosition, SetType and SetFixed.
 */
#include "uQvKeyboard.h"

#include "uQvSysInfoGW.h"

#include "platform/remoting/WindowMessages.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/ProcessSnapshot.h"

#include <QWidget>

#include <memory>

using platform::remoting::BroadcastMessage;
using platform::remoting::RegisterWindowMessage;

const QString KeyboardExeName = QStringLiteral("Kavoxin.exe");
const QString ComPlusHostExeName = QStringLiteral("dllhost.exe");

// These numbers are filled in during static initialization, so static objects in other source
// files cannot rely on them yet.
const quint32 WM_QVKEYBOARDPOS = RegisterWindowMessage(QStringLiteral("WM_QVKEYBOARDPOS"));
const quint32 WM_QVKEYBOARDSETFIXED = RegisterWindowMessage(QStringLiteral("WM_QVKEYBOARDSETFIXED"));
const quint32 WM_QVKEYBOARDGETPOS = RegisterWindowMessage(QStringLiteral("WM_QVKEYBOARDGETPOS"));
const quint32 WM_QVKEYBOARDSENDPOS = RegisterWindowMessage(QStringLiteral("WM_QVKEYBOARDSENDPOS"));
const quint32 WM_QVKEYBOARDSETTYPE = RegisterWindowMessage(QStringLiteral("WM_QVKEYBOARDSETTYPE"));
const quint32 WM_QVKEYBOARDFIXEDSTATE = RegisterWindowMessage(QStringLiteral("WM_QVKEYBOARDFIXEDSTATE"));

namespace {

// The leading space separates the letter from the place before it. kt_AlfaNum adds nothing, so its
// command line holds the place alone.
QString suffix(TKeyboardType type)
{
    switch (type) {
    case kt_Num: return QStringLiteral(" N");
    case kt_Full: return QStringLiteral(" F");
    case kt_AlfaNumSE: return QStringLiteral(" P");
    default: return QString();
    }
}

// MAKELPARAM: x in the low word, y in the high word.
qint64 makeLParam(int low, int high)
{
    // Narrowing to 16 bits first keeps a negative x from spilling into y's half: (-1, 0) gives
    // 65535. As an ordinary case, (100, 50) gives 50 * 65536 + 100 = 3276900.
    return qint64(quint32(quint16(low)) | (quint32(quint16(high)) << 16));
}

} // namespace

QString TQvKeyboard::ControlParams(QWidget *aControl)
{
    if (!aControl)
        return QString();
    aControl->setFocus();
    const QPoint origin = aControl->mapToGlobal(QPoint(0, 0));
    // The vertical pair comes first: a control at x 300, y 200, 150 wide and 25 high gives "200 25
    // 300 150".
    return QStringLiteral("%1 %2 %3 %4").arg(origin.y()).arg(aControl->height()).arg(origin.x()).arg(aControl->width());
}

QString TQvKeyboard::PointParams(const QPoint &aPosition)
{
    // Zeros take the places of height and width, so the point (300, 200) gives "200 0 300 0".
    return QStringLiteral("%1 0 %2 0").arg(aPosition.y()).arg(aPosition.x());
}

QString TQvKeyboard::keyboardExe()
{
    // The service reports the folder with its final delimiter.
    return TQvSysInfoGateWay::GetPlatformClient()->CommonFilesQuarvClient() + KeyboardExeName;
}

void TQvKeyboard::start(const QString &params, TKeyboardType type)
{
    // With a keyboard already running, the new place and layout are dropped. Otherwise it starts
    // even when params is empty, as for a null control, with just the layout letter.
    if (ShowingKeyboard())
        return;
    FAdministraProcesos.mensaje(keyboardExe(), params + suffix(type), 0, 0, false, QString(), true, 0);
}

void TQvKeyboard::Show(QWidget *aControl, TKeyboardType aKeyboardType)
{
    start(ControlParams(aControl), aKeyboardType);
}

void TQvKeyboard::Show(const QPoint &aPosition, TKeyboardType aKeyboardType)
{
    start(PointParams(aPosition), aKeyboardType);
}

void TQvKeyboard::ShowNumKeyboard(const QString &Params)
{
    start(Params, kt_Num);
}

void TQvKeyboard::ShowNumKeyboard(QWidget *aControl)
{
    Show(aControl, kt_Num);
}

void TQvKeyboard::ShowAlfaNumKeyboard(const QString &Params)
{
    start(Params, kt_AlfaNum);
}

void TQvKeyboard::ShowAlfaNumKeyboard(QWidget *aControl)
{
    Show(aControl, kt_AlfaNum);
}

void TQvKeyboard::ShowAlfaNumKeyboardSE(const QString &Params)
{
    start(Params, kt_AlfaNumSE);
}

void TQvKeyboard::ShowAlfaNumKeyboardSE(QWidget *aControl)
{
    Show(aControl, kt_AlfaNumSE);
}

void TQvKeyboard::ShowFullKeyboard(const QString &Params)
{
    start(Params, kt_Full);
}

void TQvKeyboard::ShowFullKeyboard(QWidget *aControl)
{
    Show(aControl, kt_Full);
}

void TQvKeyboard::SetPosition(const QPoint &APoint)
{
    BroadcastMessage(QStringLiteral("WM_QVKEYBOARDPOS"), 0, makeLParam(APoint.x(), APoint.y()));
}

void TQvKeyboard::SetType(TKeyboardType KeyboardType)
{
    // The enum's number itself is sent, kt_Full as 2 for example, so reordering TKeyboardType
    // changes what the message means to the receiver.
    BroadcastMessage(QStringLiteral("WM_QVKEYBOARDSETTYPE"), 0, makeLParam(int(KeyboardType), 0));
}

void TQvKeyboard::SetFixed(bool Fixed)
{
    BroadcastMessage(QStringLiteral("WM_QVKEYBOARDSETFIXED"), 0, Fixed ? 1 : 0);
}

bool TQvKeyboard::ShowingKeyboard() const
{
    for (const auto &process : platform::win::ProcessSnapshot::take()) {
        // Letter case is ignored, but the whole string must match, so an exePath that includes a
        // folder does not count by itself.
        if (process.exeName.compare(KeyboardExeName, Qt::CaseInsensitive) == 0
            || process.exePath.compare(KeyboardExeName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TQvKeyboard::CloseKeyboard()
{
    // Uses the same full path that start launches.
    FAdministraProcesos.CerrarProceso(keyboardExe(), QString());
}

TQvKeyboard *QvKeyboard()
{
    // Decided once, on the first call, and a null result is kept as well. The static owns the
    // object, so callers must not delete it. The program name is lowered before the comparison, so
    // ComPlusHostExeName has to stay in lower case.
    static const std::unique_ptr<TQvKeyboard> instance = [] {
        const QString exe = platform::win::ExeInfo::programName().toLower();
        return exe == ComPlusHostExeName ? nullptr : std::make_unique<TQvKeyboard>();
    }();
    return instance.get();
}
