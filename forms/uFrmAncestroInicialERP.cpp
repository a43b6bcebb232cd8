#include "uFrmAncestroInicialERP.h"

#include "UfrmConfigureKeysERP.h"
#include "uDxStatusBar.h"

#include "app/UFrmLog.h"
#include "app/UInitApplication.h"
#include "app/uInicializacion.h"
#include "app/uMirvaMessage.h"
#include "app/ufrmMirvaSplash.h"
#include "controls/UCWDBCombos.h"
#include "controls/UdxDBGrid.h"
#include "controls/uFocusControlActivatingTabs.h"
#include "data/uControlesMirva.h"
#include "data/uShortCutText.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/MemData.h"
#include "foundation/Exceptions.h"
#include "foundation/QvShareThreadedSplash.h"
#include "foundation/UDmImages.h"
#include "foundation/UInternacionalizacion.h"
#include "foundation/UKuvelException.h"
#include "foundation/uAdministraVentanas.h"
#include "foundation/uCommercialName.h"
#include "foundation/uMgrFormPosition.h"
#include "foundation/uQvKeyboard.h"
#include "foundation/uQvRadUtils.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/remoting/WindowMessages.h"
#include "platform/text/IniFile.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Installation.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using platform::ui::ApplicationShell;

namespace {

const QString kClase = QStringLiteral("TfrmAncestroInicialERP");

QPointer<QWidget> &mainFormSlot()
{
    static QPointer<QWidget> slot;
    return slot;
}

bool &creatingForApplication()
{
    static bool value = false;
    return value;
}

QString logName(const char *method)
{
    return kClase + QLatin1Char('.') + QString::fromLatin1(method);
}

// Start and end lines of one step of the ancestor.
class LogStep
{
public:
    explicit LogStep(const char *method) : m_text(logName(method)) { TManagedLogFile::Write(ltStart, m_text); }
    ~LogStep() { TManagedLogFile::Write(ltDown, m_text); }
    LogStep(const LogStep &) = delete;
    LogStep &operator=(const LogStep &) = delete;

private:
    QString m_text;
};

TLogueoMv *logueo()
{
    return Inicializacion ? Inicializacion->Logueo() : nullptr;
}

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
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Empties a combo on a double click.
class TLimpiarConDobleClick : public QObject
{
public:
    explicit TLimpiarConDobleClick(QComboBox *combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (m_combo->isEditable())
            m_combo->clearEditText();
        m_combo->setCurrentIndex(-1);
        return true;
    }

private:
    QComboBox *m_combo;
};

} // namespace

QMenu *PopupMenuOf(const QWidget *Control)
{
    return Control ? qobject_cast<QMenu *>(Control->property("PopupMenu").value<QObject *>()) : nullptr;
}

void SetPopupMenu(QWidget *Control, QMenu *Menu)
{
    if (!Control)
        return;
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

void TfrmAncestroInicialERP::SetCreatingForApplication(bool Value)
{
    creatingForApplication() = Value;
}

TfrmAncestroInicialERP::TfrmAncestroInicialERP(QWidget *AOwner) : QMainWindow(AOwner)
{
    // Only the window CreateForm makes is owned by the application; the
    // windows its constructor makes are not.
    FOwnerIsApplication = creatingForApplication();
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
    actLst->OnExecute = [this](QAction *a, bool &h) { actLstExecute(a, h); };
    actLst->OnUpdate = [this](QAction *a, bool &h) { actLstUpdate(a, h); };

    auto make = [this](const char *name, const QString &caption, const QString &hint, const QKeySequence &key,
                       int image) {
        auto *a = new TFormAction(actLst, QString::fromLatin1(name), caption, hint, key, image);
        addAction(a);
        return a;
    };
    actSiguienteCampo = make("actSiguienteCampo", QStringLiteral("Siguiente campo"), QString(), QKeySequence(Qt::Key_F12), -1);
    actSiguienteCampo->OnExecute = [this](QAction *) { actSiguienteCampoExecute(); };
    actSiguienteCampo->OnUpdate = [](QAction *a) { a->setEnabled(true); };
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
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now != this && now != FBotonAuxiliar && now->window() == this)
            FUltimoControl = now;
    });
}

TfrmAncestroInicialERP::~TfrmAncestroInicialERP()
{
    try {
        FormDestroy();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("FormDestroy"), e);
    }
    if (FInputFilterInstalled && qApp)
        qApp->removeEventFilter(this);
    if (mainFormSlot() == this) {
        ApplicationShell::SetIdleHandler({});
        mainFormSlot() = nullptr;
    }
}

void TfrmAncestroInicialERP::AfterConstruction()
{
    FClassName = QString::fromLatin1(metaObject()->className());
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
        FInitMode = true;
        if (TecladoHabilitado())
            EscucharTeclado();
        TManagedLogFile::Write(ltAudit, QStringLiteral("CierreCorrecto;1;") + QString::number(qulonglong(winId())));
        VersionChangeToolbarReset();
        CallerScan();
    }
    if (FHelpContext == 0 && Inicializacion)
        FHelpContext = Inicializacion->GetHelpContext(this);
    if (Inicializacion)
        Internacionalizacion().Internacionalizar(this, Inicializacion->Legislacion());

    ComponentesInicializados = false;
    ShortCutsInicializados = false;
    TipoTeclado = NINGUNO;

    // Esc and the keys the window looks at first (a key preview).
    if (qApp && !FInputFilterInstalled) {
        qApp->installEventFilter(this);
        FInputFilterInstalled = true;
    }

    AdministraVentanas = std::make_unique<TAdministraVentanas>();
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

bool TfrmAncestroInicialERP::EsConfigKeyDelMainForm()
{
    auto *main = qobject_cast<TfrmAncestroInicialERP *>(ApplicationMainForm());
    return main && main->IDConfigKey() == IDConfigKey();
}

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

TfrmMirvaSplash *TfrmAncestroInicialERP::frmMirvaSplash()
{
    if (!ffrmMirvaSplash)
        ffrmMirvaSplash = new TfrmMirvaSplash(nullptr);
    return ffrmMirvaSplash;
}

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

bool TfrmAncestroInicialERP::DebeReiniciarBarras(const QString &Stored, const QString &Current)
{
    return Stored != Current && NumeroVersion(Stored) <= 930000;
}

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
    for (int i = 1; i <= platform::win::CommandLine::paramCount(); ++i)
        params << platform::win::CommandLine::paramStr(i);
    if (Inicializacion)
        Inicializacion->ProcesoLlamador = ProcesoLlamadorDe(params);
}

quint32 TfrmAncestroInicialERP::TickCount()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return quint32(clock.elapsed());
}

void TfrmAncestroInicialERP::OnIdle()
{
    if (EsMainForm() && FInitMode)
        FInitMode = false;
    const quint32 now = TickCount();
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
    switch (e->type()) {
    case QEvent::WindowActivate:
        ApplicationShell::Guard(this, [this] {
            // Activated other than by a click: the keyboard goes back where it was.
            if (QGuiApplication::mouseButtons() == Qt::NoButton && QvKeyboard() && TecladoHabilitado())
                QvKeyboard()->SetPosition(FKeyboardPosition);
            FormActivate();
        });
        break;
    case QEvent::WindowDeactivate:
        ApplicationShell::Guard(this, [this] {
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

void TfrmAncestroInicialERP::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (e->spontaneous())
        return;
    CentrarSiCorresponde();
    DoShow();
}

void TfrmAncestroInicialERP::CentrarSiCorresponde()
{
    if (!FPrimerShow)
        return;
    FPrimerShow = false;
    if (AdministraVentanas && AdministraVentanas->MgrFormPosition.Exists())
        return;
    if (isMaximized() || isFullScreen())
        return;
    const TPosition pos = FormPosition(this);
    if (pos == poDesktopCenter || pos == poScreenCenter || pos == poMainFormCenter) {
        QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
        }
    }
}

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
    AplicarTema();
}

void TfrmAncestroInicialERP::AplicarTema()
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToControlAndDescendants(cxTabCtrlMain);
}

void TfrmAncestroInicialERP::VolverAlControlDejado()
{
    // What the platform does on activation: the focus goes back to the
    // control the user was in, also when a message box took the focus to the
    // window itself before it showed.
    QWidget *actual = focusWidget();
    const bool enControl = actual && actual != this && actual != FBotonAuxiliar && actual->isVisible()
                           && actual->isEnabled();
    if (!enControl && FUltimoControl && FUltimoControl->window() == this && FUltimoControl->isVisible()
        && FUltimoControl->isEnabled())
        FUltimoControl->setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmAncestroInicialERP::FormActivate()
{
    VolverAlControlDejado();
    actLst->SetState(asNormal);
    if (FShowKeyboardOnActivate)
        MostrarTecladoControl();
    PrimeraActivacion = false;
}

void TfrmAncestroInicialERP::FormClose()
{
    actLst->SetState(asSuspended);
}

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
    if (AdministraVentanas)
        AdministraVentanas->SavePosition();
    if (FModalLoop) {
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
    FModalLoop = &loop;
    show();
    if (isVisible() && FModalResult == mrNone)
        loop.exec();
    FModalLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    KeyboardsAroundModal(remembered, true);
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow()) {
            w->update();
            break;
        }
    }
    return FModalResult == mrNone ? int(mrCancel) : FModalResult;
}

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
                const QString alias = owner + QString::fromLatin1(kinds[i]);
                if (Inicializacion->ExeCorriendo(KeyboardExeName, alias, rdsCommonClient)) {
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
// Actions

void TfrmAncestroInicialERP::actLstExecute(QAction *Action, bool &Handled)
{
    Q_UNUSED(Handled);
    if (!AccionEnEjecucion.isEmpty())
        return;
    const auto *a = qobject_cast<TFormAction *>(Action);
    AccionEnEjecucion = a ? a->text() + QLatin1Char('(') + a->objectName() + QLatin1Char(')') : Action->objectName();
    AccionEnEjecucionDesde.start();
}

void TfrmAncestroInicialERP::actLstUpdate(QAction *Action, bool &Handled)
{
    if (NoEjecutarAcciones) {
        Action->setEnabled(false);
        Handled = true;
        return;
    }
    if (!AccionEnEjecucion.isEmpty()) {
        const qint64 ms = AccionEnEjecucionDesde.isValid() ? AccionEnEjecucionDesde.elapsed() : 0;
        WriteMessageLog(QStringLiteral("Tiempos"), AccionEnEjecucion + QLatin1Char(' ') + QString::number(ms),
                        QStringLiteral("TI"));
        AccionEnEjecucion.clear();
    }
}

void TfrmAncestroInicialERP::actSiguienteCampoExecute()
{
    QWidget *w = QApplication::focusWidget();
    if (w && w->window() == this)
        focusNextChild();
}

void TfrmAncestroInicialERP::actConfigurarTeclasExecute()
{
    ConfigurarTeclas(EsConfigKeyDelMainForm());
}

void TfrmAncestroInicialERP::ConfigurarTeclas(bool Sistema)
{
    LogStep log("ConfigurarTeclas");
    IniciarEspera();
    try {
        AbrirConfiguracionTeclas(Sistema);
    } catch (...) {
        FinalizarEspera();
        throw;
    }
    FinalizarEspera();
}

void TfrmAncestroInicialERP::AbrirConfiguracionTeclas(bool Sistema)
{
    // Freed also when showing fails.
    std::unique_ptr<TfrmConfigureKeysERP> editor(
        Create<TfrmConfigureKeysERP>(this, FlstAction, IDConfigKey()));
    AntesDeConfigurarTeclas(editor.get());
    // Only the main window offers to put back the keys of the whole system.
    editor->actValoresAnteriorSistema->setVisible(Sistema);
    editor->ShowModal();
}

void TfrmAncestroInicialERP::AntesDeConfigurarTeclas(QWidget *Editor)
{
    Q_UNUSED(Editor);
}

void TfrmAncestroInicialERP::ActPopUpExecute()
{
    QWidget *a = focusWidget();
    if (!a)
        return;
    // A grid with a popup menu shows it at its top-left corner.
    if (QMenu *menu = PopupMenuOf(a); menu && qobject_cast<QAbstractItemView *>(a)) {
        menu->popup(a->mapToGlobal(QPoint(0, 0)));
        return;
    }
    for (QWidget *p = a; p && p != this; p = p->parentWidget()) {
        if (auto *grid = qobject_cast<TdxDBGrid *>(p); grid && grid->PopupMenu) {
            grid->PopupMenu->popup(grid->mapToGlobal(QPoint(0, 0)));
            return;
        }
    }
    // Anything else: what the menu key does, the control's own menu at its
    // caret (a key event sent to the control would open nothing).
    QPoint at = a->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    if (at.isNull() || !a->rect().contains(at))
        at = a->rect().center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, a->mapToGlobal(at), QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(a, &menuKey);
}

TFormAction *TfrmAncestroInicialERP::AccionOcultaDeTecla(const QKeyEvent *Key) const
{
    const QKeySequence seq(Key->keyCombination());
    QList<TActionList *> listas = FlstAction;
    if (!listas.contains(actLst))
        listas.prepend(actLst);
    for (TActionList *list : std::as_const(listas)) {
        for (QAction *a : list->Actions()) {
            auto *fa = qobject_cast<TFormAction *>(a);
            if (fa && !fa->isVisible() && !fa->shortcut().isEmpty() && fa->shortcut() == seq)
                return fa;
        }
    }
    return nullptr;
}

void TfrmAncestroInicialERP::CargarShortcuts()
{
    if (Inicializacion && Inicializacion->ConfigureKeys())
        Inicializacion->ConfigureKeys()->GetShortCuts(FlstAction, IDConfigKey());
}

void TfrmAncestroInicialERP::SetearShortcuts()
{
    LogStep log("SetearShortcuts");
    if (ShortCutsInicializados)
        return;
    ShortCutsInicializados = true;
    try {
        CargarShortcuts();
    } catch (const std::exception &e) {
        // A window without its stored shortcuts keeps its own.
        TManagedLogFile::Write(ltError, logName("SetearShortcuts"), e);
    }
}

void TfrmAncestroInicialERP::SetControlsProperties(QObject *Container)
{
    LogStep log("SetControlsProperties");
    if (ComponentesInicializados)
        return;
    RecorrerComponentes(Container);
    ComponentesInicializados = true;
}

void TfrmAncestroInicialERP::RecorrerComponentes(QObject *Container)
{
    if (!Container)
        return;
    // The window's components are its descendants: controls in panels and
    // pages, and the parts of its frames.
    const QObjectList children = Container->children();
    for (QObject *c : children) {
        if (c->inherits("TDBLookupComboBoxMv")) {
            ConfigurarLookupComboBox(static_cast<QWidget *>(c));
            continue;
        }
        if (auto *list = qobject_cast<TActionList *>(c)) {
            if (!FlstAction.contains(list))
                FlstAction << list;
            continue;
        }
        if (auto *combo = qobject_cast<QComboBox *>(c)) {
            ConfigurarComboBox(combo);
            continue;
        }
        if (auto *grid = qobject_cast<TdxDBGrid *>(c)) {
            ConfigurarGrilla(grid);
            continue;
        }
        // The window's own query datasets make floating-point fields of decimals.
        if (auto *ds = qobject_cast<TADODataSetMV *>(c)) {
            ds->EnableBCD = false;
            continue;
        }
        if (c->isWidgetType())
            RecorrerComponentes(c);
    }
}

void TfrmAncestroInicialERP::ConfigurarComboBox(QWidget *Combo)
{
    LogStep log("ConfigurarComboBox");
    auto *combo = qobject_cast<QComboBox *>(Combo);
    // A combo with a double-click handler of its own keeps it.
    if (!combo || combo->property("OnDblClick").toBool())
        return;
    combo->setProperty("OnDblClick", true);
    auto *limpiar = new TLimpiarConDobleClick(combo);
    combo->installEventFilter(limpiar);
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(limpiar);
    if (combo->toolTip().trimmed().isEmpty())
        combo->setToolTip(QStringLiteral("Doble click para limpiar"));
}

void TfrmAncestroInicialERP::ConfigurarGrilla(QWidget *Grid)
{
    LogStep log("ConfigurarGrilla");
    auto *grid = qobject_cast<TdxDBGrid *>(Grid);
    if (!grid)
        return;
    // The grid's menu gets a separator between any two items that have none.
    if (QMenu *menu = grid->PopupMenu) {
        const QList<QAction *> items = menu->actions();
        for (int i = 0; i + 1 < items.size(); ++i) {
            if (!items.at(i)->isSeparator() && !items.at(i + 1)->isSeparator()) {
                QAction *separator = new QAction(grid);
                separator->setSeparator(true);
                menu->insertAction(items.at(i + 1), separator);
            }
        }
    }
    // The suite's colours: the group panel in the active caption's light
    // blue, white text on it, white header, footer and group rows. (The grid
    // offers no delete of its own to switch off.)
    auto paint = [](QWidget *w, QPalette::ColorRole role, const QColor &colour) {
        if (!w)
            return;
        QPalette p = w->palette();
        p.setColor(role, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    paint(grid->GroupPanel(), QPalette::Window, QColor(0xB9, 0xD1, 0xEA));
    paint(grid->GroupPanel(), QPalette::WindowText, Qt::white);
    if (QTreeWidget *view = grid->View()) {
        paint(view->header(), QPalette::Button, Qt::white);
        paint(view, QPalette::Base, Qt::white);
    }
    paint(grid->Footer(), QPalette::Window, Qt::white);
}

// ---------------------------------------------------------------------------
// Lookup-combo orders

namespace {

// The frame a control belongs to ("" for the window's own controls).
QString prefijoFrame(QWidget *Control)
{
    for (QWidget *p = Control ? Control->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<TFrame *>(p))
            return p->objectName() + QLatin1Char('.');
    }
    return QString();
}

// The owner of a control's order items: its frame, else its window.
QObject *duenioItems(QWidget *Control)
{
    for (QWidget *p = Control->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<TFrame *>(p) || p->isWindow())
            return p;
    }
    return Control;
}

platform::db::TDataSet *datasetDeLista(TDBLookupComboBoxMv *Combo)
{
    if (platform::db::TDataSource *ls = Combo->ListSource())
        return ls->DataSet();
    if (platform::db::TField *f = Combo->Field())
        return f->LookupDataSet;
    return nullptr;
}

bool esMemoria(platform::db::TDataSet *ds)
{
    return dynamic_cast<platform::db::TMemData *>(ds) != nullptr;
}

QString sinAmpersand(QString text)
{
    return text.remove(QLatin1Char('&'));
}

int posicionCampo(const QStringList &Fields, const QString &Name)
{
    for (int i = 0; i < Fields.size(); ++i) {
        if (Fields.at(i).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The lookup combos, among the item's owner's, whose menu holds the item.
QList<TDBLookupComboBoxMv *> combosDelItem(QAction *Item)
{
    QList<TDBLookupComboBoxMv *> out;
    QObject *owner = Item ? Item->parent() : nullptr;
    if (!owner)
        return out;
    for (TDBLookupComboBoxMv *c : owner->findChildren<TDBLookupComboBoxMv *>()) {
        QMenu *menu = PopupMenuOf(c);
        if (menu && menu->actions().contains(Item))
            out << c;
    }
    return out;
}

void marcar(TDBLookupComboBoxMv *Combo, QAction *Item)
{
    for (QAction *a : PopupMenuOf(Combo)->actions())
        a->setChecked(false);
    Item->setChecked(true);
}

} // namespace

void TfrmAncestroInicialERP::ConfigurarLookupComboBox(QWidget *Combo)
{
    LogStep log("ConfigurarLookupComboBox");
    auto *combo = qobject_cast<TDBLookupComboBoxMv *>(Combo);
    if (!combo)
        return;
    if (!combo->OnDblClick) {
        combo->OnDblClick = [this](TDBLookupComboBoxMv *c) { OnLookupDblClick(c); };
        if (combo->toolTip().trimmed().isEmpty())
            combo->setToolTip(QStringLiteral("Doble click para limpiar"));
    }
    platform::db::TDataSource *ls = combo->ListSource();
    platform::db::TDataSet *ds = ls ? ls->DataSet() : nullptr;
    if (ds && (qobject_cast<TCB4TableMV *>(ds) || esMemoria(ds)) && combo->ListField().contains(QLatin1Char(';'))) {
        QStringList fields;
        QString text = combo->ListField();
        SepararCampos(fields, text);
        if (fields.size() > 1) {
            AddPopupToControl(combo);
            CreateItemsOrder(combo, fields);
        }
    }
    QMenu *menu = PopupMenuOf(combo);
    const QList<QAction *> items = menu ? menu->actions() : QList<QAction *>();
    const QString def = items.isEmpty() ? QString() : items.first()->text();
    TRadUtils *ru = RadUtils();
    const QString value = ru ? ru->ReadStringDef(PathConfigForm(), QStringLiteral("General.ini"), QStringLiteral("MAIN"),
                                                 prefijoFrame(combo) + combo->objectName(), def, ptHKCU)
                             : def;
    if (value.isEmpty())
        return;
    for (QAction *item : items) {
        if (!item->isSeparator() && sinAmpersand(item->text()).compare(sinAmpersand(value), Qt::CaseInsensitive) == 0) {
            item->trigger();
            break;
        }
    }
}

void TfrmAncestroInicialERP::AddPopupToControl(QWidget *Control)
{
    LogStep log("AddPopupToControl");
    if (QMenu *menu = PopupMenuOf(Control)) {
        menu->addSeparator();
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(Control->objectName() + QStringLiteral("Orden"));
    SetPopupMenu(Control, menu);
}

void TfrmAncestroInicialERP::CreateItemsOrder(QWidget *Combo, const QStringList &Fields)
{
    LogStep log("CreateItemsOrder");
    auto *combo = qobject_cast<TDBLookupComboBoxMv *>(Combo);
    QMenu *menu = PopupMenuOf(Combo);
    platform::db::TDataSet *ds = combo && combo->ListSource() ? combo->ListSource()->DataSet() : nullptr;
    if (!combo || !menu || !ds)
        return;
    QObject *owner = duenioItems(combo);
    auto *table = qobject_cast<TCB4TableMV *>(ds);
    TADODataSetMV *orden = table && Inicializacion ? Inicializacion->tblOrden() : nullptr;
    for (int i = 0; i < Fields.size(); ++i) {
        QAction *item = nullptr;
        if (table) {
            if (orden && orden->Locate(QStringLiteral("Archivo;Campo"),
                                       {platform::db::DbValue(table->TableName().toUpper()),
                                        platform::db::DbValue(Fields.at(i).toUpper())},
                                       0)) {
                item = new QAction(orden->FieldByName(u"DESCRIPCIO")->AsString(), owner);
                connect(item, &QAction::triggered, this,
                        [this, item] { ApplicationShell::Guard(this, [&] { OnDBLookupOrderClick(item); }); });
            }
        } else {
            platform::db::TField *field = ds->FieldByName(Fields.at(i));
            item = new QAction(field->DisplayName(), owner);
            item->setObjectName(Fields.at(i));
            connect(item, &QAction::triggered, this,
                    [this, item] { ApplicationShell::Guard(this, [&] { OnMemDataOrderClick(item); }); });
        }
        if (!item)
            continue;
        item->setCheckable(true);
        menu->addAction(item);
        if (i == 0)
            FIMF << item;
        if (i < Fields.size() - 1 && combo->font().pointSizeF() >= 12)
            menu->addSeparator();
    }
}

void TfrmAncestroInicialERP::SepararCampos(QStringList &List, QString &Text)
{
    while (!Text.isEmpty()) {
        const int semi = Text.indexOf(QLatin1Char(';'));
        if (semi < 0) {
            List << Text.trimmed();
            Text.clear();
        } else {
            List << Text.left(semi).trimmed();
            Text.remove(0, semi + 1);
        }
    }
}

void TfrmAncestroInicialERP::OnDBLookupOrderClick(QAction *Item)
{
    for (TDBLookupComboBoxMv *combo : combosDelItem(Item)) {
        marcar(combo, Item);
        QStringList fields;
        QString text = combo->ListField();
        SepararCampos(fields, text);
        auto *ds = qobject_cast<TCustomADODataSetMV_SQL *>(datasetDeLista(combo));
        if (!ds || !Inicializacion)
            continue;
        TADODataSetMV *orden = Inicializacion->tblOrden();
        QElapsedTimer timer;
        timer.start();
        const bool found = orden->Locate(QStringLiteral("Archivo;Descripcio"),
                                         {platform::db::DbValue(ds->TableName().toUpper()),
                                          platform::db::DbValue(sinAmpersand(Item->text()))},
                                         0);
        WriteMessageLog(QStringLiteral("TfrmAncestroInicialERP.OnDBLookupOrderClick"),
                        QStringLiteral("LocateOrden: ") + QString::number(timer.elapsed()), QStringLiteral("OR"));
        if (!found)
            continue;
        const QString campo = orden->FieldByName(u"CAMPO")->AsString();
        combo->SetListFieldIndex(posicionCampo(fields, campo));
        ds->SetIndexName(campo);
    }
}

void TfrmAncestroInicialERP::OnMemDataOrderClick(QAction *Item)
{
    for (TDBLookupComboBoxMv *combo : combosDelItem(Item)) {
        marcar(combo, Item);
        QStringList fields;
        QString text = combo->ListField();
        SepararCampos(fields, text);
        auto *mem = dynamic_cast<platform::db::TMemData *>(datasetDeLista(combo));
        if (!mem)
            continue;
        const int pos = posicionCampo(fields, Item->objectName());
        combo->SetListFieldIndex(pos < 0 ? int(fields.size()) : pos);
        const bool keep = mem->Active() && !mem->IsEmpty();
        const platform::db::TBookmark mark = keep ? mem->GetBookmark() : 0;
        mem->SetSortedField(Item->objectName());
        if (keep && mem->BookmarkValid(mark))
            mem->GotoBookmark(mark);
    }
}

void TfrmAncestroInicialERP::OnLookupDblClick(QObject *Sender)
{
    if (auto *combo = qobject_cast<TDBLookupControlMV *>(Sender))
        combo->SetKeyValue(platform::db::DbValue::null());
}

void TfrmAncestroInicialERP::GrabandoConfigUsuarioAlSalir(QObject *Container)
{
    LogStep log("GrabandoConfigUsuarioAlSalir");
    TRadUtils *ru = RadUtils();
    if (!ru || !Container)
        return;
    // The window's combos and those of its frames, each under its frame's name.
    for (TDBLookupComboBoxMv *combo : Container->findChildren<TDBLookupComboBoxMv *>()) {
        QMenu *menu = PopupMenuOf(combo);
        if (!menu)
            continue;
        QString value;
        for (QAction *a : menu->actions()) {
            if (a->isChecked()) {
                value = sinAmpersand(a->text());
                break;
            }
        }
        ru->WriteString(PathConfigForm(), QStringLiteral("General.ini"), QStringLiteral("MAIN"),
                        prefijoFrame(combo) + combo->objectName(), value, ptHKCU);
    }
}

// ---------------------------------------------------------------------------
// Small hooks

void TfrmAncestroInicialERP::SetControlHeight(const QStringList &Values, int Height, QWidget *Control)
{
    Q_UNUSED(Values);
    if (Control)
        Control->resize(Control->width(), Height + 3);
}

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
            frmAvi.reset();
        }
    }
    if (Cerrar)
        frmAvi.reset();
}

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
// Shortcut summary

void TfrmAncestroInicialERP::TextoShortcutAccion(QAction *Action, QString &Texto)
{
    Texto.clear();
    if (!Action)
        return;
    const QString t = ShortCutToTextEs(Action->shortcut());
    if (t.isEmpty())
        return;
    QString caption = Action->text();
    caption.remove(QLatin1Char('&'));
    Texto = caption + QStringLiteral(" (") + t + QStringLiteral(") - ");
}

void TfrmAncestroInicialERP::ResumenShortcutsPorDefecto(QString &Texto)
{
    Texto.clear();
}

void TfrmAncestroInicialERP::ResumenShortcuts(QString &Texto)
{
    QList<std::pair<int, QString>> rows;
    try {
        TdmConfigureKeys *dm = Inicializacion && Inicializacion->ConfigureKeys() ? Inicializacion->ConfigureKeys()->Datamodule() : nullptr;
        if (dm && dm->tblConfiguraTeclado) {
            for (TActionList *list : FlstAction) {
                for (QAction *a : list->Actions()) {
                    if (!dm->tblConfiguraTeclado->Locate(dm->IdxAccionForm, QStringLiteral("ACCION;FORM"),
                                                         {platform::db::DbValue(a->objectName()), platform::db::DbValue(IDForm())},
                                                         0))
                        continue;
                    const int orden = dm->tblConfiguraTeclado->FieldByName(u"ORDEN")->AsInteger();
                    if (orden == 0)
                        continue;
                    QString entry;
                    TextoShortcutAccion(a, entry);
                    rows << std::make_pair(orden, entry.left(110));
                }
            }
        }
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, logName("ResumenShortcuts"), e);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString text;
    for (const auto &r : rows)
        text += r.second;
    if (text.isEmpty()) {
        ResumenShortcutsPorDefecto(Texto);
        return;
    }
    text.chop(3);
    Texto = text;
}

// ---------------------------------------------------------------------------
// Wait cursor, bars, theme, status bar

void TfrmAncestroInicialERP::IniciarEspera()
{
    if (EnEspera == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++EnEspera;
}

void TfrmAncestroInicialERP::FinalizarEspera()
{
    if (EnEspera <= 0)
        return;
    --EnEspera;
    if (EnEspera == 0)
        QGuiApplication::restoreOverrideCursor();
}

void TfrmAncestroInicialERP::GuardarDisposicionBarras(QMainWindow *BarManager,
                                                      QList<std::pair<QString, TDetailDefaultsBars>> &List)
{
    if (!BarManager)
        return;
    const QList<QToolBar *> bars = BarManager->findChildren<QToolBar *>();
    for (int i = 0; i < bars.size(); ++i) {
        QToolBar *bar = bars.at(i);
        TDetailDefaultsBars d;
        d.DockingStyle = bar->isFloating() ? Qt::NoToolBarArea : BarManager->toolBarArea(bar);
        d.FloatLeft = bar->isFloating() ? bar->x() : 0;
        d.FloatTop = bar->isFloating() ? bar->y() : 0;
        d.DockedLeft = bar->isFloating() ? 0 : bar->x();
        d.DockedTop = bar->isFloating() ? 0 : bar->y();
        d.DockedDockingStyle = BarManager->toolBarArea(bar);
        d.Visible = !bar->isHidden();
        List << std::make_pair(QString::number(i), d);
    }
}

void TfrmAncestroInicialERP::RestaurarDisposicionBarras(QMainWindow *BarManager,
                                                        const QList<std::pair<QString, TDetailDefaultsBars>> &List)
{
    if (!BarManager)
        return;
    const QList<QToolBar *> bars = BarManager->findChildren<QToolBar *>();
    for (const auto &[index, d] : List) {
        const int i = index.toInt();
        if (i < 0 || i >= bars.size())
            continue;
        QToolBar *bar = bars.at(i);
        if (!bar->isFloating())
            continue;
        BarManager->addToolBar(d.DockedDockingStyle == Qt::NoToolBarArea ? Qt::TopToolBarArea : d.DockedDockingStyle, bar);
        bar->setVisible(d.Visible);
    }
}

void TfrmAncestroInicialERP::AplicarTemaBarManager(QMainWindow *BarManager)
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToDxBarManager(BarManager);
}

void TfrmAncestroInicialERP::AplicarTemaMenu(QMenuBar *Bar)
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToMenuMain(Bar);
}

void TfrmAncestroInicialERP::AplicarTemaBarra(QToolBar *Bar)
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToToolBar(Bar);
}

void TfrmAncestroInicialERP::AplicarTemaStatusBar(QStatusBar *Bar)
{
    if (FRadPureThemeStyler)
        FRadPureThemeStyler->SetStyleToStatusBar(Bar);
}

void TfrmAncestroInicialERP::FillStatusBar(QStatusBar *StatusBar)
{
    auto *bar = qobject_cast<TdxStatusBar *>(StatusBar);
    if (!bar)
        return;
    const QList<TdxStatusBarPanel *> &panels = bar->Panels();
    const int w = width() / 6;
    for (int i = 0; i < panels.size() && i < 4; ++i)
        panels.at(i)->SetWidth(w);
    QString user, company;
    if (TLogueoMv *l = logueo()) {
        try {
            user = l->ActiveUserName();
            company = l->ActiveCompanyName();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, logName("FillStatusBar"), e);
        }
    }
    if (panels.size() > 0)
        panels.at(0)->SetText(user);
    if (panels.size() > 1)
        panels.at(1)->SetText(company);
    if (panels.size() > 3)
        panels.at(3)->SetText(TCommercialName::GetFromFileVersion(
            TCommercialName::GetFileVersion(QCoreApplication::applicationFilePath())));
    // A sixth of the window, but a name is never cut.
    for (int i = 0; i < panels.size() && i < 4; ++i)
        panels.at(i)->SetWidth(std::max(w, panels.at(i)->sizeHint().width()));
}

// ---------------------------------------------------------------------------
// Esc

bool TfrmAncestroInicialERP::EscapeCierraSegunControl(QWidget *A)
{
    if (!A)
        return true;
    // An editor inside a grid belongs to the grid: the grid is editing.
    for (QWidget *p = A->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(p))
            return false;
    }
    // A grid whose record is being edited or inserted: Esc is the grid's.
    for (QWidget *p = A; p && !p->isWindow(); p = p->parentWidget()) {
        platform::db::TDataSet *ds = nullptr;
        if (auto *grid = qobject_cast<TdxDBGrid *>(p))
            ds = grid->DataSet();
        else if (auto *view = qobject_cast<QAbstractItemView *>(p))
            if (auto *model = qobject_cast<platform::db::TDataSetModel *>(view->model()))
                ds = model->DataSet();
        if (ds && (ds->State() == platform::db::dsEdit || ds->State() == platform::db::dsInsert))
            return false;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(A); edit && edit->isModified())
        return false;
    if (auto *memo = qobject_cast<QTextEdit *>(A); memo && memo->document()->isModified())
        return false;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(A); memo && memo->document()->isModified())
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(A); combo && combo->view() && combo->view()->isVisible())
        return false;
    return true;
}

bool TfrmAncestroInicialERP::FormKeyDown(QKeyEvent *Key)
{
    if (Key->key() != Qt::Key_Escape || Key->modifiers() != Qt::NoModifier)
        return false;
    QWidget *A = QApplication::focusWidget();
    if (A && A->window() != this)
        A = nullptr;
    bool closed = false;
    if (EscapeCierraSegunControl(A) && PuedeCerrarConEscape() && ConfirmaCierreConEscape()) {
        CerrarPorEscape(this);
        closed = true;
    }
    bool insideGrid = false;
    for (QWidget *p = A ? A->parentWidget() : nullptr; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(p)) {
            insideGrid = true;
            break;
        }
    }
    if (!insideGrid) {
        if (auto *edit = qobject_cast<QLineEdit *>(A); edit && edit->isModified()) {
            edit->clear();
            edit->setModified(false);
        } else if (auto *memo = qobject_cast<QTextEdit *>(A); memo && memo->document()->isModified()) {
            memo->document()->setModified(false);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(A); memo && memo->document()->isModified()) {
            memo->document()->setModified(false);
        }
    }
    return closed;
}

QString TfrmAncestroInicialERP::AyudaDeBarra(const QAction *Action)
{
    if (!Action)
        return QString();
    QString hint = Action->toolTip();
    if (hint == Action->text())
        hint = QString(hint).remove(QLatin1Char('&'));
    const QString keys = ShortCutToText(Action->shortcut());
    return keys.isEmpty() ? hint : hint + QStringLiteral(" (") + keys + QLatin1Char(')');
}

bool TfrmAncestroInicialERP::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // A bar's button names the shortcut in force beside the hint.
    if (event->type() == QEvent::ToolTip && w->window() == this) {
        auto *button = qobject_cast<QToolButton *>(w);
        if (button && button->defaultAction() && qobject_cast<QToolBar *>(button->parentWidget())) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), AyudaDeBarra(button->defaultAction()),
                               button);
            return true;
        }
    }
    // The main form's look at the application's input.
    if (mainFormSlot() == this || (!mainFormSlot() && FOwnerIsApplication)) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Close: {
            bool handled = false;
            ApplicationShell::Guard(watched, [&] { OnMessage(watched, event, handled); });
            if (handled)
                return true;
            break;
        }
        default:
            break;
        }
    }
    // The window's shortcuts go before the keys of its controls (an edit
    // would otherwise keep Ctrl+A or Ctrl+L for itself).
    if (event->type() == QEvent::ShortcutOverride && w->window() == this) {
        const QKeySequence seq(static_cast<QKeyEvent *>(event)->keyCombination());
        QList<QAction *> candidates = actions();
        candidates += actLst->Actions();
        for (QAction *a : std::as_const(candidates)) {
            if (a->isEnabled() && a->shortcut() == seq) {
                event->ignore();
                return true;
            }
        }
    }
    // A hidden action still answers its shortcut (Qt's shortcut map leaves
    // it out): a key no visible action took runs it.
    if (event->type() == QEvent::KeyPress && w->window() == this
        && (w == QApplication::focusWidget() || (w == this && !QApplication::focusWidget()))) {
        if (TFormAction *oculta = AccionOcultaDeTecla(static_cast<QKeyEvent *>(event))) {
            // One that did not run (disabled, no handler) leaves the key to the control.
            bool ran = false;
            ApplicationShell::Guard(oculta, [&] {
                ran = true;
                ran = oculta->ExecuteAunqueOculta();
            });
            if (ran)
                return true;
        }
    }
    // Key preview: the window sees Esc before its focused control.
    if (event->type() == QEvent::KeyPress && w->window() == this
        && (w == QApplication::focusWidget() || (w == this && !QApplication::focusWidget()))) {
        bool taken = false;
        ApplicationShell::Guard(this, [&] { taken = FormKeyDown(static_cast<QKeyEvent *>(event)); });
        return taken;
    }
    return false;
}

// ---------------------------------------------------------------------------
// On-screen keyboard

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
    const QString n = QString::fromLatin1(Control->metaObject()->className());
    if (entradas.contains(n) && IsKeyboardControl(Control))
        return true;
    return false;
}

bool TfrmAncestroInicialERP::EsControlNumerico(QWidget *Control)
{
    if (!Control)
        return false;
    const QString n = QString::fromLatin1(Control->metaObject()->className());
    if (n == QStringLiteral("TNumEditMv"))
        return true;
    if (qobject_cast<QLineEdit *>(Control) && Control->parentWidget()
        && QString::fromLatin1(Control->parentWidget()->metaObject()->className()) == QStringLiteral("TNumEditMv"))
        return true;
    return FNumericControls.contains(Control->objectName());
}

void TfrmAncestroInicialERP::PosicionTecladoControl(QWidget *Control, QPoint &Point)
{
    if (!Control)
        return;
    Point = Control->mapToGlobal(QPoint(Control->width(), Control->height()));
    QString key = Control->objectName();
    if (key.isEmpty() && Control->parentWidget())
        key = Control->parentWidget()->objectName();
    for (const auto &[name, p] : FKeyboardOnControlPositions) {
        if (name == key) {
            Point = QPoint(p.X, p.Y);
            return;
        }
    }
}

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
        FLastInputFocusedControl = c;
        if (isMaximized() && PrimeraActivacion)
            FShowKeyboardOnActivate = true;
        else
            MostrarTecladoControl();
    } else {
        CerrarTeclado();
    }
}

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
    if (!FFixedKeyboard && c && EsControlDeEntrada(c))
        PosicionTecladoControl(c, point);
    QvKeyboard()->Show(point, kind);
    QvKeyboard()->SetFixed(FFixedKeyboard);
}

void TfrmAncestroInicialERP::ActOnScreenKeyboardFullExecute(QObject *Sender)
{
    Q_UNUSED(Sender);
    QString params;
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
    if (c->isWindow())
        top -= frameGeometry().height() - height();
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
    Texto = QStringLiteral("%1 0 %2 0 N").arg(top).arg(origin.x() + c->width());
}

QWidget *TfrmAncestroInicialERP::ControlTecladoCompleto()
{
    return nullptr;
}

void TfrmAncestroInicialERP::KeyboardPositionReceived(const QPoint &Position)
{
    if (FEsperandoRespuesta) {
        FKeyboardPosition = Position;
        FEsperandoRespuesta = false;
    }
    if (mainFormSlot() == this && FLastInputFocusedControl && QApplication::activeWindow() == this) {
        QString key = FLastInputFocusedControl->objectName();
        if (key.isEmpty() && FLastInputFocusedControl->parentWidget())
            key = FLastInputFocusedControl->parentWidget()->objectName();
        if (key.isEmpty())
            return;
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
    if (QApplication::activeWindow() == this)
        FFixedKeyboard = Fixed;
}

void TfrmAncestroInicialERP::EscucharTeclado()
{
    using platform::remoting::MessageEndpoint;
    auto *pos = new MessageEndpoint(this);
    auto *fixed = new MessageEndpoint(this);
    if (!pos->listenBroadcast(QStringLiteral("WM_QVKEYBOARDSENDPOS"))
        || !fixed->listenBroadcast(QStringLiteral("WM_QVKEYBOARDFIXEDSTATE")))
        TManagedLogFile::Write(ltError, logName("EscucharTeclado"));
    connect(pos, &MessageEndpoint::messageReceived, this, [this](quint32, qint64, qint64 lParam) {
        const QPoint p(qint16(lParam & 0xFFFF), qint16((lParam >> 16) & 0xFFFF));
        ApplicationShell::Guard(this, [&] {
            // Every window waiting for the place takes it; the main form also
            // keeps it for the control that last had the keyboard.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *f = qobject_cast<TfrmAncestroInicialERP *>(w); f && f != this && f->FEsperandoRespuesta)
                    f->KeyboardPositionReceived(p);
            }
            KeyboardPositionReceived(p);
        });
    });
    connect(fixed, &MessageEndpoint::messageReceived, this, [this](quint32, qint64, qint64 lParam) {
        KeyboardFixedStateReceived((lParam & 0xFF) != 0);
    });
}

void TfrmAncestroInicialERP::HabitacionTeclado(TTipoTeclado Tipo, TPosicionTeclado Posicion, int WorkWidth, int &W,
                                               int &H)
{
    const bool right = Posicion == TS_RIGHT;
    switch (Tipo) {
    case NUMERICO:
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

QPoint TfrmAncestroInicialERP::CalcularUbicacion(const QSize &Room, const QRect &WorkArea, bool &Designed)
{
    const int W = Room.width();
    const int H = Room.height();
    // The work area as the platform gives it: right and bottom exclusive.
    const int rLeft = WorkArea.left();
    const int rTop = WorkArea.top();
    const int rRight = WorkArea.left() + WorkArea.width();
    const int rBottom = WorkArea.top() + WorkArea.height();
    int top = (rBottom - H) / 2;
    int left = (rRight - W) / 2;
    if (rTop == 0) {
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
    if (windowState() != Qt::WindowNoState)
        return;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    int W = width();
    int H = height();
    bool designed = false;
    if (TecladoHabilitado() && MostrarTecladoAlIniciar) {
        designed = true;
        HabitacionTeclado(TipoTeclado, PosicionTeclado, work.width(), W, H);
    }
    const QPoint at = CalcularUbicacion(QSize(W, H), work, designed);
    if (designed) {
        setProperty("Position", int(poDesigned));
        move(at);
    }
}

void TfrmAncestroInicialERP::CargarConfigTeclado()
{
    if (!TecladoHabilitado() || MostrarTecladoAlIniciar)
        return;
    TRadUtils *ru = RadUtils();
    if (!ru)
        return;
    const QString folder = PathConfigForm();
    const QString ini = QStringLiteral("General.ini");
    const QString main = QStringLiteral("MAIN");
    FFixedKeyboard = ru->ReadBoolDef(folder, ini, main, QStringLiteral("QvKeyboardFixed"), false, ptHKCU);
    FKeyboardPosition.setX(ru->ReadIntDef(folder, ini, main, QStringLiteral("QvKeyboardPosX"), 0, ptHKCU));
    FKeyboardPosition.setY(ru->ReadIntDef(folder, ini, main, QStringLiteral("QvKeyboardPosY"), 0, ptHKCU));
    const QStringList names = ru->ReadString(folder, ini, main, QStringLiteral("OverridenKeyboardPositions"), ptHKCU)
                                  .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const QString value = ru->ReadString(folder, ini, main, name + QStringLiteral("KeyboardPosition"), ptHKCU);
        if (value.isEmpty())
            continue;
        const QStringList parts = value.split(QLatin1Char(';'));
        bool okX = false, okY = false;
        const int x = parts.size() >= 2 ? parts.at(0).trimmed().toInt(&okX) : 0;
        const int y = parts.size() >= 2 ? parts.at(1).trimmed().toInt(&okY) : 0;
        if (!okX || !okY) {
            // A damaged value is skipped: the control keeps the default place.
            TManagedLogFile::Write(ltError, logName("CargarConfigTeclado") + QStringLiteral(": ") + name
                                                + QStringLiteral("KeyboardPosition=") + value);
            continue;
        }
        bool found = false;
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
    if (!TecladoHabilitado() || MostrarTecladoAlIniciar)
        return;
    TRadUtils *ru = RadUtils();
    if (!ru)
        return;
    const QString folder = PathConfigForm();
    const QString ini = QStringLiteral("General.ini");
    const QString main = QStringLiteral("MAIN");
    ru->WriteBool(folder, ini, main, QStringLiteral("QvKeyboardFixed"), FFixedKeyboard, ptHKCU);
    ru->WriteInt(folder, ini, main, QStringLiteral("QvKeyboardPosX"), FKeyboardPosition.x(), ptHKCU);
    ru->WriteInt(folder, ini, main, QStringLiteral("QvKeyboardPosY"), FKeyboardPosition.y(), ptHKCU);
    QStringList names;
    for (const auto &[name, p] : FKeyboardOnControlPositions) {
        ru->WriteString(folder, ini, main, name + QStringLiteral("KeyboardPosition"),
                        QStringLiteral("%1;%2").arg(p.X).arg(p.Y), ptHKCU);
        names << name;
    }
    ru->WriteString(folder, ini, main, QStringLiteral("OverridenKeyboardPositions"), names.join(QLatin1Char(';')), ptHKCU);
}

// ---------------------------------------------------------------------------
// Bar layout

namespace {

const QString kLayoutSection = QStringLiteral("Barras");
const QString kSaveFailed = QStringLiteral("Fallo la grabación en el INI de la barra de botones.");

} // namespace

TdxBarManager::TdxBarManager(QMainWindow *AForm) : QObject(AForm), FForm(AForm) {}

bool TdxBarManager::SaveToIniFile(QString *Error)
{
    auto fail = [Error](const QString &why) {
        if (Error)
            *Error = why;
        return false;
    };
    if (IniFileName.isEmpty())
        return fail(QStringLiteral("sin archivo"));
    const QFileInfo info(IniFileName);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("no se pudo crear la carpeta ") + info.absolutePath());
    platform::text::IniFile ini(IniFileName);
    const QString state = QString::fromLatin1(FForm->saveState().toBase64());
    if (!ini.writeString(kLayoutSection, QStringLiteral("Estado"), state)
        || !ini.writeBool(kLayoutSection, QStringLiteral("IconosGrandes"), LargeIcons))
        return fail(QStringLiteral("no se pudo escribir ") + IniFileName);
    return true;
}

bool TdxBarManager::LoadFromIniFile()
{
    if (IniFileName.isEmpty() || !QFileInfo::exists(IniFileName))
        return false;
    platform::text::IniFile ini(IniFileName);
    const QByteArray state = QByteArray::fromBase64(ini.readString(kLayoutSection, QStringLiteral("Estado"), QString()).toLatin1());
    LargeIcons = ini.readBool(kLayoutSection, QStringLiteral("IconosGrandes"), false);
    if (state.isEmpty())
        return false;
    return FForm->restoreState(state);
}

void TdxBarManager::HideCustomizingForm()
{
    if (OnHideCustomizingForm)
        OnHideCustomizingForm();
}

QMenu *TfrmAncestroInicialERP::createPopupMenu()
{
    QMenu *menu = QMainWindow::createPopupMenu();
    TdxBarManager *manager = findChild<TdxBarManager *>(QString(), Qt::FindDirectChildrenOnly);
    if (!manager)
        return menu;
    if (!menu)
        menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuPersonalizarBarras"));
    menu->addSeparator();
    QAction *grandes = menu->addAction(QStringLiteral("Iconos grandes"));
    grandes->setObjectName(QStringLiteral("actIconosGrandes"));
    grandes->setCheckable(true);
    grandes->setChecked(manager->LargeIcons);
    connect(grandes, &QAction::toggled, manager, [manager](bool on) { manager->LargeIcons = on; });
    // The choices take effect as the customising ends (after the item
    // chosen, which runs once the menu is hidden).
    connect(
        menu, &QMenu::aboutToHide, manager,
        [this, manager] { ApplicationShell::Guard(this, [manager] { manager->HideCustomizingForm(); }); },
        Qt::QueuedConnection);
    return menu;
}

// ---------------------------------------------------------------------------
// Parts of the ancestor windows with bars

QPushButton *TfrmAncestroInicialERP::CrearBotonAuxiliar()
{
    auto *button = new QPushButton(QStringLiteral("BtnAuxiliar"), cxTabCtrlMain);
    button->setObjectName(QStringLiteral("BtnAuxiliar"));
    FBotonAuxiliar = button;
    button->setFocusPolicy(Qt::ClickFocus);
    button->setGeometry(0, 0, 0, 0);
    return button;
}

TFormAction *TfrmAncestroInicialERP::NuevaAccion(const char *Name, const QString &Caption, const QString &Hint,
                                                 const QKeySequence &Key, int Image)
{
    auto *a = new TFormAction(actLst, QString::fromLatin1(Name), Caption, Hint, Key, Image);
    addAction(a);
    return a;
}

void TfrmAncestroInicialERP::NuevasAccionesNavegacion(int PrimeraImagen, TFormAction *&First, TFormAction *&Prior,
                                                      TFormAction *&Next, TFormAction *&Last)
{
    First = NuevaAccion("actFirst", QStringLiteral("Primer registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F9),
                        PrimeraImagen);
    Prior = NuevaAccion("actPrior", QStringLiteral("Registro anterior"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F10),
                        PrimeraImagen + 1);
    Next = NuevaAccion("actNext", QStringLiteral("Siguiente registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F11),
                       PrimeraImagen + 2);
    Last = NuevaAccion("actLast", QStringLiteral("Último registro"), QString(), QKeySequence(Qt::CTRL | Qt::Key_F12),
                       PrimeraImagen + 3);
}

TFormAction *TfrmAncestroInicialERP::NuevaAccionDeMenu(const char *Name, const QString &Caption)
{
    TFormAction *a = NuevaAccion(Name, Caption, QString(), QKeySequence(), -1);
    a->SetTag(1);
    return a;
}

void TfrmAncestroInicialERP::MoverMaestro(platform::db::TDataSet *Maestro, void (platform::db::TDataSet::*Paso)())
{
    if (Maestro && Maestro->Active())
        (Maestro->*Paso)();
}

TdxBarManager *TfrmAncestroInicialERP::CrearBarManager(const QStringList &Categories)
{
    auto *manager = new TdxBarManager(this);
    manager->setObjectName(QStringLiteral("dxBarManager1"));
    manager->Categories = Categories;
    return manager;
}

QMenuBar *TfrmAncestroInicialERP::CrearMenuPrincipal()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    bar->setWindowTitle(QStringLiteral("Main Menu"));
    bar->setFont(QFont(QStringLiteral("Segoe UI")));
    return bar;
}

QMenu *TfrmAncestroInicialERP::AgregarMenu(QMenuBar *Bar, const QString &Caption, const char *Name)
{
    QMenu *menu = Bar->addMenu(Caption);
    menu->setObjectName(QString::fromLatin1(Name));
    return menu;
}

QToolBar *TfrmAncestroInicialERP::CrearBarraUtiles()
{
    auto *bar = new QToolBar(QStringLiteral("Utiles"), this);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar2"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

void TfrmAncestroInicialERP::NombrarBoton(QToolBar *Bar, QAction *Action, const char *Name)
{
    if (QWidget *w = Bar->widgetForAction(Action))
        w->setObjectName(QString::fromLatin1(Name));
}

void TfrmAncestroInicialERP::NombrarBotonesNavegacion(QToolBar *Bar, QAction *First, QAction *Prior, QAction *Next,
                                                      QAction *Last)
{
    NombrarBoton(Bar, First, "Primerregistro1");
    NombrarBoton(Bar, Prior, "Registroanterior1");
    NombrarBoton(Bar, Next, "Siguienteregistro1");
    NombrarBoton(Bar, Last, "ltimoregistro1");
}

TdxStatusBar *TfrmAncestroInicialERP::CrearBarraEstado(const char *Name,
                                                       std::initializer_list<std::pair<int, int>> Paneles)
{
    auto *bar = new TdxStatusBar(this);
    bar->setObjectName(QString::fromLatin1(Name));
    setStatusBar(bar);
    for (const auto &[width, image] : Paneles)
        bar->AddPanel(width, image);
    return bar;
}

void TfrmAncestroInicialERP::UsarImagenesBarras(const TdxBarManager *Manager, TImageList *Chicas, TImageList *Grandes,
                                                QToolBar *Bar)
{
    const bool large = Manager->LargeIcons;
    actLst->SetImages(large ? Grandes : Chicas);
    const int size = large ? 32 : 16;
    Bar->setIconSize(QSize(size, size));
}

void TfrmAncestroInicialERP::GrabarBarras(TdxBarManager *Manager)
{
    // A layout that cannot be written must never keep the window open.
    QString why;
    if (!Manager->SaveToIniFile(&why))
        TManagedLogFile::Write(ltError, kSaveFailed + QStringLiteral(" (") + why + QLatin1Char(')'));
}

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
