#pragma once
// Client of the suite's on-screen keyboard program: starts it with a layout
// and a place on the screen, tells whether it runs, closes the copy it
// started, and broadcasts it commands as registered window messages. The
// keyboard answers with WM_QVKEYBOARDSENDPOS and WM_QVKEYBOARDFIXEDSTATE,
// which the windows handle. Main thread only.
#include "UAdministraprocesos.h"
#include "uQvKeyboardEnum.h"

#include <QPoint>
#include <QString>

class QWidget;

extern const QString KeyboardExeName; // "Kavoxin.exe"
extern const QString ComPlusHostExeName; // "dllhost.exe"

// Registered message numbers, the same in every program of the suite.
extern const quint32 WM_QVKEYBOARDPOS;
extern const quint32 WM_QVKEYBOARDSETFIXED;
extern const quint32 WM_QVKEYBOARDGETPOS;
extern const quint32 WM_QVKEYBOARDSENDPOS;
extern const quint32 WM_QVKEYBOARDSETTYPE;
extern const quint32 WM_QVKEYBOARDFIXEDSTATE;

class TQvKeyboard
{
public:
    TQvKeyboard() = default;
    // Its launcher closes the keyboard this client started.
    ~TQvKeyboard() = default;

    void Show(QWidget *aControl, TKeyboardType aKeyboardType);
    void Show(const QPoint &aPosition, TKeyboardType aKeyboardType);
    void ShowNumKeyboard(const QString &Params);
    void ShowNumKeyboard(QWidget *aControl);
    void ShowAlfaNumKeyboard(const QString &Params);
    void ShowAlfaNumKeyboard(QWidget *aControl);
    void ShowAlfaNumKeyboardSE(const QString &Params);
    void ShowAlfaNumKeyboardSE(QWidget *aControl);
    void ShowFullKeyboard(const QString &Params);
    void ShowFullKeyboard(QWidget *aControl);

    void SetPosition(const QPoint &APoint);
    void SetType(TKeyboardType KeyboardType);
    void SetFixed(bool Fixed);

    // Whether any process of the keyboard program runs on the machine.
    bool ShowingKeyboard() const;
    void CloseKeyboard();

    // "top height left width" of the control's client area on the screen
    // (the control gets the focus); empty for no control.
    static QString ControlParams(QWidget *aControl);
    // "y 0 x 0".
    static QString PointParams(const QPoint &aPosition);

    TAdministraProcesos &AdministraProcesos() { return FAdministraProcesos; }

private:
    void start(const QString &params, TKeyboardType type);
    static QString keyboardExe();

    TAdministraProcesos FAdministraProcesos;
};

// The process's keyboard client, created on first use; null inside the COM+ host.
TQvKeyboard *QvKeyboard();
