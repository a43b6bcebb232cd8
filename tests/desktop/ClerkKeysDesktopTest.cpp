// The main window and its dialogs on a real desktop, as the clerk meets them:
// every start-up message waits for its answer, Esc leaves the selection
// dialog from the field it opens in, the page keys walk the results lists
// shown and get back to the other pages, and windows open where the clerk
// can see them.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"

#include "cot/ufrmSeleccionComprobante.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"

#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>

namespace {

class ClerkKeysDesktop : public MainWindowDesktopFixture
{
protected:
    // The frame the window manager put round a window, as it is now. The
    // widget's own frame geometry may keep the frame Qt measured while the
    // manager was still making it (1x1 at the window's place) for as long as
    // the window stays where it is.
    static QRect marco(const QWidget *w)
    {
        const QWindow *handle = w->windowHandle();
        return handle ? handle->frameGeometry() : w->frameGeometry();
    }
    static std::string Texto(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
};

TEST_F(ClerkKeysDesktop, EachStartUpMessageWaitsForItsAnswer)
{
    Ejecutar(QStringLiteral("UPDATE GVA16 SET CUIT = NULL"));
    for (const char *f : {"TransformationCOT.xtr", "TransformationError.xtr"})
        ASSERT_TRUE(QFile::remove(QDir(sistema()).filePath(QString::fromLatin1(f))));
    const QStringList mensajes = {
        QStringLiteral("El campo 'CUIT' en Parámetros Generales no puede ser blanco."),
        QStringLiteral("No se encuentra el archivo <TransformationCOT.xtr>, por favor actualice la estación de trabajo."),
        QStringLiteral("No se encuentra el archivo <TransformationError.xtr>, por favor actualice la estación de trabajo."),
    };
    const desktop::ModalAnswer::Answer enter{desktop::Key(Qt::Key_Return)};
    desktop::ModalAnswer respuestas({enter, enter, enter});
    // As the start-up makes it: the application's window, whose close ends the run.
    window.reset(TfrmAncestroInicialERP::CreateForm<TfrmMain>(dm.get()));
    window->show();
    EXPECT_TRUE(desktop::waitUntil([&] { return !window->isVisible(); }));
    desktop::sync();
    EXPECT_EQ(respuestas.texts(), mensajes);
    EXPECT_TRUE(respuestas.failures().isEmpty()) << respuestas.failures().join(u'\n').toStdString();
    EXPECT_EQ(respuestas.unexpected(), 0);
    EXPECT_TRUE(window->CierrePorVerificacion());
    EXPECT_TRUE(platform::ui::ApplicationShell::Terminated());
    window.reset();
    TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
    // The end of the run the close asked for would stop every later modal
    // loop of this test program at once; the event loop's start clears it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(ClerkKeysDesktop, EscLeavesTheSelectionDialogFromTheFieldItOpensIn)
{
    Abrir();
    struct Caso
    {
        const char *name;
        std::function<QWidget *(TfrmSeleccionComprobante &)> campo; // null: where it opens
    };
    const Caso casos[] = {
        {"Tipo, where it opens", nullptr},
        {"a date", [](TfrmSeleccionComprobante &d) { return static_cast<QWidget *>(d.dtDesdeFecha); }},
        {"Localidad", [](TfrmSeleccionComprobante &d) { return static_cast<QWidget *>(d.txtLocalidad); }},
        {"a lookup list", [](TfrmSeleccionComprobante &d) { return static_cast<QWidget *>(d.DBLookupZona); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.name);
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        QWidget *campo = c.campo ? c.campo(seleccion) : seleccion.DBLookupTipoComp;
        if (c.campo)
            desktop::click(campo);
        ASSERT_EQ(desktop::focused(), campo);
        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([&] { return !seleccion.isVisible(); }));
        EXPECT_EQ(seleccion.result(), int(QDialog::Rejected));
    }
}

TEST_F(ClerkKeysDesktop, ThePageKeysWalkTheResultsListsShownAndGoOnToThePages)
{
    Abrir();
    QTabWidget *paginas = window->cxPageControl1;
    QTabWidget *listas = window->cxGridAcept;
    // As a sending with accepted and rejected documents and no send errors leaves it.
    paginas->setTabEnabled(paginas->indexOf(window->cxTabSheet2), true);
    listas->setTabVisible(TfrmMain::NivelErroresEnvio, false);
    const struct
    {
        const char *name;
        int desde; // the list in front
        Qt::KeyboardModifiers teclas;
        QWidget *pagina;
        int lista;
    } casos[] = {
        {"on from the accepted", TfrmMain::NivelAceptados, Qt::ControlModifier, window->cxTabSheet2,
         TfrmMain::NivelRechazados},
        {"on from the last list shown", TfrmMain::NivelRechazados, Qt::ControlModifier, window->cxTabSheet1,
         TfrmMain::NivelRechazados},
        {"back from the first list", TfrmMain::NivelAceptados, Qt::ControlModifier | Qt::ShiftModifier,
         window->cxTabSheet3, TfrmMain::NivelAceptados},
        {"back from the rejected", TfrmMain::NivelRechazados, Qt::ControlModifier | Qt::ShiftModifier,
         window->cxTabSheet2, TfrmMain::NivelAceptados},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.name);
        paginas->setCurrentWidget(window->cxTabSheet2);
        listas->setCurrentIndex(c.desde);
        desktop::click(listas->currentWidget());
        ASSERT_EQ(desktop::focused(), listas->currentWidget());
        desktop::press(Qt::Key_Tab, c.teclas);
        EXPECT_EQ(paginas->currentWidget(), c.pagina) << paginas->tabText(paginas->currentIndex()).toStdString();
        EXPECT_EQ(listas->currentIndex(), c.lista);
        EXPECT_FALSE(listas->isTabVisible(TfrmMain::NivelErroresEnvio));
    }
}

TEST_F(ClerkKeysDesktop, ACentredWindowIsCentredAtEveryShowAndTheMainWindowComesBackWhereItWasLeft)
{
    Abrir();
    const QRect pantalla = window->screen()->availableGeometry();
    // The main window aside: a window placed by the window manager would open over it.
    window->move(pantalla.topLeft());
    ASSERT_TRUE(desktop::waitUntil([&] { return (window->pos() - pantalla.topLeft()).manhattanLength() < 4; }));
    // The shortcut editor, twice: the second time its place is on file.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        QRect editor;
        desktop::ModalAnswer abierto(QList<desktop::ModalAnswer::Answer>{desktop::ModalAnswer::Answer{}});
        bool medido = false;
        abierto.onShown = [&](QWidget *modal) {
            medido = desktop::waitUntil([&] { return marco(modal).width() > modal->width(); });
            editor = marco(modal);
            // Dragged aside by the clerk before closing.
            modal->move(pantalla.topLeft() + QPoint(5, 5));
            desktop::waitUntil([&] { return (marco(modal).topLeft() - pantalla.topLeft()).manhattanLength() < 20; });
            modal->close();
        };
        desktop::press(Qt::Key_F1, Qt::ControlModifier);
        ASSERT_EQ(abierto.answered(), 1) << abierto.failures().join(u'\n').toStdString();
        EXPECT_TRUE(medido) << "the window manager never framed the editor: " << Texto(editor);
        EXPECT_LT((editor.center() - pantalla.center()).manhattanLength(), 40) << Texto(editor) << " " << Texto(pantalla);
        EXPECT_TRUE(pantalla.contains(editor)) << Texto(editor);
        // Shown whole, not a speck at the centre.
        EXPECT_GT(editor.width(), pantalla.width() / 4) << Texto(editor);
        EXPECT_GT(editor.height(), pantalla.height() / 4) << Texto(editor);
    }

    // The main window, moved and sized by the clerk, comes back there.
    const QRect dejada(pantalla.topLeft() + QPoint(30, 40), window->size() + QSize(40, -40));
    window->resize(dejada.size());
    window->move(dejada.topLeft());
    ASSERT_TRUE(desktop::waitUntil([&] {
        return (window->pos() - dejada.topLeft()).manhattanLength() < 4 && window->size() == dejada.size();
    })) << Texto(window->geometry());
    {
        // Closed by the clerk, who says yes to leaving.
        desktop::ModalAnswer salir{desktop::Key(Qt::Key_S)};
        desktop::press(Qt::Key_F4, Qt::AltModifier);
        ASSERT_TRUE(desktop::waitUntil([&] { return !window->isVisible(); }));
    }
    window.reset();
    Abrir();
    EXPECT_LT((window->pos() - dejada.topLeft()).manhattanLength(), 4) << Texto(window->frameGeometry());
    EXPECT_EQ(window->size(), dejada.size());
}

} // namespace
