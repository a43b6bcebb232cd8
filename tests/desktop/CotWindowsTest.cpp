// The main window and its dialogs on a real desktop, on the demo company: the
// shortcut editor reached with Ctrl+F1, the selection dialog over the main
// window and the detail over the dialog that opened it (their centres within
// their owner, away from the middle of the screen), wherever the clerk moved
// them.
#include "cot/MainWindowFixture.h"
#include "cot/UFrmConfiguracion.h"
#include "cot/ufrmSeleccionComprobante.h"
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"
#include "support/TempDir.h"

#include "controls/UCWNumEdit.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWPeriod.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QTabWidget>
#include <QAction>
#include <QTableView>

#include <X11/Xlib.h>

namespace {

class CotWindows : public MainWindowFixture
{
protected:
    void Mostrar()
    {
        window.reset(TfrmMain::Create<TfrmMain>(nullptr, dm.get()));
        ASSERT_TRUE(desktop::showAndActivate(window.get()));
    }

    // Moves a window, as the clerk drags it, and waits until it got there.
    static void Mover(QWidget *w, QPoint to)
    {
        w->move(to);
        ASSERT_TRUE(desktop::waitUntil([&] { return (w->frameGeometry().topLeft() - to).manhattanLength() < 4; }))
            << w->frameGeometry().topLeft().x() << "," << w->frameGeometry().topLeft().y();
    }

    // One answer that sends no key: the test closes the window once it looked
    // at it (the window manager's Alt+F4 would close it only after the answer).
    static QList<desktop::ModalAnswer::Answer> Cerrar() { return {desktop::ModalAnswer::Answer{}}; }

    static std::string Texto(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }

    // How far the centre of a window is from the centre of the screen.
    static int Distancia(const QRect &a, const QRect &b)
    {
        return (a.center() - b.center()).manhattanLength();
    }
};

// Where the X server has a window's inside (its client area), in root coordinates.
QRect EnElServidor(QWidget *w)
{
    static Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return {};
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(dpy, Window(w->winId()), DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, Window(w->winId()), &a);
    return QRect(x, y, a.width, a.height);
}

// The same once the window stopped moving (the window manager frames it and
// the program may place it again after that): unchanged for half a second.
QRect Asentada(QWidget *w)
{
    QRect antes = EnElServidor(w);
    QElapsedTimer quieta, reloj;
    quieta.start();
    reloj.start();
    while (quieta.elapsed() < 500 && reloj.elapsed() < 10000) {
        QTest::qWait(50);
        const QRect ahora = EnElServidor(w);
        if (ahora != antes) {
            antes = ahora;
            quieta.restart();
        }
    }
    return antes;
}

} // namespace

// The main window comes back where it was at every start, left unmoved, and
// the agency settings (Alt+C, as F6) and the selection dialog open centred
// on it. Measured by the X
// server, not by the program. Made as the start-up makes it: the
// application's main form, whose native window exists before it is shown.
// (The whole road, the built program restarted and a sending done before the
// dialogs open, is a journey of its own.)
TEST_F(CotWindows, TheMainWindowStaysPutAcrossStartsAndItsDialogsOpenCentredOnIt)
{
    const auto Mostrar = [&] {
        window.reset(TfrmAncestroInicialERP::CreateForm<TfrmMain>(dm.get()));
        ASSERT_TRUE(desktop::showAndActivate(window.get()));
    };
    QList<QRect> principal;
    for (int vez = 0; vez < 4; ++vez) {
        Mostrar();
        principal << Asentada(window.get());
        window.reset();
    }
    for (int vez = 1; vez < principal.size(); ++vez)
        EXPECT_EQ(principal.at(vez).topLeft(), principal.at(0).topLeft()) << "start " << vez + 1;

    Mostrar();
    const QRect sobre = Asentada(window.get());
    const auto centrado = [&](const char *cual, const std::function<void()> &abrir) {
        SCOPED_TRACE(cual);
        QRect dialogo;
        desktop::ModalAnswer abierto(Cerrar());
        abierto.onShown = [&](QWidget *modal) {
            desktop::sync();
            dialogo = EnElServidor(modal);
            modal->close();
        };
        abrir();
        ASSERT_EQ(abierto.answered(), 1) << abierto.failures().join(u'\n').toStdString();
        // Their title bars are alike: the centres of their insides meet.
        EXPECT_LT(Distancia(dialogo, sobre), 12) << Texto(dialogo) << " over " << Texto(sobre);
    };
    centrado("the agency settings", [&] { desktop::press(Qt::Key_C, Qt::AltModifier); });
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    centrado("the selection dialog", [&] { window->actSeleccionarComprobantes->trigger(); });
}

TEST_F(CotWindows, CtrlF1OpensTheShortcutEditor)
{
    Mostrar();
    desktop::ModalAnswer editor(Cerrar());
    editor.onShown = [](QWidget *modal) { modal->close(); };
    desktop::press(Qt::Key_F1, Qt::ControlModifier);
    ASSERT_EQ(editor.answered(), 1) << editor.failures().join(u'\n').toStdString();
    EXPECT_TRUE(editor.titles().value(0).startsWith(QStringLiteral("Configuración de teclas")))
        << editor.titles().value(0).toStdString();
}

TEST_F(CotWindows, TheSelectionDialogOpensOverTheMainWindow)
{
    Mostrar();
    Mover(window.get(), QPoint(10, 300));
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);

    QRect principal, dialogo;
    desktop::ModalAnswer seleccion(Cerrar());
    seleccion.onShown = [&](QWidget *modal) {
        principal = window->frameGeometry();
        dialogo = modal->frameGeometry();
        modal->close();
    };
    window->actSeleccionarComprobantes->trigger();
    ASSERT_EQ(seleccion.answered(), 1) << seleccion.failures().join(u'\n').toStdString();
    EXPECT_TRUE(principal.contains(dialogo.center())) << Texto(dialogo) << " " << Texto(principal);
    EXPECT_GT(Distancia(dialogo, window->screen()->geometry()), 150) << Texto(dialogo);
}

TEST_F(CotWindows, ACandidatesDetailOpensOverTheSelectionDialog)
{
    Mostrar();
    const QRect pantalla = window->screen()->geometry();
    // The dialog the clerk moved aside.
    TfrmSeleccionComprobante candidatos(window.get(), dm.get());
    candidatos.resize(750, 640);
    ASSERT_TRUE(desktop::showAndActivate(&candidatos));
    Mover(&candidatos, QPoint(pantalla.right() - 760, pantalla.bottom() - 700));
    candidatos.edImporteMinimo->SetText(QString());
    candidatos.edCantidadMinima->SetText(QString());
    candidatos.cxButton1Click();
    ASSERT_GT(candidatos.cxGrid1DBTableView1->model()->rowCount(), 0);

    QRect dialogo, detalle;
    desktop::ModalAnswer consulta(Cerrar());
    consulta.onShown = [&](QWidget *modal) {
        dialogo = candidatos.frameGeometry();
        detalle = modal->frameGeometry();
        modal->close();
    };
    candidatos.cxGrid1DBTableView1DetallePropertiesStartClick(0);
    ASSERT_EQ(consulta.answered(), 1) << consulta.failures().join(u'\n').toStdString();
    EXPECT_TRUE(dialogo.contains(detalle.center())) << Texto(detalle) << " " << Texto(dialogo);
    EXPECT_GT(Distancia(detalle, pantalla), 150) << Texto(detalle);
}

// The selection dialog with the program's real message box, its handler of
// errors and Enter as Tab.
class CotSelectionDesktop : public MainWindowDesktopErrorsFixture
{
};

TEST_F(CotSelectionDesktop, AMistypedDateStopsTheSearchItWasTypedFor)
{
    Abrir();
    TfrmSeleccionComprobante candidatos(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&candidatos));
    candidatos.edImporteMinimo->SetText(QString());
    candidatos.edCantidadMinima->SetText(QString());
    desktop::click(candidatos.dtDesdeFecha);
    desktop::type(QStringLiteral("01012020"));
    desktop::press(Qt::Key_Tab);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == candidatos.dtHastaFecha; }));
    desktop::type(QStringLiteral("3"));

    // Alt+O with the half-typed date: one message, no search, the date as typed.
    {
        desktop::ModalAnswer aviso{desktop::Key(Qt::Key_Return)};
        desktop::press(Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(desktop::waitUntil([&] { return aviso.answered() == 1; }));
        desktop::sync();
        EXPECT_EQ(aviso.answered(), 1);
        EXPECT_TRUE(aviso.texts().value(0).contains(QStringLiteral("inválida"))) << aviso.texts().value(0).toStdString();
    }
    ASSERT_TRUE(desktop::waitForInputFocus(&candidatos));
    EXPECT_EQ(desktop::focused(), candidatos.dtHastaFecha);
    EXPECT_TRUE(candidatos.dtHastaFecha->text().startsWith(u'3')) << candidatos.dtHastaFecha->text().toStdString();
    EXPECT_EQ(candidatos.cxGrid1DBTableView1->model()->rowCount(), 0);

    // Mended, the same keys search.
    desktop::press(Qt::Key_Home);
    desktop::type(QStringLiteral("31122099"));
    {
        desktop::ModalAnswer ninguno(QList<desktop::ModalAnswer::Answer>{});
        desktop::press(Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(desktop::waitUntil([&] { return candidatos.cxGrid1DBTableView1->model()->rowCount() > 0; }));
        EXPECT_EQ(ninguno.answered() + ninguno.unexpected(), 0) << ninguno.texts().join(u'\n').toStdString();
    }
}

TEST_F(CotWindows, TheSettingsOpenWithTheCaretInTheAgencyUser)
{
    Mostrar();
    // The dialog is freed once closed: what had the focus is noted while it is shown.
    QString foco;
    desktop::ModalAnswer ajustes{desktop::Key(Qt::Key_Escape)};
    ajustes.onShown = [&](QWidget *) {
        const QWidget *w = desktop::focused();
        foco = w ? w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className()) : QString();
    };
    desktop::press(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(desktop::waitUntil([&] { return ajustes.answered() == 1; }));
    EXPECT_TRUE(foco.startsWith(QStringLiteral("txtUsuario "))) << foco.toStdString();
}

TEST_F(CotSelectionDesktop, OnlyTheBoxTheClerkIsInShowsItsTextSelected)
{
    Abrir();
    TfrmSeleccionComprobante candidatos(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&candidatos));
    desktop::click(candidatos.DBLookupTipoComp);
    desktop::type(QStringLiteral("FAC"));
    desktop::press(Qt::Key_Return);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == candidatos.DBLookupDesdeNum; }));
    desktop::type(QStringLiteral("A0001"));
    desktop::press(Qt::Key_Tab);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == candidatos.DBLookupHastaNum; }));
    desktop::sync();

    EXPECT_EQ(candidatos.DBLookupTipoComp->text(), QStringLiteral("FAC"));
    EXPECT_TRUE(candidatos.DBLookupDesdeNum->text().startsWith(QStringLiteral("A0001")));
    EXPECT_EQ(candidatos.DBLookupTipoComp->selectedText(), QString());
    EXPECT_EQ(candidatos.DBLookupDesdeNum->selectedText(), QString());
}

// The README's step 6 says how to empty both minimums, with keys that work in
// this dialog (Ctrl+A there ticks every document, and a numeric field takes
// no Delete): from the dialog as it opens, they empty both, and Alt+O then
// lists the documents below them.
TEST_F(CotSelectionDesktop, TheReadmesKeysEmptyBothMinimums)
{
    const QString says = QStringLiteral(
        "To see every document, clear both minimums before Alt+O: press Tab 11 times to reach \"Desde importe total "
        "con impuestos\", whose number is then selected, and Backspace; then Tab and Backspace for \"Desde cantidad "
        "total de kilos\". Each field shows 0 once the caret leaves it: no minimum.");
    const QString readme = QString::fromUtf8(testsupport::readAll(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/README.md")));
    ASSERT_TRUE(readme.simplified().contains(says)) << "the README's step 6 no longer says: " << says.toStdString();

    Abrir();
    TfrmSeleccionComprobante candidatos(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&candidatos));
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == candidatos.DBLookupTipoComp; }));
    EXPECT_EQ(candidatos.edImporteMinimo->Value(), 45000);
    EXPECT_EQ(candidatos.edCantidadMinima->Value(), 4500);
    QStringList road;
    for (int i = 0; i < 11; ++i) {
        desktop::press(Qt::Key_Tab);
        desktop::sync();
        road << (desktop::focused() ? desktop::focused()->objectName() : QStringLiteral("-"));
    }
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == candidatos.edImporteMinimo; }))
        << road.join(u' ').toStdString();
    desktop::press(Qt::Key_Backspace);
    desktop::sync();
    EXPECT_EQ(candidatos.edImporteMinimo->text(), QString());
    desktop::press(Qt::Key_Tab);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == candidatos.edCantidadMinima; }));
    desktop::press(Qt::Key_Backspace);
    desktop::sync();
    EXPECT_EQ(candidatos.edCantidadMinima->text(), QString());
    // A minimum left empty shows 0: none.
    EXPECT_EQ(candidatos.edImporteMinimo->Value(), 0);
    EXPECT_EQ(candidatos.edImporteMinimo->text(), QStringLiteral("0"));

    // The invoice below both minimums is listed now.
    desktop::press(Qt::Key_O, Qt::AltModifier);
    QAbstractItemModel *grid = candidatos.cxGrid1DBTableView1->model();
    const auto listed = [&](const QString &number) {
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->index(r, c).data().toString() == number)
                    return true;
        return false;
    };
    EXPECT_TRUE(desktop::waitUntil([&] { return listed(QStringLiteral("A000100000101")); }))
        << grid->rowCount() << " rows";
}
