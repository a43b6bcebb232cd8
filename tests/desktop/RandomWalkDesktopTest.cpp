// A seeded random walk over the main window and the selection dialog, on a
// real desktop with real keys: the trip typed by random roads in and out, at
// random speeds, the route type picked by its letter with its list open or
// closed, with wrong values refused on the way (their messages
// answered by Enter or Esc, the retyping at once or not), typing undone by
// Esc, documents loaded by hand and through the dialog, then F10. The file
// the agency received must say, field by field, what was typed. On a
// mismatch the test prints its seed and every key it pressed.
//
// GENCOT_RANDOM_WALK_SEEDS=<n> runs seeds 1 to n instead of the three fixed
// ones, GENCOT_RANDOM_WALK_SEEDS=<a>-<b> seeds a to b.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"

#include "cot/ufrmSeleccionComprobante.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWPeriod.h"
#include "platform/text/Cp1252.h"
#include "support/FakeServers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <cstdio>
#include <functional>
#include <random>

using platform::db::DbValue;
using platform::db::TDataSet;

namespace {

std::vector<unsigned> Semillas()
{
    // "n" is 1 to n; "a-b" is a to b.
    const QString valor = qEnvironmentVariable("GENCOT_RANDOM_WALK_SEEDS").trimmed();
    const QStringList partes = valor.split(u'-');
    const int desde = partes.size() == 2 ? partes.at(0).toInt() : 1;
    const int hasta = partes.size() == 2 ? partes.at(1).toInt() : valor.toInt();
    std::vector<unsigned> semillas;
    if (desde > 0 && hasta >= desde) {
        for (int i = desde; i <= hasta; ++i)
            semillas.push_back(unsigned(i));
    } else {
        semillas = {11, 23, 37};
    }
    return semillas;
}

class RandomWalkDesktop : public MainWindowDesktopErrorsFixture, public ::testing::WithParamInterface<unsigned>
{
protected:
    QString AgencyUrl() const override { return agency.url(); }

    // One field of the trip: where it is, how a value is made, and where the
    // file carries it (its place in each document's record).
    struct Campo
    {
        const char *nombre;
        std::function<QLineEdit *(TfrmMain *)> control;
        int enArchivo;
        std::function<QString(std::mt19937 &)> valor;      // what the clerk types
        std::function<QString(const QString &)> archivado; // ... as the file says it
        enum Clase { Texto, Fecha, Hora } clase = Texto;
    };

    std::mt19937 rng;
    QStringList teclas; // what the walk did, for the report

    int Dado(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool Moneda(int porCiento) { return Dado(100) < porCiento; }
    // Each step is also told at once: a walk that hangs shows where.
    void Anotar(const QString &paso)
    {
        teclas << paso;
        std::fprintf(stderr, "walk %u: %s\n", GetParam(), qPrintable(paso));
    }

    // The text, at one of a clerk's speeds.
    void Escribir(const QString &texto)
    {
        switch (Dado(3)) {
        case 0:
            Anotar(QStringLiteral("type \"%1\"").arg(texto));
            desktop::type(texto);
            break;
        case 1:
            Anotar(QStringLiteral("type ahead \"%1\"").arg(texto));
            desktop::typeAhead(texto);
            break;
        default: {
            const int pausa = 20 + Dado(41);
            Anotar(QStringLiteral("type \"%1\" at %2 ms").arg(texto).arg(pausa));
            desktop::typePaced(texto, pausa);
        }
        }
    }
    void Tecla(Qt::Key key, Qt::KeyboardModifiers mods, const QString &nombre)
    {
        Anotar(nombre);
        desktop::press(key, mods);
    }
    void Clic(QWidget *w, const QString &nombre, QPoint pos = QPoint(-1, -1))
    {
        Anotar(QStringLiteral("click ") + nombre);
        desktop::click(w, pos);
    }

    void Pagina(QWidget *pagina)
    {
        if (window->cxPageControl1->currentWidget() == pagina)
            return;
        QTabBar *pestanas = window->cxPageControl1->tabBar();
        Clic(pestanas, QStringLiteral("the tab of ") + pagina->objectName(),
             pestanas->tabRect(window->cxPageControl1->indexOf(pagina)).center());
        ASSERT_TRUE(desktop::waitUntil([&] { return window->cxPageControl1->currentWidget() == pagina; }));
    }

    void Esperar()
    {
        desktop::sync();
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
    }

    // Leaves the field by a random road; other is another field of its page.
    void Salir(QLineEdit *otro)
    {
        switch (Dado(6)) {
        case 0: Tecla(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("Tab")); break;
        case 1: Tecla(Qt::Key_Tab, Qt::ShiftModifier, QStringLiteral("Shift+Tab")); break;
        case 2: Tecla(Qt::Key_Return, Qt::NoModifier, QStringLiteral("Enter")); break;
        case 3: Clic(otro, otro->objectName()); break;
        case 4: Tecla(Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("Ctrl+Tab")); break;
        default: {
            QTabBar *pestanas = window->cxPageControl1->tabBar();
            const int otra = window->cxPageControl1->indexOf(window->cxTabSheet3);
            Clic(pestanas, QStringLiteral("the tab of the selection page"), pestanas->tabRect(otra).center());
        }
        }
    }

    // Into the field by a click, its whole text selected; a masked one at
    // times by a click on the start of its text, the caret left there.
    void Entrar(QLineEdit *campo, bool enmascarado)
    {
        Pagina(window->cxTabSheet1);
        if (enmascarado && Moneda(35)) {
            const int keep = campo->cursorPosition();
            campo->setCursorPosition(0);
            const QPoint inicio = campo->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            campo->setCursorPosition(keep);
            Clic(campo, QStringLiteral("the start of the text of ") + campo->objectName(), inicio);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
            return;
        }
        Clic(campo, campo->objectName());
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
        Tecla(Qt::Key_Home, Qt::NoModifier, QStringLiteral("Home"));
        Tecla(Qt::Key_End, Qt::ShiftModifier, QStringLiteral("Shift+End"));
    }

    QString Informe() const
    {
        return QStringLiteral("seed %1; keys: %2").arg(GetParam()).arg(teclas.join(QStringLiteral(", ")));
    }

    testsupport::FakeAgency agency;
};

QString Palabra(std::mt19937 &r)
{
    static const char *const palabras[] = {"Mitre", "Alsina", "Belgrano", "Norte", "Sarmiento", "Rivadavia",
                                           "Colon", "Moreno"};
    return QString::fromLatin1(palabras[std::uniform_int_distribution<int>(0, 7)(r)]);
}
int Entre(std::mt19937 &r, int a, int b)
{
    return std::uniform_int_distribution<int>(a, b)(r);
}
QString Letras(std::mt19937 &r, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'A' + Entre(r, 0, 25));
    return s;
}
QString Digitos(std::mt19937 &r, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + Entre(r, 0, 9));
    return s;
}
QString Igual(const QString &s)
{
    return s;
}

TEST_P(RandomWalkDesktop, TheFileSentSaysWhatWasTyped)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.acceptEveryDocument();
    rng.seed(GetParam());
    Abrir();

    // A date typed the clerk's ways: all digits, or parts with slashes and a short year.
    const auto fecha = [](std::mt19937 &r) {
        const QDate d(Entre(r, 2026, 2027), Entre(r, 1, 12), Entre(r, 1, 28));
        switch (Entre(r, 0, 3)) {
        case 0: return d.toString(QStringLiteral("ddMMyyyy"));
        case 1: return d.toString(QStringLiteral("d/M/yy"));
        case 2: return d.toString(QStringLiteral("dd/MM/yyyy"));
        default: return d.toString(QStringLiteral("d/M/yyyy"));
        }
    };
    const auto fechaArchivada = [](const QString &typed) {
        QDate d = QDate::fromString(typed, QStringLiteral("ddMMyyyy"));
        if (!d.isValid())
            d = QDate::fromString(typed, QStringLiteral("d/M/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(typed, QStringLiteral("d/M/yy")).addYears(100);
        return d.toString(QStringLiteral("yyyyMMdd"));
    };
    // An hour typed the clerk's ways: all digits, or parts with a colon, each of one digit or two.
    const auto hora = [](std::mt19937 &r) {
        const QTime t(Entre(r, 0, 23), Entre(r, 0, 59));
        static const char *const formas[] = {"hhmm", "h:m", "hh:m", "h:mm", "hh:mm"};
        return t.toString(QString::fromLatin1(formas[Entre(r, 0, 4)]));
    };
    const auto horaArchivada = [](const QString &typed) {
        QTime t = QTime::fromString(typed, QStringLiteral("hhmm"));
        if (!t.isValid())
            t = QTime::fromString(typed, QStringLiteral("h:m"));
        return t.toString(QStringLiteral("hhmm"));
    };
    const Campo campos[] = {
        {"Razón Social", [](TfrmMain *w) { return w->txtRazonSocial; }, 24,
         [](std::mt19937 &r) { return Palabra(r) + QStringLiteral(" SA"); }, Igual},
        {"Domicilio", [](TfrmMain *w) { return w->txtDomicilio; }, 26, Palabra, Igual},
        {"Nro.", [](TfrmMain *w) { return w->txtNro; }, 27, [](std::mt19937 &r) { return Digitos(r, Entre(r, 1, 4)); },
         Igual},
        {"Piso", [](TfrmMain *w) { return w->txtPiso; }, 29, [](std::mt19937 &r) { return QString::number(Entre(r, 1, 12)); },
         Igual},
        {"Dto.", [](TfrmMain *w) { return w->txtDto; }, 30, [](std::mt19937 &r) { return Letras(r, 1); }, Igual},
        {"Cód. Postal", [](TfrmMain *w) { return w->txtCodPostal; }, 32,
         [](std::mt19937 &r) { return QStringLiteral("B") + Digitos(r, 4) + Letras(r, 3); }, Igual},
        {"Localidad", [](TfrmMain *w) { return w->txtLocalidad; }, 33, Palabra, Igual},
        {"Recorrido Localidad", [](TfrmMain *w) { return w->txtRecorridoLocalidad; }, 37, Palabra, Igual},
        {"Recorrido Calle", [](TfrmMain *w) { return w->txtRecorridoCalle; }, 38, Palabra, Igual},
        {"Recorrido Ruta", [](TfrmMain *w) { return w->txtRecorridoRuta; }, 39,
         [](std::mt19937 &r) { return QStringLiteral("Ruta ") + QString::number(Entre(r, 1, 99)); }, Igual},
        {"Patente Transporte", [](TfrmMain *w) { return w->txtPatente; }, 40,
         [](std::mt19937 &r) { return Letras(r, 2) + Digitos(r, 3) + Letras(r, 2); }, Igual},
        {"Patente Acoplado", [](TfrmMain *w) { return w->txtAcoplado; }, 41,
         [](std::mt19937 &r) { return Letras(r, 2) + Digitos(r, 3) + Letras(r, 2); }, Igual},
        {"Fecha Salida", [](TfrmMain *w) -> QLineEdit * { return w->txtFechaSalida; }, 3, fecha, fechaArchivada,
         Campo::Fecha},
        {"Hora Salida", [](TfrmMain *w) -> QLineEdit * { return w->txtHoraSalida; }, 4, hora, horaArchivada,
         Campo::Hora},
    };
    // What the file is to say: the values on the window as it opened, then
    // what the walk typed.
    QHash<int, QString> esperado;
    for (const Campo &c : campos) {
        QLineEdit *e = c.control(window.get());
        QString v = e->text();
        if (c.clase == Campo::Fecha)
            v = window->txtFechaSalida->DateTime().toDate().toString(QStringLiteral("ddMMyyyy"));
        else if (c.clase == Campo::Hora)
            v.remove(u':');
        esperado[c.enArchivo] = c.archivado(v);
    }
    const auto otroDeLaPagina = [&](QLineEdit *campo) {
        QLineEdit *otro = campo;
        while (otro == campo)
            otro = campos[Dado(int(std::size(campos)))].control(window.get());
        return otro;
    };

    // The route type: a fixed list, picked by its first letter with the list
    // open or closed; the file carries the letter, blank when not informed.
    QComboBox *tipo = window->cmbRecorrido;
    const QStringList tipos{QStringLiteral("No Informado"), QStringLiteral("Urbano"), QStringLiteral("Rural"),
                            QStringLiteral("Mixto")};
    const auto tipoArchivado = [](const QString &t) { return t.startsWith(u'N') ? QString() : t.left(1); };
    constexpr int kTipoEnArchivo = 36;
    esperado[kTipoEnArchivo] = tipoArchivado(tipo->currentText());
    QElapsedTimer clicEnTipo;
    const auto pasoTipo = [&] {
        Pagina(window->cxTabSheet1);
        if (HasFatalFailure())
            return;
        QString valor = tipo->currentText();
        // A click on the same spot within the double-click time is a double
        // click, which empties the combo: the clerk's click here is a new one.
        if (clicEnTipo.isValid())
            desktop::waitUntil([&] { return clicEnTipo.elapsed() > QApplication::doubleClickInterval() + 100; });
        Clic(tipo, QStringLiteral("cmbRecorrido"));
        clicEnTipo.start();
        ASSERT_TRUE(desktop::waitUntil([&] { return tipo->view()->isVisible(); })) << Informe().toStdString();
        bool abierta = true;
        if (Moneda(30)) {
            // Closed again: the value stays, the focus too.
            Tecla(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("Esc"));
            ASSERT_TRUE(desktop::waitUntil([&] { return !tipo->view()->isVisible(); })) << Informe().toStdString();
            abierta = false;
        }
        const QString elegido = tipos.at(Dado(int(tipos.size())));
        Escribir(elegido.left(1).toLower());
        if (!abierta)
            valor = elegido;
        if (abierta) {
            if (Moneda(65)) {
                // Taken, and the caret leaves it (Enter as Tab).
                if (Moneda(50))
                    Tecla(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("Tab"));
                else
                    Tecla(Qt::Key_Return, Qt::NoModifier, QStringLiteral("Enter"));
                Esperar();
                EXPECT_NE(desktop::focused(), tipo) << Informe().toStdString();
                EXPECT_EQ(tipo->currentText(), elegido) << Informe().toStdString();
                esperado[kTipoEnArchivo] = tipoArchivado(elegido);
                return;
            }
            // The list closed, the value as it was.
            Tecla(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("Esc"));
        }
        ASSERT_TRUE(desktop::waitUntil([&] { return !tipo->view()->isVisible() && desktop::focused() == tipo; }))
            << Informe().toStdString();
        EXPECT_EQ(tipo->currentText(), valor) << Informe().toStdString();
        {
            desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
            Salir(otroDeLaPagina(nullptr));
            Esperar();
            EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString() << "; " << Informe().toStdString();
        }
        EXPECT_EQ(tipo->currentText(), valor) << Informe().toStdString();
        esperado[kTipoEnArchivo] = tipoArchivado(valor);
    };

    // The trip: fields in a random order, some more than once.
    const int pasos = 8 + Dado(8);
    for (int paso = 0; paso < pasos; ++paso) {
        if (Dado(int(std::size(campos)) + 2) < 2) {
            SCOPED_TRACE(Informe().toStdString());
            pasoTipo();
            if (HasFatalFailure())
                return;
            continue;
        }
        const Campo &c = campos[Dado(int(std::size(campos)))];
        QLineEdit *campo = c.control(window.get());
        SCOPED_TRACE(Informe().toStdString());
        Entrar(campo, c.clase != Campo::Texto);
        if (HasFatalFailure())
            return;
        // Typing thrown away by Esc.
        if (c.clase == Campo::Texto && Moneda(20)) {
            const QString antes = campo->text();
            Escribir(QStringLiteral("zz"));
            Tecla(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("Esc"));
            ASSERT_EQ(campo->text(), antes) << Informe().toStdString();
            ASSERT_TRUE(window->isVisible()) << Informe().toStdString();
            Tecla(Qt::Key_Home, Qt::NoModifier, QStringLiteral("Home"));
            Tecla(Qt::Key_End, Qt::ShiftModifier, QStringLiteral("Shift+End"));
        }
        const QString valor = c.valor(rng);
        // A wrong date or time first: refused with one message, answered by
        // Enter or Esc; the clerk types the right one over it, at once or not.
        if (c.clase != Campo::Texto && Moneda(35)) {
            Escribir(c.clase == Campo::Fecha ? QStringLiteral("31/02/26") : QStringLiteral("2599"));
            const bool aLaVez = Moneda(50);
            const desktop::Key respuesta(Moneda(50) ? Qt::Key_Return : Qt::Key_Escape);
            QList<desktop::Key> teclasRespuesta{respuesta};
            if (aLaVez)
                for (const QChar ch : valor)
                    teclasRespuesta << desktop::Key(ch == u'/' ? Qt::Key_Slash : Qt::Key(ch.unicode()));
            Anotar(QStringLiteral("answer %1%2").arg(respuesta.key == Qt::Key_Return ? QStringLiteral("Enter") : QStringLiteral("Esc"),
                                                     aLaVez ? QStringLiteral(" and at once \"") + valor + u'"' : QString()));
            desktop::ModalAnswer caja(QList<desktop::ModalAnswer::Answer>{teclasRespuesta});
            caja.atOnce = true;
            Salir(otroDeLaPagina(campo));
            Esperar();
            ASSERT_EQ(caja.answered(), 1) << Informe().toStdString();
            EXPECT_EQ(caja.unexpected(), 0) << Informe().toStdString();
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; })) << Informe().toStdString();
            if (!aLaVez) {
                // The refused text is selected: typing replaces it.
                Escribir(valor);
            }
        } else {
            Escribir(valor);
        }
        {
            desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
            Salir(otroDeLaPagina(campo));
            Esperar();
            EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString() << "; " << Informe().toStdString();
        }
        esperado[c.enArchivo] = c.archivado(valor);
    }

    // Documents: through the selection dialog in some walks, then by hand.
    QStringList documentos;
    Pagina(window->cxTabSheet3);
    if (Moneda(50)) {
        SCOPED_TRACE(Informe().toStdString());
        Clic(window->DBLookupTipoComp, QStringLiteral("DBLookupTipoComp"));
        // The dialog is worked while it is up; F10 accepts it.
        desktop::ModalAnswer abierto(QList<desktop::ModalAnswer::Answer>{{desktop::Key(Qt::Key_F10)}});
        abierto.onShown = [&](QWidget *modal) {
            auto *dialogo = qobject_cast<TfrmSeleccionComprobante *>(modal);
            ASSERT_NE(dialogo, nullptr);
            if (Moneda(50)) {
                // A wrong closing date refused, then the clerk's own.
                Clic(dialogo->dtHastaFecha, QStringLiteral("dtHastaFecha"));
                Tecla(Qt::Key_Home, Qt::NoModifier, QStringLiteral("Home"));
                Tecla(Qt::Key_End, Qt::ShiftModifier, QStringLiteral("Shift+End"));
                Escribir(QStringLiteral("31/02/26"));
                const bool enter = Moneda(50);
                Anotar(enter ? QStringLiteral("answer Enter") : QStringLiteral("answer Esc"));
                desktop::ModalAnswer caja(desktop::Key(enter ? Qt::Key_Return : Qt::Key_Escape));
                Tecla(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("Tab"));
                ASSERT_TRUE(desktop::waitUntil([&] { return caja.answered() == 1; })) << Informe().toStdString();
                desktop::sync();
                ASSERT_TRUE(desktop::waitForInputFocus(dialogo));
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == dialogo->dtHastaFecha; }));
                Escribir(QStringLiteral("31/12/26"));
                Tecla(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("Tab"));
                ASSERT_EQ(dialogo->dtHastaFecha->DateTime().toDate(), QDate(2026, 12, 31)) << Informe().toStdString();
            }
            if (Moneda(50))
                Tecla(Qt::Key_O, Qt::AltModifier, QStringLiteral("Alt+O"));
            else
                Clic(dialogo->cxButton1, QStringLiteral("cxButton1"));
            Tecla(Qt::Key_A, Qt::ControlModifier, QStringLiteral("Ctrl+A"));
            // What the clerk sees ticked is what joins the grid.
            if (TDataSet *candidatos = dialogo->ModeloCandidatos->DataSet(); candidatos && candidatos->Active())
                for (candidatos->First(); !candidatos->Eof(); candidatos->Next())
                    documentos << candidatos->FieldByName(QStringLiteral("N_Comp"))->AsString().trimmed();
            Anotar(QStringLiteral("F10"));
        };
        Tecla(Qt::Key_S, Qt::AltModifier, QStringLiteral("Alt+S"));
        Esperar();
        ASSERT_EQ(abierto.answered(), 1) << Informe().toStdString();
        ASSERT_TRUE(abierto.failures().isEmpty()) << abierto.failures().join(u'|').toStdString();
        ASSERT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantes->Active()
                                                  && dm->cmdSeleccionComprobantes->RecordCount() == documentos.size(); }))
            << Informe().toStdString();
    }
    struct Documento
    {
        const char *tipo, *numero;
        bool pregunta; // loading it asks whether to include it
    };
    const Documento porMano[] = {
        {"FAC", "A000100000101", false}, {"FAC", "B000100000045", false}, {"N/D", "A000100000011", false},
        {"REM", "X000100000020", false}, {"REM", "R000100000021", false}, {"FAC", "T000100000009", true},
    };
    QList<const Documento *> libres;
    for (const Documento &d : porMano)
        if (!documentos.contains(QString::fromLatin1(d.numero)))
            libres << &d;
    const int aCargar = documentos.isEmpty() ? 1 + Dado(2) : Dado(2);
    for (int i = 0; i < aCargar && !libres.isEmpty(); ++i) {
        const Documento *d = libres.takeAt(Dado(int(libres.size())));
        SCOPED_TRACE(Informe().toStdString());
        Pagina(window->cxTabSheet3);
        Clic(window->DBLookupTipoComp, QStringLiteral("DBLookupTipoComp"));
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTipoComp; }));
        const QString tipo = QString::fromLatin1(d->tipo), numero = QString::fromLatin1(d->numero);
        // An unknown number first: its message, then the right number over it.
        if (Moneda(30)) {
            Escribir(tipo + u'\n');
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtNroComp; })) << Informe().toStdString();
            Escribir(QStringLiteral("A000199999999"));
            const bool conFilas = dm->cmdSeleccionComprobantes->Active() && !dm->cmdSeleccionComprobantes->IsEmpty();
            const bool enter = Moneda(50);
            Anotar(enter ? QStringLiteral("answer Enter") : QStringLiteral("answer Esc"));
            desktop::ModalAnswer caja(desktop::Key(enter ? Qt::Key_Return : Qt::Key_Escape));
            Tecla(Qt::Key_Return, Qt::NoModifier, QStringLiteral("Enter"));
            Esperar();
            ASSERT_EQ(caja.texts(), QStringList{QStringLiteral("Comprobante con datos inválidos o inexistente")})
                << Informe().toStdString();
            if (!conFilas) {
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtNroComp; }))
                    << Informe().toStdString();
                Tecla(Qt::Key_Home, Qt::NoModifier, QStringLiteral("Home"));
                Tecla(Qt::Key_End, Qt::ShiftModifier, QStringLiteral("Shift+End"));
                Escribir(numero);
            } else {
                // With rows in the grid a refused number is done with, as a
                // loaded one: both fields empty, the type next.
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTipoComp; }))
                    << Informe().toStdString();
                EXPECT_EQ(window->txtNroComp->Text().trimmed(), QString()) << Informe().toStdString();
                Escribir(tipo + u'\n' + numero);
            }
        } else {
            Escribir(tipo + u'\n' + numero);
        }
        // The question of a document that moves no stock, answered yes by one of its keys.
        QList<desktop::Key> si;
        switch (Dado(3)) {
        case 0: si = {desktop::Key(Qt::Key_Return)}; break;
        case 1: si = {desktop::Key(Qt::Key_S)}; break;
        default: si = {desktop::Key(Qt::Key_S, Qt::AltModifier)}; break;
        }
        desktop::ModalAnswer caja(QList<desktop::ModalAnswer::Answer>{si});
        caja.atOnce = true;
        Tecla(Qt::Key_Return, Qt::NoModifier, QStringLiteral("Enter"));
        Esperar();
        EXPECT_EQ(caja.answered(), d->pregunta ? 1 : 0) << caja.texts().join(u'|').toStdString() << "; "
                                                         << Informe().toStdString();
        documentos << numero;
        ASSERT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantes->Active()
                                                  && dm->cmdSeleccionComprobantes->RecordCount() == documentos.size(); }))
            << Informe().toStdString();
    }

    // Sent from wherever the walk left the caret.
    {
        desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
        Tecla(Qt::Key_F10, Qt::NoModifier, QStringLiteral("F10"));
        ASSERT_TRUE(desktop::waitUntil([&] { return agency.requests().size() == 1; })) << Informe().toStdString();
        Esperar();
        ASSERT_TRUE(desktop::waitUntil([&] { return window->cxPageControl1->currentWidget() == window->cxTabSheet2; }))
            << ninguna.texts().join(u'|').toStdString() << "; " << Informe().toStdString();
        EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString() << "; " << Informe().toStdString();
    }

    // The file, record by record.
    const auto requests = agency.requests();
    ASSERT_EQ(requests.size(), 1);
    const QString archivo = platform::text::fromAnsi(requests.at(0).parts.value(2).data);
    QStringList enviados;
    for (const QString &linea : archivo.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
        if (!linea.startsWith(QStringLiteral("02|")))
            continue;
        const QStringList f = linea.split(u'|');
        enviados << f.value(2).section(u' ', -1);
        for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
            QString campo = f.value(it.key());
            if (it.key() + 1 == f.size())
                campo.chop(1);
            EXPECT_EQ(campo, it.value()) << "field " << it.key() << " of " << linea.toStdString() << "; "
                                         << Informe().toStdString();
        }
    }
    enviados.sort();
    documentos.sort();
    EXPECT_EQ(enviados, documentos) << Informe().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalkDesktop, ::testing::ValuesIn(Semillas()));

} // namespace
