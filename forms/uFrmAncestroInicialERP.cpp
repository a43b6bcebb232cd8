// The ancestor of every window: its creation, identity and settings paths,
// the main form's duties, showing, activation and closing, modal show and
// the small hooks its descendants override. Actions, shortcuts and keys,
// the controls' set-up, the on-screen keyboard and the bars are in the
// uFrmAncestroInicialERP*.cpp files beside it.
#include "uFrmAncestroInicialERP.h"
#include "uFrmAncestroInicialERP_p.h"

#include "app/UFrmLog.h"
#include "app/UInitApplication.h"
#include "app/uInicializacion.h"
#include "app/uMirvaMessage.h"
#include "app/ufrmMirvaSplash.h"
#include "controls/UCWDBCombos.h"
#include "controls/uFocusControlActivatingTabs.h"
#include "data/uControlesMirva.h"
#include "foundation/QvShareThreadedSplash.h"
#include "foundation/UInternacionalizacion.h"
#include "foundation/UKuvelException.h"
#include "foundation/uAdministraVentanas.h"
#include "foundation/uMgrFormPosition.h"
#include "foundation/uQvKeyboard.h"
#include "foundation/uQvRadUtils.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/remoting/WindowMessages.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Installation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using platform::ui::ApplicationShell;
using namespace AncestroInicialERP;

namespace {

const QString kClase = QStringLiteral("TfrmAncestroInicialERP");

// True while the application is creating a window for itself. The constructor reads this flag and
// clears it at once, so it marks a single window and not the ones made while that window is being
// built.
bool &creatingForApplication()
{
    static bool value = false;
    return value;
}

// The active company's id as the session gives it. With no session, or when asking fails, it is
// empty; the failure is logged here, so the code that builds paths and sections from it needs no
// handler of its own.
QString activeCompanyId()
{
    TLogueoMv *l = logueo();
    if (!l)
        return QString();
    try {
        return l->ActiveCompanyId();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("ActiveCompanyId"), e);
        return QString();
    }
}

// A whole number of a version group; 0 when it is not one.
int grupo(const QString &text)
{
    // Text with anything but digits and an optional sign counts as 0: " 7 " gives 7, "30b" gives 0
    // and so does an empty group.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

namespace AncestroInicialERP {

// True for the menu bar and for popup menus. The focus watcher uses it to ignore trips through a
// menu, which are not moves between controls. A null widget gives false.
bool EsBarraDeMenu(const QWidget *w)
{
    return qobject_cast<const QMenuBar *>(w) || qobject_cast<const QMenu *>(w);
}

// The one place where the main form is kept. It is a QPointer, so it reads as null once the form
// is destroyed, whoever destroyed it. Being a function's static, it is ready at the first call,
// whatever the order in which the program's globals are built.
QPointer<QWidget> &mainFormSlot()
{
    static QPointer<QWidget> slot;
    return slot;
}

QString logName(const char *method)
{
    return kClase + QLatin1Char('.') + QString::fromLatin1(method);
}

// The session object, or null while Inicializacion does not exist yet or has none to give. Callers
// test the result before using it.
TLogueoMv *logueo()
{
    return Inicializacion ? Inicializacion->Logueo() : nullptr;
}

} // namespace AncestroInicialERP

// Reads back what SetPopupMenu stored. It gives null for a null control, for one that was given no
// menu and for one whose menu was taken away.
QMenu *PopupMenuOf(const QWidget *Control)
{
    return Control ? qobject_cast<QMenu *>(Control->property("PopupMenu").value<QObject *>()) : nullptr;
}

// Gives a control its context menu, or takes it away when Menu is null. The menu is kept in a
// dynamic property and looked up when it is asked for, so changing it later needs no new
// connection.
void SetPopupMenu(QWidget *Control, QMenu *Menu)
{
    if (!Control)
        return;
    // A property that was set once stays valid even when it holds a null menu. That makes it the
    // mark of "already connected": a second call does not connect again, which would pop the menu
    // up twice for one request.
    const bool had = Control->property("PopupMenu").isValid();
    Control->setProperty("PopupMenu", QVariant::fromValue(static_cast<QObject *>(Menu)));
    Control->setContextMenuPolicy(Menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    if (!had) {
        QObject::connect(Control, &QWidget::customContextMenuRequested, Control, [Control](const QPoint &at) {
            if (QMenu *menu = PopupMenuOf(Control))
                menu->popup(Control->mapToGlobal(at));
        });
    }
}

// Logs "A | B", or "A | B | C" when the third part is not empty.
void WriteMessageLog(const QString &A, const QString &B, const QString &C)
{
    QString line = A + QStringLiteral(" | ") + B;
    if (!C.isEmpty())
        line += QStringLiteral(" | ") + C;
    TManagedLogFile::Write(ltMsg, line);
}

// ---------------------------------------------------------------------------
// Creation

QWidget *TfrmAncestroInicialERP::ApplicationMainForm()
{
    return mainFormSlot();
}

void TfrmAncestroInicialERP::SetApplicationMainForm(QWidget *AForm)
{
    mainFormSlot() = AForm;
}

// To be set just before the application creates a window of its own; the next constructor of this
// class consumes it.
void TfrmAncestroInicialERP::SetCreatingForApplication(bool Value)
{
    creatingForApplication() = Value;
}

TfrmAncestroInicialERP::TfrmAncestroInicialERP(QWidget *AOwner) : QMainWindow(AOwner)
{
    // Only the window CreateForm makes is owned by the application; the
    // windows its constructor makes are not.
    FOwnerIsApplication = creatingForApplication();
    // Cleared before anything else is built. Left set, a window created further on would also take
    // itself for the application's, and EsMainForm could answer true for it while there is no main
    // form.
    creatingForApplication() = false;

    setWindowTitle(QStringLiteral("FrmAncestroInicial"));
    setProperty("Position", int(poDesktopCenter));

    cxTabCtrlMain = new QFrame(this);
    cxTabCtrlMain->setObjectName(QStringLiteral("cxTabCtrlMain"));
    cxTabCtrlMain->setFocusPolicy(Qt::NoFocus);
    cxTabCtrlMainLayout = new QVBoxLayout(cxTabCtrlMain);
    cxTabCtrlMainLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(cxTabCtrlMain);

    actLst = new TFormActionList(this);
    actLst->setObjectName(QStringLiteral("actLst"));
    // The list's handlers see the action and a handled flag; the actions below also get handlers
    // of their own where this class implements them.
    actLst->OnExecute = [this](QAction *a, bool &h) { actLstExecute(a, h); };
    actLst->OnUpdate = [this](QAction *a, bool &h) { actLstUpdate(a, h); };

    // Creates an action under the list and adds it to the window too. Qt honours an action's
    // shortcut through the widgets the action was added to, so without addAction the keys would do
    // nothing here.
    auto make = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key,
                       int image) {
        auto *a = new TFormAction(actLst, QString::fromLatin1(name), caption, hint, key, image);
        addAction(a);
        return a;
    };
    actSiguienteCampo = make("actSiguienteCampo", QStringLiteral("Siguiente campo"), QString(), QKeySequence(Qt::Key_F12), -1);
    actSiguienteCampo->OnExecute = [this](QAction *) { actSiguienteCampoExecute(); };
    actSiguienteCampo->OnUpdate = [](QAction *a) { a->setEnabled(true); };
    // Accept and cancel get a caption, a key and an image here but no OnExecute, unlike the
    // actions around them.
    ActAceptar = make("ActAceptar", QStringLiteral("Aceptar"), QString(), QKeySequence(Qt::CTRL | Qt::Key_A), 8);
    actCancelar = make("actCancelar", QStringLiteral("Cancelar"), QString(), QKeySequence(Qt::CTRL | Qt::Key_L), 9);
    actConfigurarTeclas = make("actConfigurarTeclas", QStringLiteral("Configurar teclas"),
                               QStringLiteral("Configurar teclas de acceso rápido."), QKeySequence(Qt::CTRL | Qt::Key_F1), -1);
    actConfigurarTeclas->OnExecute = [this](QAction *) { actConfigurarTeclasExecute(); };
    ActOnScreenKeyboard = make("ActOnScreenKeyboard", QStringLiteral("Teclado alfanumérico"), QString(), QKeySequence(), -1);
    ActOnScreenKeyboard->OnExecute = [this](QAction *a) { ActOnScreenKeyboardExecute(a); };
    ActOnScreenNumPad = make("ActOnScreenNumPad", QStringLiteral("Teclado numérico"), QString(), QKeySequence(), -1);
    ActOnScreenNumPad->OnExecute = [this](QAction *a) { ActOnScreenNumPadExecute(a); };
    ActPopUp = make("ActPopUp", QStringLiteral("Menú"), QString(), QKeySequence(), -1);
    ActPopUp->OnExecute = [this](QAction *) { ActPopUpExecute(); };
    ActOnScreenKeyboardFull = make("ActOnScreenKeyboardFull", QStringLiteral("Teclado alfanumérico completo"), QString(),
                                   QKeySequence(), -1);
    ActOnScreenKeyboardFull->OnExecute = [this](QAction *a) { ActOnScreenKeyboardFullExecute(a); };
    actAyuda = make("actAyuda", QStringLiteral("A&yuda"), QStringLiteral("Ayuda"), QKeySequence(), -1);
    actAyuda->OnExecute = [this](QAction *) { actAyudaExecute(); };

    // The control the user is in, for when the window is activated again.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // The helper button's round trip (committing before an action) is no move.
        if (old && old->window() == this && !EsBarraDeMenu(old) && old != FBotonAuxiliar && now != FBotonAuxiliar) {
            // What was left behind is noted at every real move, because by the time the window is
            // deactivated the focus may already be on a button and the cell's editor gone.
            // RecordarCelda reads these fields.
            QAbstractItemView *grilla = GrillaDelEditor(old);
            FGrillaDejada = grilla;
            // A persistent index follows its cell when rows are inserted or removed above it, and
            // turns invalid if the cell itself goes. A plain index could point to another row
            // later.
            FCeldaDejada = grilla ? QPersistentModelIndex(grilla->currentIndex()) : QPersistentModelIndex();
            FTomoLaCelda = grilla ? now : nullptr;
            // No mouse button down means the focus was moved by the keyboard or by code. A click
            // on a button is the clerk's own move and must not send them back to the cell.
            FTomadaPorTecla = QGuiApplication::mouseButtons() == Qt::NoButton;
            FControlDejado = old;
        }
        if (!now || now == this || now == FBotonAuxiliar || now->window() != this || EsBarraDeMenu(now))
            return;
        // The button reached by its shortcut is remembered just while it holds the focus; going on
        // to another control makes the move a real one.
        if (now != FBotonPorAtajo)
            FBotonPorAtajo = nullptr;
        FUltimoControl = now;
        // Only a move from another control of the window enters a control
        // again: coming back from a message box, a dialog, the menu bar or
        // another window is no new entry, also when the window itself held
        // the focus on the way.
        const bool desdeOtroControl = old && old != now && old->window() == this && old != this
                                      && old != FBotonAuxiliar && !EsBarraDeMenu(old);
        auto *edit = qobject_cast<QLineEdit *>(now);
        // The text on entry is what later comparisons start from. If the edit held 10, the clerk
        // typed 12 and a message box came and went, the entry text must still be 10; taking it
        // again would make 12 look unchanged.
        if (edit && (edit != FEditEntrado || desdeOtroControl)) {
            FEditEntrado = edit;
            FTextoDeEntrada = edit->text();
            // A lookup also keeps its key, since the text alone does not identify the chosen row.
            // For a plain edit the key is reset to null, so that the previous lookup's key is not
            // left behind.
            auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(edit);
            FClaveDeEntrada = lookup ? lookup->KeyValue() : platform::db::DbValue::null();
        }
        auto *combo = qobject_cast<QComboBox *>(now);
        if (combo && (combo != FComboEntrado || desdeOtroControl)) {
            FComboEntrado = combo;
            FIndiceDeEntrada = combo->currentIndex();
        }
    });
}

// Teardown order matters: the focus watcher goes first, then FormDestroy runs while the members
// still exist, and last the hooks that point to this window are removed. An exception is logged
// and stopped here, since one leaving a destructor ends the program.
TfrmAncestroInicialERP::~TfrmAncestroInicialERP()
{
    // The controls die after this body; the focus moves they cause on the way
    // must not reach the watcher (it would point at half-destroyed controls).
    if (qApp)
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    try {
        // Called from a destructor, this runs the ancestor's own FormDestroy: the descendant's
        // part of the object is already gone.
        FormDestroy();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("FormDestroy"), e);
    }
    if (FInputFilterInstalled && qApp)
        qApp->removeEventFilter(this);
    // The idle handler holds this pointer, so it has to be emptied together with the main form's
    // slot; otherwise the next idle turn would call into a destroyed window.
    if (mainFormSlot() == this) {
        ApplicationShell::SetIdleHandler({});
        mainFormSlot() = nullptr;
    }
}

// The second half of creation, to be called once the whole object is built. Inside the constructor
// the meta-object is still the ancestor's, so the class name taken here would be wrong there, and
// so would the settings paths made from it.
void TfrmAncestroInicialERP::AfterConstruction()
{
    FClassName = QString::fromLatin1(metaObject()->className());
    // A window without a name takes its class name less the leading T: TfrmClientes becomes
    // frmClientes. A name set earlier is kept. EsMainForm compares these names, so this comes
    // before FormCreate.
    if (objectName().isEmpty()) {
        QString name = ClassName();
        if (name.startsWith(QLatin1Char('T')))
            name.remove(0, 1);
        setObjectName(name);
    }
    Loaded();
    DoCreate();
}

void TfrmAncestroInicialERP::DoCreate()
{
    FormCreate();
}

QString TfrmAncestroInicialERP::ClassName() const
{
    // Kept from creation: while the window is destroyed its Qt class is
    // already the ancestor's.
    return FClassName.isEmpty() ? QString::fromLatin1(metaObject()->className()) : FClassName;
}

// Prepares the window's settings folder, theme, language, key filter and place. For the main form
// it also installs the application-wide handlers and runs the start-up checks. It needs ClassName
// and the object name, which AfterConstruction sets first.
void TfrmAncestroInicialERP::FormCreate()
{
    LogStep log("FormCreate");
    if (TRadUtils *ru = RadUtils())
        ru->CreateFolder(PathConfigForm(), ptHKCU);
    NoEjecutarAcciones = false;
    AccionEnEjecucion.clear();
    FlstAction.clear();
    FThemeOwner = std::make_unique<TRadPureThemeStyler>();
    FRadPureThemeStyler = FThemeOwner.get();

    // The application-wide handlers belong to one window. The others skip this block, so that they
    // neither replace the idle handler nor repeat the toolbar reset and the scan of the command
    // line.
    if (EsMainForm()) {
        UbicarFormulario();
        EnEspera = 0;
        ApplicationShell::SetIdleHandler([this] { OnIdle(); });
        ApplicationShell::SetExceptionHandler(&TInitApp::AppException);
        ApplicationShell::SetHelpHook(&TInitApp::HtmlHelpHook);
        ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);
        if (qApp && !FInputFilterInstalled) {
            qApp->installEventFilter(this);
            FInputFilterInstalled = true;
        }
        // Stays true until the event loop is first idle; OnIdle then clears it.
        FInitMode = true;
        if (TecladoHabilitado())
            EscucharTeclado();
        TManagedLogFile::Write(ltAudit, QStringLiteral("CierreCorrecto;1;") + QString::number(qulonglong(winId())));
        VersionChangeToolbarReset();
        CallerScan();
    }
    // A help context set before this point wins; 0 means none was given, and then it is looked up
    // for this window.
    if (FHelpContext == 0 && Inicializacion)
        FHelpContext = Inicializacion->GetHelpContext(this);
    if (Inicializacion)
        Internacionalizacion().Internacionalizar(this, Inicializacion->Legislacion());

    // The controls and shortcuts start as not set up; FormShow does that work through
    // SetControlsProperties and SetearShortcuts.
    ComponentesInicializados = false;
    ShortCutsInicializados = false;
    TipoTeclado = NINGUNO;

    // Esc and the keys the window looks at first (a key preview).
    if (qApp && !FInputFilterInstalled) {
        qApp->installEventFilter(this);
        FInputFilterInstalled = true;
    }

    AdministraVentanas = std::make_unique<TAdministraVentanas>();
    // The company, the user and the window together say whose stored place is meant, so they are
    // handed over before SetWindowState is called.
    AdministraVentanas->SetInitialID(activeCompanyId());
    AdministraVentanas->SetSectionId(GetUsuarioVentanas());
    AdministraVentanas->SetSender(this);
    AdministraVentanas->SetWindowState();

    FKeyboardPosition = QPoint(0, 0);
    FFixedKeyboard = false;
    FKeyboardOnControlPositions.clear();
    FLastTickCount = 0;
    FLastExecute = 0;
}

// Closes the keyboard, stores the user's settings and releases what FormCreate made. The keyboard
// step has its own handler, so that its failure does not keep the settings from being stored.
void TfrmAncestroInicialERP::FormDestroy()
{
    LogStep log("FormDestroy");
    try {
        if (QvKeyboard() && QvKeyboard()->ShowingKeyboard())
            CerrarTeclado();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("CerrarTeclado"), e);
    }
    FlstAction.clear();
    GrabandoConfigUsuarioAlSalir(this);
    FIMF.clear();
    // The splash has no parent that would delete it, so it is deleted here. The pointer is cleared
    // as well, because frmMirvaSplash creates a new one when it finds it null.
    delete ffrmMirvaSplash;
    ffrmMirvaSplash = nullptr;
    if (AdministraVentanas) {
        // A descendant's place was kept when it closed: by now its class
        // reads as this one, which would file the place under another name.
        if (QString::fromLatin1(metaObject()->className()) == ClassName())
            AdministraVentanas->SavePosition();
        AdministraVentanas.reset();
    }
    FNumericControls.clear();
    FKeyboardOnControlPositions.clear();
}

// ---------------------------------------------------------------------------
// Identity and paths

bool TfrmAncestroInicialERP::EsMainForm()
{
    QWidget *main = ApplicationMainForm();
    if (!main)
        return FOwnerIsApplication;
    return main == this || main->objectName() == objectName();
}

// Compares the settings key and not the window, so another window with the same module and class
// also gives true. It is false while there is no main form or when that form is of a foreign
// class.
bool TfrmAncestroInicialERP::EsConfigKeyDelMainForm()
{
    auto *main = qobject_cast<TfrmAncestroInicialERP *>(ApplicationMainForm());
    return main && main->IDConfigKey() == IDConfigKey();
}

// Module and class joined by an underscore, such as VENTAS_TfrmClientes. It is worked out at the
// first call and kept, so that first call should come after Inicializacion exists and the class
// name is settled; a later change of module does not alter it.
QString TfrmAncestroInicialERP::IDConfigKey()
{
    if (fIDConfigKey.isEmpty())
        fIDConfigKey = (Inicializacion ? Inicializacion->NameModuleConfigKeys() : QString()) + QLatin1Char('_') + ClassName();
    return fIDConfigKey;
}

QString TfrmAncestroInicialERP::IDForm()
{
    if (fIDForm.isEmpty())
        fIDForm = (Inicializacion ? Inicializacion->NameModuleConfigKeys() : QString()) + QLatin1Char('_') + ClassName();
    return fIDForm;
}

// The window's settings folder, relative to the user's root: module, company and class, as in
// VENTAS/01/TfrmClientes. It is built anew at each call, so a change of company moves the settings
// to that company's folder. VersionChangeToolbarReset builds the same path for other windows; the
// two must stay alike.
QString TfrmAncestroInicialERP::PathConfigForm() const
{
    const QString module = Inicializacion ? Inicializacion->NameModuleConfigKeys() : QString();
    return module + QLatin1Char('/') + activeCompanyId() + QLatin1Char('/') + ClassName();
}

QString TfrmAncestroInicialERP::PathConfigToolbarForm() const
{
    const QString root = RadUtils() ? RadUtils()->HKCUPath() : QString();
    return QDir(root).filePath(PathConfigForm() + QStringLiteral("/Toolbar.ini"));
}

QString TfrmAncestroInicialERP::PathConfigToolbar_DefForm() const
{
    const QString root = RadUtils() ? RadUtils()->HKCUPath() : QString();
    return QDir(root).filePath(PathConfigForm() + QStringLiteral("/Toolbar_Def.ini"));
}

// Unlike the toolbar paths, the panel paths create the folder first, so a caller can write the
// file straight away.
QString TfrmAncestroInicialERP::PathConfigPanels() const
{
    if (RadUtils())
        RadUtils()->CreateFolder(PathConfigForm(), ptHKCU);
    const QString root = RadUtils() ? RadUtils()->HKCUPath() : QString();
    return QDir(root).filePath(PathConfigForm() + QStringLiteral("/ConfigPaneles.ini"));
}

QString TfrmAncestroInicialERP::PathConfigPanelsDef() const
{
    if (RadUtils())
        RadUtils()->CreateFolder(PathConfigForm(), ptHKCU);
    const QString root = RadUtils() ? RadUtils()->HKCUPath() : QString();
    return QDir(root).filePath(PathConfigForm() + QStringLiteral("/ConfigPaneles_Def.ini"));
}

QString TfrmAncestroInicialERP::IniConfigUserModule() const
{
    return (Inicializacion ? Inicializacion->NameModuleConfigKeys() : QString()) + QStringLiteral("_USER.INI");
}

QString TfrmAncestroInicialERP::PathConfigUserModule() const
{
    return (Inicializacion ? Inicializacion->NameModuleConfigKeys() : QString()) + QLatin1Char('/');
}

// Created at the first use and kept for the next ones. It has no parent; FormDestroy deletes it.
TfrmMirvaSplash *TfrmAncestroInicialERP::frmMirvaSplash()
{
    if (!ffrmMirvaSplash)
        ffrmMirvaSplash = new TfrmMirvaSplash(nullptr);
    return ffrmMirvaSplash;
}

// The user's name, under which the window places are filed. It is empty when there is no
// Inicializacion or the name cannot be read, and the window is created all the same.
QString TfrmAncestroInicialERP::GetUsuarioVentanas()
{
    if (!Inicializacion)
        return QString();
    try {
        return Inicializacion->UsuarioNombre();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("GetUsuarioVentanas"), e);
        return QString();
    }
}

// ---------------------------------------------------------------------------
// Main-form duties

int TfrmAncestroInicialERP::NumeroVersion(const QString &Version)
{
    QString rest = Version;
    // Takes the group before the next dot and removes it from the rest. Without a dot it gives 0
    // and leaves the text alone for the last group to read, so "9.30" becomes 900030 and not
    // 930000.
    auto take = [&rest]() {
        const int dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return 0;
        const int v = grupo(rest.left(dot));
        rest.remove(0, dot + 1);
        return v;
    };
    const int a = take();
    const int b = take();
    int c;
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        c = grupo(rest.left(dot));
    else
        c = grupo(rest);
    return a * 100000 + b * 1000 + c;
}

// The bars are reset when the version changed and the stored one is 9.30.0 (930000) or older. An
// empty stored version counts as 0, so a first start resets them too. From 9.30.1 on, a change of
// version leaves the bars alone.
bool TfrmAncestroInicialERP::DebeReiniciarBarras(const QString &Stored, const QString &Current)
{
    return Stored != Current && NumeroVersion(Stored) <= 930000;
}

// The window classes whose bars are to be reset, from a setting of the installation separated by
// semicolons. Blank entries are dropped and spaces trimmed: "TfrmA; ;TfrmB" gives two names.
QStringList TfrmAncestroInicialERP::FormulariosReinicioBarras()
{
    QStringList out;
    const QString text = platform::win::Installation::value(QStringLiteral("ToolbarResetForms"));
    for (const QString &name : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            out << name.trimmed();
    }
    return out;
}

// Compares the version stored for this user and company with the installation's. If they differ,
// it deletes the old toolbar files where DebeReiniciarBarras says so, and then stores the new
// version, so the reset is done once for each change.
void TfrmAncestroInicialERP::VersionChangeToolbarReset()
{
    TRadUtils *ru = RadUtils();
    if (!ru)
        return;
    const QString section = QStringLiteral("MAIN_") + activeCompanyId();
    const QString stored = ru->ReadString(QString(), QStringLiteral("Config.ini"), section, QStringLiteral("Version"), ptHKCU);
    QString current;
    try {
        if (TLogueoMv *l = logueo(); l && l->LogOnSvr()) {
            if (auto inst = l->LogOnSvr()->GetInstallation())
                current = inst->GetVersion().trimmed();
        }
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("VersionChangeToolbarReset"), e);
        // Nothing is written when the version could not be read: the stored one stays, and the
        // next start compares again.
        return;
    }
    if (stored == current)
        return;
    if (DebeReiniciarBarras(stored, current)) {
        const QString module = Inicializacion ? Inicializacion->NameModuleConfigKeys() : QString();
        for (const QString &cls : FormulariosReinicioBarras())
            ru->DeleteIniFile(module + QLatin1Char('/') + activeCompanyId() + QLatin1Char('/') + cls,
                              QStringLiteral("Toolbar.ini"), ptHKCU);
    }
    ru->WriteString(QString(), QStringLiteral("Config.ini"), section, QStringLiteral("Version"), current, ptHKCU);
}

// Finds the one-letter code of the calling process among the parameters, or a space when there is
// none. The first five parameters are not looked at. If the switch comes more than once, the last
// one wins, since the loop runs on to the end.
QChar TfrmAncestroInicialERP::ProcesoLlamadorDe(const QStringList &Parameters)
{
    QChar letter = QLatin1Char(' ');
    static const QString kSwitch = QStringLiteral("/PROCESOLLAMADOR=");
    // Parameters[0] is the first parameter after the program.
    if (Parameters.size() <= 5)
        return letter;
    for (int i = 5; i < Parameters.size(); ++i) {
        const QString &p = Parameters.at(i);
        if (!p.toUpper().contains(kSwitch))
            continue;
        // The switch is 17 characters long, so "/PROCESOLLAMADOR=V" leaves "V". With nothing after
        // the equals sign a space stands in, which keeps at(0) within the text.
        QString value = p.mid(17);
        if (value.isEmpty())
            value = QStringLiteral(" ");
        letter = value.at(0);
    }
    return letter;
}

void TfrmAncestroInicialERP::CallerScan()
{
    QStringList params;
    // Parameter 0 is the program itself; starting at 1 gives the list the numbering
    // ProcesoLlamadorDe expects.
    for (int i = 1; i <= platform::win::CommandLine::paramCount(); ++i)
        params << platform::win::CommandLine::paramStr(i);
    if (Inicializacion)
        Inicializacion->ProcesoLlamador = ProcesoLlamadorDe(params);
}

// Milliseconds since the first call, not since the machine started. The 32-bit value starts again
// from 0 after about 49.7 days, so compare two readings by subtracting them as quint32, as OnIdle
// does.
quint32 TfrmAncestroInicialERP::TickCount()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return quint32(clock.elapsed());
}

// Trims the program's memory when it is not being used: after more than 120 seconds without input
// and more than 1800 seconds since the last trim, or at any idle turn while the window is
// minimized.
void TfrmAncestroInicialERP::OnIdle()
{
    if (EsMainForm() && FInitMode)
        FInitMode = false;
    const quint32 now = TickCount();
    // The unsigned subtraction stays right when the counter starts over: with a last input at
    // 4294967196 and now at 100, it gives 200 ms and not a huge or negative time.
    const double sinceInput = double(quint32(now - FLastTickCount)) / 1000.0;
    const double sinceTrim = double(quint32(now - FLastExecute)) / 1000.0;
    if ((sinceInput > 120 && sinceTrim > 1800) || isMinimized()) {
        try {
            ApplicationShell::TrimWorkingSet();
            FLastExecute = TickCount();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, logName("OnIdle"), e);
        }
    }
}

// Notes the time of the last key or mouse press, which OnIdle measures from, and logs the closing
// of top-level windows. It just watches: Handled is left as it came, so the event goes on.
void TfrmAncestroInicialERP::OnMessage(QObject *Target, QEvent *Msg, bool &Handled)
{
    Q_UNUSED(Handled);
    switch (Msg->type()) {
    case QEvent::Close:
        if (Target && Target->isWidgetType() && static_cast<QWidget *>(Target)->isWindow())
            TManagedLogFile::Write(ltAudit, QStringLiteral("TfrmAncestroInicialERP.OnMessage:Close"));
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        FLastTickCount = TickCount();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Show, activation, close

bool TfrmAncestroInicialERP::event(QEvent *e)
{
    // The focus work is done before the base class handles the event. On activation VolverALaCelda
    // goes first, so that VolverAlControlDejado, called from FormActivate, finds the focus settled
    // and leaves it there.
    switch (e->type()) {
    case QEvent::WindowActivate:
        ApplicationShell::Guard(this, [this] {
            VolverALaCelda();
            // Activated other than by a click: the keyboard goes back where it was.
            if (QGuiApplication::mouseButtons() == Qt::NoButton && QvKeyboard() && TecladoHabilitado())
                QvKeyboard()->SetPosition(FKeyboardPosition);
            FormActivate();
        });
        break;
    case QEvent::WindowDeactivate:
        ApplicationShell::Guard(this, [this] {
            // Has to come before FormDeactivate, whose code in a descendant may move the focus or
            // close the editor that is to be remembered.
            RecordarCelda();
            if (TecladoHabilitado()) {
                // Asks the keyboard where it stands; the reply comes as WM_QVKEYBOARDSENDPOS.
                platform::remoting::BroadcastMessage(QStringLiteral("WM_QVKEYBOARDGETPOS"), qint64(winId()), 0);
                FEsperandoRespuesta = true;
            }
            FormDeactivate();
        });
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

// The grid whose cell editor holds this control, or null. It climbs the parents until one is the
// viewport of an item view, so an edit nested inside a composite editor is found too. The grid
// itself is not its own editor: its parents are what is searched.
QAbstractItemView *TfrmAncestroInicialERP::GrillaDelEditor(QWidget *Control)
{
    for (QWidget *p = Control ? Control->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(p->parentWidget()); view && view->viewport() == p)
            return view;
    return nullptr;
}

void TfrmAncestroInicialERP::VolverALaGrilla(QAbstractItemView *Grilla, const QPersistentModelIndex &Celda)
{
    // If the grid cannot take the focus, its current cell is left alone. The focus comes first
    // because reaching the grid may mean changing the page it is on.
    if (!Grilla || !FocusControlActivatingTabs(Grilla))
        return;
    // Setting the cell is skipped when it is already current, which avoids needless work and
    // signals; an invalid index means the cell was removed meanwhile.
    if (Celda.isValid() && Celda != Grilla->currentIndex())
        Grilla->setCurrentIndex(Celda);
}

// Notes where the clerk was when the window loses activation, for VolverALaCelda to use. There are
// three cases: an open cell editor, a button that took the focus from an editor by key, and a
// button reached by its shortcut from any other control.
void TfrmAncestroInicialERP::RecordarCelda()
{
    QWidget *focus = focusWidget();
    FGrillaDeCelda = GrillaDelEditor(focus);
    FEditorDeCelda = FGrillaDeCelda ? focus : nullptr;
    FCeldaEditada = FGrillaDeCelda ? FGrillaDeCelda->currentIndex() : QModelIndex();
    FBotonDeCelda = nullptr;
    FControlDeBoton = nullptr;
    // A button's Alt+letter took the focus from a cell's editor on the way to
    // the window it opens: after it, the cell is where the clerk was.
    if (!FGrillaDeCelda && focus && focus == FTomoLaCelda && FTomadaPorTecla && FGrillaDejada
        && qobject_cast<QAbstractButton *>(focus)) {
        FGrillaDeCelda = FGrillaDejada;
        FCeldaEditada = FCeldaDejada;
        FBotonDeCelda = focus;
    } else if (!FGrillaDeCelda && focus && focus == FBotonPorAtajo && FControlDejado && FControlDejado != focus
               && FControlDejado->window() == this) {
        // The same from any other control (a grid with no editor open, on
        // its cell): the clerk never went to the button.
        if (auto *grilla = qobject_cast<QAbstractItemView *>(FControlDejado.data())) {
            FGrillaDeCelda = grilla;
            FCeldaEditada = grilla->currentIndex();
        } else {
            // Not a grid, so there is no cell to restore: the control itself is what gets the
            // focus back.
            FControlDeBoton = FControlDejado;
        }
        FBotonDeCelda = focus;
    }
}

// The cell editor closed while another window had the focus (a dialog, a
// message, a file chooser): left alone, the activation would hand the focus
// to the first control in tab order, maybe on another page.
void TfrmAncestroInicialERP::VolverALaCelda()
{
    // The notes are copied and cleared before any focus is moved. They serve one return, and the
    // focus changes made below cannot then work on stale ones.
    const QPointer<QAbstractItemView> grilla = FGrillaDeCelda;
    const QPersistentModelIndex celda = FCeldaEditada;
    // An editor that is still open keeps the focus by itself, so nothing has to be restored. In
    // the button cases no editor was noted, which counts as closed.
    const bool editorCerrado = !FEditorDeCelda || !FEditorDeCelda->isVisible();
    const QPointer<QWidget> boton = FBotonDeCelda;
    const QPointer<QWidget> control = FControlDeBoton;
    FGrillaDeCelda = nullptr;
    FEditorDeCelda = nullptr;
    FBotonDeCelda = nullptr;
    FControlDeBoton = nullptr;
    FCeldaEditada = QModelIndex();
    if (control) {
        // Where the window's code put the focus meanwhile wins.
        QWidget *puesto = focusWidget();
        // The focus goes back if it is nowhere, still on the button or on something hidden; a
        // control that was hidden or disabled meanwhile is not forced.
        if ((!puesto || puesto == boton || !puesto->isVisible()) && control->isVisible() && control->isEnabled())
            FocusControlActivatingTabs(control);
        return;
    }
    if (!grilla || !editorCerrado)
        return;
    // Where the window's code put the focus meanwhile wins.
    if (QWidget *puesto = focusWidget(); puesto && puesto->isVisible() && puesto != grilla
                                         && !grilla->isAncestorOf(puesto) && puesto != boton)
        return;
    VolverALaGrilla(grilla, celda);
}

void TfrmAncestroInicialERP::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // A spontaneous show comes from the window system, as when a minimized window is restored. The
    // window was already shown by the program, so it must not be centred or run FormShow again.
    if (e->spontaneous())
        return;
    CentrarSiCorresponde();
    DoShow();
}

// A centred window is centred at every show, as the platform's forms are:
// left to the window manager it lands wherever there is room, even past the
// bottom of the screen. A stored place applies only to the other modes.
void TfrmAncestroInicialERP::CentrarSiCorresponde()
{
    if (isMaximized() || isFullScreen())
        return;
    const TPosition pos = FormPosition(this);
    if (pos == poDesktopCenter || pos == poScreenCenter || pos == poMainFormCenter) {
        QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // The available area leaves out the taskbar and may not start at 0,0 on a second
            // screen, hence left and top. In an area of 1920 by 1040 at 0,0, a window of 800 by
            // 600 goes to 560,220.
            const QRect area = screen->availableGeometry();
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
        }
    }
}

// Runs the show from the event handler and lets no exception out, since Qt does not support one
// passing through its event delivery. Whatever MostrarFormulario does not deal with itself ends
// here.
void TfrmAncestroInicialERP::DoShow()
{
    try {
        MostrarFormulario();
    } catch (const EAbort &) {
        // An abort is silent.
    } catch (...) {
        ApplicationShell::HandleException(this, std::current_exception());
    }
}

// The steps of a show, shared by DoShow and MostrarCerrandoAnteFalla. Database and fatal errors
// are dealt with here and close the window; any other exception goes on to the caller, and each of
// the two treats it in its own way.
void TfrmAncestroInicialERP::MostrarFormulario()
{
    try {
        FormShow();
        DespuesDeMostrar();
    } catch (const EDatabaseError &e) {
        FallaAlMostrar(e);
    } catch (const EFatalException &e) {
        FallaAlMostrar(e);
    }
}

// Tells the user, closes the database connection and then the window. A failure while closing the
// connection is swallowed, so that the window still closes.
void TfrmAncestroInicialERP::FallaAlMostrar(const std::exception &e)
{
    QString text;
    TranslateExc(e, text);
    MirvaMessageBox(text + QStringLiteral(" No se pudo realizar la acción solicitada."), TInitApp::ApplicationTitle(),
                    MB_OK);
    try {
        if (Inicializacion) {
            if (TCB4DataBaseMV *db = Inicializacion->dbConnection())
                db->Close();
        }
    } catch (...) {
        // The connection may be gone already.
    }
    CerrarDiferido();
}

// Closes the window from the event loop and not in the middle of its own show, so the code now
// running finishes first. The timer is bound to the window: if that is destroyed before, nothing
// is called.
void TfrmAncestroInicialERP::CerrarDiferido()
{
    QTimer::singleShot(0, this, [this] { close(); });
}

void TfrmAncestroInicialERP::FormShow()
{
    {
        LogStep log("FormShow");
        SetControlsProperties(this);
        SetearShortcuts();
        // A Ctrl or Alt held while the previous window closed must not stay down.
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        if (mods & (Qt::AltModifier | Qt::ControlModifier)) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
            if (mods & Qt::AltModifier) {
                // sendEvent delivers at once, so an event on the stack is enough. postEvent would
                // need one on the heap.
                QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &up);
            }
            if (mods & Qt::ControlModifier) {
                QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &up);
            }
        }
        if (Inicializacion)
            Internacionalizacion().Internacionalizar(this, Inicializacion->Legislacion());
    }
    AplicarTema();
}

void TfrmAncestroInicialERP::DespuesDeMostrar()
{
    // A second pass once all of FormShow is over, so that controls added after the first one get
    // the theme too.
    AplicarTema();
}

void TfrmAncestroInicialERP::AplicarTema()
{
    // Styles what is inside the central frame; the menu bar and the toolbars of the window itself
    // lie outside it.
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToControlAndDescendants(cxTabCtrlMain);
}

void TfrmAncestroInicialERP::VolverAlControlDejado()
{
    // What the platform does on activation: the focus goes back to the
    // control the user was in, also when a message box took the focus to the
    // window itself before it showed.
    QWidget *actual = focusWidget();
    // The window itself and the helper button do not count as a place where the user was; neither
    // does a hidden or disabled control. In those cases the last control noted by the focus
    // watcher is tried.
    const bool enControl = actual && actual != this && actual != FBotonAuxiliar && actual->isVisible()
                           && actual->isEnabled();
    if (!enControl && FUltimoControl && FUltimoControl->window() == this && FUltimoControl->isVisible()
        && FUltimoControl->isEnabled())
        FUltimoControl->setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmAncestroInicialERP::FormActivate()
{
    VolverAlControlDejado();
    // Undoes the suspension FormClose leaves, so a window that was closed but not destroyed has
    // its actions back when it is used again.
    actLst->SetState(asNormal);
    if (FShowKeyboardOnActivate)
        MostrarTecladoControl();
    // Cleared last, so the code above still sees the first activation as such.
    PrimeraActivacion = false;
}

void TfrmAncestroInicialERP::FormClose()
{
    actLst->SetState(asSuspended);
}

// The one way out for the close button, for close() and for a modal result. FormCloseQuery may
// refuse, and an exception in it or in FormClose counts as a refusal after being reported. Once
// accepted, the place is stored, a modal loop is ended and, for the main form, the program too.
void TfrmAncestroInicialERP::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    try {
        FormCloseQuery(canClose);
        if (canClose)
            FormClose();
    } catch (...) {
        ApplicationShell::HandleException(this, std::current_exception());
        canClose = false;
    }
    if (!canClose) {
        e->ignore();
        return;
    }
    e->accept();
    // Stored here, while the window still has its own class and name; FormDestroy comes too late
    // for a descendant.
    if (AdministraVentanas)
        AdministraVentanas->SavePosition();
    if (FModalLoop) {
        // Closed without a result, as with the window's close button: ShowModal then returns
        // cancel.
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        FModalLoop->quit();
    }
    // Closing the main form ends the program (once the event loop runs).
    if (ApplicationMainForm() == this)
        ApplicationShell::Terminate(0);
}

void TfrmAncestroInicialERP::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
}

// Shows the window and closes it if that fails. With FallaAlCrear the creation already failed, so
// it closes without trying. Unlike DoShow, it also closes the window on an abort and on an unknown
// exception.
void TfrmAncestroInicialERP::MostrarCerrandoAnteFalla(bool FallaAlCrear)
{
    if (FallaAlCrear) {
        CerrarDiferido();
        return;
    }
    try {
        MostrarFormulario();
    } catch (const EAbort &) {
        // An abort is not reported; the window that could not show closes.
        CerrarDiferido();
    } catch (const std::exception &e) {
        QString text;
        TranslateExc(e, text);
        MirvaMessageBox(text + QStringLiteral(" No se pudo realizar la acción solicitada."),
                        TInitApp::ApplicationTitle(), MB_OK);
        CerrarDiferido();
    } catch (...) {
        MirvaMessageBox(QStringLiteral(" No se pudo realizar la acción solicitada."), TInitApp::ApplicationTitle(),
                        MB_OK);
        CerrarDiferido();
    }
}

// ---------------------------------------------------------------------------
// Modal show

void TfrmAncestroInicialERP::SetModalResult(int Value)
{
    FModalResult = Value;
    if (Value != mrNone && FModalLoop)
        close();
}

int TfrmAncestroInicialERP::ShowModal()
{
    LogStep log("ShowModal");
    QStringList remembered;
    KeyboardsAroundModal(remembered, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowModality(Qt::ApplicationModal);
    FModalResult = mrNone;
    QEventLoop loop;
    // Set before show(), since FormShow may already give a result; SetModalResult needs to see
    // that the window is modal in order to close it.
    FModalLoop = &loop;
    show();
    // A quit() made before exec() has no effect on the loop, so a window that was closed or got
    // its result during show() must not enter it: nothing would end the wait.
    if (isVisible() && FModalResult == mrNone)
        loop.exec();
    FModalLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    KeyboardsAroundModal(remembered, true);
    // Repaints the nearest window above this one, which the dialog was covering.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow()) {
            w->update();
            break;
        }
    }
    return FModalResult == mrNone ? int(mrCancel) : FModalResult;
}

// Called twice around a modal show with the same list. The first call notes which of the owner's
// on-screen keyboards are running and closes them; the second starts those again. An error is
// logged and does not stop the dialog.
void TfrmAncestroInicialERP::KeyboardsAroundModal(QStringList &Remembered, bool Restart)
{
    if (!Inicializacion)
        return;
    static const char *kinds[] = {"ALFANUMERICO", "NUMERICO", "FULL"};
    const QString owner = parentWidget() ? QString::fromLatin1(parentWidget()->window()->metaObject()->className())
                                         : QString();
    try {
        if (!Restart) {
            Remembered = QStringList{QString(), QString(), QString()};
            QStringList running{QString(), QString(), QString()};
            for (int i = 0; i < 3; ++i) {
                // The alias tells one window's keyboards from another's: TfrmVentas and NUMERICO
                // give TfrmVentasNUMERICO. Both calls must build it in the same way.
                const QString alias = owner + QString::fromLatin1(kinds[i]);
                if (Inicializacion->ExeCorriendo(KeyboardExeName, alias, rdsCommonClient)) {
                    // The leading 1 marks a keyboard that was running even when its parameters are
                    // empty; an empty entry means it was not. The restart drops it with mid(1).
                    Remembered[i] = QStringLiteral("1") + Inicializacion->GetparametroExe(KeyboardExeName, alias, rdsCommonClient);
                    Inicializacion->CerrarExe(KeyboardExeName, alias, rdsCommonClient);
                }
            }
            return;
        }
        for (int i = 0; i < Remembered.size() && i < 3; ++i) {
            if (Remembered.at(i).isEmpty())
                continue;
            const QString alias = owner + QString::fromLatin1(kinds[i]);
            if (!Inicializacion->ExeCorriendo(KeyboardExeName, alias, rdsCommonClient))
                Inicializacion->EjecutarExe(KeyboardExeName, 0, 0, Remembered.at(i).mid(1), true, alias, rdsCommonClient);
        }
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("ShowModal"), e);
    }
}

// ---------------------------------------------------------------------------
// Small hooks

void TfrmAncestroInicialERP::SetControlHeight(const QStringList &Values, int Height, QWidget *Control)
{
    Q_UNUSED(Values);
    // The control gets 3 pixels more than asked for: a height of 21 gives 24. The width stays as
    // it was.
    if (Control)
        Control->resize(Control->width(), Height + 3);
}

// One splash at a time: while it is up, further calls leave its text and owner as they are, and a
// call with Cerrar takes it down.
void TfrmAncestroInicialERP::MostrarAviProceso(QWidget *Owner, bool Cerrar, const QString &Texto,
                                               const QString &NombreAvi)
{
    Q_UNUSED(NombreAvi);
    if (!frmAvi) {
        QString folder = QCoreApplication::applicationDirPath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        frmAvi = std::make_unique<TThreadedSplash>(folder);
        frmAvi->SetOwner(Owner ? Owner : this);
        frmAvi->SetText(Texto);
        try {
            frmAvi->Show();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, logName("MostrarAviProceso"), e);
            // A splash that could not be shown is dropped, so the next call tries again and the
            // work it announces goes on.
            frmAvi.reset();
        }
    }
    if (Cerrar)
        frmAvi.reset();
}

// A single result goes in a message box, several in a list window; an empty list shows nothing.
void TfrmAncestroInicialERP::MostrarResultados(const QStringList &Lista)
{
    if (Lista.size() == 1) {
        MirvaMessageBox(Lista.first(), TInitApp::ApplicationTitle(), MB_OK);
    } else if (Lista.size() > 1) {
        TFrmLogRepos log(this);
        log.GridTitle = QStringLiteral("Resultados ");
        log.ShowLog(Lista);
    }
}

bool TfrmAncestroInicialERP::AlwaysTrue()
{
    return true;
}

void TfrmAncestroInicialERP::MostrarAyuda()
{
    constexpr int HELP_CONTEXT = 1;
    bool callHelp = true;
    ApplicationShell::InvokeHelp(HELP_CONTEXT, FHelpContext, callHelp);
}

// Uses close(), so the usual questions of closeEvent are asked on Esc too.
void TfrmAncestroInicialERP::CerrarPorEscape(QWidget *Form)
{
    if (Form)
        Form->close();
}

bool TfrmAncestroInicialERP::PuedeCerrarConEscape()
{
    return true;
}

bool TfrmAncestroInicialERP::ConfirmaCierreConEscape()
{
    return true;
}

bool TfrmAncestroInicialERP::EnfocarControl(QWidget *Control)
{
    return FocusControlActivatingTabs(Control);
}

// ---------------------------------------------------------------------------
// Wait cursor

void TfrmAncestroInicialERP::IniciarEspera()
{
    // The waits can be nested. The cursor is pushed at the first one alone, because Qt stacks
    // override cursors and each push would need its own restore: after two starts and one end the
    // wait cursor is still there, and the second end removes it.
    if (EnEspera == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++EnEspera;
}

void TfrmAncestroInicialERP::FinalizarEspera()
{
    // An end without a start is ignored. The count stays at 0 or above, and no override cursor set
    // by other code is taken away.
    if (EnEspera <= 0)
        return;
    --EnEspera;
    if (EnEspera == 0)
        QGuiApplication::restoreOverrideCursor();
}
