// The selection dialog's keys from its fields, on a real desktop: Esc first
// undoes a field's typing and only the next one leaves; its shortcuts (tick
// all, untick all) act from every field, a lookup's open list included; and
// a list closed by Esc, its value back as before, raises no range message.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/MenuBarSteps.h"
#include "desktop/support/RealInput.h"

#include "cot/ufrmSeleccionComprobante.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <functional>

namespace {

// Adds a count of the ticks to the main window fixture, which supplies the window, the data module
// and Abrir(); each test calls Abrir() before it builds a dialog over them. The tests send real
// keys and clicks to a TfrmSeleccionComprobante and then read its fields, its result and the data
// module's datasets. Those datasets outlive a dialog, so what one case leaves open or ticked is
// still there for the next unless the test closes it. Focus is waited for before typing, because
// the keys go to whichever widget holds it.
class SelectionDialogKeysDesktop : public MainWindowDesktopFixture
{
protected:
    // Ticked and unticked candidates.
    std::pair<int, int> Marcas() const
    {
        // The walk uses the dataset's own cursor and leaves it at the end, so the dataset has to
        // be open and a caller can't count on its current row afterwards. With five candidates of
        // which two are ticked the result is {2, 3}; the two numbers add up to the rows walked.
        platform::db::TDataSet *b = dm->cmdSeleccionComprobantesB;
        int si = 0, no = 0;
        for (b->First(); !b->Eof(); b->Next())
            (b->FieldByName(u"Seleccion")->AsBoolean() ? si : no)++;
        return {si, no};
    }
};

// Each row gets a fresh dialog, enters one field, notes its text, types, and presses Esc twice.
// The first Esc must bring the noted text back with the dialog up and the focus unmoved; the
// second must close the dialog as rejected.
TEST_F(SelectionDialogKeysDesktop, EscFirstUndoesTheTypingThenLeaves)
{
    Abrir();
    // The rows hold functions and not widget pointers because the dialog is built anew for each
    // row: the field exists once the loop has made its dialog, and is asked for then.
    struct Caso
    {
        const char *name;
        std::function<QLineEdit *(TfrmSeleccionComprobante &)> campo;
        std::function<void(TfrmSeleccionComprobante &)> teclear;
        // The field before it in the tab order, for an entry by Tab; none: by a click.
        std::function<QWidget *(TfrmSeleccionComprobante &)> anterior = {};
    };
    // Typed in front: a click leaves the caret after the decimals, which take no more.
    const auto nueve = [](TfrmSeleccionComprobante &) {
        desktop::press(Qt::Key_Home);
        desktop::type(QStringLiteral("9"));
    };
    const Caso casos[] = {
        {"Localidad", [](TfrmSeleccionComprobante &d) { return d.txtLocalidad; },
         [](TfrmSeleccionComprobante &) {
             // The click that entered the field leaves the caret where it fell. End moves it
             // behind the text, so "Tandil" becomes "TandilLo" whatever the width of the field.
             desktop::press(Qt::Key_End);
             desktop::type(QStringLiteral("Lo"));
         }},
        {"a date", [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.dtDesdeFecha; },
         [](TfrmSeleccionComprobante &) { desktop::type(QStringLiteral("0112")); }},
        {"a lookup, its list closed after typing",
         [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.DBLookupTransporte; },
         [](TfrmSeleccionComprobante &d) {
             // Here Alt+Down closes the list and the row is already taken, key "T01", before any
             // Esc. The first Esc therefore has a key to undo as well as text. A failed ASSERT
             // inside this lambda leaves just the lambda; the loop goes on with the row.
             desktop::type(QStringLiteral("Tra"));
             ASSERT_TRUE(desktop::waitUntil([&] { return d.DBLookupTransporte->ListVisible(); }));
             desktop::press(Qt::Key_Down, Qt::AltModifier);
             ASSERT_FALSE(d.DBLookupTransporte->ListVisible());
             ASSERT_EQ(d.DBLookupTransporte->KeyValue().toString(), QStringLiteral("T01"));
         }},
        {"Desde importe total con impuestos, by a click",
         [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.edImporteMinimo; }, nueve},
        {"Desde importe total con impuestos, by Tab",
         [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.edImporteMinimo; }, nueve,
         [](TfrmSeleccionComprobante &d) -> QWidget * { return d.DBLookupZona; }},
        {"Desde cantidad total de kilos, by a click",
         [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.edCantidadMinima; },
         nueve},
        {"Desde cantidad total de kilos, by Tab",
         [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.edCantidadMinima; }, nueve,
         [](TfrmSeleccionComprobante &d) -> QWidget * { return d.edImporteMinimo; }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.name);
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        // Set before the dialog is shown, so that "Tandil" is the text the field has on entry and
        // the one Esc must give back, not something the clerk typed.
        seleccion.txtLocalidad->setText(QStringLiteral("Tandil"));
        ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        QLineEdit *campo = c.campo(seleccion);
        // Tab and a click may leave the caret and the selection in different places, so the number
        // edits are tried both ways. For Tab the focus must first be seen on the field before, or
        // the key would start from somewhere else.
        if (c.anterior) {
            QWidget *anterior = c.anterior(seleccion);
            desktop::click(anterior);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == anterior; }));
            desktop::press(Qt::Key_Tab);
        } else {
            desktop::click(campo);
        }
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
        // Read once the field has the focus, so that anything entering it does to its text is
        // already in. It is the text the first Esc is measured against.
        const QString entrada = campo->text();
        c.teclear(seleccion);
        // Without a change here the comparison after Esc would hold even if Esc did nothing.
        ASSERT_NE(campo->text(), entrada);

        desktop::press(Qt::Key_Escape);

        EXPECT_TRUE(seleccion.isVisible());
        EXPECT_EQ(campo->text(), entrada);
        EXPECT_EQ(desktop::focused(), campo);
        // Text and key are separate in a lookup: the text could be back to what it was with "T01"
        // still chosen, so the key is checked on its own.
        if (campo == seleccion.DBLookupTransporte) {
            EXPECT_TRUE(seleccion.DBLookupTransporte->KeyValue().isEmptyOrNull());
        }

        desktop::press(Qt::Key_Escape);

        EXPECT_TRUE(desktop::waitUntil([&] { return !seleccion.isVisible(); }));
        EXPECT_EQ(seleccion.result(), int(QDialog::Rejected));
    }
}

// The menu bar holds the keyboard with a title highlighted and takes the
// letters of its menus; Esc gives the field back with its typing, which the
// next Esc undoes, and the one after closes.
TEST_F(SelectionDialogKeysDesktop, TheMenuBarHoldsTheKeyboardWithATitleHighlighted)
{
    // Each row types "Lo" behind "Tandil", takes the keyboard to the menu bar and through its
    // steps, and comes back. The field must still read "TandilLo" after them, since an Esc meant
    // for the bar or a menu must not reach the field and undo its typing.
    Abrir();
    const auto una = [](desktop::Key k) { return desktop::keysOneByOne({k}); };
    const desktop::Key altA(Qt::Key_A, Qt::AltModifier), esc(Qt::Key_Escape), alt(Qt::Key_Alt);
    // The letters follow the ampersands in the captions: P is marked in "O&pciones" and Y in
    // "A&yuda", while X is marked in none of the captions these rows use.
    const desktop::Key letraDeMenu(Qt::Key_P), otraLetra(Qt::Key_X), letraDeAyuda(Qt::Key_Y);
    const QString archivo = QStringLiteral("&Archivo"), opciones = QStringLiteral("O&pciones");
    const QString menuArchivo = QStringLiteral("mnuArchivo"), menuOpciones = QStringLiteral("mnuOpciones");
    // "A&yuda" is a command of the bar itself: it asks for the window's help.
    QList<QWidget *> ayudas; // where the keyboard was when each ran
    // The hook notes the focused widget and returns true. It holds a reference to the list above,
    // so it must not stay set once this test has returned.
    platform::ui::ApplicationShell::SetHelpHook([&](int, qint64, bool &) {
        ayudas << desktop::focused();
        return true;
    });
    // Takes the hook away on each way out, a failed ASSERT included. Being declared after the
    // list, it is destroyed before it, so the hook is gone while the list it writes to still
    // exists.
    struct SinAyuda
    {
        ~SinAyuda() { platform::ui::ApplicationShell::SetHelpHook({}); }
    } sinAyuda;
    // A step is written as what to do, the title that must then be highlighted and the menu that
    // must then be open. A step with no menu name expects the title alone, and one with an empty
    // title expects the bar to have let go of the keyboard.
    const struct
    {
        const char *name;
        std::function<QList<desktop::BarStep>(TfrmSeleccionComprobante &)> pasos;
        QString luego = {}; // typed once the steps are done: it lands in the field
        int ayudas = 0;     // the help asked for
    } casos[] = {
        {"Alt+A, Esc, a letter naming a menu",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             // Alt+A opens the first menu, Esc closes it but keeps its title, and P then opens the
             // other menu from there. Two more Esc are needed: one for that menu and one to leave
             // the bar.
             return {{una(altA), archivo, menuArchivo},
                     {una(esc), archivo},
                     {una(letraDeMenu), opciones, menuOpciones},
                     {una(esc), opciones},
                     {una(esc), {}}};
         }},
        {"Alt+A, Esc, a letter naming no menu",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             // X matches no title, so the highlight has to stay on the first one and the letter
             // must not fall through into the field, where it would spoil "TandilLo".
             return {{una(altA), archivo, menuArchivo}, {una(esc), archivo}, {una(otraLetra), archivo}, {una(esc), {}}};
         }},
        {"Alt+A, Esc, Right and Down",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             // With no menu open, Right moves the highlight and opens nothing; it takes Down to
             // open the menu under the new title.
             return {{una(altA), archivo, menuArchivo},
                     {una(esc), archivo},
                     {una(desktop::Key(Qt::Key_Right)), opciones},
                     {una(desktop::Key(Qt::Key_Down)), opciones, menuOpciones},
                     {una(esc), opciones},
                     {una(esc), {}}};
         }},
        {"Alt+A, Esc and a letter naming a menu typed at once",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             // The three keys make one step, so just the state after the last of them is checked.
             // It has to be the same as when they come one by one: the first menu closed and the
             // second one open.
             return {{desktop::keysAtOnce({altA, esc, letraDeMenu}), opciones, menuOpciones},
                     {una(esc), opciones},
                     {una(esc), {}}};
         }},
        // From another client the Esc may come before the menu is up: it
        // closes the menu all the same.
        {"Alt+A, Esc at 0 ms from another client",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             return {{desktop::keysFromAnotherClient({QStringLiteral("alt+a"), QStringLiteral("Escape")}), archivo},
                     {una(esc), {}}};
         }},
        {"Alt+P, Esc at 0 ms from another client",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             // Left after the Esc shows that the bar still has the keyboard: the highlight moves
             // from the second title back to the first without a menu opening.
             return {{desktop::keysFromAnotherClient({QStringLiteral("alt+p"), QStringLiteral("Escape")}), opciones},
                     {una(desktop::Key(Qt::Key_Left)), archivo},
                     {una(esc), {}}};
         }},
        {"menu open, Esc Esc while the program closes the menu",
         [&](TfrmSeleccionComprobante &d) -> QList<desktop::BarStep> {
             // Both Esc belong to one step, which must end with no title highlighted and no menu
             // open. The later check for "TandilLo" shows that neither of them went on to undo the
             // field.
             return {{una(altA), archivo, menuArchivo}, {desktop::keysWhileTheProgramActs(&d, {esc}, {esc}), {}}};
         }},
        {"Alt alone, a letter naming a menu",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             // Alt by itself highlights the first title and opens nothing, unlike Alt+A, so the
             // letter after it is the first key to open a menu.
             return {{una(alt), archivo}, {una(letraDeMenu), opciones, menuOpciones}, {una(esc), opciones}, {una(esc), {}}};
         }},
        {"Alt alone once the bar was left by Esc",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             // Leaves the bar by Esc and takes it again with Alt, to show that the first visit
             // leaves nothing behind that would stop or change the second.
             return {{una(altA), archivo, menuArchivo},
                     {una(esc), archivo},
                     {una(esc), {}},
                     {una(alt), archivo},
                     {una(otraLetra), archivo},
                     {una(esc), {}}};
         }},
        {"Alt+A, Esc, the letter of a command, then a letter",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             // Y names a command and not a menu, so it runs at once and the bar lets go. The "p"
             // typed next must land in the field and give "TandilLop"; if the bar still had the
             // keyboard, it would open the second menu instead.
             return {{una(altA), archivo, menuArchivo}, {una(esc), archivo}, {una(letraDeAyuda), {}}};
         },
         QStringLiteral("p"), 1},
        {"Alt alone, the letter of a command, then a letter",
         [&](TfrmSeleccionComprobante &) -> QList<desktop::BarStep> {
             return {{una(alt), archivo}, {una(letraDeAyuda), {}}};
         },
         QStringLiteral("p"), 1},
        {"Alt+A, Esc, a click beside the fields",
         [&](TfrmSeleccionComprobante &d) -> QList<desktop::BarStep> {
             // The label is looked up in this row's own dialog. A click on it must end the bar's
             // hold and leave the focus on the field, as Esc would.
             QLabel *rotulo = d.findChild<QLabel *>(QStringLiteral("lblTipoComp"));
             return {{una(altA), archivo, menuArchivo},
                     {una(esc), archivo},
                     {[rotulo] { desktop::click(rotulo); }, {}}};
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.name);
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        seleccion.txtLocalidad->setText(QStringLiteral("Tandil"));
        ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        QLineEdit *campo = seleccion.txtLocalidad;
        desktop::click(campo);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
        // Puts the caret behind the text, since the click may have left it anywhere in it; the
        // check on "TandilLo" below depends on it.
        desktop::press(Qt::Key_End);
        desktop::type(QStringLiteral("Lo"));
        ASSERT_EQ(campo->text(), QStringLiteral("TandilLo"));

        // The list is shared by the rows, so it is emptied before the steps run; what it holds
        // afterwards was asked for by this row.
        ayudas.clear();
        desktop::checkBarSteps(seleccion.dxBarManager1Bar2, campo, QStringLiteral("TandilLo"), c.pasos(seleccion));
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
        desktop::type(c.luego);
        EXPECT_EQ(campo->text(), QStringLiteral("TandilLo") + c.luego);
        // A list of c.ayudas copies of the field checks two things at once: how often help was
        // asked for, and that the field had the focus each time. For 0 it is an empty list, so a
        // call nobody expected fails as well.
        EXPECT_EQ(ayudas, QList<QWidget *>(c.ayudas, campo));

        // With the bar out of the way, Esc has its usual meaning in the field again: the first
        // takes back "Lo" and whatever was typed after the steps, the next closes the dialog.
        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(seleccion.isVisible());
        EXPECT_EQ(campo->text(), QStringLiteral("Tandil"));
        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([&] { return !seleccion.isVisible(); }));
    }
}

// Qt keeps an edit modified after the clerk leaves it: on a second visit
// with nothing typed, the first Esc leaves, whatever kind of field it is and
// however the clerk came back.
TEST_F(SelectionDialogKeysDesktop, EscOnASecondVisitWithNothingTypedLeavesAtOnce)
{
    // Four kinds of field and two ways back make eight dialogs. Each one types in a field, leaves
    // it by Tab, comes back and types nothing more, so the single Esc that follows has to close
    // the dialog.
    Abrir();
    const struct
    {
        const char *name;
        std::function<QLineEdit *(TfrmSeleccionComprobante &)> campo;
        std::function<void(TfrmSeleccionComprobante &)> teclear; // on the first visit, entered by a click
    } campos[] = {
        {"plain edit (Localidad)", [](TfrmSeleccionComprobante &d) { return d.txtLocalidad; },
         [](TfrmSeleccionComprobante &) {
             // Ctrl+A selects what is there so that the typing replaces it; the field holds
             // "Tigre" whatever it held before.
             desktop::press(Qt::Key_A, Qt::ControlModifier);
             desktop::type(QStringLiteral("Tigre"));
         }},
        {"number edit", [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.edImporteMinimo; },
         [](TfrmSeleccionComprobante &) {
             desktop::press(Qt::Key_Home);
             desktop::type(QStringLiteral("9"));
         }},
        {"date", [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.dtDesdeFecha; },
         [](TfrmSeleccionComprobante &) {
             desktop::press(Qt::Key_Home);
             desktop::type(QStringLiteral("11122026"));
         }},
        {"lookup", [](TfrmSeleccionComprobante &d) -> QLineEdit * { return d.DBLookupTransporte; },
         [](TfrmSeleccionComprobante &d) {
             // The list is left open on purpose: the Tab in the loop below leaves the field with
             // the list still showing, which is a different way out from a list closed first.
             desktop::type(QStringLiteral("Tra"));
             ASSERT_TRUE(desktop::waitUntil([&] { return d.DBLookupTransporte->ListVisible(); }));
         }},
    };
    const struct
    {
        const char *name;
        // The way back starts at the field one Tab further on. Shift+Tab returns because it undoes
        // that one step; it would miss if more fields were passed.
        std::function<void(QLineEdit *campo)> volver; // from the next field
    } entradas[] = {
        {"by Shift+Tab", [](QLineEdit *) { desktop::press(Qt::Key_Tab, Qt::ShiftModifier); }},
        {"by a click", [](QLineEdit *campo) { desktop::click(campo); }},
    };
    for (const auto &c : campos) {
        for (const auto &e : entradas) {
            SCOPED_TRACE(std::string(c.name) + ", entered again " + e.name);
            TfrmSeleccionComprobante seleccion(window.get(), dm.get());
            ASSERT_TRUE(desktop::showAndActivate(&seleccion));
            QLineEdit *campo = c.campo(seleccion);
            desktop::click(campo);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
            const QString entrada = campo->text();
            c.teclear(seleccion);
            desktop::press(Qt::Key_Tab);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() != campo; }));
            e.volver(campo);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
            // Read after the return and not straight after typing, since leaving a field may
            // rewrite its text. It must differ from the text of the first entry, or the row would
            // not show that earlier typing is left alone.
            const QString tecleado = campo->text();
            ASSERT_NE(tecleado, entrada);

            desktop::press(Qt::Key_Escape);

            EXPECT_TRUE(desktop::waitUntil([&] { return !seleccion.isVisible(); })) << "the first Esc did not leave";
            EXPECT_EQ(seleccion.result(), int(QDialog::Rejected));
            // Esc closes the dialog without taking back what the first visit typed. The dialog is
            // hidden but still alive here, so its field can be read.
            EXPECT_EQ(campo->text(), tecleado);
        }
    }
}

TEST_F(SelectionDialogKeysDesktop, TickAndUntickAllActFromEveryFieldAndAcceptCarriesTheTicks)
{
    // One dialog and one query serve all the rows, so a field keeps what an earlier row typed in
    // it and the ticks carry over. That is why each round first sets the ticks the opposite way.
    Abrir();
    TfrmSeleccionComprobante seleccion(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&seleccion));
    desktop::press(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantesB->Active(); }));
    const int candidatos = dm->cmdSeleccionComprobantesB->RecordCount();
    // With no candidates both keys would expect {0, 0} and pass without doing anything.
    ASSERT_GT(candidatos, 1);
    // Plain pointers will do for the fields here, because a single dialog lives through all the
    // rows.
    struct Caso
    {
        const char *name;
        QLineEdit *campo;
        QString tecleado;
        bool lista; // the lookup's list is open when the key comes
    };
    const Caso casos[] = {
        {"a lookup, its list open", seleccion.DBLookupProvincia, QStringLiteral("B"), true},
        {"a plain edit", seleccion.txtLocalidad, QStringLiteral("La"), false},
        {"a number edit", seleccion.edImporteMinimo, QStringLiteral("7"), false},
    };
    // The expected pair is ticked first, then unticked: for five candidates Ctrl+A must leave {5,
    // 0} and Ctrl+D {0, 5}.
    const struct
    {
        const char *name;
        Qt::Key tecla;
        std::pair<int, int> marcas;
    } teclas[] = {
        {"Ctrl+A", Qt::Key_A, {candidatos, 0}},
        {"Ctrl+D", Qt::Key_D, {0, candidatos}},
    };
    for (const Caso &c : casos) {
        for (const auto &t : teclas) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(c.name), QString::fromLatin1(t.name)).toStdString());
            // The other key first, so that each one shows.
            (t.tecla == Qt::Key_A ? seleccion.actDeseleccionar : seleccion.actSeleccionar)->trigger();
            desktop::click(c.campo);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == c.campo; }));
            desktop::type(c.tecleado);
            // Null for the plain edit and the number edit. It is used without a check where the
            // list is expected open, so a row with that flag set must name a lookup.
            auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(c.campo);
            if (c.lista) {
                ASSERT_TRUE(desktop::waitUntil([&] { return lookup->ListVisible(); }));
            }

            // With the list open the key has two effects to show: the ticks change, and the list
            // closes with its row taken and not dropped.
            desktop::press(t.tecla, Qt::ControlModifier);

            EXPECT_EQ(Marcas(), t.marcas);
            EXPECT_TRUE(seleccion.isVisible());
            if (lookup) {
                EXPECT_FALSE(lookup->ListVisible());
                EXPECT_FALSE(lookup->KeyValue().isEmptyOrNull()) << "the list's row is taken";
            }
        }
    }

    // The last round above was Ctrl+D, which leaves nothing ticked. All are ticked again so that
    // the accepted selection can be compared with the full number of candidates.
    desktop::press(Qt::Key_A, Qt::ControlModifier);
    desktop::press(Qt::Key_F10);

    EXPECT_TRUE(desktop::waitUntil([&] { return !seleccion.isVisible(); }));
    EXPECT_EQ(seleccion.result(), int(QDialog::Accepted));
    ASSERT_TRUE(dm->cmdSeleccionComprobantes->Active());
    EXPECT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), candidatos);
}

// Enter on a focused push button presses it, as Space does, checked by what
// the button did.
TEST_F(SelectionDialogKeysDesktop, EnterOnAFocusedButtonPressesIt)
{
    Abrir();
    {
        SCOPED_TRACE("Seleccionador de comprobantes");
        // The page with the field and the button has to be in front first: a widget on a hidden
        // page does not get the focus.
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
        desktop::click(window->txtNroComp);
        // The focus is set by code because a click on the button would already press it, and it
        // would not be Enter that opened the dialog.
        window->cxButton2->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->cxButton2; }));
        // Set up before the key, since Enter opens a modal dialog that needs an answer; Esc closes
        // it and its title is kept for the check.
        desktop::ModalAnswer dialogo(desktop::Key(Qt::Key_Escape));
        desktop::press(Qt::Key_Return);
        EXPECT_TRUE(desktop::waitUntil([&] { return dialogo.answered() > 0; }));
        desktop::sync();
        EXPECT_EQ(dialogo.titles(), QStringList{QStringLiteral("Selección de Comprobantes")});
    }
    {
        SCOPED_TRACE("Obtener comprobantes");
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        // Closed first, so that finding it open afterwards can be put down to Enter on the button.
        dm->cmdSeleccionComprobantesB->Close();
        seleccion.cxButton1->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.cxButton1; }));
        desktop::press(Qt::Key_Return);
        EXPECT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantesB->Active(); }));
        EXPECT_TRUE(seleccion.isVisible());
    }
}

// Tab to a push button and Space on it, both in one burst: the button the
// Tab reached is pressed, as when typed slowly (a press lost now and then
// shows only over several rounds).
TEST_F(SelectionDialogKeysDesktop, TabThenSpaceInOneBurstPressesTheButtonTheTabReached)
{
    // Two buttons, two bursts and five rounds make twenty presses. Each round puts the focus on
    // the control before the button, sends the burst, and asks both whether the button acted and
    // whether it is still down.
    Abrir();
    TfrmSeleccionComprobante seleccion(window.get(), dm.get());
    // Space alone, and Space rolled over into Shift (the clerk going on with a
    // capital letter), all in one burst behind the Tab.
    const struct
    {
        const char *name;
        std::function<void()> teclea;
    } rafagas[] = {
        {"Tab then Space", [] { desktop::pressAhead({desktop::Key(Qt::Key_Tab), desktop::Key(Qt::Key_Space)}); }},
        {"Tab then Space rolled over into Shift",
         [] {
             // True is a key going down and false a key coming up. Shift goes down while Space is
             // held, so the release of Space arrives with Shift pressed; the button has to take it
             // as the end of its press all the same.
             desktop::moveKeysAhead({{Qt::Key_Tab, true},
                                     {Qt::Key_Tab, false},
                                     {Qt::Key_Space, true},
                                     {Qt::Key_Shift, true},
                                     {Qt::Key_Space, false},
                                     {Qt::Key_Shift, false}});
         }},
    };
    // The entries are functions because they do work as well as name a widget. The one for the
    // control before the button also prepares the round, so it has to run before the keys are
    // sent.
    const struct
    {
        const char *name;
        std::function<QWidget *()> ventana;
        std::function<QWidget *()> antes; // the control the Tab leaves
        std::function<QWidget *()> boton;
        // Runs the keys and says whether the button acted.
        std::function<bool(const std::function<void()> &)> presiona;
    } casos[] = {
        {"Seleccionador de comprobantes", [&]() -> QWidget * { return window.get(); },
         [&]() -> QWidget * {
             // Brings the page to the front each round, so that the field and the button can take
             // the focus.
             window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
             return window->txtNroComp;
         },
         [&]() -> QWidget * { return window->cxButton2; },
         [&](const std::function<void()> &teclea) {
             desktop::ModalAnswer dialogo(desktop::Key(Qt::Key_Escape));
             teclea();
             // The result of the wait is not used: if no dialog comes within 3000 ms the list of
             // titles is empty and the comparison below gives false.
             desktop::waitUntil([&] { return dialogo.answered() > 0; }, 3000);
             desktop::sync();
             return dialogo.titles() == QStringList{QStringLiteral("Selección de Comprobantes")};
         }},
        {"Obtener comprobantes", [&]() -> QWidget * { return &seleccion; },
         [&]() -> QWidget * {
             // Closed again for each round, otherwise the query of the round before would count as
             // this round's press.
             dm->cmdSeleccionComprobantesB->Close();
             return seleccion.chkComprobantesProcesados;
         },
         [&]() -> QWidget * { return seleccion.cxButton1; },
         [&](const std::function<void()> &teclea) {
             teclea();
             return desktop::waitUntil([&] { return dm->cmdSeleccionComprobantesB->Active(); }, 3000);
         }},
    };
    for (const auto &c : casos) {
        QWidget *ventana = c.ventana();
        // The dialog is shown when its own row comes and not before, so that the main window can
        // have the focus for the first row.
        if (ventana == &seleccion) {
            ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        }
        for (const auto &r : rafagas) {
            for (int vez = 1; vez <= 5; ++vez) {
                SCOPED_TRACE(
                    QStringLiteral("%1, %2, round %3").arg(QString::fromLatin1(c.name), QString::fromLatin1(r.name)).arg(vez).toStdString());
                // In the first row a modal dialog was closed the round before; the window must
                // have the keyboard again before the next burst, or its keys would go elsewhere.
                ASSERT_TRUE(desktop::waitForInputFocus(ventana));
                QWidget *antes = c.antes();
                antes->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == antes; }));
                EXPECT_TRUE(c.presiona(r.teclea));
                EXPECT_FALSE(c.boton()->property("down").toBool()) << "the button stays drawn pressed";
            }
        }
    }
}

TEST_F(SelectionDialogKeysDesktop, EscClosingTheToListRaisesNoRangeMessageAgain)
{
    // First a real range message is raised and answered, then the same field is typed in again and
    // its list closed by Esc. Esc brings back the text that was already refused, and that must not
    // raise the message a second time.
    Abrir();
    TfrmSeleccionComprobante seleccion(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&seleccion));
    desktop::type(QStringLiteral("FAC"));
    desktop::press(Qt::Key_Tab);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.DBLookupDesdeNum; }));
    // The "from" number comes after the "to" number typed below, so the range is upside down as
    // soon as the second one is taken.
    desktop::type(QStringLiteral("z"));
    desktop::press(Qt::Key_Tab);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.DBLookupHastaNum; }));
    {
        desktop::ModalAnswer rango(desktop::Key(Qt::Key_Return));
        desktop::type(QStringLiteral("A"));
        desktop::press(Qt::Key_Tab);
        // The dialog is not modal in this test, so no modal widget at all means that the message
        // has gone.
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(rango.texts(), QStringList{QStringLiteral("Rango inválido")});
    }
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.DBLookupHastaNum; }));
    // The text the answered message left in the field, which Esc must bring back after the next
    // typing.
    const QString hasta = seleccion.DBLookupHastaNum->text();

    // Has no answers prepared, so a message that came up now would show in its counts. Both are
    // checked to be zero below.
    desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
    desktop::type(QStringLiteral("B"));
    ASSERT_TRUE(desktop::waitUntil([&] { return seleccion.DBLookupHastaNum->ListVisible(); }));
    desktop::press(Qt::Key_Escape);
    desktop::sync();

    EXPECT_FALSE(seleccion.DBLookupHastaNum->ListVisible());
    EXPECT_EQ(seleccion.DBLookupHastaNum->text(), hasta);
    EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString();
    EXPECT_EQ(ninguna.unexpected(), 0);
    EXPECT_TRUE(seleccion.isVisible());
}

// A key of the dialog pressed while the "to" list is open takes the list's
// row first; a row that inverts the range brings "Rango inválido", and once
// it is answered the key still acts: the query runs with the range as typed,
// the ticks change, the dialog accepts. Keys typed at once after the answer
// act after it.
TEST_F(SelectionDialogKeysDesktop, AKeyThatTakesTheToListIntoTheRangeMessageActsAfterTheAnswer)
{
    // Each row sets a starting state, types an inverted range with the "to" list left open, and
    // presses one key. That single key has to take the row, wait for the message to be answered
    // and then do its own work.
    Abrir();
    // Whether the query has been run before the key, and how its candidates are ticked. The single
    // tick keys start from the opposite of what they set, so their effect can be seen.
    enum class Antes { SinConsulta, Marcados, SinMarcar };
    enum class Despues { Consulto, TodosMarcados, NingunoMarcado, Acepto };
    const struct
    {
        const char *name;
        desktop::Key tecla;
        // In the two rows that use it the second key undoes the first. Ctrl+D and then Ctrl+A must
        // end with all ticked; acting in the other order would leave none, so the end state tells
        // the order.
        QList<desktop::Key> alMomento; // typed with no pause after the answer
        Antes antes;
        Despues despues;
    } casos[] = {
        {"Alt+O", desktop::Key(Qt::Key_O, Qt::AltModifier), {}, Antes::SinConsulta, Despues::Consulto},
        {"Ctrl+A", desktop::Key(Qt::Key_A, Qt::ControlModifier), {}, Antes::SinMarcar, Despues::TodosMarcados},
        {"Ctrl+D", desktop::Key(Qt::Key_D, Qt::ControlModifier), {}, Antes::Marcados, Despues::NingunoMarcado},
        {"F10", desktop::Key(Qt::Key_F10), {}, Antes::Marcados, Despues::Acepto},
        {"Ctrl+D, then Ctrl+A typed at once", desktop::Key(Qt::Key_D, Qt::ControlModifier),
         {desktop::Key(Qt::Key_A, Qt::ControlModifier)}, Antes::Marcados, Despues::TodosMarcados},
        {"Ctrl+A, then Ctrl+D typed at once", desktop::Key(Qt::Key_A, Qt::ControlModifier),
         {desktop::Key(Qt::Key_D, Qt::ControlModifier)}, Antes::SinMarcar, Despues::NingunoMarcado},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.name);
        // The F10 row needs this dataset open as proof of accepting. It belongs to the data module
        // and not to the dialog, so it is closed before each row.
        dm->cmdSeleccionComprobantes->Close();
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        ASSERT_TRUE(desktop::showAndActivate(&seleccion));
        int candidatos = 0;
        ASSERT_FALSE(dm->cmdSeleccionComprobantesB->Active());
        // The query is run before any range is typed, so the count covers the candidates without a
        // range. The number is kept for the checks after the key.
        if (c.antes != Antes::SinConsulta) {
            seleccion.cxButton1->click();
            ASSERT_TRUE(dm->cmdSeleccionComprobantesB->Active());
            candidatos = dm->cmdSeleccionComprobantesB->RecordCount();
            ASSERT_GT(candidatos, 1);
            (c.antes == Antes::Marcados ? seleccion.actSeleccionar : seleccion.actDeseleccionar)->trigger();
            // Running the query and ticking were done from code; the click puts the focus on the
            // type field, where the row without a query already starts.
            desktop::click(seleccion.DBLookupTipoComp);
        }
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.DBLookupTipoComp; }));
        desktop::type(QStringLiteral("FAC"));
        desktop::press(Qt::Key_Tab);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.DBLookupDesdeNum; }));
        desktop::type(QStringLiteral("B"));
        desktop::press(Qt::Key_Tab);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == seleccion.DBLookupHastaNum; }));
        desktop::type(QStringLiteral("A"));
        ASSERT_TRUE(desktop::waitUntil([&] { return seleccion.DBLookupHastaNum->ListVisible(); }));
        {
            // One answer made of several keys: Return for the message, then the row's extra keys
            // right behind it. With no extra keys it is Return alone.
            desktop::ModalAnswer rango(
                QList<desktop::ModalAnswer::Answer>{desktop::ModalAnswer::Answer{desktop::Key(Qt::Key_Return)} + c.alMomento});
            rango.atOnce = true;

            desktop::press(c.tecla);
            ASSERT_TRUE(desktop::waitUntil([&] { return rango.answered() == 1; }));
            desktop::sync();
            // A key may act after its message has closed, so the checks below poll for the result
            // where it depends on that and don't expect it at once.
            ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_EQ(rango.texts(), QStringList{QStringLiteral("Rango inválido")});
        }
        // The message does not correct the range: both numbers stay as the lists completed them,
        // "B" to the first and "A" to the second.
        EXPECT_EQ(seleccion.DBLookupDesdeNum->text(), QStringLiteral("B000100000045"));
        EXPECT_EQ(seleccion.DBLookupHastaNum->text(), QStringLiteral("A000100000101"));
        switch (c.despues) {
        case Despues::Consulto:
            // The range as typed: no document lies in it.
            EXPECT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantesB->Active(); }));
            EXPECT_EQ(dm->cmdSeleccionComprobantesB->RecordCount(), 0);
            break;
        case Despues::TodosMarcados:
            EXPECT_TRUE(desktop::waitUntil([&] { return Marcas() == std::pair{candidatos, 0}; }));
            break;
        case Despues::NingunoMarcado:
            EXPECT_TRUE(desktop::waitUntil([&] { return Marcas() == std::pair{0, candidatos}; }));
            break;
        case Despues::Acepto:
            EXPECT_TRUE(desktop::waitUntil([&] { return !seleccion.isVisible(); }));
            EXPECT_EQ(seleccion.result(), int(QDialog::Accepted));
            ASSERT_TRUE(dm->cmdSeleccionComprobantes->Active());
            // Accepting carries the ticks made before the range was typed; the new range is not
            // queried again, so the count is still that of the first query.
            EXPECT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), candidatos);
            break;
        }
        desktop::sync();
        // Whatever the key was, it did not act twice, and nothing was left waiting.
        EXPECT_EQ(seleccion.isVisible(), c.despues != Despues::Acepto);
        // The rows that don't accept leave the dialog up. It is closed here so that the next row
        // starts without it.
        if (seleccion.isVisible())
            seleccion.reject();
    }
}

// "Rango inválido" answered and, with no pause, letters into the "to" number
// the dialog puts the focus back on, Tab, digits into the date after it:
// every key lands as when typed one at a time after the answer. The dialog
// is modal, as the main window opens it.
class RangeMessageBurstDesktop : public SelectionDialogKeysDesktop
{
protected:
    static bool Mostrar(TfrmSeleccionComprobante &d)
    {
        // Set before showing, since a change of modality on a visible window does not take effect
        // until it is hidden and shown again.
        d.setWindowModality(Qt::ApplicationModal);
        return desktop::showAndActivate(&d);
    }

    // The range inverted by the "to" number's list, taken by Tab: the message comes up.
    static void Invertido(TfrmSeleccionComprobante &d, const QString &desde = QStringLiteral("B"))
    {
        // Needs a dialog just opened, with the focus on its type field. It stops with the list
        // open and the range not yet checked; the caller's Tab takes the row and brings the
        // message. A failed ASSERT returns from here but not from the calling test.
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == d.DBLookupTipoComp; }));
        desktop::type(QStringLiteral("FAC"));
        desktop::press(Qt::Key_Tab);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == d.DBLookupDesdeNum; }));
        desktop::type(desde);
        desktop::press(Qt::Key_Tab);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == d.DBLookupHastaNum; }));
        desktop::type(QStringLiteral("A"));
        ASSERT_TRUE(desktop::waitUntil([&] { return d.DBLookupHastaNum->ListVisible(); }));
    }

    // Puts the whole outcome in one string, so that a single comparison covers fields, focus and
    // windows, and a failure shows all of them together.
    static QString Estado(TfrmSeleccionComprobante &d)
    {
        QWidget *focus = desktop::focused();
        QWidget *modal = QApplication::activeModalWidget();
        // The dialog is itself modal in these tests. It is not counted, so a window named as left
        // up is one that opened over it.
        if (modal == &d)
            modal = nullptr;
        return QStringLiteral("from \"%1\", to \"%2\", date \"%3\", focus on %4, %5")
            .arg(d.DBLookupDesdeNum->text(), d.DBLookupHastaNum->text(), d.dtDesdeFecha->displayText(),
                 focus ? focus->objectName() : QStringLiteral("nothing"),
                 modal ? QStringLiteral("\"%1\" left up").arg(modal->windowTitle()) : QStringLiteral("no window left up"));
    }
};

// The keys are first typed slowly, to show that the expected strings are what unhurried typing
// gives. Then the same keys are sent right behind the answer, five kinds of row for ten rounds
// each, and must reach the same strings.
TEST_F(RangeMessageBurstDesktop, KeysTypedAtOnceAfterTheAnswerLandWhereTheDialogPutsTheFocus)
{
    Abrir();
    // B goes into the "to" number and makes it equal to the "from" number, so the range is valid
    // and Tab moves on to the date. There 0, 1, 1, 2 fill the day and the month: "01/12/" with the
    // year blank.
    const QList<desktop::Key> rafaga{desktop::Key(Qt::Key_B), desktop::Key(Qt::Key_Tab), desktop::Key(Qt::Key_0),
                                     desktop::Key(Qt::Key_1), desktop::Key(Qt::Key_1), desktop::Key(Qt::Key_2)};
    const QString esperado = QStringLiteral(
        "from \"B000100000045\", to \"B000100000045\", date \"01/12/    \", focus on dtDesdeFecha, no window left up");
    // From "T": the "to" number B is still below it, Tab brings the message
    // again, and the date's digits typed before its answer go to the message,
    // which takes no digit.
    const QString segundaNegativa = QStringLiteral(
        "from \"T000100000009\", to \"B000100000045\", date \"  /  /    \", focus on DBLookupHastaNum, "
        "no window left up");
    const struct
    {
        const char *name;
        desktop::Key respuesta;
        bool enUnaRafaga; // the answer and the keys reach the server before the program read the answer
        QString desde = QStringLiteral("B");
        // Answers the message the keys bring up again, as soon as it has the focus.
        QList<desktop::Key> segunda = {};
        // Left empty it means the common expected string above; the row with a second refusal
        // brings its own.
        QString esperado = {};
    } casos[] = {
        {"Enter, the keys right behind", desktop::Key(Qt::Key_Return), false},
        {"Enter, in one burst", desktop::Key(Qt::Key_Return), true},
        {"Esc, the keys right behind", desktop::Key(Qt::Key_Escape), false},
        {"Esc, in one burst", desktop::Key(Qt::Key_Escape), true},
        {"a second refusal with keys typed before its answer", desktop::Key(Qt::Key_Return), false,
         QStringLiteral("T"), {desktop::Key(Qt::Key_Return)}, segundaNegativa},
    };
    const struct
    {
        const char *name;
        QString desde;
        QString esperado;
        int mensajes;
    } despacio[] = {{"typed one at a time", QStringLiteral("B"), esperado, 1},
                    {"typed one at a time, a second refusal", QStringLiteral("T"), segundaNegativa, 2}};
    for (const auto &d : despacio) {
        SCOPED_TRACE(d.name);
        TfrmSeleccionComprobante seleccion(window.get(), dm.get());
        ASSERT_TRUE(Mostrar(seleccion));
        Invertido(seleccion, d.desde);
        // The keys a second message gets, typed into it one by one, then its answer.
        desktop::ModalAnswer::Answer enLaSegunda = rafaga.mid(2);
        enLaSegunda << desktop::Key(Qt::Key_Return);
        desktop::ModalAnswer rango(QList<desktop::ModalAnswer::Answer>{{desktop::Key(Qt::Key_Return)}, enLaSegunda});
        desktop::press(Qt::Key_Tab);
        ASSERT_TRUE(desktop::waitUntil([&] { return rango.answered() == 1; }));
        desktop::sync();
        // With a modal dialog the message is gone when the dialog is the active modal widget
        // again, not when there is none.
        ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == &seleccion; }));
        ASSERT_TRUE(desktop::waitForInputFocus(&seleccion));
        for (const desktop::Key &k : rafaga) {
            // From "T" the Tab brings a second message, which gets the digits and its answer from
            // the list above. The loop then stops, or the digits would be typed a second time into
            // the dialog. From "B" the count stays at 1 and all six keys are sent.
            if (rango.answered() == 2)
                break;
            desktop::press(k);
        }
        desktop::sync();
        EXPECT_EQ(Estado(seleccion), d.esperado);
        EXPECT_EQ(rango.texts(), QStringList(d.mensajes, QStringLiteral("Rango inválido")));
        seleccion.DBLookupDesdeNum->SetKeyValue(platform::db::DbValue::null());
    }
    for (const auto &c : casos) {
        for (int vez = 1; vez <= 10; ++vez) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(vez));
            TfrmSeleccionComprobante seleccion(window.get(), dm.get());
            ASSERT_TRUE(Mostrar(seleccion));
            Invertido(seleccion, c.desde);
            {
                // The answer and the six keys are joined into one entry of seven keys, so they all
                // belong to the first message. A second entry is added just for the row that
                // expects another message.
                QList<desktop::ModalAnswer::Answer> respuestas{QList{c.respuesta} + rafaga};
                if (!c.segunda.isEmpty())
                    respuestas << c.segunda;
                desktop::ModalAnswer rango(respuestas);
                // The two ways of sending exclude each other: either the keys follow right behind
                // the answer, or answer and keys go out together.
                rango.atOnce = !c.enUnaRafaga;
                rango.inOneBurst = c.enUnaRafaga;
                desktop::press(Qt::Key_Tab);
                ASSERT_TRUE(desktop::waitUntil([&] { return rango.answered() == respuestas.size(); }));
                desktop::sync();
                EXPECT_EQ(rango.texts(), QStringList(respuestas.size(), QStringLiteral("Rango inválido")));
                EXPECT_EQ(rango.unexpected(), 0);
            }
            const QString &quiero = c.esperado.isEmpty() ? esperado : c.esperado;
            // Keys may still be on their way when the message has been answered, so the state is
            // polled for up to 5000 ms. On failure the state at that moment is printed.
            EXPECT_TRUE(desktop::waitUntil([&] { return Estado(seleccion) == quiero; }, 5000))
                << Estado(seleccion).toStdString();
            // A message left up by a failed round would block the next one, so it is closed. The
            // dialog is modal too and must be left out of this.
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != &seleccion)
                modal->close();
            // No range is left to check while the dialog goes.
            seleccion.DBLookupDesdeNum->SetKeyValue(platform::db::DbValue::null());
        }
    }
}

// As the dialog opens its type holds blanks and no key: the clerk sees it
// empty, and it is empty. Backspace, wherever the caret is in the blanks,
// takes nothing back and opens no list; leaving takes no type, says nothing
// and leaves the number lists off, also once Ctrl+Z took the typing back to
// the blanks; a type typed or pasted over the blanks is taken. A refusal
// would come up in the program's message box.
class SelectionDialogTypeAsOpenedDesktop : public MainWindowDesktopErrorsFixture
{
};

// Four places for the caret and eleven ways of typing or pasting make 44 dialogs. A row types its
// text, pastes if it has something to paste, then presses its keys, and in the end either a type
// is taken and the number lists are on, or none is and they are off.
TEST_F(SelectionDialogTypeAsOpenedDesktop, IsAnEmptyLookup)
{
    Abrir();
    const struct
    {
        const char *name;
        std::function<void(TfrmSeleccionComprobante &)> poner; // the caret
    } entradas[] = {
        {"the blanks selected as opened", [](TfrmSeleccionComprobante &) {}},
        {"caret at the start", [](TfrmSeleccionComprobante &) { desktop::press(Qt::Key_Home); }},
        {"caret at the end", [](TfrmSeleccionComprobante &) { desktop::press(Qt::Key_End); }},
        {"a click between the blanks",
         [](TfrmSeleccionComprobante &d) {
             TDBLookupComboBoxMv *tipo = d.DBLookupTipoComp;
             // A click in the selection keeps the caret at the end (it may
             // begin a drag): the blanks are let go first.
             desktop::press(Qt::Key_End);
             // The first point that puts the caret after the first blank.
             int x = 0;
             // Asks the edit which position each point stands for, so the test does not depend on
             // the font. The width bounds the search in case no point gives position 1.
             while (x < tipo->width() && tipo->cursorPositionAt(QPoint(x, tipo->height() / 2)) < 1)
                 ++x;
             desktop::click(tipo, QPoint(x + 1, tipo->height() / 2));
             // End left the caret at 3, behind the three blanks, so a lower value shows that the
             // click has been handled. Between the blanks means 1 or 2; 0 would repeat the row
             // with the caret at the start.
             ASSERT_TRUE(desktop::waitUntil([tipo] { return tipo->cursorPosition() < 3; }));
             ASSERT_GT(tipo->cursorPosition(), 0);
             ASSERT_LT(tipo->cursorPosition(), 3);
         }},
    };
    // "FAC" pasted from the clipboard.
    const auto porTeclas = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // Key and modifiers are captured by value because the returned function is called long
        // after these parameters are gone.
        return [key, modifiers](TDBLookupComboBoxMv *) { desktop::press(key, modifiers); };
    };
    const auto porElMenu = [](TDBLookupComboBoxMv *tipo) {
        desktop::click(tipo, QPoint(tipo->width() / 3, tipo->height() / 2), Qt::RightButton);
        QMenu *menu = nullptr;
        ASSERT_TRUE(desktop::waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }));
        QAction *pegar = nullptr;
        for (QAction *a : menu->actions()) {
            // The ampersand that marks the shortcut letter may stand anywhere in the caption, so
            // it is removed before comparing. The beginning is enough to match, in Spanish or in
            // English, whatever follows the word.
            const QString caption = a->text().remove(u'&');
            if (caption.startsWith(QStringLiteral("Pegar")) || caption.startsWith(QStringLiteral("Paste")))
                pegar = a;
        }
        ASSERT_NE(pegar, nullptr);
        ASSERT_TRUE(pegar->isEnabled());
        // The action's rectangle is in the menu's own coordinates, the same ones the click on the
        // menu takes.
        desktop::click(menu, menu->actionGeometry(pegar).center());
    };
    const struct
    {
        const char *name;
        QList<desktop::Key> teclas;
        QString escrito = {};
        // Empty means that no type may be taken; it also decides below which field should have the
        // focus and whether the number lists are on.
        QString tipo = {}; // the type taken
        std::function<void(TDBLookupComboBoxMv *)> pegar = {};
    } casos[] = {
        {"Backspace", {desktop::Key(Qt::Key_Backspace)}},
        {"Backspace, Tab", {desktop::Key(Qt::Key_Backspace), desktop::Key(Qt::Key_Tab)}},
        {"Backspace twice, Tab",
         {desktop::Key(Qt::Key_Backspace), desktop::Key(Qt::Key_Backspace), desktop::Key(Qt::Key_Tab)}},
        {"FAC, Tab", {desktop::Key(Qt::Key_Tab)}, QStringLiteral("FAC"), QStringLiteral("FAC")},
        {"F, Ctrl+Z, Tab", {desktop::Key(Qt::Key_Z, Qt::ControlModifier), desktop::Key(Qt::Key_Tab)}, QStringLiteral("F")},
        {"FAC pasted by Ctrl+V, Tab", {desktop::Key(Qt::Key_Tab)}, {}, QStringLiteral("FAC"),
         porTeclas(Qt::Key_V, Qt::ControlModifier)},
        {"FAC pasted by Ctrl+V, Ctrl+Z, Tab",
         {desktop::Key(Qt::Key_Z, Qt::ControlModifier), desktop::Key(Qt::Key_Tab)},
         {},
         {},
         porTeclas(Qt::Key_V, Qt::ControlModifier)},
        {"FAC pasted by Ctrl+V, Ctrl+Z, F, Ctrl+Z, Tab",
         {desktop::Key(Qt::Key_Z, Qt::ControlModifier), desktop::Key(Qt::Key_F),
          desktop::Key(Qt::Key_Z, Qt::ControlModifier), desktop::Key(Qt::Key_Tab)},
         {},
         {},
         porTeclas(Qt::Key_V, Qt::ControlModifier)},
        {"FAC pasted by Shift+Insert, Tab", {desktop::Key(Qt::Key_Tab)}, {}, QStringLiteral("FAC"),
         porTeclas(Qt::Key_Insert, Qt::ShiftModifier)},
        {"FAC pasted from the menu, Tab", {desktop::Key(Qt::Key_Tab)}, {}, QStringLiteral("FAC"), porElMenu},
        {"FAC pasted by the middle button, Tab", {desktop::Key(Qt::Key_Tab)}, {}, QStringLiteral("FAC"),
         [](TDBLookupComboBoxMv *tipo) {
             // On X11 the middle button pastes the primary selection and not the clipboard, so the
             // text has to be put there as well.
             QGuiApplication::clipboard()->setText(QStringLiteral("FAC"), QClipboard::Selection);
             desktop::click(tipo, QPoint(tipo->width() / 3, tipo->height() / 2), Qt::MiddleButton);
         }},
    };
    for (const auto &e : entradas) {
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(e.name) + ", " + c.name);
            TfrmSeleccionComprobante seleccion(window.get(), dm.get());
            ASSERT_TRUE(desktop::showAndActivate(&seleccion));
            TDBLookupComboBoxMv *tipo = seleccion.DBLookupTipoComp;
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == tipo; }));
            // The rows depend on exactly three blanks: the caret positions tried above are counted
            // from them.
            ASSERT_EQ(tipo->text(), QStringLiteral("   "));
            e.poner(seleccion);
            desktop::ModalAnswer ninguna(QList<desktop::ModalAnswer::Answer>{});
            desktop::type(c.escrito);
            if (c.pegar) {
                QGuiApplication::clipboard()->setText(QStringLiteral("FAC"));
                c.pegar(tipo);
                // The text must be "FAC" with no blank left around it, even when the caret stood
                // between the blanks. It is waited for because the paste may arrive after the
                // click or key.
                EXPECT_TRUE(desktop::waitUntil([&] { return tipo->text() == QStringLiteral("FAC"); }))
                    << '"' << tipo->text().toStdString() << '"';
            }
            for (const desktop::Key &k : c.teclas)
                desktop::press(k);
            desktop::sync();

            EXPECT_EQ(ninguna.answered(), 0) << ninguna.texts().join(u'|').toStdString();
            EXPECT_EQ(ninguna.unexpected(), 0);
            EXPECT_FALSE(tipo->ListVisible());
            // Without a type the field may still show its blanks, which count as empty; trimming
            // lets both forms match the empty text.
            EXPECT_EQ(tipo->text().trimmed(), c.tipo);
            EXPECT_EQ(tipo->KeyValue().toString(), c.tipo);
            // Looks at the last key, so a row must have at least one. Where it is Tab the focus
            // should have moved on; the row with Backspace alone must stay in the field.
            const bool tab = c.teclas.last().key == Qt::Key_Tab;
            if (c.tipo.isEmpty()) {
                // With no type the number lists are disabled and Tab passes over them to the date.
                // With "FAC" taken they are enabled, and the "from" number is the next stop.
                EXPECT_EQ(desktop::focused(), tab ? static_cast<QWidget *>(seleccion.dtDesdeFecha) : tipo);
                EXPECT_FALSE(seleccion.DBLookupDesdeNum->isEnabled());
                EXPECT_FALSE(seleccion.DBLookupHastaNum->isEnabled());
            } else {
                EXPECT_EQ(desktop::focused(), seleccion.DBLookupDesdeNum);
                EXPECT_TRUE(seleccion.DBLookupDesdeNum->isEnabled());
                EXPECT_TRUE(seleccion.DBLookupHastaNum->isEnabled());
            }
            seleccion.reject();
        }
    }
}

} // namespace
