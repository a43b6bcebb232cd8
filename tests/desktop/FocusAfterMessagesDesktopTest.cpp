// Every message and question of the main window, the selection dialog and
// the settings dialog, raised by real keys on a real desktop and answered in
// the program's real message box: the keys the clerk types next land where
// the window puts the focus, with the text the clerk goes on from.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"

#include "cot/UFrmConfiguracion.h"
#include "cot/ufrmSeleccionComprobante.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

using platform::db::DbValue;
using platform::db::TDataSet;

namespace {

// The trace of one round of a table answered by a given key.
std::string RondaRespondida(const desktop::Key &respuesta, int vez)
{
    return QStringLiteral("answered by %1, round %2")
        .arg(QKeySequence(QKeyCombination(respuesta.modifiers, respuesta.key)).toString())
        .arg(vez)
        .toStdString();
}

class FocusAfterMessagesDesktop : public MainWindowDesktopErrorsFixture
{
protected:
    // One message: what brings it up, what it says, the answer, and where the
    // clerk's next keys must land.
    struct Caso
    {
        const char *name;
        std::function<void()> prepara;
        std::function<void()> dispara;
        QString mensaje; // the text the box shows, from its beginning
        desktop::ModalAnswer::Answer respuesta;
        std::function<QWidget *()> destino;
        std::function<void()> sigue;
        std::function<void()> despues = {}; // what else the clerk's next keys do
        std::optional<TMessageIcon> icono = {}; // the box's icon, where a row checks it
    };

    static std::function<void()> Escribir(const QString &texto)
    {
        return [texto] { desktop::type(texto); };
    }
    static std::function<void()> Tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [key, mods] { desktop::press(key, mods); };
    }
    static QString Nombre(const QWidget *w)
    {
        return w ? w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("nothing");
    }
    // Whether the selection grid holds the document of that number.
    bool Cargado(const QString &numero) const
    {
        TDataSet *s = dm->cmdSeleccionComprobantes;
        if (!s->Active())
            return false;
        for (s->First(); !s->Eof(); s->Next())
            if (s->FieldByName(QStringLiteral("N_Comp"))->AsString().trimmed() == numero)
                return true;
        return false;
    }
    static QString Texto(const QWidget *w)
    {
        const auto *e = qobject_cast<const QLineEdit *>(w);
        return e ? e->text() : QString();
    }

    void Correr(const QList<Caso> &casos, QWidget *ventana)
    {
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.name);
            if (!ventana->isVisible())
                break;
            ASSERT_TRUE(desktop::waitForInputFocus(ventana));
            c.prepara();
            {
                desktop::ModalAnswer caja(QList<desktop::ModalAnswer::Answer>{c.respuesta});
                c.dispara();
                ASSERT_TRUE(desktop::waitUntil([&] { return caja.answered() > 0 || !caja.failures().isEmpty(); }));
                desktop::sync();
                EXPECT_TRUE(caja.failures().isEmpty()) << caja.failures().join(u'\n').toStdString();
                ASSERT_EQ(caja.answered(), 1);
                EXPECT_TRUE(caja.texts().value(0).startsWith(c.mensaje)) << caja.texts().value(0).toStdString();
                if (c.icono) {
                    EXPECT_EQ(caja.icons().value(0), *c.icono);
                }
                EXPECT_EQ(caja.unexpected(), 0) << caja.texts().join(u'\n').toStdString();
            }
            if (!c.destino)
                continue;
            ASSERT_TRUE(desktop::waitForInputFocus(ventana));
            QWidget *destino = c.destino();
            const QString antes = Texto(destino);
            c.sigue();
            desktop::sync();
            EXPECT_EQ(desktop::focused(), destino) << Nombre(desktop::focused()).toStdString();
            EXPECT_NE(Texto(destino), antes) << "the keys typed next did not reach " << Nombre(destino).toStdString();
            if (c.despues)
                c.despues();
        }
    }

    // The selection page, empty, with the caret in the type.
    void Reiniciar()
    {
        dm->cmdSeleccionComprobantes->Close();
        window->ActualizarAcciones();
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
        window->DBLookupTipoComp->SetKeyValue(DbValue::null());
        window->DBLookupTipoComp->setText(QString());
        window->txtNroComp->SetText(QString());
        desktop::click(window->DBLookupTipoComp);
    }

    // A document typed by hand, up to the Enter that loads it.
    void Teclear(const QString &tipo, const QString &numero)
    {
        desktop::click(window->DBLookupTipoComp);
        desktop::type(tipo);
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtNroComp; }));
        desktop::type(numero);
    }

    // One document loaded without a message.
    void ConUnDocumento()
    {
        Reiniciar();
        Teclear(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantes->Active()
                                                 && dm->cmdSeleccionComprobantes->RecordCount() == 1; }));
        window->ActualizarAcciones();
    }
};

TEST_F(FocusAfterMessagesDesktop, TheNextKeysLandWhereTheWindowPutsTheFocus)
{
    Ejecutar(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT, COT) VALUES (7, '000003', 104857361, '')"));
    Ejecutar(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 7 WHERE T_COMP = 'FAC' AND N_COMP = 'B000100000045'"));
    Abrir();
    const desktop::Key enter(Qt::Key_Return);
    const auto numero = [this] { return static_cast<QWidget *>(window->txtNroComp); };
    const auto tipo = [this] { return static_cast<QWidget *>(window->DBLookupTipoComp); };
    const auto cargar = Tecla(Qt::Key_Return);
    const auto enviar = Tecla(Qt::Key_F10);
    // A type typed in, Enter goes on to the number, as for the first document.
    const auto alNumero = [&] {
        desktop::press(Qt::Key_Return);
        EXPECT_EQ(desktop::focused(), window->txtNroComp) << Nombre(desktop::focused()).toStdString();
    };
    const QString reenvio =
        QStringLiteral("El comprobante FAC B000100000045 ya fue informado en el archivo de Rentas Nro. 104857361. ¿Desea enviarlo nuevamente?");
    const QString hora = window->txtHoraSalida->Text();
    const auto incompleto = [&] {
        Reiniciar();
        Teclear(QStringLiteral("FAC"), QStringLiteral("A0001"));
    };
    // The number kept as typed, and the keys typed next land in it.
    const auto comoSeTecleo = [&] {
        EXPECT_EQ(window->txtNroComp->Text().trimmed(), QStringLiteral("A0001"));
        desktop::press(Qt::Key_Backspace);
    };

    // The main window: the manual load, the checks of "Enviar a Rentas", the
    // sending's outcome and the exit question.
    Correr(
        {
            {"a number the mask refuses", [&] { Reiniciar(); Teclear(QStringLiteral("FAC"), QStringLiteral("A0001")); },
             cargar, QStringLiteral("Nro. de comprobante inválido"), {enter}, numero, Escribir(QStringLiteral("0")), {},
             TMessageIcon::Error},
            // Every other road out of the number: the same message and icon, the number as typed.
            {"a number the mask refuses, by Tab", incompleto, Tecla(Qt::Key_Tab),
             QStringLiteral("Nro. de comprobante inválido"), {enter}, numero, comoSeTecleo, {}, TMessageIcon::Error},
            {"a number the mask refuses, by Shift+Tab", incompleto, Tecla(Qt::Key_Tab, Qt::ShiftModifier),
             QStringLiteral("Nro. de comprobante inválido"), {enter}, numero, comoSeTecleo, {}, TMessageIcon::Error},
            {"a number the mask refuses, by a click on the type", incompleto,
             [&] { desktop::click(window->DBLookupTipoComp); }, QStringLiteral("Nro. de comprobante inválido"), {enter},
             numero, comoSeTecleo, {}, TMessageIcon::Error},
            {"a number the mask refuses, by Ctrl+Tab", incompleto, Tecla(Qt::Key_Tab, Qt::ControlModifier),
             QStringLiteral("Nro. de comprobante inválido"), {enter}, numero, comoSeTecleo, {}, TMessageIcon::Error},
            {"a number the mask refuses, by a click on another page",
             incompleto,
             [&] {
                 QTabBar *paginas = window->cxPageControl1->tabBar();
                 desktop::click(paginas, paginas->tabRect(window->cxPageControl1->indexOf(window->cxTabSheet1)).center());
             },
             QStringLiteral("Nro. de comprobante inválido"), {enter}, numero, comoSeTecleo, {}, TMessageIcon::Error},
            {"a number the mask refuses, by F10",
             [&] { ConUnDocumento(); Teclear(QStringLiteral("FAC"), QStringLiteral("A0001")); }, enviar,
             QStringLiteral("Nro. de comprobante inválido"), {enter}, numero, comoSeTecleo, {}, TMessageIcon::Error},
            {"an unknown document, the grid empty",
             [&] { Reiniciar(); Teclear(QStringLiteral("FAC"), QStringLiteral("A000199999999")); }, cargar,
             QStringLiteral("Comprobante con datos inválidos o inexistente"), {enter}, numero,
             Tecla(Qt::Key_Backspace)},
            {"an unknown document beside a loaded one",
             [&] { ConUnDocumento(); Teclear(QStringLiteral("FAC"), QStringLiteral("A000199999999")); }, cargar,
             QStringLiteral("Comprobante con datos inválidos o inexistente"), {enter}, tipo,
             Escribir(QStringLiteral("FAC")), alNumero},
            {"a document that moves no stock, yes",
             [&] { Reiniciar(); Teclear(QStringLiteral("FAC"), QStringLiteral("T000100000009")); }, cargar,
             QStringLiteral("El comprobante no afecta stock, ¿Desea incluirlo?"), {enter}, tipo,
             Escribir(QStringLiteral("FAC")), alNumero},
            {"a document that moves no stock, no",
             [&] { Reiniciar(); Teclear(QStringLiteral("FAC"), QStringLiteral("T000100000009")); }, cargar,
             QStringLiteral("El comprobante no afecta stock, ¿Desea incluirlo?"), {desktop::Key(Qt::Key_N)}, numero,
             Tecla(Qt::Key_Backspace)},
            {"a document that has its COT, yes",
             [&] { Reiniciar(); Teclear(QStringLiteral("FAC"), QStringLiteral("B000100000045")); }, cargar, reenvio,
             {desktop::Key(Qt::Key_S)}, tipo, Escribir(QStringLiteral("FAC")), alNumero},
            {"a document that has its COT, no (the default)",
             [&] { Reiniciar(); Teclear(QStringLiteral("FAC"), QStringLiteral("B000100000045")); }, cargar, reenvio,
             {enter}, numero, Tecla(Qt::Key_Backspace)},
            {"a document loaded twice",
             [&] { ConUnDocumento(); Teclear(QStringLiteral("FAC"), QStringLiteral("A000100000101")); }, cargar,
             QStringLiteral("El comprobante FAC A000100000101 ya existe."), {enter}, tipo,
             Escribir(QStringLiteral("FAC")), alNumero},
            {"a departure time that is no time",
             [&] { ConUnDocumento(); window->txtHoraSalida->SetText(QStringLiteral("25:99")); }, enviar,
             QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."), {enter},
             [&] { return static_cast<QWidget *>(window->txtHoraSalida); },
             [] {
                 desktop::press(Qt::Key_Home);
                 desktop::press(Qt::Key_1);
             }},
            {"no departure date",
             [&] {
                 window->txtHoraSalida->SetText(hora);
                 window->txtFechaSalida->Clear();
             },
             enviar, QStringLiteral("La fecha de salida no es válida. Use la forma dd/mm/aaaa."), {enter},
             [&] { return static_cast<QWidget *>(window->txtFechaSalida); }, Tecla(Qt::Key_1)},
            {"a plant that is no number",
             [&] {
                 window->txtFechaSalida->SetDateTime(DbValue::fromDate(QDate(2026, 12, 12)));
                 window->txtPlanta->setText(QStringLiteral("x"));
                 desktop::click(window->txtRazonSocial);
             },
             enviar, QStringLiteral("El número de planta no es válido."), {enter},
             [&] { return static_cast<QWidget *>(window->txtPlanta); }, Tecla(Qt::Key_1)},
            {"a door that is no number",
             [&] {
                 window->txtPlanta->setText(QStringLiteral("1"));
                 window->txtPuerta->setText(QStringLiteral("x"));
                 window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
                 desktop::click(window->DBLookupTipoComp);
             },
             enviar, QStringLiteral("El número de puerta no es válido."), {enter},
             [&] { return static_cast<QWidget *>(window->txtPuerta); }, Tecla(Qt::Key_1)},
            {"the agency out of reach",
             [&] {
                 window->txtPuerta->setText(QStringLiteral("2"));
                 window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
                 desktop::click(window->DBLookupTipoComp);
             },
             enviar, QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas."), {enter}, tipo,
             Escribir(QStringLiteral("FAC")), alNumero},
            {"the exit question, no",
             [&] {
                 window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
                 desktop::click(window->txtDomicilio);
             },
             Tecla(Qt::Key_Escape),
             QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?"),
             {desktop::Key(Qt::Key_N)}, [&] { return static_cast<QWidget *>(window->txtDomicilio); },
             Escribir(QStringLiteral("x"))},
            {"the exit question, yes", [&] { desktop::click(window->txtRazonSocial); }, Tecla(Qt::Key_Escape),
             QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?"),
             {desktop::Key(Qt::Key_S)}, nullptr, nullptr},
        },
        window.get());
    EXPECT_TRUE(desktop::waitUntil([&] { return !window->isVisible(); }));
}

TEST_F(FocusAfterMessagesDesktop, TheDialogsPutTheNextKeysWhereThePartSays)
{
    Abrir();
    const desktop::Key enter(Qt::Key_Return);

    // The selection dialog: an inverted number range, from either end, and a
    // date its edit refuses.
    {
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        const auto hasta = [&] { return static_cast<QWidget *>(seleccion.DBLookupHastaNum); };
        Correr(
            {
                {"a mistyped date",
                 [&] {
                     desktop::click(seleccion.dtHastaFecha);
                     desktop::type(QStringLiteral("3"));
                 },
                 Tecla(Qt::Key_O, Qt::AltModifier), QString(), {enter},
                 [&] { return static_cast<QWidget *>(seleccion.dtHastaFecha); }, Escribir(QStringLiteral("1"))},
                {"the range inverted at its start",
                 [&] {
                     seleccion.dtHastaFecha->Clear();
                     desktop::click(seleccion.DBLookupTipoComp);
                     desktop::type(QStringLiteral("FAC"));
                     desktop::press(Qt::Key_Return);
                     ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.DBLookupDesdeNum; }));
                     desktop::press(Qt::Key_Tab);
                     ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.DBLookupHastaNum; }));
                     desktop::type(QStringLiteral("A000100000101"));
                     desktop::press(Qt::Key_Return);
                     ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.dtDesdeFecha; }));
                     desktop::click(seleccion.DBLookupDesdeNum);
                     desktop::type(QStringLiteral("B000100000046"));
                 },
                 Tecla(Qt::Key_Return), QStringLiteral("Rango inválido"), {enter}, hasta, Escribir(QStringLiteral("B"))},
                {"the range inverted at its end", [] {}, Tecla(Qt::Key_Return), QStringLiteral("Rango inválido"),
                 {enter}, hasta, Escribir(QStringLiteral("A"))},
            },
            &seleccion);
        // No range is left to check while the dialog goes.
        seleccion.DBLookupDesdeNum->SetKeyValue(DbValue::null());
    }

    // The settings dialog: each field "Aceptar" refuses.
    TfrmConfiguracion ajustes(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&ajustes));
    const QString usuario = ajustes.txtUsuario->Text(), contrasena = ajustes.txtContrasena->text(),
                  url = ajustes.txtURL->text();
    const auto campo = [](QWidget *w) { return [w] { return w; }; };
    const auto enviar = Tecla(Qt::Key_F10);
    Correr(
        {
            {"no user", [&] { ajustes.txtUsuario->SetText(QString()); desktop::click(ajustes.txtURL); }, enviar,
             QStringLiteral("El campo Usuario es obligatorio."), {enter}, campo(ajustes.txtUsuario),
             Escribir(QStringLiteral("2"))},
            {"no password",
             [&] {
                 ajustes.txtUsuario->SetText(usuario);
                 ajustes.txtContrasena->clear();
                 desktop::click(ajustes.txtURL);
             },
             enviar, QStringLiteral("El campo Contraseña es obligatorio."), {enter}, campo(ajustes.txtContrasena),
             Escribir(QStringLiteral("k"))},
            {"no address",
             [&] {
                 ajustes.txtContrasena->setText(contrasena);
                 ajustes.txtURL->clear();
                 desktop::click(ajustes.txtUsuario);
             },
             enviar, QStringLiteral("El campo URL es obligatorio."), {enter}, campo(ajustes.txtURL),
             Escribir(QStringLiteral("h"))},
            {"a user that is no CUIT",
             [&] {
                 ajustes.txtURL->setText(url);
                 ajustes.txtUsuario->SetText(QStringLiteral("123"));
                 desktop::click(ajustes.txtContrasena);
             },
             enviar, QStringLiteral("El campo Usuario debe tener los 11 dígitos del CUIT."), {enter},
             campo(ajustes.txtUsuario),
             [] {
                 desktop::press(Qt::Key_Home);
                 desktop::press(Qt::Key_4);
             }},
            {"a proxy port out of range",
             [&] {
                 ajustes.txtUsuario->SetText(usuario);
                 ajustes.cxPageControl1->setCurrentIndex(1);
                 ASSERT_TRUE(desktop::waitUntil([&] { return ajustes.cxRadioButton2->isVisible(); }));
                 // The proxy chosen; the clerk's entering it opens its fields.
                 ajustes.cxRadioButton2->setChecked(true);
                 desktop::click(ajustes.cxRadioButton2);
                 ASSERT_TRUE(desktop::waitUntil([&] { return ajustes.txtPuerto->isEnabled(); }));
                 ajustes.txtPuerto->setText(QStringLiteral("70000"));
                 ajustes.cxPageControl1->setCurrentIndex(0);
                 desktop::click(ajustes.txtURL);
             },
             enviar, QStringLiteral("El campo Puerto debe ser un número entre 0 y 65535."), {enter},
             campo(ajustes.txtPuerto), Tecla(Qt::Key_Backspace)},
        },
        &ajustes);
}

// A field refused while the other page shows: its page comes forward and
// the field is entered as any entry, so the next keys are taken.
TEST_F(FocusAfterMessagesDesktop, AFieldRefusedFromTheOtherPageTakesTheNextKeys)
{
    Abrir();
    TfrmConfiguracion ajustes(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&ajustes));
    const QString usuario = ajustes.txtUsuario->Text(), contrasena = ajustes.txtContrasena->text(),
                  url = ajustes.txtURL->text();
    const desktop::Key enter(Qt::Key_Return);
    // Everything filled in again, then one field emptied and the other page in front.
    const auto desde = [&](std::function<void()> vaciar) {
        return [&, vaciar] {
            ajustes.txtUsuario->SetText(usuario);
            ajustes.txtContrasena->setText(contrasena);
            ajustes.txtURL->setText(url);
            vaciar();
            desktop::click(ajustes.txtURL);
            desktop::press(Qt::Key_Tab, Qt::ControlModifier);
            ASSERT_TRUE(desktop::waitUntil([&] { return ajustes.cxPageControl1->currentIndex() == 1; }));
        };
    };
    const auto llega = [&](QWidget *campo, const QString &comienzo) {
        return [&ajustes, campo, comienzo] {
            EXPECT_EQ(ajustes.cxPageControl1->currentIndex(), 0);
            EXPECT_TRUE(qobject_cast<QLineEdit *>(campo)->text().startsWith(comienzo))
                << qobject_cast<QLineEdit *>(campo)->text().toStdString();
        };
    };
    const auto campo = [](QWidget *w) { return [w] { return w; }; };
    const auto enviar = Tecla(Qt::Key_F10);
    Correr(
        {
            {"no user", desde([&] { ajustes.txtUsuario->SetText(QString()); }), enviar,
             QStringLiteral("El campo Usuario es obligatorio."), {enter}, campo(ajustes.txtUsuario),
             Escribir(QStringLiteral("9")), llega(ajustes.txtUsuario, QStringLiteral("9"))},
            {"no password", desde([&] { ajustes.txtContrasena->clear(); }), enviar,
             QStringLiteral("El campo Contraseña es obligatorio."), {enter}, campo(ajustes.txtContrasena),
             Escribir(QStringLiteral("k")), llega(ajustes.txtContrasena, QStringLiteral("k"))},
            {"no address", desde([&] { ajustes.txtURL->clear(); }), enviar,
             QStringLiteral("El campo URL es obligatorio."), {enter}, campo(ajustes.txtURL),
             Escribir(QStringLiteral("h")), llega(ajustes.txtURL, QStringLiteral("h"))},
        },
        &ajustes);
}

// The keys of a text, as the clerk types them ("\t" Tab, "\n" Enter).
QList<desktop::Key> Teclas(const QString &texto)
{
    QList<desktop::Key> teclas;
    for (const QChar c : texto) {
        if (c == u'\t')
            teclas << desktop::Key(Qt::Key_Tab);
        else if (c == u'\n')
            teclas << desktop::Key(Qt::Key_Return);
        else if (c.isUpper())
            teclas << desktop::Key(Qt::Key(c.unicode()), Qt::ShiftModifier);
        else if (c.isLower())
            teclas << desktop::Key(Qt::Key(c.toUpper().unicode()));
        else
            teclas << desktop::Key(Qt::Key(c.unicode()));
    }
    return teclas;
}

// Every question and message answered by each of its keys (Enter, Esc where
// it answers, the button's letter with and without Alt), and the clerk's next
// keys typed at once, with no pause after the answer: they land where the
// window puts the focus, checked by what they did there.
TEST_F(FocusAfterMessagesDesktop, EveryAnswerHandsTheKeyboardBackAtOnce)
{
    Abrir();
    const auto filas = [this] {
        return dm->cmdSeleccionComprobantes->Active() ? dm->cmdSeleccionComprobantes->RecordCount() : 0;
    };
    const auto cargado = [this](const QString &numero) { return Cargado(numero); };
    // Another document typed in the type, at once: it is loaded.
    const QString otroDocumento = QStringLiteral("REM\nR000100000021\n");
    const auto otroCargado = [&] { return filas() == 2 && cargado(QStringLiteral("R000100000021")); };
    // The number typed again over the one refused, at once: it is loaded.
    const QString otroNumero = QStringLiteral("A000100000101\n");
    const auto numeroCargado = [&] { return filas() == 1 && cargado(QStringLiteral("A000100000101")); };
    const QList<desktop::Key> sobreElNumero{desktop::Key(Qt::Key_Home), desktop::Key(Qt::Key_End, Qt::ShiftModifier)};

    struct Respuesta
    {
        const char *name;
        QList<desktop::Key> teclas;
        // Its keys and those typed behind all reach the server before the
        // program read the first.
        bool enUnaRafaga = false;
    };
    const Respuesta enter{"Enter", {desktop::Key(Qt::Key_Return)}};
    const Respuesta esc{"Esc", {desktop::Key(Qt::Key_Escape)}};
    const Respuesta si{"S", {desktop::Key(Qt::Key_S)}}, altSi{"Alt+S", {desktop::Key(Qt::Key_S, Qt::AltModifier)}};
    const Respuesta no{"N", {desktop::Key(Qt::Key_N)}}, altNo{"Alt+N", {desktop::Key(Qt::Key_N, Qt::AltModifier)}};
    const Respuesta espacio{"Space", {desktop::Key(Qt::Key_Space)}};
    // The focus moved to "No" and Space pressed on it.
    const Respuesta tabEspacio{"Tab then Space in one burst", {desktop::Key(Qt::Key_Tab), desktop::Key(Qt::Key_Space)},
                               true};
    const Respuesta derechaEspacio{"Right then Space in one burst",
                                   {desktop::Key(Qt::Key_Right), desktop::Key(Qt::Key_Space)}, true};
    struct Pregunta
    {
        const char *name;
        std::function<void()> prepara;
        QList<desktop::Key> dispara;
        QString mensaje;
        QList<Respuesta> respuestas;
        QList<desktop::Key> siguen; // typed at once after the answer
        std::function<bool()> llegaron;
        // Keys lost now and then show only over many rounds.
        int veces = 1;
    };
    const auto noAfecta = [&] {
        Reiniciar();
        Teclear(QStringLiteral("FAC"), QStringLiteral("T000100000009"));
    };
    const auto fecha = [&] {
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
        window->txtFechaSalida->SetDateTime(DbValue::fromDate(QDate(2026, 12, 13)));
        desktop::click(window->txtFechaSalida);
        desktop::press(Qt::Key_Home);
        desktop::type(QStringLiteral("31022026"));
    };
    const auto hora = [&] {
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
        window->txtHoraSalida->SetText(QStringLiteral("08:00"));
        desktop::click(window->txtHoraSalida);
        desktop::press(Qt::Key_Home);
        desktop::type(QStringLiteral("2599"));
    };
    // The whole text selected and "1" typed over it: the next character is
    // one the field does not take.
    const auto unoSobre = [&](TCustomMaskEditMv *campo) {
        return [&, campo] {
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
            desktop::click(campo);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
            desktop::press(Qt::Key_A, Qt::ControlModifier);
            desktop::type(QStringLiteral("1"));
        };
    };
    const auto enElDomicilio = [&] {
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
        window->txtDomicilio->setText(QStringLiteral("Calle"));
        desktop::click(window->txtDomicilio);
        desktop::press(Qt::Key_End);
    };
    const Pregunta preguntas[] = {
        {"a document that moves no stock, yes", noAfecta, {desktop::Key(Qt::Key_Return)},
         QStringLiteral("El comprobante no afecta stock, ¿Desea incluirlo?"), {enter, si, altSi}, Teclas(otroDocumento),
         otroCargado},
        {"a document that moves no stock, no", noAfecta, {desktop::Key(Qt::Key_Return)},
         QStringLiteral("El comprobante no afecta stock, ¿Desea incluirlo?"), {no, altNo},
         sobreElNumero + Teclas(otroNumero), numeroCargado},
        {"an unknown document",
         [&] {
             Reiniciar();
             Teclear(QStringLiteral("FAC"), QStringLiteral("A000199999999"));
         },
         {desktop::Key(Qt::Key_Return)}, QStringLiteral("Comprobante con datos inválidos o inexistente"), {enter, esc},
         sobreElNumero + Teclas(otroNumero), numeroCargado},
        {"a date the edit refuses", fecha, {desktop::Key(Qt::Key_Tab)},
         QStringLiteral("La fecha 31/02/2026 ingresada es inválida."), {enter, esc}, Teclas(QStringLiteral("1/1/27\t")),
         [&] {
             return window->txtFechaSalida->DateTime().toDate() == QDate(2027, 1, 1)
                    && desktop::focused() != window->txtFechaSalida;
         }},
        {"a departure time the window refuses", hora, {desktop::Key(Qt::Key_Tab)},
         QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."), {enter, esc}, Teclas(QStringLiteral("1030\t")),
         [&] { return window->txtHoraSalida->Text() == QStringLiteral("10:30") && desktop::focused() != window->txtHoraSalida; }},
        // The value typed at once replaces the one refused, never merges with it.
        {"a character the date does not take", unoSobre(window->txtFechaSalida), {desktop::Key(Qt::Key_Minus)},
         QStringLiteral("El caracter ingresado es inválido."), {enter, esc, espacio}, Teclas(QStringLiteral("5/6/26\t")),
         [&] {
             return window->txtFechaSalida->DateTime().toDate() == QDate(2026, 6, 5)
                    && desktop::focused() != window->txtFechaSalida;
         }},
        {"a character the hour does not take", unoSobre(window->txtHoraSalida), {desktop::Key(Qt::Key_Minus)},
         QStringLiteral("El caracter ingresado es inválido."), {enter, esc, espacio}, Teclas(QStringLiteral("1030\t")),
         [&] { return window->txtHoraSalida->Text() == QStringLiteral("10:30") && desktop::focused() != window->txtHoraSalida; }},
        {"the exit question, no", enElDomicilio, {desktop::Key(Qt::Key_Escape)},
         QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?"), {no, altNo},
         Teclas(QStringLiteral(" 50")), [&] { return window->txtDomicilio->text() == QStringLiteral("Calle 50"); }},
        {"the exit question, no, pressed on its button", enElDomicilio, {desktop::Key(Qt::Key_Escape)},
         QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?"),
         {tabEspacio, derechaEspacio}, Teclas(QStringLiteral(" 50")),
         [&] { return window->txtDomicilio->text() == QStringLiteral("Calle 50"); }, 5},
        // The digits typed on after the refusal go on from what was typed.
        {"a number the mask does not take",
         [&] {
             Reiniciar();
             Teclear(QStringLiteral("FAC"), QStringLiteral("A0"));
         },
         {desktop::Key(Qt::Key_Return)}, QStringLiteral("Nro. de comprobante inválido"), {enter, esc},
         Teclas(QStringLiteral("00100000101\n")), numeroCargado, 10},
        // Letters that open the carrier's list, then Tab: the row is taken
        // and the caret goes on to the date.
        {"the exit question from an empty carrier, no",
         [&] {
             window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
             window->DBLookupTransporte->SetKeyValue(DbValue::null());
             window->DBLookupTransporte->setText(QString());
             desktop::click(window->DBLookupTransporte);
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTransporte; }));
         },
         {desktop::Key(Qt::Key_Escape)},
         QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?"), {no, altNo},
         Teclas(QStringLiteral("Log\t")),
         [&] {
             return window->DBLookupTransporte->KeyValue().toString() == QStringLiteral("T02")
                    && !window->DBLookupTransporte->ListVisible() && desktop::focused() == window->txtFechaSalida;
         },
         10},
    };
    for (const Pregunta &p : preguntas) {
        for (const Respuesta &r : p.respuestas) {
            for (int vez = 1; vez <= p.veces; ++vez) {
                SCOPED_TRACE(QStringLiteral("%1, %2, round %3")
                                 .arg(QString::fromUtf8(p.name), QString::fromLatin1(r.name))
                                 .arg(vez)
                                 .toStdString());
                ASSERT_TRUE(window->isVisible());
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                p.prepara();
                desktop::ModalAnswer caja(QList<desktop::ModalAnswer::Answer>{r.teclas + p.siguen});
                caja.atOnce = !r.enUnaRafaga;
                caja.inOneBurst = r.enUnaRafaga;
                for (const desktop::Key &k : p.dispara)
                    desktop::press(k);
                ASSERT_TRUE(desktop::waitUntil([&] { return caja.answered() > 0 || !caja.failures().isEmpty(); }));
                desktop::sync();
                EXPECT_TRUE(caja.failures().isEmpty()) << caja.failures().join(u'\n').toStdString();
                EXPECT_TRUE(caja.texts().value(0).startsWith(p.mensaje)) << caja.texts().value(0).toStdString();
                // Only the one box: the keys typed after it did not meet it.
                EXPECT_TRUE(desktop::waitUntil([&] { return p.llegaron(); }, 5000))
                    << "focus on " << Nombre(desktop::focused()).toStdString() << ", rows " << filas() << ", date "
                    << window->txtFechaSalida->text().toStdString() << ", time " << window->txtHoraSalida->text().toStdString()
                    << ", address " << window->txtDomicilio->text().toStdString() << ", number "
                    << window->txtNroComp->text().toStdString() << ", carrier "
                    << window->DBLookupTransporte->text().toStdString();
                EXPECT_EQ(caja.answered(), 1) << caja.texts().join(u'\n').toStdString();
                EXPECT_EQ(caja.unexpected(), 0) << caja.texts().join(u'\n').toStdString();
            }
        }
    }
}


 
// A click on another field at once after the answer is the road the clerk
// took: the keys typed after it land in the field clicked, never in the one
// that had the focus before the question (a click lost now and then shows
// only over many rounds).
TEST_F(FocusAfterMessagesDesktop, AClickRightAfterTheExitQuestionTakesTheKeysTypedAfterIt)
{
    Abrir();
    const QString salir = QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?");
    for (const desktop::Key &respuesta : {desktop::Key(Qt::Key_N), desktop::Key(Qt::Key_N, Qt::AltModifier)}) {
        for (int vez = 1; vez <= 10; ++vez) {
            SCOPED_TRACE(RondaRespondida(respuesta, vez));
            ASSERT_TRUE(window->isVisible());
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
            window->txtRazonSocial->setText(QStringLiteral("Calle 12b"));
            window->txtLocalidad->setText(QStringLiteral("Otra"));
            desktop::click(window->txtRazonSocial);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtRazonSocial; }));

            desktop::ModalAnswer caja(QList<desktop::ModalAnswer::Answer>{
                QList{respuesta, desktop::Key(Qt::Key_A, Qt::ControlModifier)} + Teclas(QStringLiteral("Ruta 5"))});
            caja.atOnce = true;
            caja.rightAfter = [&] { desktop::click(window->txtLocalidad); };
            desktop::press(Qt::Key_Escape);
            ASSERT_TRUE(desktop::waitUntil([&] { return caja.answered() > 0 || !caja.failures().isEmpty(); }));
            desktop::sync();
            EXPECT_TRUE(caja.failures().isEmpty()) << caja.failures().join(u'\n').toStdString();
            EXPECT_EQ(caja.texts().value(0), salir);
            EXPECT_TRUE(desktop::waitUntil([&] { return window->txtLocalidad->text() == QStringLiteral("Ruta 5"); }, 5000))
                << "focus on " << Nombre(desktop::focused()).toStdString() << ", Localidad "
                << window->txtLocalidad->text().toStdString();
            EXPECT_EQ(window->txtRazonSocial->text(), QStringLiteral("Calle 12b"));
            EXPECT_EQ(desktop::focused(), window->txtLocalidad);
            EXPECT_EQ(caja.answered(), 1) << caja.texts().join(u'\n').toStdString();
            EXPECT_EQ(caja.unexpected(), 0) << caja.texts().join(u'\n').toStdString();
        }
    }
}

// A dialog closed by each of its roads, and the next document typed in the
// same burst: the keys typed as it closes land where the window puts the
// focus, checked by the document loaded.
TEST_F(FocusAfterMessagesDesktop, KeysTypedAsADialogClosesReachTheWindow)
{
    Abrir();
    const auto cargado = [this](const QString &numero) { return Cargado(numero); };
    // The selection dialog accepts what it found and ticked, the document
    // typed after it not among them.
    QStringList candidatos;
    const auto conCandidatos = [&](QWidget *modal) {
        if (auto *d = qobject_cast<TfrmSeleccionComprobante *>(modal)) {
            d->cxButton1Click();
            d->actSeleccionar->trigger();
            TDataSet *b = dm->cmdSeleccionComprobantesB;
            for (b->First(); !b->Eof(); b->Next())
                candidatos << b->FieldByName(QStringLiteral("N_Comp"))->AsString().trimmed();
        }
    };
    // The settings save only with their required fields given.
    const auto conAjustes = [](QWidget *modal) {
        if (auto *d = qobject_cast<TfrmConfiguracion *>(modal)) {
            d->txtUsuario->SetText(QStringLiteral("20123456786"));
            d->txtContrasena->setText(QStringLiteral("clave"));
            d->txtURL->setText(QStringLiteral("https://rentas.example/cot"));
        }
    };
    const struct
    {
        const char *name;
        desktop::Key abre;
        desktop::Key cierra;
        std::function<void(QWidget *)> alMostrarse = {};
    } casos[] = {
        {"selection dialog, F10", desktop::Key(Qt::Key_S, Qt::AltModifier), desktop::Key(Qt::Key_F10), conCandidatos},
        {"selection dialog, Esc", desktop::Key(Qt::Key_S, Qt::AltModifier), desktop::Key(Qt::Key_Escape)},
        {"settings, F10", desktop::Key(Qt::Key_F6), desktop::Key(Qt::Key_F10), conAjustes},
        {"settings, Esc", desktop::Key(Qt::Key_F6), desktop::Key(Qt::Key_Escape)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
        Reiniciar();
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTipoComp; }));
        desktop::ModalAnswer dialogo(QList<desktop::ModalAnswer::Answer>{
            QList{c.cierra} + Teclas(QStringLiteral("REM\nR000100000021\n"))});
        dialogo.inOneBurst = true;
        dialogo.onShown = c.alMostrarse;
        desktop::press(c.abre);
        ASSERT_TRUE(desktop::waitUntil([&] { return dialogo.answered() > 0 || !dialogo.failures().isEmpty(); }));
        desktop::sync();
        EXPECT_TRUE(dialogo.failures().isEmpty()) << dialogo.failures().join(u'\n').toStdString();
        ASSERT_FALSE(candidatos.contains(QStringLiteral("R000100000021")));
        EXPECT_TRUE(desktop::waitUntil([&] { return cargado(QStringLiteral("R000100000021")); }, 5000))
            << "focus on " << Nombre(desktop::focused()).toStdString() << ", type "
            << window->DBLookupTipoComp->text().toStdString() << ", number "
            << window->txtNroComp->displayText().toStdString();
        EXPECT_EQ(dialogo.answered(), 1) << dialogo.texts().join(u'\n').toStdString();
        EXPECT_EQ(dialogo.unexpected(), 0) << dialogo.texts().join(u'\n').toStdString();
    }
}

// The close of a dialog and the keys after it, from the clerk's hands while
// the program is busy closing it: the keys reach the X server just as the
// dialog's window goes, before the window manager handed the keyboard on,
// or, behind Alt+F4, even before the window manager's close reached it.
// Round after round every key lands, in order, where the window puts the
// focus: a letter lost from the middle shows in the field's exact text.
TEST_F(FocusAfterMessagesDesktop, KeysTypedAsTheDialogsWindowGoesAllLand)
{
    Abrir();
    const auto cargado = [this](const QString &numero) { return Cargado(numero); };
    const auto conCandidatos = [](QWidget *modal) {
        if (auto *d = qobject_cast<TfrmSeleccionComprobante *>(modal)) {
            d->cxButton1Click();
            d->actSeleccionar->trigger();
        }
    };
    const auto conAjustes = [](QWidget *modal) {
        if (auto *d = qobject_cast<TfrmConfiguracion *>(modal)) {
            d->txtUsuario->SetText(QStringLiteral("20123456786"));
            d->txtContrasena->setText(QStringLiteral("clave"));
            d->txtURL->setText(QStringLiteral("https://rentas.example/cot"));
        }
    };
    const desktop::Key esc(Qt::Key_Escape), f10(Qt::Key_F10), altF4(Qt::Key_F4, Qt::AltModifier);
    using Rest = desktop::KeysAsAWindowGoes::Rest;
    const struct
    {
        const char *name;
        bool ajustes; // else the selection dialog
        desktop::Key cierra;
        std::function<void(QWidget *)> alMostrarse = {};
        // Ahead of its close: the keys reach the dialog before the window
        // manager's close request does.
        Rest cuando = Rest::AsItGoes;
        // The window manager gives the dialog the keyboard once more as it
        // goes, after the program gave it back to the window.
        bool activacionTardia = false;
    } casos[] = {
        {"settings, Esc", true, esc},
        {"settings, Esc, the window manager's late activation", true, esc, {}, Rest::AsItGoes, true},
        {"settings, F10", true, f10, conAjustes},
        {"settings, Alt+F4", true, altF4},
        {"settings, Alt+F4, keys ahead of its close", true, altF4, {}, Rest::AheadOfItsClose},
        {"selection dialog, Esc", false, esc},
        {"selection dialog, Esc, the window manager's late activation", false, esc, {}, Rest::AsItGoes, true},
        {"selection dialog, F10", false, f10, conCandidatos},
        {"selection dialog, Alt+F4", false, altF4},
        {"selection dialog, Alt+F4, keys ahead of its close", false, altF4, {}, Rest::AheadOfItsClose},
    };
    const QString documento = QStringLiteral("R000100000021");
    for (const auto &c : casos) {
        for (int ronda = 1; ronda <= 10; ++ronda) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(ronda));
            ASSERT_TRUE(window->isVisible());
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            QString antes;
            if (c.ajustes) {
                // The caret at the end of a plain text field.
                window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
                window->txtRazonSocial->setText(QStringLiteral("Cfg%1").arg(ronda));
                desktop::click(window->txtRazonSocial);
                desktop::press(Qt::Key_End);
                antes = window->txtRazonSocial->text();
            } else {
                Reiniciar();
            }
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            const QString tecleado = c.ajustes ? QStringLiteral("XYZ") : QStringLiteral("REM\n") + documento + u'\n';
            std::unique_ptr<desktop::KeysAsAWindowGoes> rafaga;
            std::unique_ptr<desktop::LateActivation> tardia;
            {
                desktop::ModalAnswer dialogo(QList<desktop::ModalAnswer::Answer>{{}});
                dialogo.onShown = [&](QWidget *modal) {
                    if (c.alMostrarse)
                        c.alMostrarse(modal);
                    if (c.activacionTardia)
                        tardia = std::make_unique<desktop::LateActivation>(modal);
                    rafaga = std::make_unique<desktop::KeysAsAWindowGoes>(modal, QList{c.cierra}, Teclas(tecleado),
                                                                       c.cuando);
                };
                desktop::press(c.ajustes ? desktop::Key(Qt::Key_F6) : desktop::Key(Qt::Key_S, Qt::AltModifier));
                ASSERT_TRUE(desktop::waitUntil(
                    [&] { return (rafaga && rafaga->sent()) || !dialogo.failures().isEmpty(); }));
                ASSERT_TRUE(desktop::waitUntil([] { return !QApplication::activeModalWidget(); }));
                EXPECT_TRUE(dialogo.failures().isEmpty()) << dialogo.failures().join(u'\n').toStdString();
                EXPECT_EQ(dialogo.unexpected(), 0) << dialogo.texts().join(u'\n').toStdString();
            }
            EXPECT_TRUE(c.cuando == Rest::AheadOfItsClose || rafaga->behindTheUnmap());
            EXPECT_TRUE(!c.activacionTardia || tardia->done());
            if (c.ajustes) {
                const QString esperado = antes + QStringLiteral("XYZ");
                desktop::waitUntil([&] { return window->txtRazonSocial->text() == esperado; }, 5000);
                EXPECT_EQ(window->txtRazonSocial->text(), esperado);
                // The window may be made active again a moment after the keys landed.
                EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtRazonSocial; }, 5000))
                    << Nombre(desktop::focused()).toStdString();
            } else {
                // Loaded, and the caret back in the emptied type for the next one.
                EXPECT_TRUE(desktop::waitUntil([&] { return cargado(documento); }, 5000))
                    << "focus on " << Nombre(desktop::focused()).toStdString() << ", type "
                    << window->DBLookupTipoComp->text().toStdString() << ", number "
                    << window->txtNroComp->displayText().toStdString();
                EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTipoComp; }, 5000))
                    << Nombre(desktop::focused()).toStdString();
                EXPECT_EQ(window->DBLookupTipoComp->text().trimmed(), QString());
            }
        }
    }
}

// Keys typed ahead, then a click on another field and keys after it, all in
// one burst from the clerk's hands, on the window itself and right behind a
// message, a dialog or a menu they close: the keys before the click land
// where the window puts the focus, the click then takes the focus where it
// was made, and the keys after it land there, also when the menu the keys
// close still had the pointer's grab at the click. Round after round, so that a click that overtakes a key now and then
// shows in the fields' exact texts.
TEST_F(FocusAfterMessagesDesktop, AClickTypedBehindKeysActsAfterThem)
{
    Abrir();
    const auto alFinal = [this](QLineEdit *campo) {
        return [this, campo] {
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
            campo->setText(QStringLiteral("Cfg"));
            desktop::click(campo);
            desktop::press(Qt::Key_End);
        };
    };
    const auto horaInvalida = [this] {
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
        window->txtHoraSalida->SetText(QStringLiteral("08:00"));
        desktop::click(window->txtHoraSalida);
        desktop::press(Qt::Key_Home);
        desktop::type(QStringLiteral("2599"));
    };
    const auto textoDe = [](QLineEdit *campo) { return [campo] { return campo->text(); }; };
    QLineEdit *const razonSocial = window->txtRazonSocial, *const localidad = window->txtLocalidad;
    QLineEdit *const patente = window->txtPatente, *const acoplado = window->txtAcoplado;
    const auto textoHora = [this] { return window->txtHoraSalida->Text(); };
    const desktop::Key ninguna(Qt::Key(0)), f6(Qt::Key_F6), esc(Qt::Key_Escape);
    const struct
    {
        const char *name;
        std::function<void()> prepara;
        desktop::Key abre; // brings up the modal window or menu the burst closes; 0: none
        desktop::Key primera;
        QList<desktop::Key> antes; // typed after the first key, before the click
        std::function<QString()> campo;
        QString esperado;
        QLineEdit *clic; // clicked, then "qw" typed
        bool menu = false; // abre opens a menu of the window's bar
    } casos[] = {
        {"on the window", alFinal(razonSocial), ninguna, Qt::Key_X, Teclas(QStringLiteral("yz")),
         textoDe(razonSocial), QStringLiteral("Cfgxyz"), localidad},
        {"after a message answered by Enter", horaInvalida, Qt::Key_Tab, Qt::Key_Return, Teclas(QStringLiteral("1030")),
         textoHora, QStringLiteral("10:30"), localidad},
        {"after a message answered by Esc", horaInvalida, Qt::Key_Tab, Qt::Key_Escape, Teclas(QStringLiteral("1030")),
         textoHora, QStringLiteral("10:30"), localidad},
        // Razón Social lies outside the dialog's area.
        {"after the settings dialog closed by Esc", alFinal(localidad), f6, esc, Teclas(QStringLiteral("xyz")),
         textoDe(localidad), QStringLiteral("Cfgxyz"), razonSocial},
        {"the menu left by Esc Esc, keys and a click", alFinal(acoplado), desktop::Key(Qt::Key_A, Qt::AltModifier), esc,
         QList{esc} + Teclas(QStringLiteral("xyz")), textoDe(acoplado), QStringLiteral("Cfgxyz"), patente, true},
        {"the menu left by Esc Esc and a click at once", alFinal(acoplado), desktop::Key(Qt::Key_A, Qt::AltModifier),
         esc, {esc}, textoDe(acoplado), QStringLiteral("Cfg"), patente, true},
    };
    for (const auto &c : casos) {
        for (int ronda = 1; ronda <= 10; ++ronda) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(ronda));
            ASSERT_TRUE(window->isVisible());
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            c.clic->clear();
            c.prepara();
            std::unique_ptr<desktop::KeysAsAWindowGoes> rafaga;
            const auto teclear = [&](QWidget *ventana) {
                rafaga = std::make_unique<desktop::KeysAsAWindowGoes>(ventana, QList{c.primera}, c.antes, c.clic,
                                                                   Teclas(QStringLiteral("qw")));
            };
            if (c.abre.key == Qt::Key(0)) {
                teclear(window.get());
                ASSERT_TRUE(desktop::waitUntil([&] { return rafaga->sent(); }));
            } else if (c.menu) {
                desktop::press(c.abre);
                ASSERT_TRUE(desktop::waitUntil([] {
                    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                    return menu && menu->isVisible();
                }));
                desktop::sync();
                teclear(window.get());
                ASSERT_TRUE(desktop::waitUntil([&] { return rafaga->sent(); }));
                ASSERT_TRUE(desktop::waitUntil([] { return !QApplication::activePopupWidget(); }));
            } else {
                desktop::ModalAnswer modal(QList<desktop::ModalAnswer::Answer>{{}});
                modal.onShown = [&](QWidget *ventana) {
                    // A click on the modal window itself would be another road.
                    ASSERT_FALSE(ventana->frameGeometry().contains(c.clic->mapToGlobal(c.clic->rect().center())));
                    teclear(ventana);
                };
                desktop::press(c.abre);
                ASSERT_TRUE(desktop::waitUntil([&] { return (rafaga && rafaga->sent()) || !modal.failures().isEmpty(); }));
                ASSERT_TRUE(desktop::waitUntil([] { return !QApplication::activeModalWidget(); }));
                EXPECT_TRUE(modal.failures().isEmpty()) << modal.failures().join(u'\n').toStdString();
                EXPECT_EQ(modal.unexpected(), 0) << modal.texts().join(u'\n').toStdString();
            }
            rafaga.reset();
            desktop::sync();
            const bool llegaron = desktop::waitUntil(
                [&] { return c.clic->text() == QStringLiteral("qw") && c.campo() == c.esperado; }, 5000);
            EXPECT_EQ(c.campo(), c.esperado);
            EXPECT_EQ(c.clic->text(), QStringLiteral("qw"));
            EXPECT_EQ(desktop::focused(), c.clic) << Nombre(desktop::focused()).toStdString();
            if (!llegaron)
                break;
        }
    }
}

// The answer and the keys after it in one burst, as a fast typist's hands
// send them: the X server has them all before the program read the answer,
// so they all go to the box's window at first. Each lands where the window
// puts the focus, over many rounds (a key lost now and then shows only so).
class KeysInTheAnswersBurstDesktop : public FocusAfterMessagesDesktop
{
protected:
    struct Rafaga
    {
        std::function<void()> prepara;
        desktop::Key dispara;
        QString mensaje;
        QList<desktop::Key> respuestas; // each answers alone
        QList<desktop::Key> siguen;     // in the answer's burst
        std::function<bool()> llegaron;
        // Messages the burst brings up again and answers with the same key,
        // in its place in siguen or deVuelta (kLaRespuesta there).
        QStringList luego = {};
        // Typed in a burst of their own once the program is back from the
        // answer, with the window manager stopped until the server took
        // them all in: its close of an Alt+F4 among them comes after every
        // key, as on a busy machine.
        QList<desktop::Key> deVuelta = {};
    };
    static inline const desktop::Key kLaRespuesta{Qt::Key_unknown};

    void Correr(const Rafaga &r)
    {
        for (const desktop::Key &respuesta : r.respuestas) {
            const auto conLaRespuesta = [&](const QList<desktop::Key> &teclas) {
                QList<desktop::Key> con;
                for (const desktop::Key &k : teclas)
                    con << (k.key == kLaRespuesta.key ? respuesta : k);
                return con;
            };
            const QList<desktop::Key> rafaga = QList{respuesta} + conLaRespuesta(r.siguen);
            const QList<desktop::Key> deVuelta = conLaRespuesta(r.deVuelta);
            // The later messages are answered by the burst's own keys.
            QList<desktop::ModalAnswer::Answer> respuestas{rafaga};
            for (qsizetype i = 0; i < r.luego.size(); ++i)
                respuestas << desktop::ModalAnswer::Answer{};
            for (int vez = 1; vez <= 10; ++vez) {
                SCOPED_TRACE(RondaRespondida(respuesta, vez));
                ASSERT_TRUE(window->isVisible());
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                r.prepara();
                desktop::ModalAnswer caja(respuestas);
                caja.inOneBurst = true;
                desktop::press(r.dispara);
                ASSERT_TRUE(desktop::waitUntil([&] { return caja.answered() > 0 || !caja.failures().isEmpty(); }));
                desktop::sync();
                if (!deVuelta.isEmpty()) {
                    ASSERT_TRUE(desktop::waitUntil([] { return !QApplication::activeModalWidget(); }));
                    ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                    ASSERT_TRUE(desktop::stopWindowManager()) << "no window manager, or it held the server whenever stopped";
                    desktop::pressAhead(deVuelta, [] { desktop::continueWindowManager(); });
                }
                EXPECT_TRUE(caja.failures().isEmpty()) << caja.failures().join(u'\n').toStdString();
                EXPECT_TRUE(caja.texts().value(0).startsWith(r.mensaje)) << caja.texts().value(0).toStdString();
                EXPECT_TRUE(desktop::waitUntil([&] { return r.llegaron(); }, 5000))
                    << "focus on " << Nombre(desktop::focused()).toStdString() << ", number "
                    << window->txtNroComp->displayText().toStdString() << ", carrier "
                    << window->DBLookupTransporte->text().toStdString() << ", list open "
                    << window->DBLookupTransporte->ListVisible();
                // A later message may be answered before the fixture saw it.
                EXPECT_GE(caja.answered(), 1);
                EXPECT_LE(caja.answered(), 1 + r.luego.size()) << caja.texts().join(u'\n').toStdString();
                for (qsizetype i = 1; i < caja.answered(); ++i)
                    EXPECT_TRUE(caja.texts().at(i).startsWith(r.luego.value(i - 1))) << caja.texts().at(i).toStdString();
                EXPECT_EQ(caja.unexpected(), 0) << caja.texts().join(u'\n').toStdString();
                EXPECT_TRUE(caja.failures().isEmpty()) << caja.failures().join(u'\n').toStdString();
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                // The rounds after a failed one would each wait out a message left up.
                if (HasFailure())
                    return;
            }
        }
    }
};

TEST_F(KeysInTheAnswersBurstDesktop, DigitsAfterARefusedNumber)
{
    Abrir();
    Correr({[&] {
                Reiniciar();
                Teclear(QStringLiteral("FAC"), QStringLiteral("A1"));
            },
            desktop::Key(Qt::Key_Return), QStringLiteral("Nro. de comprobante inválido"),
            {desktop::Key(Qt::Key_Return), desktop::Key(Qt::Key_Escape)}, Teclas(QStringLiteral("23")), [&] {
                return window->txtNroComp->displayText() == QStringLiteral("A123_-________")
                       && desktop::focused() == window->txtNroComp;
            }});
}

// Letters that open the carrier's list, then Tab: the row is taken and the
// caret goes on to the date. Before them the burst may ask to leave again
// and answer that question too, also by Alt+F4 typed once the program is
// back, the window manager's close of it coming after all the keys.
TEST_F(KeysInTheAnswersBurstDesktop, ACarrierPickedFromItsListAfterTheExitQuestion)
{
    Abrir();
    const QString salir = QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?");
    const QList<desktop::Key> carrier = Teclas(QStringLiteral("Log\t"));
    const QList<desktop::Key> otraVez{desktop::Key(Qt::Key_F4, Qt::AltModifier), kLaRespuesta};
    const struct
    {
        const char *name;
        QList<desktop::Key> siguen;
        QStringList luego;
        QList<desktop::Key> deVuelta = {};
    } filas[] = {
        {"the carrier alone", carrier, {}},
        {"Esc asks again", QList{desktop::Key(Qt::Key_Escape), kLaRespuesta} + carrier, {salir}},
        {"Alt+F4 typed once back asks again, its close late", {}, {salir}, otraVez + carrier},
    };
    for (const auto &f : filas) {
        SCOPED_TRACE(f.name);
        Correr({[&] {
                    window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
                    window->DBLookupTransporte->SetKeyValue(DbValue::null());
                    window->DBLookupTransporte->setText(QString());
                    desktop::click(window->DBLookupTransporte);
                    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTransporte; }));
                },
                desktop::Key(Qt::Key_Escape), salir, {desktop::Key(Qt::Key_N), desktop::Key(Qt::Key_N, Qt::AltModifier)},
                f.siguen,
                [&] {
                    return window->DBLookupTransporte->KeyValue().toString() == QStringLiteral("T02")
                           && !window->DBLookupTransporte->ListVisible() && desktop::focused() == window->txtFechaSalida;
                },
                f.luego, f.deVuelta});
    }
}

// Keys typed before an Alt+F4 the window manager takes, all in one burst,
// with the window manager stopped until the server took them in: the close
// the program makes in the key's place waits for the keys before it, which
// reach the field; then the exit question comes.
TEST_F(FocusAfterMessagesDesktop, KeysTypedBeforeAnAltF4TheWindowManagerTakesReachTheFieldFirst)
{
    Abrir();
    const QString salir = QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?");
    for (int vez = 1; vez <= 5; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
        window->txtRazonSocial->clear();
        desktop::click(window->txtRazonSocial);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtRazonSocial; }));
        desktop::ModalAnswer caja(desktop::Key(Qt::Key_N));
        ASSERT_TRUE(desktop::stopWindowManager()) << "no window manager, or it held the server whenever stopped";
        desktop::pressAhead(Teclas(QStringLiteral("123")) << desktop::Key(Qt::Key_F4, Qt::AltModifier),
                            [] { desktop::continueWindowManager(); });
        ASSERT_TRUE(desktop::waitUntil([&] { return caja.answered() > 0 || !caja.failures().isEmpty(); }));
        desktop::sync();
        EXPECT_TRUE(caja.failures().isEmpty()) << caja.failures().join(u'\n').toStdString();
        EXPECT_EQ(caja.texts(), QStringList{salir});
        EXPECT_TRUE(desktop::waitUntil([] { return !QApplication::activeModalWidget(); }));
        EXPECT_EQ(window->txtRazonSocial->text(), QStringLiteral("123"));
        EXPECT_EQ(desktop::focused(), window->txtRazonSocial) << Nombre(desktop::focused()).toStdString();
        if (HasFailure())
            return;
    }
}

} // namespace
