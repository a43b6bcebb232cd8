#pragma once

// The ancestor of every window of the ERP modules.
//
// How a window derives from it (or from TfrmAncestroConsultas):
//   - declare Q_OBJECT (the class name names the window's settings folder,
//     its shortcut id and its stored position);
//   - build the window's components in the constructor, inside cxTabCtrlMain
//     (its layout is a QVBoxLayout with no margins), each with its objectName;
//     set objectName of the window itself ("frmMain");
//   - override FormCreate / FormShow / FormClose / FormCloseQuery and the
//     virtual hooks, calling the inherited one first;
//   - make it with Create<T>(owner, ...) (or CreateForm<T>(...) for a window
//     the application owns; the first such one becomes the main form), never
//     with new alone: the creation step (FormCreate) runs after every
//     constructor, as the platform does it;
//   - free your own objects in your destructor: this class's FormDestroy runs
//     from its own destructor (the window's place is kept when it closes);
//   - the window opens centred (its "Position" property, poDesktopCenter);
//     one that should open where the user left it sets
//     setProperty("Position", int(poDesigned)) in its constructor;
//   - the shortcuts in force are the rows of the shortcut table for the
//     window's IDConfigKey (read at the first show): an action without a row
//     has no shortcut, except those with tag 1, which keep their own.
//
// What it gives: a per-user settings folder per window and company, the
// configurable shortcuts of its action lists, the on-screen keyboard, the
// set-up of the controls it holds (once, at the first show), the stored
// window position, the flat theme, a nesting wait cursor, Esc to close, help,
// the timing of every action in the log, and an orderly close when showing
// fails with a database error. The main form also installs the application's
// idle, input, exception and help handlers, places itself in the work area,
// resets stale bar layouts after a version change and reads the caller switch
// of the command line. Modal windows keep ShowModal and ModalResult.
// Main thread only.
#include "uFormActions.h"

#include "controls/URadPureThemeStyler.h"
#include "platform/db/DbValue.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QAbstractItemView;

class QComboBox;
class QLineEdit;
class QEventLoop;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class TAdministraVentanas;
class TCB4DataBaseMV;
class TThreadedSplash;
class TfrmMirvaSplash;
class TImageList;
class TdxStatusBar;
class TDBLookupComboBoxMv;

namespace platform::db {
class TDataSet;
}

// A reusable part of a window (a frame): the walk at the first show goes
// through it, and the choices of its controls are stored under its name.
class TFrame : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;
};

// The popup menu of a control (its context menu); none when not set.
QMenu *PopupMenuOf(const QWidget *Control);
// Makes Menu the control's context menu (the control does not own it).
void SetPopupMenu(QWidget *Control, QMenu *Menu);

// Modal results, as the platform numbers them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// The keyboard a window wants beside it when it opens, and where.
enum TTipoTeclado { NINGUNO, NUMERICO, ALFANUMERICO, FULL, ALFANUMERICOPLUS };
enum TPosicionTeclado { TS_RIGHT, TS_BOTTOM };

// One tool bar's place (kept around the load of a stored layout).
struct TDetailDefaultsBars
{
    Qt::ToolBarArea DockingStyle = Qt::NoToolBarArea; // none: floating
    int FloatLeft = 0;
    int FloatTop = 0;
    int DockedLeft = 0;
    int DockedTop = 0;
    Qt::ToolBarArea DockedDockingStyle = Qt::TopToolBarArea;
    bool Visible = true;
};

struct TPointClass
{
    int X = 0;
    int Y = 0;
};

// One managed-log line of kind ltMsg: A | B, then | C when C is not empty.
void WriteMessageLog(const QString &A, const QString &B, const QString &C);

// The bars' layout of one window, kept per user in a file of ours: the
// window's tool bars (place, order, visibility) and the icon size.
class TdxBarManager : public QObject
{
    Q_OBJECT
public:
    explicit TdxBarManager(QMainWindow *AForm);

    QString IniFileName;
    bool LargeIcons = false;
    QStringList Categories;

    // Writes the layout; false (and why, in Error) when it cannot be written.
    bool SaveToIniFile(QString *Error = nullptr);
    // Puts back a stored layout; false when there is none or it is unreadable
    // (the bars keep their design-time layout).
    bool LoadFromIniFile();

    // Run when the user ends customising the bars.
    std::function<void()> OnHideCustomizingForm;
    void HideCustomizingForm();

private:
    QMainWindow *FForm;
};

class TfrmAncestroInicialERP : public QMainWindow
{
    Q_OBJECT
public:
    // Makes a window: its constructors, then the after-loading step and the
    // creation step (FormCreate). An exception of the creation step frees the
    // window and reaches the caller.
    template <class T, class... Args>
    static T *Create(Args &&...args)
    {
        std::unique_ptr<T> form(new T(std::forward<Args>(args)...));
        static_cast<TfrmAncestroInicialERP *>(form.get())->AfterConstruction();
        return form.release();
    }
    // Makes a window the application owns (the caller frees it at the end of
    // the run); the first one made while there is no main form becomes the
    // main form once it is created. The constructor must accept a null owner
    // as its first argument.
    template <class T, class... Args>
    static T *CreateForm(Args &&...args)
    {
        SetCreatingForApplication(true);
        T *form = nullptr;
        try {
            form = Create<T>(nullptr, std::forward<Args>(args)...);
        } catch (...) {
            SetCreatingForApplication(false);
            throw;
        }
        SetCreatingForApplication(false);
        if (!ApplicationMainForm())
            SetApplicationMainForm(form);
        return form;
    }
    // The application's main form (none until the first CreateForm ended).
    static QWidget *ApplicationMainForm();
    static void SetApplicationMainForm(QWidget *AForm);

    explicit TfrmAncestroInicialERP(QWidget *AOwner = nullptr);
    ~TfrmAncestroInicialERP() override;

    // ---- components ----
    QFrame *cxTabCtrlMain = nullptr;
    QVBoxLayout *cxTabCtrlMainLayout = nullptr;
    TFormActionList *actLst = nullptr;
    TFormAction *actSiguienteCampo = nullptr;
    TFormAction *ActAceptar = nullptr;
    TFormAction *actCancelar = nullptr;
    TFormAction *actConfigurarTeclas = nullptr;
    TFormAction *ActOnScreenKeyboard = nullptr;
    TFormAction *ActOnScreenNumPad = nullptr;
    TFormAction *ActPopUp = nullptr;
    TFormAction *ActOnScreenKeyboardFull = nullptr;
    TFormAction *actAyuda = nullptr;

    // ---- modal show ----
    // Shows the window modally (its own event loop) and answers the modal
    // result; closing without one gives mrCancel.
    virtual int ShowModal();
    int ModalResult() const { return FModalResult; }
    // A result other than mrNone closes a window shown modally.
    void SetModalResult(int Value);
    bool IsModal() const { return FModalLoop != nullptr; }

    // ---- settings paths and ids ----
    QString IDConfigKey();
    void SetIDConfigKey(const QString &Value) { fIDConfigKey = Value; }
    QString IDForm();
    void SetIDForm(const QString &Value) { fIDForm = Value; }
    // NameModuleConfigKeys/company id/class name, relative to the per-user root; read anew each time.
    QString PathConfigForm() const;
    QString PathConfigToolbarForm() const;
    QString PathConfigToolbar_DefForm() const;
    QString PathConfigPanels() const;
    QString PathConfigPanelsDef() const;
    QString IniConfigUserModule() const;
    QString PathConfigUserModule() const;
    // The class name the settings use (the Qt class name).
    QString ClassName() const;

    TfrmMirvaSplash *frmMirvaSplash();
    TImageList *ImageStatusBar() const { return FImageStatusBar; }
    void SetImageStatusBar(TImageList *Value) { FImageStatusBar = Value; }
    TTipoTeclado p_TipoTeclado() const { return TipoTeclado; }
    void Setp_TipoTeclado(TTipoTeclado Value) { TipoTeclado = Value; }
    TPosicionTeclado p_PosicionTeclado() const { return PosicionTeclado; }
    void Setp_PosicionTeclado(TPosicionTeclado Value) { PosicionTeclado = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    // ---- virtual operations ----
    virtual void ActOnScreenKeyboardExecute(QObject *Sender);
    virtual bool IsKeyboardControl(QWidget *Control);
    virtual void SetControlHeight(const QStringList &Values, int Height, QWidget *Control);
    virtual bool EsConfigKeyDelMainForm();
    virtual bool EsMainForm();
    virtual void CargarShortcuts();
    virtual void SetearShortcuts();
    virtual void MostrarAviProceso(QWidget *Owner, bool Cerrar, const QString &Texto, const QString &NombreAvi);
    virtual void UbicarFormulario();
    virtual void AbrirConfiguracionTeclas(bool Sistema);
    virtual void AntesDeConfigurarTeclas(QWidget *Editor);
    virtual void MostrarResultados(const QStringList &Lista);
    virtual void OnIdle();
    // The main form's look at every input event of the application.
    virtual void OnMessage(QObject *Target, QEvent *Msg, bool &Handled);
    virtual void CargarConfigTeclado();
    virtual void GrabarConfigTeclado();
    virtual void AddPopupToControl(QWidget *Control);
    virtual void ConfigurarLookupComboBox(QWidget *Combo);
    virtual void CreateItemsOrder(QWidget *Combo, const QStringList &Fields);
    virtual void SepararCampos(QStringList &List, QString &Text);
    virtual void OnDBLookupOrderClick(QAction *Item);
    virtual void OnMemDataOrderClick(QAction *Item);
    virtual void RecorrerComponentes(QObject *Container);
    virtual void OnLookupDblClick(QObject *Sender);
    virtual void GeometriaControlActivo(QString &Texto);
    virtual void GeometriaControlTeclado(QString &Texto);
    virtual QWidget *ControlTecladoCompleto();
    virtual bool AlwaysTrue();
    virtual void MostrarAyuda();
    virtual void CerrarPorEscape(QWidget *Form);
    virtual bool PuedeCerrarConEscape();
    virtual bool ConfirmaCierreConEscape();
    virtual void ResumenShortcuts(QString &Texto);
    virtual void TextoShortcutAccion(QAction *Action, QString &Texto);
    virtual void ResumenShortcutsPorDefecto(QString &Texto);
    virtual QString GetUsuarioVentanas();
    virtual bool EnfocarControl(QWidget *Control);
    virtual void AplicarTema();
    virtual void DespuesDeMostrar();
    virtual void SetControlsProperties(QObject *Container);

    // ---- public operations ----
    void ConfigurarTeclas(bool Sistema);
    void IniciarEspera();
    void FinalizarEspera();
    int EnEsperaNivel() const { return EnEspera; }
    // Snapshots of the bars' places, and putting back those of the floating
    // bars and of the main menu.
    void GuardarDisposicionBarras(QMainWindow *BarManager, QList<std::pair<QString, TDetailDefaultsBars>> &List);
    void RestaurarDisposicionBarras(QMainWindow *BarManager, const QList<std::pair<QString, TDetailDefaultsBars>> &List);
    void AplicarTemaBarManager(QMainWindow *BarManager);
    void AplicarTemaMenu(QMenuBar *Bar);
    void AplicarTemaBarra(QToolBar *Bar);
    void AplicarTemaStatusBar(QStatusBar *Bar);
    // User, company and version in the first four panels.
    void FillStatusBar(QStatusBar *StatusBar);
    // Saves the chosen lookup orders of the components Container owns.
    void GrabandoConfigUsuarioAlSalir(QObject *Container);
    void ConfigurarComboBox(QWidget *Combo);
    void ConfigurarGrilla(QWidget *Grid);

    // ---- on-screen keyboard ----
    virtual bool TecladoHabilitado();
    bool EsControlDeEntrada(QWidget *Control);
    bool EsControlNumerico(QWidget *Control);
    void PosicionTecladoControl(QWidget *Control, QPoint &Point);
    void MostrarTecladoControl();
    void CerrarTeclado();
    void ShowKeyboardForInput();
    void ActOnScreenKeyboardFullExecute(QObject *Sender);
    void ActOnScreenNumPadExecute(QObject *Sender) { Q_UNUSED(Sender); }
    // What the form does with the keyboard's replies (registered messages).
    void KeyboardPositionReceived(const QPoint &Position);
    void KeyboardFixedStateReceived(bool Fixed);

    // ---- pure rules, public for their tests ----
    // a*100000 + b*1000 + c of "a.b.c"; a group that is not a number counts 0.
    static int NumeroVersion(const QString &Version);
    // Whether the bar layouts of the listed windows are to be deleted when
    // the stored version differs from the current one.
    static bool DebeReiniciarBarras(const QString &Stored, const QString &Current);
    // The classes of other windows whose "Toolbar.ini" the version change
    // deletes: the installation's "ToolbarResetForms" (names separated by ";").
    static QStringList FormulariosReinicioBarras();
    // The letter of the last "/PROCESOLLAMADOR=" among parameters 6 on; a blank when none.
    static QChar ProcesoLlamadorDe(const QStringList &Parameters);
    // Room a keyboard needs beside a form of size W x H in a work area WorkWidth wide.
    static void HabitacionTeclado(TTipoTeclado Tipo, TPosicionTeclado Posicion, int WorkWidth, int &W, int &H);
    // Where UbicarFormulario puts a form of Size in WorkArea with Room (the
    // size with the keyboard's room); Designed becomes true when it moves.
    static QPoint CalcularUbicacion(const QSize &Room, const QRect &WorkArea, bool &Designed);
    // The tip a bar's button shows for Action: its hint (its caption without
    // '&' when it has none) and the shortcut in force, read when shown.
    static QString AyudaDeBarra(const QAction *Action);
    // Whether Esc in the focused control A closes the window (before asking
    // the window), by the kind and state of A.
    bool EscapeCierraSegunControl(QWidget *A) const;
    // Whether A, a lookup or combo box the clerk came into last, holds another
    // key or item than on entry.
    bool CambiadoDesdeLaEntrada(QWidget *A) const;

    // State other parts read.
    bool NoEjecutarAcciones = false;
    QString AccionEnEjecucion;
    TTipoTeclado TipoTeclado = NINGUNO;
    TPosicionTeclado PosicionTeclado = TS_RIGHT;
    bool MostrarTecladoAlIniciar = false;
    bool FFixedKeyboard = false;
    QPoint FKeyboardPosition;
    QList<std::pair<QString, TPointClass>> FKeyboardOnControlPositions;
    QStringList FNumericControls;
    QPointer<QWidget> FLastInputFocusedControl;
    bool FEsperandoRespuesta = false;
    // A grid's cell editor that had the focus when another window took it:
    // the editor closes then, so the grid and its cell get the focus back.
    void RecordarCelda();
    void VolverALaCelda();
    QPointer<QWidget> FEditorDeCelda;
    QPointer<QAbstractItemView> FGrillaDeCelda;
    QPersistentModelIndex FCeldaEditada;
    // A button pressed by its Alt+letter from a cell's editor: it holds the
    // focus while its window is up, and gives it back to the cell after.
    QPointer<QWidget> FBotonDeCelda;
    // The grid whose cell editor last gave the focus away, its cell, and
    // what took the focus from it (a button by its Alt+letter, a menu).
    QPointer<QAbstractItemView> FGrillaDejada;
    QPersistentModelIndex FCeldaDejada;
    QPointer<QWidget> FTomoLaCelda;
    bool FTomadaPorTecla = false;
    // The same for any other control (a grid with no editor open, a field):
    // the control a button's Alt+letter took the focus from, and that button;
    // the focus goes back to the control after the button's window.
    QPointer<QWidget> FControlDejado;
    QPointer<QWidget> FBotonPorAtajo;
    QPointer<QWidget> FControlDeBoton;
    bool FShowKeyboardOnActivate = false;
    bool PrimeraActivacion = true;
    bool FInitMode = false;
    bool ShortCutsInicializados = false;
    bool ComponentesInicializados = false;
    QList<TActionList *> FlstAction;
    QList<QPointer<QAction>> FIMF;

protected:
    // The grid whose cell editor the widget is, or none. A cell editor closes
    // when its value is committed: the grid and its cell take the focus back.
    static QAbstractItemView *GrillaDelEditor(QWidget *Control);
    static void VolverALaGrilla(QAbstractItemView *Grilla, const QPersistentModelIndex &Celda);
    // ---- platform steps ----
    virtual void Loaded() {}
    virtual void DoCreate();
    // The show step: FormShow, then DespuesDeMostrar, with the failure
    // handling of the window.
    virtual void DoShow();
    // The show of this class: a database or fatal error is reported, closes
    // the main connection and the window; any other exception passes on.
    void MostrarFormulario();
    void FallaAlMostrar(const std::exception &e);
    void AfterConstruction();

    // ---- parts the ancestor windows with bars build alike ----
    // The hidden button that takes the focus to commit the active editor.
    QPushButton *CrearBotonAuxiliar();
    // An action of actLst that the window also answers to.
    TFormAction *NuevaAccion(const char *Name, const QString &Caption, const QString &Hint, const QKeySequence &Key,
                             int Image);
    // The four moves over a master (first, prior, next, last: Ctrl+F9 to
    // Ctrl+F12), their pictures from PrimeraImagen on.
    void NuevasAccionesNavegacion(int PrimeraImagen, TFormAction *&First, TFormAction *&Prior, TFormAction *&Next,
                                  TFormAction *&Last);
    // An action that stands for a menu of the menu bar (tag 1: it keeps its own shortcut).
    TFormAction *NuevaAccionDeMenu(const char *Name, const QString &Caption);
    // One step over the master, when there is one and it is open.
    static void MoverMaestro(platform::db::TDataSet *Maestro, void (platform::db::TDataSet::*Paso)());
    TdxBarManager *CrearBarManager(const QStringList &Categories);
    // The window's menu bar as the "Main Menu" of the layout.
    QMenuBar *CrearMenuPrincipal();
    static QMenu *AgregarMenu(QMenuBar *Bar, const QString &Caption, const char *Name);
    // The "Utiles" tool bar, docked at the top.
    QToolBar *CrearBarraUtiles();
    // Names the button that shows Action on Bar.
    static void NombrarBoton(QToolBar *Bar, QAction *Action, const char *Name);
    static void NombrarBotonesNavegacion(QToolBar *Bar, QAction *First, QAction *Prior, QAction *Next, QAction *Last);
    // The status bar with its panels, each a width and an image index.
    TdxStatusBar *CrearBarraEstado(const char *Name, std::initializer_list<std::pair<int, int>> Paneles);
    // The pictures of the actions and of Bar by the layout's icon size.
    void UsarImagenesBarras(const TdxBarManager *Manager, TImageList *Chicas, TImageList *Grandes, QToolBar *Bar);
    // Saves the bar layout; a failure is logged and never stops the close.
    void GrabarBarras(TdxBarManager *Manager);
    // The show of a window with bars: one whose creation failed, or whose
    // show raised, reports it (an abort silently) and closes.
    void MostrarCerrandoAnteFalla(bool FallaAlCrear);

    // ---- handlers ----
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormDeactivate() {}
    virtual void FormCloseQuery(bool &CanClose) { Q_UNUSED(CanClose); }
    virtual void FormClose();
    // True when Esc was taken.
    virtual bool FormKeyDown(QKeyEvent *Key);
    virtual void actLstExecute(QAction *Action, bool &Handled);
    virtual void actLstUpdate(QAction *Action, bool &Handled);
    void actSiguienteCampoExecute();
    void actConfigurarTeclasExecute();
    void ActPopUpExecute();
    void actAyudaExecute() { MostrarAyuda(); }

    // Gives the focus back to the control the user was in when the window
    // was left, when it is no longer on one (run at every activation).
    void VolverAlControlDejado();

    // Closes the window once the event loop runs (inside a show).
    void CerrarDiferido();
    // Centres a window whose position mode asks for it, each time it shows.
    void CentrarSiCorresponde();

    // The bars' own menu (a right click on them): each bar shown or hidden,
    // and the large-icons choice; closing it ends the customising.
    QMenu *createPopupMenu() override;

    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    TRadPureThemeStyler *FRadPureThemeStyler = nullptr;
    std::unique_ptr<TAdministraVentanas> AdministraVentanas;
    TImageList *FImageStatusBar = nullptr;
    QElapsedTimer AccionEnEjecucionDesde;
    int EnEspera = 0;
    quint32 FLastTickCount = 0;
    quint32 FLastExecute = 0;
    bool FOwnerIsApplication = false;

private:
    static void SetCreatingForApplication(bool Value);
    void FormDestroy();
    void VersionChangeToolbarReset();
    void CallerScan();
    // The main form listens for the keyboard's replies.
    void EscucharTeclado();
    void KeyboardsAroundModal(QStringList &Remembered, bool Restart);
    static quint32 TickCount();
    // The hidden action of the window whose shortcut is Key; null when none.
    TFormAction *AccionOcultaDeTecla(const QKeyEvent *Key) const;

    QString fIDForm;
    QString fIDConfigKey;
    QString FClassName;
    int FHelpContext = 0;
    int FModalResult = mrNone;
    QEventLoop *FModalLoop = nullptr;
    TfrmMirvaSplash *ffrmMirvaSplash = nullptr;
    std::unique_ptr<TThreadedSplash> frmAvi;
    std::unique_ptr<TRadPureThemeStyler> FThemeOwner;
    bool FInputFilterInstalled = false;
    QPointer<QWidget> FBotonAuxiliar;
    QPointer<QWidget> FUltimoControl;
    // The plain edit the clerk came into last and its text then (what a first Esc puts back).
    QPointer<QLineEdit> FEditEntrado;
    QString FTextoDeEntrada;
    // The key a lookup had then, and the combo box the clerk came into last
    // with its item then.
    platform::db::DbValue FClaveDeEntrada;
    QPointer<QComboBox> FComboEntrado;
    int FIndiceDeEntrada = -1;
};
