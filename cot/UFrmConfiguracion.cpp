/*
 * Builds a two-page settings dialog in code and edits the values of a data module through it.
 * Showing the dialog rereads the settings through the module and fills the fields; F10 checks the
 * fields, copies them into the module and asks it to save, and the dialog closes as accepted only
 * when that save succeeds. The two radio buttons of the second page decide both whether the proxy
 * fields can be used and what is stored for them. The module pointer may be null: loading then
 * leaves the fields alone and acceptance stops after the required-field checks.
 */
#include "UFrmConfiguracion.h"

#include "udmGeneracionCOT.h"

#include "app/uMirvaMessage.h"
#include "controls/UCWMaskEdit.h"
#include "controls/uFocusControlActivatingTabs.h"
#include "foundation/Exceptions.h"
#include "foundation/uRadRepositoryImages.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A mask edit with no mask: a plain text, whose first Esc puts back the
// text of entry before the dialog's Esc closes it.
QLineEdit *edit(QWidget *parent, const char *name)
{
    // The control is a mask edit, but it is returned as its base QLineEdit, the interface the
    // dialog uses for these fields. The parent owns it.
    auto *e = new TMaskEditMv(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The buddy links the caption to its field, which accessibility tools use to read the field's
// name.
QLabel *label(QWidget *parent, const char *name, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

// A whole number of digits only, within the limits; false otherwise.
bool entero(const QString &text, qint64 minimo, qint64 maximo, qint64 &valor)
{
    // The digits test comes before the conversion because toLongLong by itself takes a leading
    // sign, so "+80" would pass for a number.
    if (!TdmGenCOT::SoloDigitos(text))
        return false;
    bool ok = false;
    // Too many digits for 64 bits give ok = false and a value of 0. A number outside the limits
    // also returns false but leaves its value in valor (70000 for a port, for example), so callers
    // must not use valor after a false.
    valor = text.trimmed().toLongLong(&ok);
    return ok && valor >= minimo && valor <= maximo;
}

} // namespace

bool TfrmConfiguracion::DireccionValida(const QString &Texto)
{
    const QUrl url(Texto.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    return url.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https"))
           && !url.host().isEmpty();
}

// Only builds the controls; their values arrive in FormShow. FModulo can still be null when no
// module is given and dmGenCOT has not been created, which is why the loading and the acceptance
// test it.
TfrmConfiguracion::TfrmConfiguracion(QWidget *AOwner, TdmGenCOT *Modulo)
    : QDialog(AOwner), FModulo(Modulo ? Modulo : dmGenCOT)
{
    setObjectName(QStringLiteral("frmConfiguracion"));
    setWindowTitle(QStringLiteral("Configuración"));
    // Fixed border, system menu and minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // No margin here, so the toolbar reaches the dialog's borders; the pages get their 6 pixels
    // from the inner layout marco.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbrConfiguracion = new QToolBar(this);
    tbrConfiguracion->setObjectName(QStringLiteral("tbrConfiguracion"));
    tbrConfiguracion->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actAceptar = new QAction(QStringLiteral("&Aceptar"), this);
    actAceptar->setObjectName(QStringLiteral("actAceptar"));
    actAceptar->setShortcut(QKeySequence(Qt::Key_F10));
    actCerrar = new QAction(QStringLiteral("&Cerrar"), this);
    actCerrar->setObjectName(QStringLiteral("actCerrar"));
    actCerrar->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *a : {actAceptar, actCerrar}) {
        // A shortcut works only for an action that sits on a widget. With the action on the
        // toolbar and window context, F10 and Esc answer from whichever field has the focus.
        a->setShortcutContext(Qt::WindowShortcut);
        tbrConfiguracion->addAction(a);
    }
    // Acceptance works through the data module and may raise, so it runs inside Guard; closing
    // only rejects the dialog and is connected directly.
    connect(actAceptar, &QAction::triggered, this,
            [this] { platform::ui::ApplicationShell::Guard(this, [this] { actAceptarExecute(); }); });
    connect(actCerrar, &QAction::triggered, this, &TfrmConfiguracion::actCerrarExecute);
    layout->addWidget(tbrConfiguracion);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    // Created without a parent: addTab below hands the page to the tab widget, which then owns it.
    cxTabSheet1 = new QWidget;
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    auto *rentas = new QVBoxLayout(cxTabSheet1);
    auto *cuenta = new QFormLayout;
    txtUsuario = new TMaskEditMv(cxTabSheet1);
    txtUsuario->setObjectName(QStringLiteral("txtUsuario"));
    // Eleven digits, as the agency's user (a CUIT) is written.
    txtUsuario->SetEditMask(QStringLiteral("99999999999"));
    txtContrasena = edit(cxTabSheet1, "txtContrasena");
    txtContrasena->setMaxLength(20);
    txtContrasena->setEchoMode(QLineEdit::Password);
    cuenta->addRow(label(cxTabSheet1, "lblUsuario", QStringLiteral("Usuario: "), txtUsuario), txtUsuario);
    cuenta->addRow(label(cxTabSheet1, "lblContrasena", QStringLiteral("Contraseña: "), txtContrasena), txtContrasena);
    rentas->addLayout(cuenta);
    cxGroupBox1 = new QGroupBox(QStringLiteral("Dirección de conexión a Rentas"), cxTabSheet1);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    auto *url = new QFormLayout(cxGroupBox1);
    txtURL = edit(cxGroupBox1, "txtURL");
    url->addRow(label(cxGroupBox1, "lblURL", QStringLiteral("URL: "), txtURL), txtURL);
    rentas->addWidget(cxGroupBox1);
    rentas->addStretch();
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("Rentas"));

    cxTabSheet2 = new QWidget;
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    auto *internet = new QVBoxLayout(cxTabSheet2);
    // Both radio buttons have the page as their parent, and that is what makes them exclude each
    // other; there is no button group. Moving one to another parent would let both be checked.
    cxRadioButton1 = new QRadioButton(QStringLiteral("Usar configuración del Explorador de Internet"), cxTabSheet2);
    cxRadioButton1->setObjectName(QStringLiteral("cxRadioButton1"));
    cxRadioButton2 = new QRadioButton(QStringLiteral("Usar configuración específica (Proxy)"), cxTabSheet2);
    cxRadioButton2->setObjectName(QStringLiteral("cxRadioButton2"));
    internet->addWidget(cxRadioButton1);
    internet->addWidget(cxRadioButton2);
    auto *proxy = new QFormLayout;
    proxy->setContentsMargins(20, 0, 0, 0);
    txtPuerto = edit(cxTabSheet2, "txtPuerto");
    txtServidor = edit(cxTabSheet2, "txtServidor");
    txtUsuarioProxy = edit(cxTabSheet2, "txtUsuarioProxy");
    txtContrasenaProxy = edit(cxTabSheet2, "txtContrasenaProxy");
    txtContrasenaProxy->setEchoMode(QLineEdit::Password);
    proxy->addRow(label(cxTabSheet2, "lblPuerto", QStringLiteral("Puerto: "), txtPuerto), txtPuerto);
    proxy->addRow(label(cxTabSheet2, "lblServidor", QStringLiteral("Servidor:"), txtServidor), txtServidor);
    proxy->addRow(label(cxTabSheet2, "lblUsuarioProxy", QStringLiteral("Usuario: "), txtUsuarioProxy), txtUsuarioProxy);
    proxy->addRow(label(cxTabSheet2, "lblContrasenaProxy", QStringLiteral("Contraseña: "), txtContrasenaProxy),
                  txtContrasenaProxy);
    internet->addLayout(proxy);
    internet->addStretch();
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("Conexión a Internet"));

    auto *marco = new QVBoxLayout;
    marco->setContentsMargins(6, 6, 6, 6);
    marco->addWidget(cxPageControl1);
    layout->addLayout(marco);

    // Entering a radio button switches the proxy fields, whether by click or by Tab.
    cxRadioButton1->installEventFilter(this);
    cxRadioButton2->installEventFilter(this);
    // The click is connected besides the focus filter because clicking a button that already has
    // the focus brings no new FocusIn.
    connect(cxRadioButton1, &QRadioButton::clicked, this, &TfrmConfiguracion::cxRadioButton1Enter);
    connect(cxRadioButton2, &QRadioButton::clicked, this, &TfrmConfiguracion::cxRadioButton2Enter);

    // The width fixed here is only the starting one: AjustarAnchoURL may fix a larger one when the
    // dialog is shown.
    setFixedSize(540, 260);
    FormCreate();
}

TfrmConfiguracion::~TfrmConfiguracion() = default;

void TfrmConfiguracion::FormCreate()
{
    // This runs from the constructor, so the virtual call reaches this class's version and not an
    // override in a derived class.
    CrearListasImagenes();
}

void TfrmConfiguracion::CrearListasImagenes()
{
    // Picture 0 is for accepting and picture 1 for closing; with no list, or one of fewer than two
    // pictures, both actions stay without an icon.
    FImageList = TRadRepositoryImages::Image16x16(this);
    if (FImageList && FImageList->Count() > 1) {
        actAceptar->setIcon(FImageList->Icon(0));
        actCerrar->setIcon(FImageList->Icon(1));
    }
}

// FormShow goes first because it may widen the dialog, and the centring below uses the final size.
void TfrmConfiguracion::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // Inside on inside: a frame not yet known (this one's before it is
        // mapped, or the owner's) never shifts the dialog.
        if (layout())
            layout()->activate();
        // Half the dialog is taken from the owner's centre. With that centre at (500, 400) and a
        // dialog of 540 x 260, whose own centre is (269, 129), the top left corner goes to (231,
        // 271).
        setGeometry(QRect(owner->geometry().center() - rect().center(), size()));
    }
}

// The order matters: the first page comes to the front so that its field can take the focus, the
// styling precedes the measuring because it can change font and frame, and the width is worked out
// only after the address has been loaded.
void TfrmConfiguracion::FormShow()
{
    cxPageControl1->setCurrentIndex(0);
    FRadPureThemeStyler.SetStyleToToolBar(tbrConfiguracion);
    FRadPureThemeStyler.SetStyleToForm(this);
    CargarConfiguracion();
    AjustarAnchoURL();
    // The clerk types at once: the caret starts in the agency user, not on the pages' tabs.
    txtUsuario->setFocus(Qt::OtherFocusReason);
}

// The agency's address is read whole: the dialog widens for a long one, within the screen.
void TfrmConfiguracion::AjustarAnchoURL()
{
    // Pending layout work is done now, so that the width read from txtURL below is the laid-out
    // one even before the dialog is on screen.
    if (QLayout *l = layout())
        l->activate();
    QStyleOptionFrame frame;
    frame.initFrom(txtURL);
    // The part of the field that holds no text: its width less the contents rectangle the style
    // reports.
    const int marcos = txtURL->width() - txtURL->style()->subElementRect(QStyle::SE_LineEditContents, &frame, txtURL).width();
    // What is missing to show the whole address, with 8 pixels to spare. For a text of 600 pixels
    // in a field 400 wide whose contents take 390, marcos is 10 and falta is 600 + 10 + 8 - 400 =
    // 218, so a dialog of 540 grows to 758.
    const int falta = txtURL->fontMetrics().horizontalAdvance(txtURL->text()) + marcos + 8 - txtURL->width();
    if (falta <= 0)
        return;
    int ancho = width() + falta;
    if (const QScreen *s = screen())
        ancho = qMin(ancho, s->availableGeometry().width() - 40);
    // The screen's limit may come out below the present width; qMax keeps the dialog from
    // shrinking then.
    setFixedWidth(qMax(ancho, width()));
}

void TfrmConfiguracion::CargarConfiguracion()
{
    if (!FModulo)
        return;
    // The module rereads the table before its values are copied, so the fields show what is stored
    // and not what the module happened to hold.
    FModulo->CargarGva123();
    txtUsuario->SetText(QString::number(FModulo->Usuario_Rentas));
    txtContrasena->setText(FModulo->Pass_Rentas());
    txtURL->setText(FModulo->http);
    // A long address shows from its beginning.
    txtURL->setCursorPosition(0);
    txtPuerto->setText(QString::number(FModulo->ProxyPuerto));
    txtUsuarioProxy->setText(FModulo->ProxyUsername());
    txtServidor->setText(FModulo->ProxyServer());
    txtContrasenaProxy->setText(FModulo->ProxyPassword());
    if (FModulo->BasicAuthentication)
        cxRadioButton2->setChecked(true);
    else
        cxRadioButton1->setChecked(true);
    // setChecked emits no clicked signal, so the proxy fields have to be switched here for the
    // choice just loaded.
    HabilitarProxy(FModulo->BasicAuthentication);
}

// The one place where the proxy fields are enabled or disabled, for the loading and for both radio
// buttons. Acceptance does not read the disabled fields: it stores empty texts and port 0 for the
// direct choice.
void TfrmConfiguracion::HabilitarProxy(bool Enabled)
{
    for (QLineEdit *e : {txtPuerto, txtServidor, txtUsuarioProxy, txtContrasenaProxy})
        FRadPureThemeStyler.QvStyler()->SetControlEnabled(e, Enabled, true);
}

bool TfrmConfiguracion::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only reacts to the focus and passes the event on, so the radio button still gets
    // it.
    if (event->type() == QEvent::FocusIn) {
        if (watched == cxRadioButton1)
            cxRadioButton1Enter();
        else if (watched == cxRadioButton2)
            cxRadioButton2Enter();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmConfiguracion::cxRadioButton1Enter() { HabilitarProxy(false); }

void TfrmConfiguracion::cxRadioButton2Enter() { HabilitarProxy(true); }

namespace {

// A field refused on acceptance is entered as any entry does: its page in
// front and its text selected, so what is typed next replaces it.
void entrarEn(QWidget *campo)
{
    // The text is selected only when the helper reports that the field was entered.
    if (!FocusControlActivatingTabs(campo))
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(campo))
        edit->selectAll();
}

} // namespace

// Works in two stages: first the checks, each of which shows one message, enters the field and
// returns, then the copy into the module and the save. A new check belongs before the first
// assignment to FModulo, or a refusal would leave the settings half changed.
void TfrmConfiguracion::actAceptarExecute()
{
    const struct
    {
        QWidget *campo;
        QString valor;
        const char *mensaje;
    } obligatorios[] = {
        {txtUsuario, txtUsuario->Text(), "El campo Usuario es obligatorio."},
        {txtContrasena, txtContrasena->text(), "El campo Contraseña es obligatorio."},
        {txtURL, txtURL->text(), "El campo URL es obligatorio."},
    };
    // Stops at the first blank field in the order listed, so the clerk gets one message at a time.
    // A text of blanks only counts as empty.
    for (const auto &o : obligatorios) {
        if (o.valor.trimmed().isEmpty()) {
            MirvaMessageBoxWnd(this, QString::fromUtf8(o.mensaje), windowTitle(), MB_OK | MB_ICONWARNING, 0);
            entrarEn(o.campo);
            return;
        }
    }
    if (!FModulo)
        return;
    // Both numbers are checked before anything is changed, so a value that is
    // no number (or a port out of range) leaves the module's settings as they were.
    // The agency's user is a CUIT: its 11 digits, nothing else.
    qint64 usuario = 0;
    // The length is tested apart from the value because the limits alone would let a shorter
    // number through: ten digits are within 0 to 99999999999 yet are refused. That upper limit
    // does not fit in 32 bits, hence the qint64.
    if (txtUsuario->Text().trimmed().size() != 11 || !entero(txtUsuario->Text(), 0, Q_INT64_C(99999999999), usuario)) {
        MirvaMessageBoxWnd(this, QStringLiteral("El campo Usuario debe tener los 11 dígitos del CUIT."),
                           windowTitle(), MB_OK | MB_ICONWARNING, 0);
        entrarEn(txtUsuario);
        return;
    }
    // Any other text would be stored and only the next sending would find it
    // no address: the agency's is an http or https address with its server.
    if (!DireccionValida(txtURL->text())) {
        MirvaMessageBoxWnd(this,
                           QStringLiteral("El campo URL debe ser una dirección http o https con su servidor, "
                                          "por ejemplo https://servidor/ruta."),
                           windowTitle(), MB_OK | MB_ICONWARNING, 0);
        entrarEn(txtURL);
        return;
    }
    // The port is checked only for the proxy choice. With the other one puerto keeps its 0,
    // whatever the disabled field says.
    const bool proxy = cxRadioButton2->isChecked();
    qint64 puerto = 0;
    if (proxy && !entero(txtPuerto->text(), 0, 65535, puerto)) {
        // The port is on the second page, which must be in front before the message appears and
        // before the field can take the focus.
        cxPageControl1->setCurrentIndex(1);
        MirvaMessageBoxWnd(this, QStringLiteral("El campo Puerto debe ser un número entre 0 y 65535."), windowTitle(),
                           MB_OK | MB_ICONWARNING, 0);
        txtPuerto->setFocus();
        return;
    }

    FModulo->Usuario_Rentas = usuario;
    FModulo->SetPass_Rentas(txtContrasena->text());
    FModulo->http = txtURL->text();
    FModulo->BasicAuthentication = proxy;
    // The narrowing to int loses nothing: puerto is either 0 or a value already checked to be at
    // most 65535.
    FModulo->ProxyPuerto = int(puerto);
    // With the direct choice the server, user and password are stored empty, so earlier proxy data
    // does not stay in the settings.
    FModulo->SetProxyServer(proxy ? txtServidor->text() : QString());
    FModulo->SetProxyUsername(proxy ? txtUsuarioProxy->text() : QString());
    FModulo->SetProxyPassword(proxy ? txtContrasenaProxy->text() : QString());
    // Only a successful save closes the dialog. After a failed one the clerk can correct the
    // fields and accept again, which repeats the checks, the copy and the save.
    if (FModulo->Grabar_Gva123()) {
        accept();
        return;
    }
    // A value the table cannot hold is named below the message.
    QString texto = QStringLiteral("Error en la grabación de la tabla GVA123");
    if (!FModulo->MensajeGva123().isEmpty())
        texto += u'\n' + FModulo->MensajeGva123();
    MirvaMessageBoxWnd(this, texto, windowTitle(), MB_OK | MB_ICONERROR, 0);
}

void TfrmConfiguracion::actCerrarExecute()
{
    // Closing copies nothing from the fields to the module.
    reject();
}
