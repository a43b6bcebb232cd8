#pragma once
// Starts the suite's sibling programs and talks to the ones it tracks: each
// tracked child is a TProceso under (executable, alias), so one executable can
// run as several instances. A child's application window is its message
// socket (platform/remoting/WindowMessages.h); messages are posted, never
// waited for. Children are never killed: closing one posts WM_CLOSE.
// Main thread only.
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// A program's application window: the path of its message socket; empty is none.
using TWindowHandle = QString;

class TProceso
{
public:
    QString Exe;          // upper-cased
    QString Alias;        // upper-cased; the empty alias is an alias like any other
    QString ParametroExe; // parameters given when the entry was created
    bool CierraExe = false;
    TWindowHandle ApplicationHandle;
    qint64 Hprocess = 0; // process id; 0 when none
    quint64 StartTime = 0; // when that process started (ProcessSnapshot::startTime)

    // Whether our child still runs: the process with its id is alive and
    // started when the child did (an id reused by another program is not our
    // child). Without a process id, whether its window answers at once.
    bool AunVive() const;
};

class TAdministraProcesos
{
public:
    TAdministraProcesos() = default;
    ~TAdministraProcesos();
    TAdministraProcesos(const TAdministraProcesos &) = delete;
    TAdministraProcesos &operator=(const TAdministraProcesos &) = delete;

    // Starts the (exe, AliasExe) child unless it runs, then posts it mensaje
    // with parametroMensaje / parametroMensaje2 and, with ShowScreen, brings it
    // to the front. Raises "No se pudo crear el proceso" when it cannot start
    // (unless IgnorarError).
    void mensaje(const QString &exe, const QString &parametoExe, quint32 mensaje, qint64 parametroMensaje,
                 bool ShowScreen, const QString &AliasExe, bool CierraExeAlDestruir, qint64 parametroMensaje2 = 0);
    // Starts the executable without tracking it.
    void EjecutarNuevoProceso(const QString &Exe, const QString &Parametros);
    TProceso *GetProceso(const QString &exe, const QString &AliasExe) const;
    void CerrarProceso(const QString &Exe, const QString &AliasExe);
    // The entry's parameters; the entry is dropped (its program keeps running).
    QString GetParametroExe(const QString &Exe, const QString &AliasExe);
    static void Traerpantalla(const TWindowHandle &ApplicationHandle, int Delay);

    const QList<TProceso *> &ListaProceso() const { return m_lista; }
    QString ExePath;
    bool IgnorarError = false;

    // Stands in for the pauses (while a child starts, before bringing it to
    // the front); an empty function restores real sleeping.
    static void SetSleeper(std::function<void(int milliseconds)> sleeper);

private:
    struct Started
    {
        TWindowHandle window;
        qint64 process = 0;
        quint64 startTime = 0;
    };
    Started start(const QString &exe, const QString &parameters) const;
    qsizetype indexOf(const QString &exe, const QString &alias) const;

    QList<TProceso *> m_lista;
};

// Nested lock of a window's redrawing: a non-null window locks (the first of
// nested calls locks it, the others only count), null unlocks the last level.
void LockWindowUpdateNested(QWidget *Handle);
int LockWindowUpdateNestedLevel();
