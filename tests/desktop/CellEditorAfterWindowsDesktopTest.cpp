// A cell editor of the main window's selection grid open when a window, a
// box or a menu takes the keyboard: the editor closes with its value, and
// afterwards the grid has the focus on the same cell, its page still in
// front; the keys typed at once land there, never in another page's field.
#include "desktop/support/MainWindowDesktopFixture.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "platform/db/DataSetModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>

#include <functional>

using platform::db::TDataSetModel;

namespace {

class CellEditorAfterWindowsDesktop : public MainWindowDesktopErrorsFixture
{
protected:
    QModelIndex Celda(const QString &campo)
    {
        TDataSetModel *m = window->ModeloSeleccion;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->FieldAt(c)->FieldName() == campo)
                return m->index(0, c);
        return {};
    }

    QPoint Centro(const QModelIndex &celda)
    {
        QTableView *v = window->cxGridDBTableView2;
        v->scrollTo(celda);
        return v->visualRect(celda).center();
    }

    void ConUnDocumento()
    {
        TeclearUnaFactura();
        if (HasFatalFailure())
            return;
        window->ActualizarAcciones();
    }

    bool EnLaGrilla() const
    {
        QWidget *f = desktop::focused();
        QTableView *v = window->cxGridDBTableView2;
        return f && (f == v || v->isAncestorOf(f));
    }
};

TEST_F(CellEditorAfterWindowsDesktop, TheKeysTypedAfterTheWindowLandInTheGridsCell)
{
    Abrir();
    ConUnDocumento();
    const QString razonSocial = window->txtRazonSocial->text();
    const desktop::Key esc(Qt::Key_Escape);
    const desktop::Key cinco(Qt::Key_5);

    // How each cell's editor is opened.
    const struct
    {
        const char *name;
        const char *campo;
        std::function<void(const QModelIndex &)> abre;
    } celdas[] = {
        {"an amount typed", "ImporteConImpuesto",
         [&](const QModelIndex &c) {
             desktop::click(window->cxGridDBTableView2->viewport(), Centro(c));
             desktop::type(QStringLiteral("12345"));
             ASSERT_TRUE(desktop::waitUntil([] { return qobject_cast<QLineEdit *>(desktop::focused()) != nullptr; }));
         }},
        // The cell's editor opens with the initial of a value; its list is
        // open when the road is taken.
        {"the destination's list open", "Destino",
         [&](const QModelIndex &c) {
             QTableView *v = window->cxGridDBTableView2;
             const auto lista = [&] { return qobject_cast<QComboBox *>(v->indexWidget(c)); };
             desktop::click(window->txtNroComp);
             desktop::click(v->viewport(), Centro(c));
             const QString valor = window->ModeloSeleccion->data(c).toString();
             desktop::type(valor.isEmpty() ? QStringLiteral("C") : valor.left(1));
             ASSERT_TRUE(desktop::waitUntil([&] { return lista() && (lista()->hasFocus() || lista()->view()->isVisible()); }));
             if (!desktop::waitUntil([&] { return lista()->view()->isVisible(); }, 1000))
                 desktop::press(Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil([&] { return lista()->view()->isVisible(); }));
         }},
    };
    // Each road out to another window, how it is left, and whether the
    // current cell stays (a click on the link moves it there first).
    const struct
    {
        const char *name;
        std::function<void()> abre;
        QList<desktop::ModalAnswer::Answer> respuestas;
        bool mismaCelda;
    } caminos[] = {
        {"F6, the settings dialog left by Esc", [] { desktop::press(Qt::Key_F6); }, {{esc, cinco}}, true},
        {"Ctrl+E, the file chooser left by Esc", [] { desktop::press(Qt::Key_E, Qt::ControlModifier); },
         {{esc, cinco}}, true},
        {"the closing question answered No", [&] { window->close(); }, {{desktop::Key(Qt::Key_N), cinco}}, true},
        {"the link's detail left by Esc",
         [&] { desktop::click(window->cxGridDBTableView2->viewport(), Centro(Celda(QStringLiteral("Detalle")))); },
         {{esc, cinco}}, false},
        // The button's Alt+letter takes the focus on the way to its dialog.
        {"Alt+S, the selection dialog left by Esc", [] { desktop::press(Qt::Key_S, Qt::AltModifier); },
         {{esc, cinco}}, true},
        // Esc closes the menu and leaves the bar holding the keyboard; Esc
        // in the bar gives it back.
        {"Alt+L, the menu and the menu bar left by Esc",
         [&] {
             desktop::press(Qt::Key_L, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }));
             desktop::press(Qt::Key_Escape);
             ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
             EXPECT_EQ(desktop::focused(), static_cast<QWidget *>(window->dxBarManager1Bar1));
             desktop::pressAhead({esc, cinco});
         },
         {}, true},
    };
    for (const auto &celda : celdas) {
        for (const auto &camino : caminos) {
            SCOPED_TRACE(std::string(celda.name) + ", " + camino.name);
            const QModelIndex c = Celda(QString::fromLatin1(celda.campo));
            celda.abre(c);
            {
                desktop::ModalAnswer answer(camino.respuestas);
                answer.atOnce = true;
                camino.abre();
                ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() == camino.respuestas.size(); }))
                    << answer.failures().join(u'\n').toStdString();
                ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
                EXPECT_EQ(answer.unexpected(), 0) << answer.texts().join(u'|').toStdString();
            }
            desktop::sync();
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            desktop::sync();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet3);
            EXPECT_TRUE(EnLaGrilla()) << (desktop::focused() ? desktop::focused()->objectName().toStdString() : "");
            EXPECT_EQ(window->txtRazonSocial->text(), razonSocial);
            if (camino.mismaCelda) {
                EXPECT_EQ(window->cxGridDBTableView2->currentIndex(), c);
            }
            // The typed amount was kept when its editor closed.
            if (QString::fromLatin1(celda.campo) == QLatin1String("ImporteConImpuesto") && camino.mismaCelda
                && !qobject_cast<QLineEdit *>(desktop::focused())) {
                EXPECT_DOUBLE_EQ(dm->cmdSeleccionComprobantes->FieldByName(u"ImporteConImpuesto")->AsFloat(), 12345.0);
            }
            // Whatever the 5 opened is left before the next case.
            if (EnLaGrilla() && desktop::focused() != window->cxGridDBTableView2)
                desktop::press(Qt::Key_Escape);
            desktop::sync();
            window->txtRazonSocial->setText(razonSocial);
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
        }
    }
}

// The selection dialog opened by its button's Alt+letter from a grid cell
// with no editor open, or from a field: the button takes the focus on the
// way, and after the dialog the focus is back where the clerk was; the keys
// typed at once land there.
TEST_F(CellEditorAfterWindowsDesktop, AfterTheButtonsDialogTheFocusIsBackWhereTheClerkWas)
{
    Abrir();
    ConUnDocumento();
    QTableView *v = window->cxGridDBTableView2;
    const QModelIndex domicilio = Celda(QStringLiteral("Dom_Trans"));
    const QString antes = window->ModeloSeleccion->data(domicilio).toString();
    const desktop::Key q(Qt::Key_Q);
    const struct
    {
        const char *name;
        std::function<void()> entra;
        std::function<bool()> llego; // the Q typed after the dialog is there
    } inicios[] = {
        {"grid cell, no editor",
         [&] {
             desktop::click(window->txtNroComp);
             desktop::click(v->viewport(), Centro(domicilio));
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == v && v->currentIndex() == domicilio; }));
         },
         [&] {
             auto *editor = qobject_cast<QLineEdit *>(v->indexWidget(domicilio));
             return editor && desktop::focused() == editor && editor->text().compare(u"q", Qt::CaseInsensitive) == 0;
         }},
        {"Tipo Comprobante",
         [&] {
             window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
             desktop::click(window->txtRazonSocial);
             desktop::press(Qt::Key_Tab, Qt::ControlModifier);
             ASSERT_TRUE(desktop::waitUntil([&] { return window->cxPageControl1->currentWidget() == window->cxTabSheet3; }));
             desktop::click(window->DBLookupTipoComp);
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTipoComp; }));
         },
         [&] {
             return desktop::focused() == window->DBLookupTipoComp
                    && window->DBLookupTipoComp->text().startsWith(u'Q', Qt::CaseInsensitive);
         }},
    };
    const struct
    {
        const char *name;
        desktop::Key sale;
    } finales[] = {
        {"Esc", desktop::Key(Qt::Key_Escape)},
        {"Alt+F4", desktop::Key(Qt::Key_F4, Qt::AltModifier)},
    };
    for (const auto &inicio : inicios) {
        for (const auto &final : finales) {
            SCOPED_TRACE(std::string(inicio.name) + ", " + final.name);
            inicio.entra();
            {
                desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{{final.sale}});
                desktop::press(Qt::Key_S, Qt::AltModifier);
                ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() == 1; }))
                    << answer.failures().join(u'\n').toStdString();
                ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
                EXPECT_EQ(answer.unexpected(), 0) << answer.texts().join(u'|').toStdString();
            }
            // Where the focus lands is the point here: the Q waits for the
            // keyboard to come back (typing at once has its own table). Alt+F4
            // is the window manager's: the dialog closes only when its request
            // arrives, after the key's own round trip is over, and a Q sent
            // before then is the dialog's, as it would be for the clerk.
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            desktop::press(q);
            EXPECT_TRUE(desktop::waitUntil(inicio.llego))
                << (desktop::focused() ? desktop::focused()->metaObject()->className() : "nothing") << " "
                << (qobject_cast<QLineEdit *>(desktop::focused())
                        ? qobject_cast<QLineEdit *>(desktop::focused())->text().toStdString()
                        : std::string());
            EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet3);
            // What the Q opened is undone before the next case.
            if (desktop::focused() && v->isAncestorOf(desktop::focused()))
                desktop::press(Qt::Key_Escape);
            desktop::sync();
            window->DBLookupTipoComp->setText(QString());
            EXPECT_EQ(window->ModeloSeleccion->data(domicilio).toString(), antes);
        }
    }
}

} // namespace
