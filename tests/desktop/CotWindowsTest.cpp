// The main window and its dialogs on a real desktop, on the demo company: the
// shortcut editor reached with Ctrl+F1, the selection dialog over the main
// window and the detail over the dialog that opened it, wherever the clerk
// moved them.
#include "cot/MainWindowFixture.h"
#include "cot/ufrmSeleccionComprobante.h"
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/UCWNumEdit.h"
#include "platform/db/DataSetModel.h"

#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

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

    // How far the centre of a window is from the centre of another.
    static int Distancia(const QRect &a, const QRect &b)
    {
        return (a.center() - b.center()).manhattanLength();
    }
};

} // namespace

TEST_F(CotWindows, CtrlF1OpensTheShortcutEditor)
{
    Mostrar();
    // Closed as the window manager closes a window.
    desktop::ModalAnswer editor(desktop::Key(Qt::Key_F4, Qt::AltModifier));
    desktop::press(Qt::Key_F1, Qt::ControlModifier);
    ASSERT_EQ(editor.answered(), 1) << editor.failures().join(u'\n').toStdString();
    EXPECT_TRUE(editor.titles().value(0).startsWith(QStringLiteral("Configuración de teclas")))
        << editor.titles().value(0).toStdString();
}

TEST_F(CotWindows, TheSelectionDialogAndItsDetailOpenOverTheirOwner)
{
    Mostrar();
    const QRect pantalla = window->screen()->geometry();
    Mover(window.get(), QPoint(10, 10));
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);

    QRect principal, dialogo;
    desktop::ModalAnswer seleccion(desktop::Key(Qt::Key_F4, Qt::AltModifier));
    seleccion.onShown = [&](QWidget *modal) {
        principal = window->frameGeometry();
        dialogo = modal->frameGeometry();
    };
    desktop::click(window->cxButton2);
    ASSERT_EQ(seleccion.answered(), 1) << seleccion.failures().join(u'\n').toStdString();
    EXPECT_LT(Distancia(dialogo, principal), 40);
    EXPECT_GT(Distancia(dialogo, pantalla), 150);

    // The detail of a candidate, from the dialog the clerk moved aside.
    TfrmSeleccionComprobante candidatos(window.get(), dm.get());
    candidatos.resize(750, 640);
    ASSERT_TRUE(desktop::showAndActivate(&candidatos));
    Mover(&candidatos, QPoint(pantalla.right() - 760, pantalla.bottom() - 700));
    candidatos.edImporteMinimo->SetText(QString());
    candidatos.edCantidadMinima->SetText(QString());
    desktop::click(candidatos.cxButton1);
    QTableView *grilla = candidatos.cxGrid1DBTableView1;
    ASSERT_GT(grilla->model()->rowCount(), 0);
    int detalle = -1;
    for (int c = 0; c < candidatos.ModeloCandidatos->columnCount(); ++c)
        if (candidatos.ModeloCandidatos->FieldAt(c)->FieldName() == QLatin1String("Detalle"))
            detalle = c;
    ASSERT_GE(detalle, 0);
    const QModelIndex celda = grilla->model()->index(0, detalle);
    grilla->scrollTo(celda);

    QRect sobre;
    desktop::ModalAnswer consulta(desktop::Key(Qt::Key_F4, Qt::AltModifier));
    consulta.onShown = [&](QWidget *modal) {
        dialogo = candidatos.frameGeometry();
        sobre = modal->frameGeometry();
    };
    desktop::click(grilla->viewport(), grilla->visualRect(celda).center());
    ASSERT_EQ(consulta.answered(), 1) << consulta.failures().join(u'\n').toStdString();
    EXPECT_LT(Distancia(sobre, dialogo), 40);
    EXPECT_GT(Distancia(sobre, pantalla), 150);
}
