#include "UInitApplication.h"

#include "uInicializacion.h"
#include "uMirvaMessage.h"

#include "SystemMessageBox.h"
#include "ufrmMsjBox.h"

#include "controls/UCWCombo.h"
#include "controls/UCWDBGridMv.h"
#include "controls/UQvControlPrompts.h"
#include "data/uControlesMirva.h"
#include "foundation/Exceptions.h"
#include "foundation/UKuvelException.h"
#include "foundation/uQvFrmTransient.h"
#include "foundation/uQvApplication.h"
#include "foundation/uQvHtmlHelp.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvSysInfoStub.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/SqlDialect.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/CommandLine.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/Installation.h"
#include "platform/win/Registry.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

using platform::ui::ApplicationShell;
using platform::win::CommandLine;

const QString TInitApp::DataVersion = QStringLiteral("16.01.000");
const QString TInitApp::DataVersionMessage =
    QStringLiteral("Verifique que la versión de datos sea la correcta o que no se encuentre modificada la estructura");
const QString TInitApp::ConnectionLostMessage =
    QStringLiteral("La terminal no se puede conectar con el servidor. Solucione el problema de su red y vuelva a "
                   "ingresar. Pulse OK para cerrar la aplicación");

namespace {

const QString kCancelo = QStringLiteral("Cancelo");

QString programFolder()
{
    return platform::win::ExeInfo::programDir();
}

// The system type the banner shows, asked of the system-information service;
// an unreachable service leaves it to the banner's own default.
QString systemTypeOfInstallation()
{
    try {
        if (TSysClient *client = TQvSysInfoGateWay::GetClient(platform::win::Installation::number()))
            return client->SystemType();
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, QStringLiteral("TInitApp.CargarSplashEspera: tipo de sistema"), e);
    }
    return QString();
}

QString upperClassName(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className()).toUpper();
}

const QObject *ancestorOfClass(const QWidget *w, const QString &upperName)
{
    for (const QObject *p = w->parent(); p; p = p->parent()) {
        if (upperClassName(p) == upperName)
            return p;
    }
    return nullptr;
}

// Controls where Enter keeps its own meaning, by the suite's class names and
// by the Qt classes that play their part.
bool keepsEnter(QWidget *w, const QString &cls)
{
    static const QStringList names = {
        QStringLiteral("TSPEEDBUTTONMV"), QStringLiteral("TSPEEDBUTTON"),    QStringLiteral("TBUTTON"),
        QStringLiteral("TCXBUTTON"),      QStringLiteral("TCALENDARMV"),     QStringLiteral("TLISTVIEW"),
        QStringLiteral("TMEMO"),          QStringLiteral("TMEMOMV"),         QStringLiteral("TCXCUSTOMINNERLISTVIEW"),
        QStringLiteral("TSMARTBUTTON2"),  QStringLiteral("TCXCUSTOMINNERMEMO"), QStringLiteral("TRICHEDIT"),
        QStringLiteral("TCXRICHINNEREDIT")};
    if (names.contains(cls))
        return true;
    // Push buttons take their Enter; a radio button or check box is a field
    // the Enter moves on from, leaving it as it is.
    const bool field = qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w);
    if ((qobject_cast<QAbstractButton *>(w) && !field) || qobject_cast<QCalendarWidget *>(w) || qobject_cast<QListView *>(w)
        || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
        return true;
    // The date dialog and the destination dialog ("Enviar a", shown by the
    // destination component), where Enter chooses.
    const QString owner = upperClassName(w->window());
    if (owner == QStringLiteral("TFRMDATETIMEDLG") || owner == QStringLiteral("TFRMPRNTDESTDLGMV")
        || owner == QStringLiteral("TFRMDESTINOSEXPORTACION"))
        return true;
    // Grids keep their Enter, the data-aware grid and its cell editor aside,
    // where Enter moves to the next cell.
    for (QObject *p = w; p; p = p->parent()) {
        if (qobject_cast<TDBGridMv *>(p))
            return false;
        if (upperClassName(p) == QStringLiteral("TCXGRID") || qobject_cast<QAbstractItemView *>(p))
            return true;
    }
    return false;
}

bool inMenu(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const QMenu *>(p) || qobject_cast<const QMenuBar *>(p))
            return true;
    }
    return false;
}

// Where Enter is the window's own: menus and the menu bar, a pop-up that has
// the focus (a list a control shows while it keeps the focus follows that
// control), message boxes and the file dialogs.
bool inWindowKeepingEnter(const QWidget *focus)
{
    if (inMenu(focus))
        return true;
    const QWidget *window = focus->window();
    return window->windowType() == Qt::Popup || qobject_cast<const QFileDialog *>(window)
           || qobject_cast<const QMessageBox *>(window) || qobject_cast<const TSystemMessageBox *>(window)
           || qobject_cast<const TfrmMsjBox *>(window);
}

// The notice on the screen while the start waits for a stopped
// system-information service: the user learns at once why nothing else shows.
QPointer<QLabel> g_serviceNotice;

void tellServiceWait(const QString &text)
{
    if (text.isEmpty()) {
        delete g_serviceNotice.data();
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (!g_serviceNotice) {
        g_serviceNotice = new QLabel;
        g_serviceNotice->setObjectName(QStringLiteral("ServiceWaitNotice"));
        g_serviceNotice->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        g_serviceNotice->setAttribute(Qt::WA_ShowWithoutActivating);
        g_serviceNotice->setFrameStyle(QFrame::Box | QFrame::Plain);
        g_serviceNotice->setMargin(16);
        g_serviceNotice->setWordWrap(true);
        g_serviceNotice->setFixedWidth(480);
    }
    g_serviceNotice->setText(text);
    g_serviceNotice->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place = g_serviceNotice->frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        g_serviceNotice->move(place.topLeft());
    }
    g_serviceNotice->show();
    // The caller blocks while it waits: the notice is drawn before that.
    QDeadlineTimer shown(1000);
    while (g_serviceNotice && g_serviceNotice->windowHandle() && !g_serviceNotice->windowHandle()->isExposed()
           && !shown.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    if (g_serviceNotice)
        g_serviceNotice->repaint();
}

// The Tab is handled before any key typed after the Enter: a clerk typing
// ahead ("Tra", Enter, "31/02/2024") must find the next field already there.
// (A Tab posted to Qt's queue can lose that race against the window system's
// keys already read.)
void sendTab(QWidget *w)
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
}

} // namespace

QString TInitApp::ApplicationTitle()
{
    return TQvApplication::Title();
}

void TInitApp::SetApplicationTitle(const QString &Titulo)
{
    QString title = Titulo;
    Internacionalizacion().Internacionalizar(title, Inicializacion ? Inicializacion->Legislacion() : lArg);
    TQvApplication::SetTitle(title);
}

bool TInitApp::MostrarBanners(const QStringList &arguments)
{
    const int count = int(arguments.size()) - 1;
    return !(arguments.value(1).toUpper() == QStringLiteral("XXX") && arguments.value(2).toUpper() == QStringLiteral("XXX")
             && count == 8);
}

bool TInitApp::EsMenuRestaurante(const QString &IdMenu)
{
    static const QStringList ids = {QStringLiteral("1764"), QStringLiteral("2062"), QStringLiteral("1765"),
                                    QStringLiteral("2564")};
    return ids.contains(IdMenu);
}

void TInitApp::Finalizar()
{
    ApplicationShell::SetHelpHook({});
    ApplicationShell::SetIdleHandler({});
    ApplicationShell::SetExceptionHandler({});
    ApplicationShell::SetKeyHook({});
    TQvSysInfoStub::SetWaitNotice({});
    QvControlPrompts::SetConfirm({});
    QvControlPrompts::SetShowMessage({});
}

int TInitApp::Ejecutar()
{
    return ApplicationShell::Run();
}

int TInitApp::Inicializar(int Modulo, const QString &Titulo, const QString &IdMenu)
{
    ApplicationShell::Install();
    FBanners = MostrarBanners(CommandLine::arguments());
    FExitCode = 1;
    try {
        AntesDeIniciar();
        SetApplicationTitle(Titulo);
        ApplicationShell::SetExceptionHandler(&TInitApp::AppException);
        ApplicationShell::SetHelpHook(&TInitApp::HtmlHelpHook);
        // The library controls ask and tell through the suite's message box.
        QvControlPrompts::SetConfirm([](const QString &text, const QString &caption) {
            return MirvaMessageBox(text, caption, MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) == IDYES;
        });
        QvControlPrompts::SetShowMessage([](const QString &text) { MirvaMessageBox(text, ApplicationTitle(), MB_OK); });
        // Until the program's windows install it themselves.
        ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);
        TQvSysInfoStub::SetWaitNotice(&tellServiceWait);

        QString user = CommandLine::paramStr(3);
        QString company = CommandLine::paramStr(4);
        QString err;
        FModulo = Modulo;
        FIdMenu = IdMenu;
        TLogueoMv &logueo = *Inicializacion->Logueo();
        logueo.IdMenu = IdMenu;

        bool restaurantRan = false;
        bool restaurantOk = false;
        if (EsMenuRestaurante(IdMenu)) {
            restaurantRan = true;
            restaurantOk = Inicializacion->LogKuvel(
                Modulo, programFolder(), user, company, err,
                [this](const QString &u, const QString &c, QString &e) { return OnSuccessful(u, c, e); });
        }
        if (!restaurantRan || (!restaurantOk && err != kCancelo)) {
            std::unique_ptr<TQvFrmTransient> splash;
            try {
                if (FBanners)
                    splash = CargarSplashEspera(QStringLiteral("Aguarde un momento..."));
                logueo.ActivateLogon(Modulo, programFolder(), user, company, IdMenu, err);
            } catch (...) {
                CerrarSplash(splash);
                throw;
            }
            CerrarSplash(splash);
            if (!logueo.LogOnCanceled()) {
                TManagedLogFile::Write(ltAudit, QStringLiteral("TInitApp.Inicializar: ingreso de %1 a la empresa %2, "
                                                               "menú %3")
                                                    .arg(user, company, IdMenu));
                RunPostLogonSequence();
            }
            else if (!logueo.LogOnCanceledByUser() && err != kCancelo)
                MirvaMessageBox(err, QString(), MB_ICONERROR);
        }
        // The log-off of a run, here rather than in the context's cleanup, so
        // that its failure is told and ends the program through this exit.
        logueo.DeActivateLogon();
        if (logueo.LogOffFailed()) {
            MirvaMessageBox(QStringLiteral("No fue posible cerrar la sesión en el servidor de logueo: ")
                                + logueo.LogOffError(),
                            QString(), MB_ICONERROR);
            FExitCode = 1;
        }
        Finalizar();
    } catch (...) {
        FExitCode = 1;
        ApplicationShell::HandleException(nullptr, std::current_exception());
    }
    if (ApplicationShell::Terminated())
        return ApplicationShell::TerminateCode();
    return FExitCode;
}

void TInitApp::Inicializar(int Modulo, const QString &, const QString &IdMenu, const QString &Param3,
                           const QString &Param4, const QString &Param5)
{
    try {
        TLogueoMv &logueo = *Inicializacion->Logueo();
        logueo.IdMenu = IdMenu;
        QString err;
        logueo.ActivateLogon(Modulo, programFolder(), Param3, Param4, Param5, err);
        if (!logueo.LogOnCanceled()) {
            CheckDataVersion();
            DespuesDeVerificar();
        } else if (!logueo.LogOnCanceledByUser()) {
            MirvaMessageBox(err, QString(), MB_ICONERROR);
        }
    } catch (...) {
        ApplicationShell::HandleException(nullptr, std::current_exception());
    }
}

bool TInitApp::OnSuccessful(const QString &aUser, const QString &aCompanie, QString &Error)
{
    if (Inicializacion->Logueo()->ActivateLogon(FModulo, programFolder(), aUser, aCompanie, FIdMenu, Error)) {
        RunPostLogonSequence();
        return true;
    }
    MirvaMessageBox(Error, QString(), MB_ICONERROR);
    return false;
}

void TInitApp::RunPostLogonSequence()
{
    std::unique_ptr<TQvFrmTransient> splash;
    try {
        if (FBanners)
            splash = CargarSplashEspera(ApplicationTitle());
        CheckDataVersion();
        DespuesDeVerificar();
        TManagedLogFile::Write(ltAudit, QStringLiteral("TInitApp.RunPostLogonSequence: CrearFormularios"));
        CrearFormularios();
    } catch (...) {
        CerrarSplash(splash);
        throw;
    }
    CerrarSplash(splash);
    FExitCode = Ejecutar();
}

std::unique_ptr<TQvFrmTransient> TInitApp::CargarSplashEspera(const QString &text)
{
    auto splash = std::make_unique<TQvFrmTransient>(nullptr);
    splash->SetApplicationName(text);
    const QString systemType = systemTypeOfInstallation();
    splash->SetTipoSistema(systemType);
    splash->Init();
    QCoreApplication::processEvents();
    TManagedLogFile::Write(ltAudit, QStringLiteral("TInitApp.CargarSplashEspera %1 %2")
                                        .arg(platform::win::Installation::number(), systemType));
    return splash;
}

void TInitApp::CerrarSplash(std::unique_ptr<TQvFrmTransient> &splash)
{
    if (!splash)
        return;
    QCoreApplication::processEvents();
    splash->close();
    splash.reset();
}

QString TInitApp::DataVersionKey(const QString &version)
{
    QString v = version;
    v.remove(QLatin1Char('.'));
    return v.trimmed().toUpper().left(4);
}

void TInitApp::CheckDataVersion()
{
    if (IsDebugKuvelSet()) {
        TManagedLogFile::Write(ltAudit, QStringLiteral("TInitApp.CheckDataVersion: omitida (DebugKuvel)"));
        return;
    }
    using platform::db::SqlDialect;
    TCB4DataBaseMV *db = Inicializacion->dbConnection();
    const QString table = QStringLiteral("Version");
    // The last row is the last by the table's key, whatever order the server keeps.
    QStringList order;
    for (const QString &column : db->Backend()->primaryKey(table))
        order << SqlDialect::quoteIdentifier(column);
    if (order.isEmpty())
        order << SqlDialect::quoteIdentifier(QStringLiteral("Version"));
    const platform::db::RecordsetPtr rs =
        db->OpenQuery(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                          .arg(SqlDialect::quoteIdentifier(QStringLiteral("Version")),
                               SqlDialect::quoteIdentifier(table), order.join(QStringLiteral(", "))));
    QString stored;
    if (rs->recordCount() > 0) {
        rs->moveLast();
        stored = rs->value(0).toString();
    }
    const QString expected = DataVersionKey(DataVersion);
    const QString found = DataVersionKey(stored);
    if (found != expected) {
        TManagedLogFile::Write(ltFail, QStringLiteral("TInitApp.CheckDataVersion: versión de datos '%1', se espera %2")
                                           .arg(stored, DataVersion));
        throw Exception(DataVersionMessage);
    }
    TManagedLogFile::Write(ltAudit, QStringLiteral("TInitApp.CheckDataVersion: versión de datos %1 correcta")
                                        .arg(stored.trimmed()));
}

bool TInitApp::IsDebugKuvelSet()
{
    const auto value = platform::win::Registry::readString(platform::win::RootKey::LocalMachine,
                                                           QStringLiteral("\\Software\\quarv\\Mirva2000\\llaves"),
                                                           QStringLiteral("DebugKuvel"));
    return value && *value == QStringLiteral("S");
}

void TInitApp::AppException(QObject *, const std::exception &E)
{
    QString text;
    TranslateExc(E, text);
    TManagedLogFile::Write(ltError, QStringLiteral("TInitApp.AppException"), E);
    if (IsConnectionLostExc(E)) {
        MirvaMessageBox(ConnectionLostMessage, ApplicationTitle(), MB_OK);
        ApplicationShell::Terminate(1);
        return;
    }
    MirvaMessageBox(text, ApplicationTitle(), dynamic_cast<const EErrorMessage *>(&E) ? MB_OK | MB_ICONERROR : MB_OK);
}

void TInitApp::OnMsgTabTranslate(QObject *Receiver, QKeyEvent *Msg, bool &Handled)
{
    if (!Msg || Msg->type() != QEvent::KeyPress
        || (Msg->key() != Qt::Key_Return && Msg->key() != Qt::Key_Enter))
        return;
    // Enter on a focused push button presses it, as Space does: one that is
    // not a dialog's (auto-)default button would drop it in silence.
    if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
        button && Receiver == button && !button->autoDefault() && !button->isDefault()
        && (Msg->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!Msg->isAutoRepeat() && button->isEnabled() && button->isVisible())
            button->click();
        Handled = true;
        return;
    }
    if (!Inicializacion || !Inicializacion->EnterPorTab)
        return;
    QWidget *w = QApplication::focusWidget();
    // The Enter may reach a combo box's list (open, or just closed by that
    // Enter with the chosen item kept): the combo box is the control.
    bool inCombo = false;
    for (QObject *o = Receiver; o; o = o->parent()) {
        if (auto *combo = qobject_cast<QComboBox *>(o)) {
            w = combo;
            inCombo = true;
            break;
        }
    }
    if (!w)
        return;
    auto *receiver = qobject_cast<QWidget *>(Receiver);
    QWidget *focus = QApplication::focusWidget();
    if ((receiver && inMenu(receiver)) || (!inCombo && focus && inWindowKeepingEnter(focus)))
        return;
    const QString cls = upperClassName(w);

    if (auto *own = qobject_cast<TComboBoxMv *>(w); own && own->ListVisible()) {
        // Our combos own their list's keys: one acceptance by their rules.
        QPointer<QWidget> guard(own);
        own->AcceptList();
        // An acceptance that placed the focus itself (the user's period goes
        // to its first date) was the move.
        QWidget *now = QApplication::focusWidget();
        if (guard && now && now != own && !own->isAncestorOf(now) && now->window() == own->window()) {
            Handled = true;
            return;
        }
        if (!guard) {
            Handled = true;
            return;
        }
        own->setFocus();
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->view() && combo->view()->isVisible()) {
            // The item chosen in the list is kept, as a click on it would.
            const QModelIndex chosen = combo->view()->currentIndex();
            const int index = chosen.isValid() ? chosen.row() : combo->currentIndex();
            combo->hidePopup();
            if (index != combo->currentIndex()) {
                combo->setCurrentIndex(index);
                emit combo->activated(index);
            }
            combo->setFocus();
        }
    }
    if (keepsEnter(w, cls))
        return;

    // A cell editor with its list open takes the Enter (the item is kept),
    // then moves on to the next cell.
    if (auto *editor = qobject_cast<TDBGridInplaceEditMV *>(w); editor && editor->ListVisible()) {
        // The list's own Enter is delivered first, past this hook, so the
        // Tab that follows finds the item kept and the editor still there.
        static bool forwarding = false;
        if (forwarding)
            return;
        QPointer<QWidget> guard(w);
        QKeyEvent enter(Msg->type(), Msg->key(), Msg->modifiers(), Msg->text());
        forwarding = true;
        QCoreApplication::sendEvent(Receiver ? Receiver : w, &enter);
        forwarding = false;
        if (QWidget *next = guard ? guard.data() : QApplication::focusWidget())
            sendTab(next);
        Handled = true;
        return;
    }
    if (!ancestorOfClass(w, QStringLiteral("TQUICKFINDER"))) {
        sendTab(w);
        Handled = true;
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(w);
    if ((cls == QStringLiteral("TEDIT") || edit) && edit && edit->text().isEmpty()) {
        sendTab(w);
        Handled = true;
    }
}

bool TInitApp::HtmlHelpHook(int Command, qint64 Data, bool &CallHelp)
{
    constexpr int HELP_CONTEXT = 1;
    constexpr int HELP_CONTEXTPOPUP = 8;
    constexpr int HELP_SETPOPUP_POS = 13;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (CallHelp) {
        if (Command == HELP_CONTEXT || Command == HELP_CONTEXTPOPUP)
            CallHelp = !ShowHtmlHelpTopic(ApplicationShell::HelpFile(), qint32(Data));
        else if (Command == HELP_SETPOPUP_POS)
            CallHelp = false;
    }
    QGuiApplication::restoreOverrideCursor();
    return true;
}
