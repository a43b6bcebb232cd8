/*
 * Starts programs detached, waits for their window to answer and posts messages to it, keeping a
 * list entry for each executable and alias. The main path is mensaje: it finds or adds the entry,
 * asks AunVive whether the child still runs, calls start if not, and then posts. CerrarProceso,
 * GetParametroExe and the destructor take entries out and free them. A separate pair of functions
 * keeps a nested redraw lock, whose level and widget are shared by the whole program, as is the
 * replaceable sleeper.
 */
#include "UAdministraprocesos.h"

#include "Exceptions.h"

#include "platform/remoting/WindowMessages.h"
#include "platform/win/ProcessSnapshot.h"
#include "platform/win/SystemClock.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QWidget>

using namespace platform::remoting;
using platform::win::ProcessSnapshot;
using platform::win::SystemClock;

namespace {

// Limit on the wait for a new child's window, measured on SystemClock and not by counting pauses,
// so a sleeper that returns at once does not shorten it.
constexpr int kStartWaitMs = 20000;
constexpr int kPollMs = 100;

std::function<void(int)> g_sleeper;

void pause(int ms)
{
    if (g_sleeper)
        g_sleeper(ms);
    else
        QThread::msleep(ulong(ms));
}

bool sameKey(const TProceso *p, const QString &exe, const QString &alias)
{
    return p->Exe.compare(exe, Qt::CaseInsensitive) == 0 && p->Alias.compare(alias, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TProceso::AunVive() const
{
    // A child that runs but has shown no window yet still counts: starting it
    // again would make a second copy. Its window is never asked instead: a
    // program that reused the id would answer there.
    if (Hprocess > 0)
        return ProcessSnapshot::isRunning(Hprocess) && ProcessSnapshot::startTime(Hprocess) == StartTime;
    // Reached only without a process id, as with an entry mensaje has just added or one whose
    // start failed under IgnorarError.
    return EndpointAnswers(ApplicationHandle, 10);
}

TAdministraProcesos::~TAdministraProcesos()
{
    for (TProceso *p : m_lista) {
        // Only children started with CierraExe are told to close here, whereas CerrarProceso posts
        // WM_CLOSE whatever that flag says.
        if (p->CierraExe && !p->ApplicationHandle.isEmpty())
            PostMessage(p->ApplicationHandle, WM_CLOSE, 0, 0);
        delete p;
    }
    m_lista.clear();
}

TAdministraProcesos::Started TAdministraProcesos::start(const QString &exe, const QString &parameters) const
{
    QString program = exe;
    if (!ExePath.isEmpty()) {
        const bool delimited = ExePath.endsWith(QLatin1Char('/')) || ExePath.endsWith(QLatin1Char('\\'));
        program = ExePath + (delimited ? QString() : QStringLiteral("/")) + exe;
    }
    Started started;
    if (!QProcess::startDetached(program, QProcess::splitCommand(parameters), QString(), &started.process)) {
        // The empty result has process 0 and no window, so mensaje posts nothing and the entry
        // holds no child.
        if (IgnorarError)
            return {};
        throw Exception(QStringLiteral("No se pudo crear el proceso"));
    }
    started.startTime = ProcessSnapshot::startTime(started.process);
    // The path follows from the process id alone, before any window exists; it is stored in
    // started.window only once something answers there.
    const TWindowHandle window = applicationEndpoint(started.process);
    const QDateTime tick = SystemClock::now();
    while (started.window.isEmpty() && tick.msecsTo(SystemClock::now()) <= kStartWaitMs) {
        if (EndpointAnswers(window, kPollMs))
            started.window = window;
        else if (!ProcessSnapshot::isRunning(started.process))
            break; // it ended without showing a window
        else
            pause(kPollMs);
    }
    return started;
}

qsizetype TAdministraProcesos::indexOf(const QString &exe, const QString &alias) const
{
    for (qsizetype i = 0; i < m_lista.size(); ++i) {
        if (sameKey(m_lista.at(i), exe, alias))
            return i;
    }
    return -1;
}

TProceso *TAdministraProcesos::GetProceso(const QString &exe, const QString &AliasExe) const
{
    const qsizetype i = indexOf(exe, AliasExe);
    return i < 0 ? nullptr : m_lista.at(i);
}

void TAdministraProcesos::mensaje(const QString &exe, const QString &parametoExe, quint32 mensaje,
                                  qint64 parametroMensaje, bool ShowScreen, const QString &AliasExe,
                                  bool CierraExeAlDestruir, qint64 parametroMensaje2)
{
    TProceso *p = GetProceso(exe, AliasExe);
    if (!p) {
        // An exception from start below leaves this entry in the list, where the next call with
        // the same key finds it.
        p = new TProceso;
        p->Exe = exe.toUpper();
        p->Alias = AliasExe.toUpper();
        p->ParametroExe = parametoExe;
        p->CierraExe = CierraExeAlDestruir;
        m_lista.append(p);
    }
    if (!p->AunVive()) {
        // Uses the caller's spelling and parameters, not the stored ones: p->Exe is upper-cased,
        // and a case-sensitive file system would not find it.
        const Started started = start(exe, parametoExe);
        p->Hprocess = started.process;
        p->StartTime = started.startTime;
        // The old child's window is gone with it; never post to what now answers there.
        p->ApplicationHandle = started.window;
    }
    if (!p->ApplicationHandle.isEmpty()) {
        PostMessage(p->ApplicationHandle, mensaje, parametroMensaje, parametroMensaje2);
        if (ShowScreen)
            Traerpantalla(p->ApplicationHandle, 1000);
    }
}

void TAdministraProcesos::EjecutarNuevoProceso(const QString &Exe, const QString &Parametros)
{
    // Only the result is dropped: the caller still waits for the window as in mensaje, and a
    // failed start still throws unless IgnorarError is set.
    start(Exe, Parametros);
}

void TAdministraProcesos::CerrarProceso(const QString &Exe, const QString &AliasExe)
{
    const qsizetype i = indexOf(Exe, AliasExe);
    if (i < 0)
        return;
    TProceso *p = m_lista.takeAt(i);
    if (!p->ApplicationHandle.isEmpty())
        PostMessage(p->ApplicationHandle, WM_CLOSE, 0, 0);
    delete p;
}

QString TAdministraProcesos::GetParametroExe(const QString &Exe, const QString &AliasExe)
{
    const qsizetype i = indexOf(Exe, AliasExe);
    if (i < 0)
        return QString();
    TProceso *p = m_lista.takeAt(i);
    // Copied before the delete, since the text lives in the entry.
    const QString parameters = p->ParametroExe;
    delete p;
    return parameters;
}

void TAdministraProcesos::Traerpantalla(const TWindowHandle &ApplicationHandle, int Delay)
{
    if (ApplicationHandle.isEmpty())
        return;
    pause(Delay);
    PostMessage(ApplicationHandle, WM_ACTIVATE, 0, 0);
}

void TAdministraProcesos::SetSleeper(std::function<void(int)> sleeper)
{
    g_sleeper = std::move(sleeper);
}

namespace {
int g_lockLevel = 0;
QPointer<QWidget> g_locked;
} // namespace

void LockWindowUpdateNested(QWidget *Handle)
{
    if (Handle) {
        if (g_lockLevel == 0) {
            Handle->setUpdatesEnabled(false);
            // The first widget is the one unlocked at the end. Locking A, then B, then unlocking
            // twice gives levels 1, 2, 1, 0; B is never touched and A redraws again at 0.
            g_locked = Handle;
        }
        ++g_lockLevel;
        return;
    }
    --g_lockLevel;
    // Without this an extra unlock would leave -1, and the next lock would find a level other than
    // 0 and not stop the redrawing.
    if (g_lockLevel < 0)
        g_lockLevel = 0;
    if (g_lockLevel == 0) {
        // The QPointer turns null if the widget was destroyed while locked.
        if (g_locked)
            g_locked->setUpdatesEnabled(true);
        g_locked = nullptr;
    }
}

int LockWindowUpdateNestedLevel()
{
    return g_lockLevel;
}
