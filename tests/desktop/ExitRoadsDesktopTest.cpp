// What the clerk types is what is sent, on a real desktop: every checked
// field of the main window, left by every road (keys, clicks, page switches,
// actions, another window, closing), keeps a valid typed value where the
// sending reads it, and refuses a wrong one with exactly one message and the
// focus back on it with the text as typed. Esc undoes typing, never empties.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/MenuBarSteps.h"

#include "app/UInitApplication.h"
#include "cot/UFrmConfiguracion.h"
#include "cot/ufrmSeleccionComprobante.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"
#include "platform/ui/ApplicationShell.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

namespace {

// Only a reference to a row is needed in the signature of LeaveEveryWay, so this declaration is
// enough here; the full struct comes further down, before the tables that fill it.
struct Field;

// The fixture adds three things to the window and data module it inherits: a prepared starting
// state, the loop that runs the field table against the road table, and small readers of the grid
// and tool bars. The road tables take this class as an argument so that a road can use those
// readers.
class ExitRoadsDesktop : public MainWindowDesktopErrorsFixture
{
public:
    // Call this before LeaveEveryWay. The F10 road needs a document in the grid and a valid plant
    // and door, otherwise the sending would stop on those and say nothing about the field under
    // test.
    void Preparar();
    // The predicate picks the rows of MainWindowFields to run, so several tests can share one
    // table without repeating a row. It gets the whole row, though the predicates in use look at
    // its name alone.
    void LeaveEveryWay(const std::function<bool(const Field &)> &wanted);

    // One document in the grid, so that the sending (F10) acts.
    void CargarDocumento()
    {
        // This helper types the document through the window, and it can fail with a fatal
        // assertion.
        TeclearUnaFactura();
        // A fatal assertion leaves only the function it stands in, so the failure has to be asked
        // for here. Without this return the page would be switched and the caller would go on as
        // if a document had been loaded.
        if (HasFatalFailure())
            return;
        // The tests that follow start from the first page, whichever page the typing of the
        // document ended on.
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
    }

    // The documents the selection dialog listed, as "type number", sorted.
    QStringList Listados() const
    {
        // The result is a copy, so two searches can be compared after the first one's dataset has
        // been closed. Call it with the dataset active; it moves the cursor and leaves it past the
        // last row.
        QStringList l;
        platform::db::TDataSet *b = dm->cmdSeleccionComprobantesB;
        // First is needed on each call, because an earlier walk left the cursor at the end and a
        // second reading would otherwise give an empty list.
        for (b->First(); !b->Eof(); b->Next())
            l << b->FieldByName(u"T_Comp")->AsString() + u' ' + b->FieldByName(u"N_Comp")->AsString();
        // Sorting makes the comparison depend on which documents were listed and not on the order
        // the query gave them in.
        l.sort();
        return l;
    }

    // Searches all the tool bars of the window for the button that stands for the action. A bar
    // without the action gives a null widget, which the cast lets through as null, and a hidden
    // button is passed over because a real click could not reach it.
    QToolButton *BotonDeBarra(QAction *accion) const
    {
        // The variable in the if statement is tested after the semicolon, so isVisible is not
        // called on a null button.
        for (QToolBar *bar : window->findChildren<QToolBar *>())
            if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(accion)); b && b->isVisible())
                return b;
        // No visible button was found; the road that calls this asserts on the null before
        // clicking.
        return nullptr;
    }
};

// What one road out left: a wrong value refused with one message and the
// focus back on the field with the text as typed (true), or a right one kept
// without that message, the focus moved on where the road moves it (false).
bool Refused(const desktop::ModalAnswer &answer, QLineEdit *field, bool valid, const QString &message,
             const QString &typed, bool moves)
{
    // The return value follows valid alone. A failed expectation is recorded but does not change
    // it, so the caller takes the branch that fits the value it typed, even when the field behaved
    // otherwise.
    if (!valid) {
        // Comparing whole lists checks the wording and the number at once: no message gives an
        // empty list and a repeated one gives two entries, and both fail.
        EXPECT_EQ(answer.texts(), QStringList{message});
        // The focus may come back only after the message has closed and pending events have run,
        // so it is waited for. On failure the name of the widget that has the focus is printed, or
        // "nothing" when there is none.
        EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }))
            << (desktop::focused() ? desktop::focused()->objectName().toStdString() : "nothing");
        // typed was read from the field before the road was taken, so this also catches a field
        // that cleared, completed or reformatted the wrong text while refusing it.
        EXPECT_EQ(field->text(), typed);
        return true;
    }
    // Fields without a check have an empty message in their row, so there is nothing to look for.
    if (!message.isEmpty()) {
        // Other windows are allowed here, which is why the list is searched and not compared: the
        // sending's outcome, a dialog or the closing question may rightly open after a valid
        // value.
        EXPECT_FALSE(answer.texts().contains(message)) << answer.texts().join(u'|').toStdString();
    }
    // Roads such as F10 or the tool bar act without sending the focus elsewhere, so their rows
    // carry moves as false and where the focus ends is not judged.
    if (moves) {
        EXPECT_NE(desktop::focused(), field);
    }
    // False tells the caller to go on and compare the value that was kept; after a refusal there
    // is no such value to compare.
    return false;
}

// Another window takes the focus by a click in it; the window comes back and
// Tab leaves the field.
void OtraVentanaYVolver(QWidget *ventana)
{
    // The second window is a local of this function. It lives through the whole trip, Tab
    // included, and is destroyed on return, so the next road finds the window under test without a
    // rival.
    QWidget otra;
    otra.setWindowTitle(QStringLiteral("Otra"));
    auto *texto = new QLineEdit(&otra);
    otra.resize(200, 60);
    // An ASSERT returns from this helper only. The caller goes on, and its own waits for the focus
    // and for modal windows then judge the state that was left.
    ASSERT_TRUE(desktop::showAndActivate(&otra));
    desktop::click(texto);
    // Coming back must give the focus to the field it was in, since the Tab below is meant to
    // leave that field and not some other one.
    ASSERT_TRUE(desktop::showAndActivate(ventana));
    desktop::sync();
    // Changing windows and back is no exit in itself; this Tab is the step that leaves the field,
    // so a check that runs on both occasions would show up as two messages.
    desktop::press(Qt::Key_Tab);
}

// A menu of the window opened by its Alt+letter, then closed by a click on
// another field.
void OpenAMenuThenClick(Qt::Key letter, QWidget *other)
{
    // The letter must belong to a menu of the window under test: the main window's roads pass L
    // and the selection dialog's pass A.
    desktop::press(letter, Qt::AltModifier);
    // The click must not come before the menu is really open, otherwise this road would be the
    // same as a plain click on another field.
    ASSERT_TRUE(desktop::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    desktop::click(other);
}

// One row of the main window's table. The same control may appear in several rows with different
// wrong values, as the hour does with 2599 and with a lone 1. Members with defaults may be left
// out of a row.
struct Field
{
    // The name is more than a label for the trace: InTheDeparture and InTheAddress sort the rows
    // into tests by it, so renaming a row can move it to another test.
    const char *name;
    // A function of the window and not a pointer, because the table is built without a window at
    // hand. It returns the common base class so that plain, masked, date and number edits go
    // through one loop.
    std::function<QLineEdit *(TfrmMain *)> control;
    // Typed as keys and without separators where the field has a mask: 15122026 becomes 15/12/2026
    // in the date field.
    QString valid;                              // typed, a valid changed value
    // Read from the data module and not from the control, so a value that shows on the page but
    // was not passed on fails.
    std::function<QString(TdmGenCOT *)> sent;   // what the sending reads
    QString sentValue;                          // ... for the valid value
    QString invalid;                            // typed, a value the field refuses (none: no check)
    QString message;                            // its one message
    // Typed on every other road instead, where the field keeps its text
    // between roads: the value it had on entry is never the one typed.
    QString valid2 = {};
    // The counterpart of valid2. Both are filled or both left empty: when valid2 is empty the loop
    // uses valid and sentValue on each road.
    QString sentValue2 = {};
};

// One way out of a field, described by the action and by what may be expected afterwards. The
// tables of roads are used for plain fields, grid cells, lookups and open lists alike, so a road
// must not count on a particular kind of control.
struct Road
{
    // Goes into the trace of each round. The loops tell the roads apart by their position in the
    // vector and not by this text.
    const char *name;
    // Leaves the field; other is another field of the same page.
    std::function<void(ExitRoadsDesktop &, TfrmMain *, QWidget *other)> leave;
    // When set, the loop over the fields does not pass the page's data on itself. Doing so would
    // hide a sending that had skipped reading the value.
    bool sends = false;   // the road is the sending itself: it reads the value on its own
    // False means only that the focus is not checked after a valid value. It does not demand that
    // the focus stay in the field.
    bool moves = true;    // a valid value leaves the field (the focus goes elsewhere)
    // The answers to what opens after a valid value (the rest, and every
    // window after a wrong value, is closed with Esc).
    QList<desktop::ModalAnswer::Answer> answers = {};
};

// Every road out of a field of the main window.
std::vector<Road> MainWindowRoads()
{
    // The roads outlive this function inside the returned vector, so this helper is later captured
    // by value and receives the window on each call.
    const auto tabla = [](TfrmMain *w) { return w->cxPageControl1->tabBar(); };
    // Callers use the position of a road, odd or even, to choose between two values to type. A new
    // row shifts which value the later roads use but keeps the alternation, so two neighbouring
    // roads still type different ones.
    return {
        {"Tab", [](ExitRoadsDesktop &, TfrmMain *, QWidget *) { desktop::press(Qt::Key_Tab); }},
        {"Shift+Tab", [](ExitRoadsDesktop &, TfrmMain *, QWidget *) { desktop::press(Qt::Key_Tab, Qt::ShiftModifier); }},
        {"Enter", [](ExitRoadsDesktop &, TfrmMain *, QWidget *) { desktop::press(Qt::Key_Return); }},
        {"click on another field", [](ExitRoadsDesktop &, TfrmMain *, QWidget *other) { desktop::click(other); }},
        {"Ctrl+Tab", [](ExitRoadsDesktop &, TfrmMain *, QWidget *) { desktop::press(Qt::Key_Tab, Qt::ControlModifier); }},
        {"click on another page's tab",
         [tabla](ExitRoadsDesktop &, TfrmMain *w, QWidget *) {
             // Goes to page 1, or to page 0 when page 1 is the current one, so the target differs
             // from the current page whichever that is: from 0 to 1, from 1 to 0, from 2 to 1.
             const int otra = w->cxPageControl1->currentIndex() == 1 ? 0 : 1;
             // A tab has no widget of its own, so the click is aimed at the middle of its
             // rectangle inside the tab bar.
             desktop::click(tabla(w), tabla(w)->tabRect(otra).center());
         }},
        // Opening the menu leaves nothing; the click that closes it does.
        {"a menu opened by its Alt+letter, then a click on another field",
         [](ExitRoadsDesktop &, TfrmMain *, QWidget *other) { OpenAMenuThenClick(Qt::Key_L, other); }},
        {"F10", [](ExitRoadsDesktop &, TfrmMain *, QWidget *) { desktop::press(Qt::Key_F10); }, true, false},
        {"Alt+letter action", [](ExitRoadsDesktop &, TfrmMain *, QWidget *) { desktop::press(Qt::Key_C, Qt::AltModifier); },
         false, false},
        {"tool-bar button",
         [](ExitRoadsDesktop &t, TfrmMain *w, QWidget *) {
             // Looked up when the road is taken, as the button has to be visible at that moment.
             QToolButton *b = t.BotonDeBarra(w->ActConfigConsulta);
             ASSERT_NE(b, nullptr);
             desktop::click(b);
         },
         false, false},
        {"another window and back, then Tab", [](ExitRoadsDesktop &, TfrmMain *w, QWidget *) { OtraVentanaYVolver(w); }},
        // "No" to the closing question: the window stays, the value with it.
        {"closing the window", [](ExitRoadsDesktop &, TfrmMain *w, QWidget *) { w->close(); }, false, false,
         {{desktop::Key(Qt::Key_N, Qt::AltModifier)}}},
    };
}

// The same idea as Road, for the selection dialog. It needs no sending flag, since the search is
// read back from the dialog's own controls, and no answers, since no question is expected from the
// dialog.
struct DialogRoad
{
    // Used in the trace, as in Road.
    const char *name;
    // The function gets the dialog of the current round, because the tests build a new one for
    // each combination.
    std::function<void(TfrmSeleccionComprobante *, QWidget *other)> leave;
    // False for the roads that act or close the dialog, where the place of the focus afterwards
    // tells nothing about the field.
    bool moves = true;
};

// Every road out of a field of the selection dialog.
std::vector<DialogRoad> SelectionDialogRoads()
{
    // Tab must stay the first row. The test of the dialog's lookups runs most of them by this one
    // road and finds it with roads.front().
    return {
        {"Tab", [](TfrmSeleccionComprobante *, QWidget *) { desktop::press(Qt::Key_Tab); }},
        {"Shift+Tab", [](TfrmSeleccionComprobante *, QWidget *) { desktop::press(Qt::Key_Tab, Qt::ShiftModifier); }},
        {"Enter", [](TfrmSeleccionComprobante *, QWidget *) { desktop::press(Qt::Key_Return); }},
        {"click on another field", [](TfrmSeleccionComprobante *, QWidget *other) { desktop::click(other); }},
        {"click on the search button", [](TfrmSeleccionComprobante *d, QWidget *) { desktop::click(d->cxButton1); }},
        {"Alt+letter action", [](TfrmSeleccionComprobante *, QWidget *) { desktop::press(Qt::Key_O, Qt::AltModifier); },
         false},
        {"tool-bar button",
         [](TfrmSeleccionComprobante *d, QWidget *) {
             // Here the bar is known, so the button is taken from it directly. This action closes
             // the dialog, which makes the road a closing one as well.
             auto *b = qobject_cast<QToolButton *>(d->dxBarManager1Bar1->widgetForAction(d->actSalir));
             ASSERT_NE(b, nullptr);
             // A click on a tool button need not take the focus from the field first, which is why
             // this road is tested apart from the click on another field.
             desktop::click(b);
         },
         false},
        {"another window and back, then Tab", [](TfrmSeleccionComprobante *d, QWidget *) { OtraVentanaYVolver(d); }},
        {"closing the dialog", [](TfrmSeleccionComprobante *d, QWidget *) { d->close(); }, false},
        {"a menu opened by its Alt+letter, then a click on another field",
         [](TfrmSeleccionComprobante *, QWidget *other) { OpenAMenuThenClick(Qt::Key_A, other); }},
        // Opening the menu leaves nothing; its item does.
        {"a menu's item (Archivo, Salir)",
         [](TfrmSeleccionComprobante *, QWidget *) {
             // The menu is opened by its letter and the wait below makes sure the S reaches the
             // menu. Sent too early, it would be typed into the field.
             desktop::press(Qt::Key_A, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
             // Runs the item that closes the dialog, so a wrong value has to be refused by the
             // closing itself; the callers check that the dialog is still there then.
             desktop::press(Qt::Key_S);
         },
         false},
    };
}

// Every checked field of the main window's first page.
std::vector<Field> MainWindowFields()
{
// Rows with an empty invalid text have no check of their own and run once per road; the others run
// twice. The masked and numeric fields carry a second valid value because the loop does not clear
// them between roads. The date 31022026 fills the mask completely and fails because no such day
// exists, while the hour fails once by range and once for being incomplete.
return {
    {"Fecha Salida", [](TfrmMain *w) -> QLineEdit * { return w->txtFechaSalida; }, QStringLiteral("15122026"),
     [](TdmGenCOT *d) { return d->Fecha_Salida.date().toString(QStringLiteral("dd/MM/yyyy")); },
     QStringLiteral("15/12/2026"), QStringLiteral("31022026"),
     QStringLiteral("La fecha 31/02/2026 ingresada es inválida. Use la forma dd/mm/aaaa."), QStringLiteral("16122026"),
     QStringLiteral("16/12/2026")},
    {"Hora Salida", [](TfrmMain *w) -> QLineEdit * { return w->txtHoraSalida; }, QStringLiteral("1045"),
     [](TdmGenCOT *d) { return d->Hora_Salida(); }, QStringLiteral("10:45"), QStringLiteral("2599"),
     QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."), QStringLiteral("1150"), QStringLiteral("11:50")},
    {"Hora Salida incomplete", [](TfrmMain *w) -> QLineEdit * { return w->txtHoraSalida; }, QStringLiteral("0730"),
     [](TdmGenCOT *d) { return d->Hora_Salida(); }, QStringLiteral("07:30"), QStringLiteral("1"),
     QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."), QStringLiteral("0815"), QStringLiteral("08:15")},
    {"Razón Social", [](TfrmMain *w) { return w->txtRazonSocial; }, QStringLiteral("Nueva Razón SA"),
     [](TdmGenCOT *d) { return d->Razon_Social(); }, QStringLiteral("Nueva Razón SA"), QString(), QString()},
    {"Domicilio", [](TfrmMain *w) { return w->txtDomicilio; }, QStringLiteral("Calle 50"),
     [](TdmGenCOT *d) { return d->Domicilio(); }, QStringLiteral("Calle 50"), QString(), QString()},
    {"Nro.", [](TfrmMain *w) { return w->txtNro; }, QStringLiteral("1234"), [](TdmGenCOT *d) { return d->Nro(); },
     QStringLiteral("1234"), QString(), QString()},
    {"Piso", [](TfrmMain *w) { return w->txtPiso; }, QStringLiteral("3"), [](TdmGenCOT *d) { return d->Piso(); },
     QStringLiteral("3"), QString(), QString()},
    {"Dto.", [](TfrmMain *w) { return w->txtDto; }, QStringLiteral("B"), [](TdmGenCOT *d) { return d->Dto(); },
     QStringLiteral("B"), QString(), QString()},
    {"Cód. Postal", [](TfrmMain *w) { return w->txtCodPostal; }, QStringLiteral("B1900ABC"),
     [](TdmGenCOT *d) { return d->C_Postal; }, QStringLiteral("B1900ABC"), QString(), QString()},
    {"Localidad", [](TfrmMain *w) { return w->txtLocalidad; }, QStringLiteral("La Plata"),
     [](TdmGenCOT *d) { return d->Localidad(); }, QStringLiteral("La Plata"), QString(), QString()},
    // Plant and door are numbers, refused on leaving as by the sending.
    {"Nro. Planta", [](TfrmMain *w) -> QLineEdit * { return w->txtPlanta; }, QStringLiteral("7"),
     [](TdmGenCOT *d) { return QString::number(d->Nro_Planta); }, QStringLiteral("7"), QStringLiteral("x"),
     QStringLiteral("El número de planta no es válido."), QStringLiteral("8"), QStringLiteral("8")},
    {"Nro. Puerta", [](TfrmMain *w) -> QLineEdit * { return w->txtPuerta; }, QStringLiteral("9"),
     [](TdmGenCOT *d) { return QString::number(d->Nro_Puerta); }, QStringLiteral("9"), QStringLiteral("m"),
     QStringLiteral("El número de puerta no es válido."), QStringLiteral("5"), QStringLiteral("5")},
    {"Recorrido Localidad", [](TfrmMain *w) { return w->txtRecorridoLocalidad; }, QStringLiteral("Quilmes"),
     [](TdmGenCOT *d) { return d->R_Localidad(); }, QStringLiteral("Quilmes"), QString(), QString()},
    {"Recorrido Ruta", [](TfrmMain *w) { return w->txtRecorridoRuta; }, QStringLiteral("Ruta 2"),
     [](TdmGenCOT *d) { return d->R_Ruta(); }, QStringLiteral("Ruta 2"), QString(), QString()},
    {"Recorrido Calle", [](TfrmMain *w) { return w->txtRecorridoCalle; }, QStringLiteral("Calle 7"),
     [](TdmGenCOT *d) { return d->R_Calle(); }, QStringLiteral("Calle 7"), QString(), QString()},
    {"Patente Transporte", [](TfrmMain *w) { return w->txtPatente; }, QStringLiteral("XY987ZW"),
     [](TdmGenCOT *d) { return d->Patente_T(); }, QStringLiteral("XY987ZW"), QString(), QString()},
    {"Patente Acoplado", [](TfrmMain *w) { return w->txtAcoplado; }, QStringLiteral("AC456BD"),
     [](TdmGenCOT *d) { return d->Patente_A(); }, QStringLiteral("AC456BD"), QString(), QString()},
};
}

// Every trip value the page passes on, forgotten before each road.
void Olvidar(TdmGenCOT *d)
{
    // An invalid date formats as an empty string, so it cannot be taken for a typed day.
    d->Fecha_Salida = QDateTime();
    // A row added to the table needs its target emptied here too. Without that, the value from the
    // road before could satisfy the comparison although the current road had lost it.
    d->SetHora_Salida(QString());
    // A loop over pointers to the setters: the eleven text values are emptied by the same call,
    // and one more is a single entry in this list.
    for (void (TdmGenCOT::*set)(const QString &) :
         {&TdmGenCOT::SetRazon_Social, &TdmGenCOT::SetDomicilio, &TdmGenCOT::SetNro, &TdmGenCOT::SetPiso,
          &TdmGenCOT::SetDto, &TdmGenCOT::SetLocalidad, &TdmGenCOT::SetR_Localidad, &TdmGenCOT::SetR_Ruta,
          &TdmGenCOT::SetR_Calle, &TdmGenCOT::SetPatente_T, &TdmGenCOT::SetPatente_A})
        (d->*set)(QString());
    // The postal code, the plant and the door are plain members of the data module, so they are
    // reset directly.
    d->C_Postal.clear();
    // Zero differs from each plant and door number typed in the table (7, 8, 9 and 5), so a number
    // that was not passed on is noticed.
    d->Nro_Planta = 0;
    d->Nro_Puerta = 0;
}

// The departure's date and time.
bool InTheDeparture(const Field &f)
{
    // Matching by the beginning of the name takes in both rows of the hour, "Hora Salida" and
    // "Hora Salida incomplete".
    return QString::fromUtf8(f.name).startsWith(QStringLiteral("Fecha Salida"))
           || QString::fromUtf8(f.name).startsWith(QStringLiteral("Hora Salida"));
}

// The company's name and address, beside the plant, the route and the plates.
bool InTheAddress(const Field &f)
{
    // The names are compared whole. Matching by a part would take "Recorrido Localidad" for the
    // address's "Localidad" and put a field of the route in the wrong test.
    static const QStringList address{QStringLiteral("Razón Social"), QStringLiteral("Domicilio"),
                                     QStringLiteral("Nro."), QStringLiteral("Piso"), QStringLiteral("Dto."),
                                     QStringLiteral("Cód. Postal"), QStringLiteral("Localidad")};
    // A row whose name is in neither group falls to the third test, which takes the complement, so
    // a new field is run even if nobody sorts it.
    return address.contains(QString::fromUtf8(f.name));
}

} // namespace

// Each wanted field left by every road, with a valid and a wrong value.
void ExitRoadsDesktop::LeaveEveryWay(const std::function<bool(const Field &)> &wanted)
{
    // The tables are built once and walked by reference; the position of a road is later computed
    // from its address, which needs the vector to stay unchanged during the loops.
    const std::vector<Field> fields = MainWindowFields();
    const std::vector<Road> roads = MainWindowRoads();
    for (const Field &f : fields) {
        if (!wanted(f))
            continue;
        // The fields of this window live as long as the window, so one pointer serves for all the
        // roads of the row.
        QLineEdit *field = f.control(window.get());
        // The field to click must be another than the one being left. The plate serves for most
        // rows, and the address line takes its place where the plate is the field itself or the
        // row is the company name. The casts give both branches one type.
        QWidget *other = field == window->txtRazonSocial || field == window->txtPatente
                             ? static_cast<QWidget *>(window->txtDomicilio)
                             : static_cast<QWidget *>(window->txtPatente);
        // With twelve roads, the three departure rows make 3 x 12 x 2 = 72 rounds, the seven
        // address rows 7 x 12 = 84, and the rest 2 x 12 x 2 + 5 x 12 = 108.
        for (const Road &r : roads) {
            // The wrong value goes first. It stays in the field after the refusal, so the round
            // with the valid value also shows that the field recovers from it.
            for (bool valid : {false, true}) {
                if (!valid && f.invalid.isEmpty())
                    continue;
                // Field, road and kind of value go into each failure printed below, which is the
                // only way to tell the rounds of these loops apart.
                SCOPED_TRACE(QStringLiteral("%1, %2, %3").arg(QString::fromLatin1(f.name), QString::fromLatin1(r.name),
                                                              valid ? QStringLiteral("valid") : QStringLiteral("invalid"))
                                 .toStdString());
                // A closed window would make all the later rounds fail for a reason of their own,
                // so the loop stops here.
                ASSERT_TRUE(window->isVisible());
                // The road before may have changed the page, as Ctrl+Tab and the click on a tab do
                // after a valid value.
                window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                // A plain field holds another value on entry, so that a typed
                // value lost on the road shows.
                if (valid && field->metaObject() == &QLineEdit::staticMetaObject)
                    field->clear();
                // Entering by a real click gives the field the same events a clerk's entry would,
                // including the noting of the value it has at that moment.
                desktop::click(field);
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
                // Selects what the field holds, so that the typing replaces it and is not added to
                // the text of the previous round.
                desktop::press(Qt::Key_A, Qt::ControlModifier);
                // Fields derived from QLineEdit are not cleared above, so they alternate by the
                // position of the road: Tab (0) types 15122026 and Shift+Tab (1) types 16122026. A
                // value lost on Shift+Tab would then not show the expected 16/12/2026.
                const bool otro = !f.valid2.isEmpty() && (&r - roads.data()) % 2 == 1;
                desktop::type(!valid ? f.invalid : otro ? f.valid2 : f.valid);
                // Read back from the field because a mask adds its separators: after typing
                // 31022026 the text to find again is 31/02/2026.
                const QString typed = field->text();
                // Done after the typing and before the road, so that whatever the data module
                // holds afterwards was put there by the road or by the passing on below.
                Olvidar(dm.get());

                // Every window that opens (the field's message, a dialog, the
                // closing question, the sending's outcome) is closed with Esc.
                desktop::ModalAnswer answer(valid ? r.answers : QList<desktop::ModalAnswer::Answer>{});
                // The answerer above has to exist already. A modal window runs its own event loop
                // inside this call, so the call may not return until somebody has closed the
                // window.
                r.leave(*this, window.get(), other);
                desktop::sync();
                // Windows may open one after another; none may be left before the focus and the
                // value are examined.
                ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                // Problems met by the answerer itself are reported apart from the field's result,
                // so a window that did not take its key is not mistaken for a wrong refusal.
                EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();

                // A refusal ends the round here: the data module was emptied before the road and
                // there is no valid value to look for in it.
                if (Refused(answer, field, valid, f.message, typed, r.moves)) {
                    // A wrong value also has to stop the page switch. With Ctrl+Tab or a click on
                    // a tab, the page with the refused field must still be the one shown.
                    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet1);
                    continue;
                }
                // The other roads only leave the field, so the page is passed on here as the
                // sending would do it. After F10 the data module is examined as the sending left
                // it.
                if (!r.sends)
                    window->PasarDatosAlDataModule();
                // Compared in the form the data module keeps: 1045 typed in the hour field is
                // expected as 10:45.
                EXPECT_EQ(f.sent(dm.get()), otro ? f.sentValue2 : f.sentValue);
            }
        }
    }
}

// The main window open with one document, so that the sending (F10) acts.
void ExitRoadsDesktop::Preparar()
{
    // Opening comes first, since the texts below are written into the window it creates.
    Abrir();
    // Any valid numbers would do. They keep F10 from stopping at the plant or the door while
    // another field is being tested.
    window->txtPlanta->setText(QStringLiteral("1"));
    window->txtPuerta->setText(QStringLiteral("2"));
    // The document comes last and ends on the first page, where the fields of the table are.
    CargarDocumento();
}

// The tables go by field groups, each a test of its own, so that a slow
// desktop has room for every row.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfTheDepartureKeepsAValidValueAndRefusesAWrongOneOnce)
{
    // The window, the document and the data module are shared by all the rounds of the test, which
    // is why the loop resets the page and the values itself.
    Preparar();
    LeaveEveryWay(InTheDeparture);
}

// These rows have no wrong value, so each road is run once per field and the question is only
// whether the typed text arrives.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfTheAddressKeepsTheTypedValue)
{
    Preparar();
    LeaveEveryWay(InTheAddress);
}

// The predicate below is the complement of the other two groups, so the three tests together run
// each row of the table exactly once.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfThePlantDoorRouteAndPlatesKeepsAValidValueAndRefusesAWrongOneOnce)
{
    Preparar();
    LeaveEveryWay([](const Field &f) { return !InTheDeparture(f) && !InTheAddress(f); });
}

// A plant or door left empty, typed and erased, or emptied: Tab lets it go
// with no word, and the sending is what asks for it.
TEST_F(ExitRoadsDesktop, AnEmptyPlantOrDoorIsLetGoAndAskedForBySending)
{
    // The document is needed here too: the second half of each round presses F10 and expects the
    // sending to get as far as asking for the number.
    Preparar();
    const struct
    {
        // Shown in the trace beside the object name of the field.
        const char *name;
        QString entrada; // its text on entry
        // Pressed one after another with the cursor at the end. In the first case X and Backspace
        // leave an empty field empty again; in the second one Backspace removes the single digit
        // it held.
        QList<desktop::Key> teclas;
    } cases[] = {
        {"empty on entry, a letter typed and erased", QString(), {Qt::Key_X, Qt::Key_Backspace}},
        {"emptied by the clerk", QStringLiteral("1"), {Qt::Key_Backspace}},
    };
    // Both fields go through the same cases. The casts are needed because the list must have one
    // element type.
    for (QLineEdit *field : {static_cast<QLineEdit *>(window->txtPlanta), static_cast<QLineEdit *>(window->txtPuerta)}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(field->objectName(), QString::fromLatin1(c.name)).toStdString());
            // Both numbers are made valid before the one under test gets its text, so that F10 has
            // a single thing to complain about. Setting the field first would let these lines
            // overwrite it.
            window->txtPlanta->setText(QStringLiteral("1"));
            window->txtPuerta->setText(QStringLiteral("2"));
            field->setText(c.entrada);
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            desktop::click(field);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
            // The click leaves the cursor where it fell, and Backspace erases to the left of it,
            // so the cursor is put behind the last character.
            desktop::press(Qt::Key_End);
            {
                // This answerer ends with its block, before the one for F10 is made, so the
                // silence of Tab and the message of the sending are counted apart.
                desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
                for (const desktop::Key &k : c.teclas)
                    desktop::press(k.key, k.modifiers);
                desktop::press(Qt::Key_Tab);
                desktop::sync();
                // The focus must have gone to some widget. Checking only that it is not the field
                // would also pass while nothing has the focus.
                EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() && desktop::focused() != field; }));
                // An empty field is no wrong value on leaving, in contrast to the letter x in the
                // table above, which is refused there.
                EXPECT_TRUE(answer.texts().isEmpty()) << answer.texts().join(u'|').toStdString();
            }
            EXPECT_TRUE(field->text().isEmpty());
            // The message of the sending is closed with Return, the key of its default button.
            desktop::ModalAnswer answer(desktop::Key{Qt::Key_Return});
            desktop::press(Qt::Key_F10);
            desktop::sync();
            ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
            // One message, naming the field that was emptied. The other number is valid, so its
            // message must not appear as well.
            EXPECT_EQ(answer.texts(), QStringList{field == window->txtPlanta
                                                      ? QStringLiteral("El número de planta no es válido.")
                                                      : QStringLiteral("El número de puerta no es válido.")});
            // The sending leaves the clerk in the field that has to be filled.
            EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
        }
    }
}

// The same roads as for the fields of the page, taken out of the editor of a grid cell. The value
// is read from the dataset behind the grid, because a cell may show a text that was not stored.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfAGridCellKeepsTheTypedValue)
{
    Preparar();
    const std::vector<Road> roads = MainWindowRoads();
    // The selection grid's editable cells: a value typed in a cell's editor
    // is what the sending reads. Each road types another value (n counts
    // them), so that a value lost on the road shows.
    {
        platform::db::TDataSet *seleccion = dm->cmdSeleccionComprobantes;
        const struct
        {
            // The column is looked up by this field name, so the test does not depend on the order
            // of the columns.
            const char *campo;
            // Both functions get the number of the road. For road 1 the amount is typed as 1231.5,
            // and for road 2 the weight as 452.25.
            std::function<QString(int n)> typed;
            // What the dataset must hold for the same number. It differs from the typed text for
            // the destination, where T gives Transportista and C gives Cliente.
            std::function<QString(int n)> stored;
            // Numbers are compared as floating point values. The fractions in use, .5 and .25,
            // have an exact binary form, so an exact comparison is sound here.
            bool number;
        } cells[] = {
            {"ImporteConImpuesto", [](int n) { return QStringLiteral("123%1.5").arg(n); },
             [](int n) { return QStringLiteral("123%1.5").arg(n); }, true},
            {"TotalKilogramos", [](int n) { return QStringLiteral("45%1.25").arg(n); },
             [](int n) { return QStringLiteral("45%1.25").arg(n); }, true},
            // The destination is picked from its list by its initial.
            {"Destino", [](int n) { return n % 2 ? QStringLiteral("T") : QStringLiteral("C"); },
             [](int n) { return n % 2 ? QStringLiteral("Transportista") : QStringLiteral("Cliente"); }, false},
            {"Cod_Postal", [](int n) { return QStringLiteral("B19%1").arg(n); },
             [](int n) { return QStringLiteral("B19%1").arg(n); }, false},
            {"Localidad_T", [](int n) { return QStringLiteral("Berisso %1").arg(n); },
             [](int n) { return QStringLiteral("Berisso %1").arg(n); }, false},
            {"Dom_Trans", [](int n) { return QStringLiteral("Calle %1").arg(n); },
             [](int n) { return QStringLiteral("Calle %1").arg(n); }, false},
        };
        for (const auto &cell : cells) {
            int columna = -1;
            // A column that is not found leaves -1, and the assertion below then stops the test
            // with the name of the field.
            for (int c = 0; c < window->ModeloSeleccion->columnCount(); ++c)
                if (window->ModeloSeleccion->FieldAt(c)->FieldName() == QLatin1String(cell.campo))
                    columna = c;
            ASSERT_GE(columna, 0) << cell.campo;
            // Starts again for each column. It is raised before the typing, so the first road
            // works with 1.
            int n = 0;
            for (const Road &r : roads) {
                SCOPED_TRACE(QStringLiteral("grid cell, %1, %2")
                                 .arg(QString::fromLatin1(cell.campo), QString::fromLatin1(r.name))
                                 .toStdString());
                // The number grows with each road, so the text of one round differs from the one
                // left by the round before; the destination has two values and alternates between
                // them.
                ++n;
                ASSERT_TRUE(window->isVisible());
                // The grid is on this page, and several roads end on another one.
                window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                // Out of any cell's editor a road left open (Tab goes on to the next cell's).
                desktop::click(window->txtNroComp);
                // Row 0 is the one document that was loaded by Preparar.
                const QModelIndex celda = window->ModeloSeleccion->index(0, columna);
                // A column out of view has no place to click, so it is scrolled in before its
                // rectangle is asked for.
                window->cxGridDBTableView2->scrollTo(celda);
                desktop::click(window->cxGridDBTableView2->viewport(),
                               window->cxGridDBTableView2->visualRect(celda).center());
                // Typing on the cell opens its editor with the first key, as a clerk would do it;
                // no double click or F2 is used.
                desktop::type(cell.typed(n));
                // Either sign will do: an editor set on the cell, or the focus somewhere inside
                // the grid.
                ASSERT_TRUE(desktop::waitUntil([&] { return window->cxGridDBTableView2->indexWidget(celda) != nullptr
                                                           || window->cxGridDBTableView2->isAncestorOf(desktop::focused()); }));
                desktop::ModalAnswer answer(r.answers);
                // The number field above the grid serves as the other field: it is on the same
                // page and outside the grid.
                r.leave(*this, window.get(), window->txtNroComp);
                desktop::sync();
                ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                // The value can be read only while the row is there, and F10 is among the roads. A
                // sending that went through and emptied the selection would stop the test here.
                ASSERT_TRUE(seleccion->Active() && seleccion->RecordCount() == 1);
                // The cursor is put on the row explicitly, since a road may have moved it.
                seleccion->First();
                const platform::db::TField *campo = seleccion->FieldByName(QString::fromLatin1(cell.campo));
                if (cell.number) {
                    EXPECT_EQ(campo->AsFloat(), cell.stored(n).toDouble());
                } else {
                    // The stored text may carry padding, so the blanks around it are not compared.
                    EXPECT_EQ(campo->AsString().trimmed(), cell.stored(n));
                }
            }
        }
    }

}

// The page keys in an open cell editor are the window's, as from any field:
// the cell keeps what was typed, the page switches, and what is typed next
// reaches neither this cell nor the next one.
TEST_F(ExitRoadsDesktop, ThePageKeysInAnOpenCellEditorSwitchThePage)
{
    // Ctrl+Tab inside an item editor is easily taken as a Tab to the next cell; this test tells
    // the two apart by where the next keys go.
    Preparar();
    platform::db::TDataSet *seleccion = dm->cmdSeleccionComprobantes;
    QTableView *v = window->cxGridDBTableView2;
    const struct
    {
        // Two number columns and one text column, so that different kinds of cell editor are
        // covered.
        const char *campo;
        // Whole numbers, because the value is compared as text further down: 77 comes back as 77.
        QString typed;
    } cells[] = {
        {"ImporteConImpuesto", QStringLiteral("77")},
        {"TotalKilogramos", QStringLiteral("88")},
        {"Dom_Trans", QStringLiteral("Calle 9")},
    };
    const struct
    {
        const char *name;
        // Both directions are tried, since the shifted key reaches Qt as a backward Tab and can be
        // handled by another branch.
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Ctrl+Tab", Qt::ControlModifier},
        {"Ctrl+Shift+Tab", Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto &cell : cells) {
        int columna = -1;
        for (int c = 0; c < window->ModeloSeleccion->columnCount(); ++c)
            if (window->ModeloSeleccion->FieldAt(c)->FieldName() == QLatin1String(cell.campo))
                columna = c;
        ASSERT_GE(columna, 0) << cell.campo;
        for (const auto &key : keys) {
            SCOPED_TRACE(std::string(cell.campo) + ", " + key.name);
            ASSERT_TRUE(window->isVisible());
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            desktop::click(window->txtNroComp);
            const QModelIndex celda = window->ModeloSeleccion->index(0, columna);
            v->scrollTo(celda);
            desktop::click(v->viewport(), v->visualRect(celda).center());
            // The first character opens the editor and the rest follow into it.
            desktop::type(cell.typed);
            // The key must meet an open editor; on a closed cell this would be an ordinary page
            // switch and prove nothing.
            ASSERT_TRUE(desktop::waitUntil([&] { return v->indexWidget(celda) != nullptr; }));
            desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
            desktop::press(Qt::Key_Tab, key.modifiers);
            // Sent without waiting for the switch, as a fast clerk would. If the editor or the
            // next cell still held the keyboard, these digits would end up in the grid.
            desktop::type(QStringLiteral("1500")); // meant for the page switched to
            desktop::sync();
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            // The direction is not checked, only that the page with the grid is no longer the
            // current one.
            EXPECT_TRUE(desktop::waitUntil([&] { return window->cxPageControl1->currentWidget() != window->cxTabSheet3; }));
            EXPECT_TRUE(answer.texts().isEmpty()) << answer.texts().join(u'|').toStdString();
            // With the page gone its widgets must not keep the focus, otherwise later keys would
            // go to a control the clerk cannot see.
            EXPECT_FALSE(window->cxTabSheet3->isAncestorOf(desktop::focused()));
            ASSERT_TRUE(seleccion->Active() && seleccion->RecordCount() == 1);
            seleccion->First();
            EXPECT_EQ(seleccion->FieldByName(QString::fromLatin1(cell.campo))->AsString().trimmed(), cell.typed);
            // All the columns are searched and not just the neighbour, because the digits could
            // have opened an editor anywhere in the row. None of the values typed into the grid
            // contains 1500.
            for (int c = 0; c < window->ModeloSeleccion->columnCount(); ++c) {
                EXPECT_FALSE(window->ModeloSeleccion->index(0, c).data(Qt::EditRole).toString().contains(
                    QStringLiteral("1500")))
                    << window->ModeloSeleccion->FieldAt(c)->FieldName().toStdString();
            }
        }
    }
}

// The fields of the selection dialog, with the same two questions as in the main window. Each
// round builds its own dialog, so no second valid value is needed: nothing typed in one round is
// left in the next.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfTheSelectionDialogsFiltersKeepsAValidValueAndRefusesAWrongOneOnce)
{
    Preparar();
    // The selection dialog's filters: what the search reads.
    struct Filter
    {
        // Shown in the trace of the round.
        const char *name;
        // Given the dialog of the round, since a pointer kept from an earlier dialog would be
        // dangling.
        std::function<QLineEdit *(TfrmSeleccionComprobante *)> control;
        QString valid;
        // Reads the value through the control's own accessor: the dates come from DateTime and the
        // amounts from Value, not from the text, so a text that looks right but was not taken
        // fails.
        std::function<QString(TfrmSeleccionComprobante *)> queried;
        QString queriedValue;
        // Both empty for the filters without a check, which then run only with their valid value.
        QString invalid, message;
    };
    // Two of the five filters have a wrong value, so with eleven roads the loops run (5 + 2) x 11
    // = 77 rounds.
    const Filter filters[] = {
        {"Desde Fecha", [](TfrmSeleccionComprobante *d) -> QLineEdit * { return d->dtDesdeFecha; },
         QStringLiteral("01122026"),
         [](TfrmSeleccionComprobante *d) { return d->dtDesdeFecha->DateTime().toDate().toString(QStringLiteral("dd/MM/yyyy")); },
         QStringLiteral("01/12/2026"), QStringLiteral("31022026"),
         QStringLiteral("La fecha 31/02/2026 ingresada es inválida. Use la forma dd/mm/aaaa.")},
        {"Importe mínimo", [](TfrmSeleccionComprobante *d) -> QLineEdit * { return d->edImporteMinimo; },
         QStringLiteral("1234"), [](TfrmSeleccionComprobante *d) { return QString::number(d->edImporteMinimo->Value()); },
         QStringLiteral("1234"), QString(), QString()},
        {"Hasta Fecha", [](TfrmSeleccionComprobante *d) -> QLineEdit * { return d->dtHastaFecha; },
         QStringLiteral("31122026"),
         [](TfrmSeleccionComprobante *d) { return d->dtHastaFecha->DateTime().toDate().toString(QStringLiteral("dd/MM/yyyy")); },
         QStringLiteral("31/12/2026"), QStringLiteral("30022026"),
         QStringLiteral("La fecha 30/02/2026 ingresada es inválida. Use la forma dd/mm/aaaa.")},
        {"Cantidad mínima", [](TfrmSeleccionComprobante *d) -> QLineEdit * { return d->edCantidadMinima; },
         QStringLiteral("321"), [](TfrmSeleccionComprobante *d) { return QString::number(d->edCantidadMinima->Value()); },
         QStringLiteral("321"), QString(), QString()},
        {"Localidad", [](TfrmSeleccionComprobante *d) { return d->txtLocalidad; }, QStringLiteral("Tandil"),
         [](TfrmSeleccionComprobante *d) { return d->txtLocalidad->text(); }, QStringLiteral("Tandil"), QString(),
         QString()},
    };
    // Built once for all the filters; the roads hold no dialog of their own.
    const std::vector<DialogRoad> dialogRoads = SelectionDialogRoads();
    for (const Filter &f : filters) {
        for (const DialogRoad &r : dialogRoads) {
            for (bool valid : {false, true}) {
                if (!valid && f.invalid.isEmpty())
                    continue;
                SCOPED_TRACE(QStringLiteral("selection dialog, %1, %2, %3")
                                 .arg(QString::fromLatin1(f.name), QString::fromLatin1(r.name),
                                      valid ? QStringLiteral("valid") : QStringLiteral("invalid"))
                                 .toStdString());
                // A local object: it is destroyed at the end of the round, and until then its
                // fields can be read even after a road has closed it.
                TfrmSeleccionComprobante dialogo(window.get(), dm.get());
                ASSERT_TRUE(desktop::showAndActivate(&dialogo));
                QLineEdit *field = f.control(&dialogo);
                desktop::click(field);
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
                // Ctrl+A is the dialog's "Seleccionar todo" while an earlier
                // search left candidates: the field's text is selected by keys
                // the dialog does not own.
                desktop::press(Qt::Key_Home);
                // Together with Home this selects the whole content. The next line insists on it,
                // because a partial selection would mix the typed value with the old one.
                desktop::press(Qt::Key_End, Qt::ShiftModifier);
                // Compared with the displayed text, which includes the blanks and separators of a
                // mask, because the selection is made over what is displayed.
                ASSERT_EQ(field->selectedText(), field->displayText());
                desktop::type(valid ? f.valid : f.invalid);
                const QString typed = field->text();

                desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
                // The locality serves as the field to click, except when it is the one being left;
                // then the minimum amount takes its place.
                r.leave(&dialogo, field == dialogo.txtLocalidad ? static_cast<QWidget *>(dialogo.edImporteMinimo)
                                                                : static_cast<QWidget *>(dialogo.txtLocalidad));
                desktop::sync();
                ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
                EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();

                // The message is one of the date messages or empty; for an empty one Refused looks
                // only at the focus.
                if (Refused(answer, field, valid, f.message, typed, r.moves)) {
                    // This matters most for the roads that would close the dialog: a wrong date
                    // has to hold it open.
                    EXPECT_TRUE(dialogo.isVisible());
                    continue;
                }
                // Works after the closing roads too, because the dialog object is still alive
                // although it is no longer shown.
                EXPECT_EQ(f.queried(&dialogo), f.queriedValue);
            }
        }
    }

    // A date typed the clerk's way (a two-digit year) and Alt+O in one burst,
    // from another client at a keyboard's pace: the search reads the date.
    SCOPED_TRACE("selection dialog, Hasta Fecha as dd/mm/yy and Alt+O at once");
    // A new dialog, outside the loops, for one case that needs real concurrency between the keys
    // and the program.
    TfrmSeleccionComprobante dialogo(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&dialogo));
    // No minimum amount or weight: the dates alone decide.
    dialogo.edImporteMinimo->SetText(QStringLiteral("0"));
    dialogo.edCantidadMinima->SetText(QStringLiteral("0"));
    // The lower date is entered first, so that the two dates together limit the search to a single
    // day, 11/12/2026.
    desktop::click(dialogo.dtDesdeFecha);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == dialogo.dtDesdeFecha; }));
    desktop::press(Qt::Key_Home);
    desktop::type(QStringLiteral("11122026"));
    desktop::press(Qt::Key_Tab);
    // The burst below has no click of its own; it goes to whatever has the focus, so the upper
    // date must have it.
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == dialogo.dtHastaFecha; }));
    desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
    QProcess keys;
    // The split gives one argument per key: 1 1 slash 1 2 slash 2 6 types 11/12/26, and alt+o
    // follows with no delay. A separate process sends them, so the program is handling the first
    // keys while the last ones arrive.
    keys.start(QStringLiteral("xdotool"), QStringLiteral("key --delay 0 1 1 slash 1 2 slash 2 6 alt+o").split(u' '));
    // A program that is not installed fails here with a hint, and not later with a search that did
    // not run.
    ASSERT_TRUE(keys.waitForStarted()) << "is the xdotool package installed?";
    // The state is polled and the process is not waited for with waitForFinished, which would
    // block the thread that has to handle the arriving keys.
    ASSERT_TRUE(desktop::waitUntil([&] { return keys.state() == QProcess::NotRunning; }));
    ASSERT_EQ(keys.exitCode(), 0);
    // The dataset becoming active is the sign that the search has run; it gets a longer limit
    // because the keys, the leaving of the field and the query all lie in between.
    ASSERT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantesB->Active(); }, 5000))
        << answer.texts().join(u'|').toStdString();
    desktop::sync();
    // Kept as a copy, since the dataset is closed and opened again below.
    const QStringList listados1 = Listados();
    // Neither an expected nor an unexpected window may have opened, so the sum of both counts must
    // be zero.
    EXPECT_EQ(answer.answered() + answer.unexpected(), 0) << answer.texts().join(u'|').toStdString();
    // The two-digit year 26 must have been completed to 2026, both in the value and in the text
    // checked below.
    EXPECT_EQ(dialogo.dtHastaFecha->DateTime().toDate(), QDate(2026, 12, 11));
    EXPECT_EQ(dialogo.dtHastaFecha->text(), QStringLiteral("11/12/2026"));
    // The same search again, the date long in: the same documents.
    dm->cmdSeleccionComprobantesB->Close();
    // This time the field has long had its value. If the first search had run before the date was
    // taken, the two lists would be expected to differ.
    desktop::press(Qt::Key_O, Qt::AltModifier);
    // The dataset was closed just before, so an active one can only come from the second search.
    ASSERT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantesB->Active(); }));
    EXPECT_EQ(listados1, Listados());
}

// Letters or a space, typed or pasted over a date filter selected as entry
// leaves it, are refused with the date's message and the date stays: the
// search runs with it and lists what it listed.
TEST_F(ExitRoadsDesktop, WhatTheDateCannotTakeOverASelectedDateFilterIsRefusedAndTheSearchKeepsTheDate)
{
    // No document has to be in the main window's grid: the test looks only at what the dialog's
    // search lists.
    Abrir();
    const struct
    {
        // Names the way in which the characters reach the field.
        const char *name;
        // Called with the date selected and the focus in the field. It gets the field because the
        // context menu has to be opened on it.
        std::function<void(QLineEdit *field)> put;
    } roads[] = {
        {"a letter typed", [](QLineEdit *) { desktop::type(QStringLiteral("x")); }},
        {"a space typed", [](QLineEdit *) { desktop::type(QStringLiteral(" ")); }},
        {"letters pasted by Ctrl+V",
         [](QLineEdit *) {
             // The clipboard belongs to the whole desktop, so each pasting road fills it itself
             // and does not count on the one before.
             QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
             desktop::press(Qt::Key_V, Qt::ControlModifier);
         }},
        {"letters pasted from the context menu",
         [](QLineEdit *field) {
             QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
             desktop::click(field, QPoint(-1, -1), Qt::RightButton);
             QMenu *menu = nullptr;
             // The menu is looked for until it is both active and visible, because its items have
             // no place to be clicked before that.
             ASSERT_TRUE(desktop::waitUntil([&] {
                 menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                 return menu && menu->isVisible();
             }));
             QAction *paste = nullptr;
             for (QAction *a : menu->actions()) {
                 // The ampersand marks the letter of the item and would break the comparison by
                 // the beginning of the caption.
                 const QString caption = a->text().remove(u'&');
                 // The caption depends on the translation in use, Spanish or English. Comparing
                 // only its beginning allows for a shortcut shown after it.
                 if (caption.startsWith(QStringLiteral("Pegar")) || caption.startsWith(QStringLiteral("Paste")))
                     paste = a;
             }
             ASSERT_NE(paste, nullptr);
             // A disabled item would swallow the click, and the absence of a message would then
             // look like a silent refusal.
             ASSERT_TRUE(paste->isEnabled());
             desktop::click(menu, menu->actionGeometry(paste).center());
         }},
    };
    // Closing the dataset first makes its becoming active the proof of a new search; otherwise the
    // result of an earlier one would do. The failure is recorded with EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    const auto buscar = [&] {
        dm->cmdSeleccionComprobantesB->Close();
        desktop::press(Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantesB->Active(); }));
        return Listados();
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(r.name);
        // Each road gets a new dialog, so the lists of one are not influenced by the dates left by
        // another.
        TfrmSeleccionComprobante dialogo(window.get(), dm.get());
        ASSERT_TRUE(desktop::showAndActivate(&dialogo));
        // No minimum amount or weight: the dates alone decide.
        dialogo.edImporteMinimo->SetText(QStringLiteral("0"));
        dialogo.edCantidadMinima->SetText(QStringLiteral("0"));
        // The search with the dates the dialog opens with, taken before any is typed. It is the
        // measure for whether the typed range really narrows the list.
        const QStringList sinFechas = buscar();
        TDateMv *field = dialogo.dtDesdeFecha;
        desktop::click(field);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
        // The cursor is put at the start so that the eight digits fill the mask from its first
        // place.
        desktop::press(Qt::Key_Home);
        desktop::type(QStringLiteral("11122026"));
        desktop::press(Qt::Key_Tab);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == dialogo.dtHastaFecha; }));
        // Typed straight after the Tab: the entry by keyboard leaves the old date ready to be
        // replaced.
        desktop::type(QStringLiteral("31122026"));
        desktop::press(Qt::Key_Tab);
        ASSERT_EQ(field->text(), QStringLiteral("11/12/2026"));
        // The list to find again at the end, after the refused characters.
        const QStringList conLaFecha = buscar();
        // An empty list would equal another empty list whatever the date was, so some document has
        // to remain.
        ASSERT_FALSE(conLaFecha.isEmpty());
        // If the range left nothing out, a search that had lost the date would give the same list
        // and the last comparison would prove nothing.
        ASSERT_LT(conLaFecha.size(), sinFechas.size()) << "the date must leave documents out";

        desktop::click(dialogo.dtHastaFecha);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == dialogo.dtHastaFecha; }));
        // The date is entered again from the next field by keyboard, because that entry selects
        // the whole text; a click would only place the cursor.
        desktop::press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
        // The starting point of the test: whatever is put in now would replace the entire date.
        ASSERT_EQ(field->selectedText(), QStringLiteral("11/12/2026"));
        {
            // The message is closed with Return. The answerer ends with the block, so the searches
            // below run without it.
            desktop::ModalAnswer answer(desktop::Key(Qt::Key_Return));
            r.put(field);
            // A field that dropped the characters without a word would also keep the date; this
            // line is what tells that case from a refusal.
            ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() == 1; })) << "refused in silence";
            desktop::sync();
            ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("El caracter ingresado es inválido.")});
            EXPECT_EQ(answer.unexpected(), 0);
        }
        // The text is checked before leaving and once more after the search, because the leaving
        // could still alter it.
        EXPECT_EQ(field->text(), QStringLiteral("11/12/2026"));
        EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
        desktop::press(Qt::Key_Tab);
        // Equal to the narrowed list and, by the assertion above, shorter than the one without the
        // typed dates.
        EXPECT_EQ(buscar(), conLaFecha);
        EXPECT_EQ(field->text(), QStringLiteral("11/12/2026"));
        EXPECT_EQ(field->DateTime().toDate(), QDate(2026, 12, 11));
    }
}

// The road that leaves the field and the saving are two steps here. After most roads the dialog
// must still be open, and F10 then saves; two of the roads are the saving itself.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfASettingsFieldSavesTheTypedValue)
{
    Preparar();
    // The settings dialog: none of its fields refuses a value on leaving (the
    // saving checks them); a value typed and left by any road is the one
    // saved (its actions have no Alt+letter of their own). Each road types
    // another value (%1 is the road's number).
    struct SettingsField
    {
        // Shown in the trace.
        const char *name;
        std::function<QLineEdit *(TfrmConfiguracion *)> control;
        // A field to click that is on the same page as the one under test, since a control of the
        // hidden page could not be clicked.
        std::function<QWidget *(TfrmConfiguracion *)> other;
        // The marker is replaced by the position of the road. With positions 0 to 7 the port goes
        // from 8080 to 8087 and the user keeps eleven digits.
        QString typed;
        // Reads the data module after the saving. The dialog is gone by then, so what is compared
        // is what the program will use.
        std::function<QString(TdmGenCOT *)> saved;
    };
    // With more than ten roads the position would take two digits: the port would become 80810,
    // past the 65535 a port can have, and the user would get a twelfth digit. The texts need
    // another pattern then.
    const SettingsField settingsFields[] = {
        {"Usuario", [](TfrmConfiguracion *d) -> QLineEdit * { return d->txtUsuario; },
         [](TfrmConfiguracion *d) -> QWidget * { return d->txtContrasena; }, QStringLiteral("3071234567%1"),
         [](TdmGenCOT *m) { return QString::number(m->Usuario_Rentas); }},
        {"Contraseña", [](TfrmConfiguracion *d) { return d->txtContrasena; },
         [](TfrmConfiguracion *d) -> QWidget * { return d->txtURL; }, QStringLiteral("secreta%1"),
         [](TdmGenCOT *m) { return m->Pass_Rentas(); }},
        {"URL", [](TfrmConfiguracion *d) { return d->txtURL; },
         [](TfrmConfiguracion *d) -> QWidget * { return d->txtContrasena; }, QStringLiteral("https://rentas.example/%1"),
         [](TdmGenCOT *m) { return m->http; }},
        {"Puerto", [](TfrmConfiguracion *d) { return d->txtPuerto; },
         [](TfrmConfiguracion *d) -> QWidget * { return d->txtServidor; }, QStringLiteral("808%1"),
         [](TdmGenCOT *m) { return QString::number(m->ProxyPuerto); }},
        {"Servidor", [](TfrmConfiguracion *d) { return d->txtServidor; },
         [](TfrmConfiguracion *d) -> QWidget * { return d->txtPuerto; }, QStringLiteral("proxy%1.local"),
         [](TdmGenCOT *m) { return m->ProxyServer(); }},
        {"Usuario del proxy", [](TfrmConfiguracion *d) { return d->txtUsuarioProxy; },
         [](TfrmConfiguracion *d) -> QWidget * { return d->txtPuerto; }, QStringLiteral("operador%1"),
         [](TdmGenCOT *m) { return m->ProxyUsername(); }},
        {"Contraseña del proxy", [](TfrmConfiguracion *d) { return d->txtContrasenaProxy; },
         [](TfrmConfiguracion *d) -> QWidget * { return d->txtPuerto; }, QStringLiteral("oculta%1"),
         [](TdmGenCOT *m) { return m->ProxyPassword(); }},
    };
    // A shorter list than the main window's, for the roads this dialog has. No answers are needed
    // because none of them is expected to open a window.
    struct SettingsRoad
    {
        const char *name;
        std::function<void(TfrmConfiguracion *, QWidget *other)> leave;
        // Set for F10 and the accept button. For these the loop does not press F10 again, as the
        // dialog has already closed.
        bool saves = false; // the road is the saving itself
    };
    const SettingsRoad settingsRoads[] = {
        {"Tab", [](TfrmConfiguracion *, QWidget *) { desktop::press(Qt::Key_Tab); }},
        {"Shift+Tab", [](TfrmConfiguracion *, QWidget *) { desktop::press(Qt::Key_Tab, Qt::ShiftModifier); }},
        {"Enter", [](TfrmConfiguracion *, QWidget *) { desktop::press(Qt::Key_Return); }},
        {"click on another field", [](TfrmConfiguracion *, QWidget *other) { desktop::click(other); }},
        {"Ctrl+Tab", [](TfrmConfiguracion *, QWidget *) { desktop::press(Qt::Key_Tab, Qt::ControlModifier); }},
        {"click on another page's tab",
         [](TfrmConfiguracion *d, QWidget *) {
             // One minus the current index gives the other page of the two: 0 becomes 1 and 1
             // becomes 0. It would not do for a third page.
             QTabBar *pestanas = d->cxPageControl1->tabBar();
             desktop::click(pestanas, pestanas->tabRect(1 - d->cxPageControl1->currentIndex()).center());
         }},
        {"F10", [](TfrmConfiguracion *, QWidget *) { desktop::press(Qt::Key_F10); }, true},
        {"tool-bar button",
         [](TfrmConfiguracion *d, QWidget *) {
             // The button of the accepting action. Its click saves without the field necessarily
             // losing the focus first, so the typed value must be taken by the saving.
             auto *b = qobject_cast<QToolButton *>(d->tbrConfiguracion->widgetForAction(d->actAceptar));
             ASSERT_NE(b, nullptr);
             desktop::click(b);
         },
         true},
    };
    for (const SettingsField &f : settingsFields) {
        for (const SettingsRoad &r : settingsRoads) {
            SCOPED_TRACE(QStringLiteral("settings dialog, %1, %2")
                             .arg(QString::fromUtf8(f.name), QString::fromLatin1(r.name))
                             .toStdString());
            // A new dialog for each combination; what earlier rounds saved is in the data module
            // and does not carry over through the controls.
            TfrmConfiguracion dialogo(window.get(), dm.get());
            ASSERT_TRUE(desktop::showAndActivate(&dialogo));
            // The saving checks the user and the password, so both get acceptable values first. If
            // one of them is the field under test, the typing further down replaces it.
            dialogo.txtUsuario->SetText(QStringLiteral("20123456786"));
            dialogo.txtContrasena->setText(QStringLiteral("clave"));
            QLineEdit *field = f.control(&dialogo);
            // Tells by the parent page whether the field is one of the proxy's, so the table needs
            // no column for it.
            if (dialogo.cxTabSheet2->isAncestorOf(field)) {
                // The proxy's fields open to typing when the clerk picks the proxy.
                dialogo.cxPageControl1->setCurrentWidget(dialogo.cxTabSheet2);
                // On its round mark: the button is wider than its caption.
                desktop::click(dialogo.cxRadioButton2, QPoint(8, dialogo.cxRadioButton2->height() / 2));
                // The fields are enabled in answer to the choice, and a click on a disabled field
                // would not give it the focus.
                ASSERT_TRUE(desktop::waitUntil([&] { return field->isEnabled() && dialogo.cxRadioButton2->isChecked(); }));
            }
            // The position is the distance between the row's address and the start of the array,
            // so the loop has to go by reference.
            const QString valor = f.typed.arg(int(&r - settingsRoads));
            desktop::click(field);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
            // The whole old text is replaced, otherwise the saved value would be the old and the
            // new one together.
            desktop::press(Qt::Key_A, Qt::ControlModifier);
            desktop::type(valor);

            // Any window that opens is closed and its text kept, so a complaint of the saving
            // shows in the comparison below.
            desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
            r.leave(&dialogo, f.other(&dialogo));
            if (!r.saves) {
                desktop::sync();
                // The road on its own must neither close nor save; if it had, the F10 below would
                // go to the wrong window.
                ASSERT_TRUE(dialogo.isVisible());
                desktop::press(Qt::Key_F10);
            }
            // A dialog that is still open means that the saving refused a value.
            EXPECT_TRUE(desktop::waitUntil([&] { return !dialogo.isVisible(); }));
            EXPECT_EQ(answer.texts(), QStringList());
            // Since each road types a text of its own, a value that was not saved leaves the one
            // of an earlier round in the data module and the comparison fails.
            EXPECT_EQ(f.saved(dm.get()), valor);
        }
    }
}

// Esc in a settings field first puts back the text it had on entry, the
// dialog staying; the next Esc closes it, saving nothing.
TEST_F(ExitRoadsDesktop, EscInASettingsFieldFirstUndoesTheTypingThenCloses)
{
    // Uses the same opening as the other tests, though only the settings dialog is examined here.
    Preparar();
    const struct
    {
        // Two pages are covered: the server is among the proxy's fields, which have to be enabled
        // first.
        const char *name;
        std::function<QLineEdit *(TfrmConfiguracion *)> control;
        // Inserted at the start of the text. It only has to change it, since the text is thrown
        // away again.
        QString typed;
    } fields[] = {
        {"Usuario", [](TfrmConfiguracion *d) -> QLineEdit * { return d->txtUsuario; }, QStringLiteral("9")},
        {"Contraseña", [](TfrmConfiguracion *d) { return d->txtContrasena; }, QStringLiteral("xyz")},
        {"URL", [](TfrmConfiguracion *d) { return d->txtURL; }, QStringLiteral("xyz")},
        {"Servidor", [](TfrmConfiguracion *d) { return d->txtServidor; }, QStringLiteral("xyz")},
    };
    for (const auto &f : fields) {
        SCOPED_TRACE(f.name);
        TfrmConfiguracion dialogo(window.get(), dm.get());
        ASSERT_TRUE(desktop::showAndActivate(&dialogo));
        QLineEdit *field = f.control(&dialogo);
        // The same preparation as in the test before: show the page, choose the proxy and wait
        // until the field accepts typing.
        if (dialogo.cxTabSheet2->isAncestorOf(field)) {
            dialogo.cxPageControl1->setCurrentWidget(dialogo.cxTabSheet2);
            desktop::click(dialogo.cxRadioButton2, QPoint(8, dialogo.cxRadioButton2->height() / 2));
            ASSERT_TRUE(desktop::waitUntil([&] { return field->isEnabled() && dialogo.cxRadioButton2->isChecked(); }));
        }
        desktop::click(field);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
        // Read after the field has the focus, because this is the text that Esc must bring back.
        const QString entry = field->text();
        desktop::press(Qt::Key_Home);
        desktop::type(f.typed);
        // Without a real change there would be nothing to undo, and the first Esc would rightly
        // belong to the dialog.
        ASSERT_NE(field->text(), entry);

        desktop::press(Qt::Key_Escape);
        desktop::sync();
        // The first Esc must be used up by the field. A dialog closed here would have lost the
        // clerk's other changes too.
        EXPECT_TRUE(dialogo.isVisible());
        EXPECT_EQ(field->text(), entry);
        // The field keeps the focus, so the second Esc is sent from the same place and finds
        // nothing left to undo.
        EXPECT_EQ(desktop::focused(), field);

        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([&] { return !dialogo.isVisible(); }));
        // Rejected tells an Esc from a saving. The result can be read because the dialog object
        // still exists after being closed.
        EXPECT_EQ(dialogo.result(), int(QDialog::Rejected));
    }
}

// The selection grid's amount and weight given a text they do not take (the
// cell emptied, past the company's maximum or what the sent file holds, no
// number), left by every road: exactly one message, the editor open with the
// text as typed and the focus in it, the row's value untouched and nothing
// sent; Esc then gives the value back with no message of its own. Esc straight
// after the typing undoes it in silence, and the next Esc is the window's.
TEST_F(ExitRoadsDesktop, ARefusedAmountOrWeightKeepsItsEditorOnEveryRoad)
{
    // The document is loaded without a plant or door. The F10 road is expected to stop at the
    // wrong cell before it gets to those.
    Abrir();
    CargarDocumento();
    platform::db::TDataSet *seleccion = dm->cmdSeleccionComprobantes;
    QTableView *v = window->cxGridDBTableView2;
    // Gives the position of a column by its field name, or -1 when no column has it.
    const auto columna = [&](const char *campo) {
        for (int c = 0; c < window->ModeloSeleccion->columnCount(); ++c)
            if (window->ModeloSeleccion->FieldAt(c)->FieldName() == QLatin1String(campo))
                return c;
        return -1;
    };
    const QString obligatorio = QStringLiteral("Valor obligatorio");
    // The wrong texts, each with its exact message. 100000000 is the smallest whole number past
    // the limit of 99999999.99, so the comparison with the limit is tried close to its edge, while
    // the twelve digits of the longer number are refused with a different message.
    const struct
    {
        const char *campo;
        const char *name;
        // The keys themselves, because an emptied cell cannot be given as a text: a digit opens
        // the editor and Backspace removes it.
        std::function<void()> escribe;
        // The number in the message is the text as typed, so the messages differ from row to row.
        QString mensaje;
    } values[] = {
        {"ImporteConImpuesto", "emptied", [] { desktop::type(QStringLiteral("5")); desktop::press(Qt::Key_Backspace); },
         obligatorio},
        {"ImporteConImpuesto", "over the maximum", [] { desktop::type(QStringLiteral("123456789012")); },
         QStringLiteral("El valor ingresado 123456789012 no es de tipo numérico")},
        {"ImporteConImpuesto", "past what the file holds", [] { desktop::type(QStringLiteral("100000000")); },
         QStringLiteral("El valor ingresado 100000000 supera el máximo permitido, 99999999.99.")},
        {"TotalKilogramos", "emptied", [] { desktop::type(QStringLiteral("5")); desktop::press(Qt::Key_Backspace); },
         obligatorio},
        {"TotalKilogramos", "a separator alone", [] { desktop::type(QStringLiteral(".")); },
         QStringLiteral("El valor ingresado . no es de tipo numérico")},
    };
    // Only roads that would leave the editor or start an action. With five texts and eight roads
    // the loops run forty rounds.
    const struct
    {
        const char *name;
        // Takes no arguments: the lambdas that need the window or the grid capture them.
        std::function<void()> sale;
    } roads[] = {
        {"Tab", [] { desktop::press(Qt::Key_Tab); }},
        {"Enter", [] { desktop::press(Qt::Key_Return); }},
        {"click on another cell",
         [&] {
             // A cell of the same row. Leaving for it would commit the editor just as leaving the
             // grid does.
             const QModelIndex otra = window->ModeloSeleccion->index(0, columna("T_Comp"));
             v->scrollTo(otra);
             desktop::click(v->viewport(), v->visualRect(otra).center());
         }},
        {"click on another field", [&] { desktop::click(window->txtNroComp); }},
        {"Ctrl+Tab", [] { desktop::press(Qt::Key_Tab, Qt::ControlModifier); }},
        {"F10", [] { desktop::press(Qt::Key_F10); }},
        {"F6", [] { desktop::press(Qt::Key_F6); }},
        {"Alt+S", [] { desktop::press(Qt::Key_S, Qt::AltModifier); }},
    };
    for (const auto &value : values) {
        for (const auto &road : roads) {
            SCOPED_TRACE(std::string(value.campo) + ", " + value.name + ", " + road.name);
            ASSERT_TRUE(window->isVisible());
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            // Takes the focus out of the grid, so that the next click is a fresh entry into the
            // cell.
            desktop::click(window->txtNroComp);
            ASSERT_TRUE(seleccion->Active() && seleccion->RecordCount() == 1);
            seleccion->First();
            // Read anew in each round, and compared exactly at the end: a value nobody wrote to
            // must come back identical.
            const double antes = seleccion->FieldByName(QString::fromLatin1(value.campo))->AsFloat();
            const QModelIndex celda = window->ModeloSeleccion->index(0, columna(value.campo));
            v->scrollTo(celda);
            desktop::click(v->viewport(), v->visualRect(celda).center());
            value.escribe();
            QLineEdit *editor = nullptr;
            // Both the editor and the focus are waited for. The pointer is kept, because the test
            // later asks whether it is still the same editor.
            ASSERT_TRUE(desktop::waitUntil([&] {
                editor = qobject_cast<QLineEdit *>(v->indexWidget(celda));
                return editor && desktop::focused() == editor;
            }));
            // What the editor shows after the typing, which for the emptied cells is an empty
            // text.
            const QString escrito = editor->text();

            // The message, and any window the road would have opened, closed with Esc.
            desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
            road.sale();
            desktop::sync();
            // Waits for the first message. The sync that follows the closing gives a second one
            // time to appear, and the exact comparison would then catch it.
            ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() >= 1; })) << "the message";
            ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            desktop::sync();
            // Roads such as F6 and F10 would open a window of their own if they went ahead; its
            // text would be in this list as well.
            EXPECT_EQ(answer.texts(), QStringList{value.mensaje});
            // Ctrl+Tab in particular must not have hidden the page with the refused cell.
            EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet3);
            // The same pointer as before: an editor that had been closed and opened again would be
            // another object and would have lost its memory of the value on entry. The test stops
            // here, since the pointer is used below.
            ASSERT_EQ(v->indexWidget(celda), editor) << "the editor stays open";
            EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == editor; }))
                << (desktop::focused() ? desktop::focused()->objectName().toStdString() : "nothing");
            EXPECT_EQ(editor->text(), escrito);
            // The selection still holding its one row is the sign that no sending went through.
            ASSERT_TRUE(seleccion->Active() && seleccion->RecordCount() == 1) << "nothing sent";

            // Esc undoes the typing: the row's value, as it was.
            desktop::press(Qt::Key_Escape);
            // Esc takes the editor away and not just its text.
            EXPECT_TRUE(desktop::waitUntil([&] { return v->indexWidget(celda) == nullptr; }));
            desktop::sync();
            // The answerer from the road is still listening, so a message raised by closing the
            // editor would make this a list of two.
            EXPECT_EQ(answer.texts(), QStringList{value.mensaje}) << "Esc undoes; it raises no second message";
            seleccion->First();
            // The refused text must not have reached the dataset at any point, neither on the road
            // nor when the editor closed.
            EXPECT_EQ(seleccion->FieldByName(QString::fromLatin1(value.campo))->AsFloat(), antes);
        }
    }

    // The same texts once more without a road: here no refusal comes first, so Esc has to undo a
    // text that has not been checked.
    for (const auto &value : values) {
        SCOPED_TRACE(std::string(value.campo) + ", " + value.name + ", Esc straight after typing");
        ASSERT_TRUE(window->isVisible());
        window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
        desktop::click(window->txtNroComp);
        ASSERT_TRUE(seleccion->Active() && seleccion->RecordCount() == 1);
        seleccion->First();
        const double antes = seleccion->FieldByName(QString::fromLatin1(value.campo))->AsFloat();
        const QModelIndex celda = window->ModeloSeleccion->index(0, columna(value.campo));
        v->scrollTo(celda);
        desktop::click(v->viewport(), v->visualRect(celda).center());
        value.escribe();
        // The editor must have the focus before Esc is pressed, or the key would be the window's
        // and ask about closing.
        ASSERT_TRUE(desktop::waitUntil([&] {
            auto *editor = qobject_cast<QLineEdit *>(v->indexWidget(celda));
            return editor && desktop::focused() == editor;
        }));
        desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});

        desktop::press(Qt::Key_Escape);

        EXPECT_TRUE(desktop::waitUntil([&] { return v->indexWidget(celda) == nullptr; }));
        desktop::sync();
        // A check that runs when the editor closes would speak up here, since the text in it is a
        // wrong one.
        EXPECT_EQ(answer.texts(), QStringList());
        // The focus falls back to the grid itself, from where the next Esc can reach the window.
        EXPECT_EQ(desktop::focused(), v);
        seleccion->First();
        EXPECT_EQ(seleccion->FieldByName(QString::fromLatin1(value.campo))->AsFloat(), antes);

        // The next Esc is the window's: it asks before closing.
        desktop::ModalAnswer no(desktop::Key(Qt::Key_N));
        desktop::press(Qt::Key_Escape);
        desktop::sync();
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        // Exactly one question, answered with No. It shows that the first Esc left nothing behind
        // that would swallow the second.
        EXPECT_EQ(no.answered(), 1) << no.texts().join(u'|').toStdString();
        EXPECT_EQ(no.unexpected(), 0);
        EXPECT_TRUE(window->isVisible());
    }
}

// The lookups of the main window left by every road with typing that begins
// no row of their list: refused with one message, the focus back with the
// text as typed and the key of before in what the window passes on; Esc then
// brings back the key's text. Typing taken back into a row's beginning leaves
// with that row.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfALookupRefusesTypingThatBeginsNoRowOnce)
{
    // A row gives a lookup a known key, a text that leads to another row, and the reading of what
    // the window passes on. The keys differ, so keeping the old one and picking the new one cannot
    // be confused.
    struct Lookup
    {
        const char *name;
        std::function<TDBLookupComboBoxMv *(TfrmMain *)> control;
        std::function<QWidget *(TfrmMain *)> other; // another field of its page
        // The key is set by code at the start of each round and the text is then expected in the
        // box, which makes the two rounds of a road independent.
        QString from, fromText;                     // its key and text on entry
        // The last letter makes the typing match no row and Backspace takes it away again: logx
        // becomes log, which begins "Logística Oeste S.R.L." and so means T02.
        QString matched, matchedKey, matchedText;   // typed, then one Backspace
        // The two lookups are read in different ways, one from the data module and the other from
        // its own key, hence both arguments.
        std::function<QString(TfrmMain *, TdmGenCOT *)> value; // what the window passes on
    };
    const Lookup lookups[] = {
        {"Transportista", [](TfrmMain *w) { return w->DBLookupTransporte; },
         [](TfrmMain *w) -> QWidget * { return w->txtDomicilio; }, QStringLiteral("T01"),
         QStringLiteral("Transportes del Sur S.A."), QStringLiteral("logx"), QStringLiteral("T02"),
         QStringLiteral("Logística Oeste S.R.L."), [](TfrmMain *, TdmGenCOT *d) { return d->Transporte; }},
        {"Tipo Comprobante", [](TfrmMain *w) { return w->DBLookupTipoComp; },
         [](TfrmMain *w) -> QWidget * { return w->txtNroComp; }, QStringLiteral("FAC"), QStringLiteral("FAC"),
         QStringLiteral("n/x"), QStringLiteral("N/C"), QStringLiteral("N/C"),
         [](TfrmMain *w, TdmGenCOT *) { return w->DBLookupTipoComp->KeyValue().toString(); }},
    };
    // The same message for all the lookups; it does not quote the typed text.
    const QString message = QStringLiteral("El texto ingresado no corresponde a ningún elemento de la lista.");
    // Begins no row of the two lists used here.
    const QString unmatched = QStringLiteral("20");
    Preparar();
    const std::vector<Road> roads = MainWindowRoads();
    for (const Lookup &l : lookups) {
        TDBLookupComboBoxMv *lookup = l.control(window.get());
        QWidget *other = l.other(window.get());
        // The page is found from the control, so the table needs no column for it.
        QWidget *page = window->cxTabSheet1->isAncestorOf(lookup) ? window->cxTabSheet1 : window->cxTabSheet3;
        for (const Road &r : roads) {
            // Two lookups, twelve roads and two kinds of typing give 48 rounds.
            for (const bool matched : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QString::fromLatin1(l.name), QString::fromLatin1(r.name),
                                      matched ? QStringLiteral("typing a row begins with")
                                              : QStringLiteral("typing no row begins with"))
                                 .toStdString());
                ASSERT_TRUE(window->isVisible());
                window->cxPageControl1->setCurrentWidget(page);
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                // The round before may have ended with another key or with a refused text; both
                // are replaced here.
                lookup->SetKeyValue(platform::db::DbValue(l.from));
                // The click on another field makes the next one a true entry, so the lookup notes
                // the key just set as the one to go back to.
                desktop::click(other);
                desktop::click(lookup);
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == lookup; }));
                ASSERT_EQ(lookup->text(), l.fromText);
                if (matched) {
                    // No pause between the typing and the Backspace: the lookup must follow its
                    // text back from no match to a match.
                    desktop::type(l.matched);
                    desktop::press(Qt::Key_Backspace);
                } else {
                    desktop::type(unmatched);
                }
                // The list is open in both cases, also when nothing in it matches, so the road has
                // to deal with an open list as well as with the text.
                ASSERT_TRUE(desktop::waitUntil([&] { return lookup->ListVisible(); }));
                // Emptied so that the carrier read at the end was passed on in this round.
                dm->Transporte.clear();

                desktop::ModalAnswer answer(matched ? r.answers : QList<desktop::ModalAnswer::Answer>{});
                r.leave(*this, window.get(), other);
                desktop::sync();
                ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
                EXPECT_FALSE(lookup->ListVisible());

                // Matched typing takes the part of the valid value. For the refused one the text
                // to find again is the two typed digits.
                if (Refused(answer, lookup, matched, message, unmatched, r.moves)) {
                    EXPECT_EQ(window->cxPageControl1->currentWidget(), page);
                    // The refused text comes back selected, so that the clerk's next key replaces
                    // it.
                    EXPECT_EQ(lookup->selectedText(), unmatched);
                    // Passing the page on while the wrong text is still in the box must give the
                    // key of before, not an empty one and not the typed digits.
                    window->PasarDatosAlDataModule();
                    EXPECT_EQ(l.value(window.get(), dm.get()), l.from);
                    desktop::press(Qt::Key_Escape);
                    desktop::sync();
                    // Text and key are both checked: the box could show the old carrier and hold
                    // no key, or the other way round.
                    EXPECT_EQ(lookup->text(), l.fromText);
                    EXPECT_EQ(lookup->KeyValue().toString(), l.from);
                    EXPECT_TRUE(window->isVisible());
                    continue;
                }
                // As the sending reads the window (it turns the carrier's code into its CUIT).
                window->PasarDatosAlDataModule();
                EXPECT_EQ(l.value(window.get(), dm.get()), l.matchedKey);
                // The box must show the whole text of the row and not the letters that led to it.
                EXPECT_EQ(lookup->text(), l.matchedText);
            }
        }
    }
}

// The selection dialog's lookups, the same: typing that begins no row is
// refused once on the way out and no search runs on it; typing taken back
// into a row's beginning is what the search reads. Every road out of one of
// them, Tab out of the others.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfASelectionDialogsLookupRefusesTypingThatBeginsNoRowOnce)
{
    // The dialog's version of the table. There is no column for the value passed on: the key of
    // the lookup itself is what gets compared.
    struct DialogLookup
    {
        const char *name;
        std::function<TDBLookupComboBoxMv *(TfrmSeleccionComprobante *)> control;
        QString from;                 // its key on entry (none: empty)
        QString matched, matchedKey;  // typed, then one Backspace
        // Only the carrier's row sets this. The other eight lookups take one road and the carrier
        // eleven, with two kinds of typing each: (8 + 11) x 2 = 38 rounds.
        bool everyRoad = false;
    };
    const DialogLookup lookups[] = {
        {"Tipo", [](TfrmSeleccionComprobante *d) { return d->DBLookupTipoComp; }, QStringLiteral("FAC"),
         QStringLiteral("n/x"), QStringLiteral("N/C")},
        {"Desde Número", [](TfrmSeleccionComprobante *d) { return d->DBLookupDesdeNum; }, QString(),
         QStringLiteral("bx"), QStringLiteral("B000100000045")},
        {"Hasta Número", [](TfrmSeleccionComprobante *d) { return d->DBLookupHastaNum; }, QString(),
         QStringLiteral("ex"), QStringLiteral("E000100000007")},
        {"Cliente", [](TfrmSeleccionComprobante *d) { return d->DBLookupCliente; }, QStringLiteral("000001"),
         QStringLiteral("marx"), QStringLiteral("000002")},
        {"Provincia", [](TfrmSeleccionComprobante *d) { return d->DBLookupProvincia; }, QStringLiteral("01"),
         QStringLiteral("capx"), QStringLiteral("02")},
        {"Depósito", [](TfrmSeleccionComprobante *d) { return d->DBLookupDeposito; }, QString(),
         QStringLiteral("depx"), QStringLiteral("01")},
        {"Transportista", [](TfrmSeleccionComprobante *d) { return d->DBLookupTransporte; }, QStringLiteral("T01"),
         QStringLiteral("logx"), QStringLiteral("T02"), true},
        {"Vendedor", [](TfrmSeleccionComprobante *d) { return d->DBLookupVendedor; }, QString(),
         QStringLiteral("juax"), QStringLiteral("01")},
        {"Zona", [](TfrmSeleccionComprobante *d) { return d->DBLookupZona; }, QStringLiteral("01"),
         QStringLiteral("surx"), QStringLiteral("02")},
    };
    const QString message = QStringLiteral("El texto ingresado no corresponde a ningún elemento de la lista.");
    const QString unmatched = QStringLiteral("20");
    Preparar();
    const std::vector<DialogRoad> roads = SelectionDialogRoads();
    for (const DialogLookup &l : lookups) {
        for (const DialogRoad &r : roads) {
            // Compares addresses to recognise the first road, which is Tab. It depends on that row
            // staying first in the table of roads.
            if (!l.everyRoad && &r != &roads.front())
                continue;
            for (const bool matched : {false, true}) {
                SCOPED_TRACE(QStringLiteral("selection dialog, %1, %2, %3")
                                 .arg(QString::fromUtf8(l.name), QString::fromLatin1(r.name),
                                      matched ? QStringLiteral("typing a row begins with")
                                              : QStringLiteral("typing no row begins with"))
                                 .toStdString());
                TfrmSeleccionComprobante dialogo(window.get(), dm.get());
                ASSERT_TRUE(desktop::showAndActivate(&dialogo));
                TDBLookupComboBoxMv *lista = l.control(&dialogo);
                // The two number lists are disabled as long as no type is chosen, and a disabled
                // list could not be entered at all.
                if (lista == dialogo.DBLookupDesdeNum || lista == dialogo.DBLookupHastaNum) {
                    // The numbers open with a type.
                    dialogo.DBLookupTipoComp->SetKeyValue(platform::db::DbValue(QStringLiteral("FAC")));
                    ASSERT_TRUE(desktop::waitUntil([&] { return lista->isEnabled(); }));
                }
                // An empty key in the table means a lookup without a value, which is a null and
                // not an empty text.
                lista->SetKeyValue(l.from.isEmpty() ? platform::db::DbValue::null() : platform::db::DbValue(l.from));
                // Taken from the box, because the table knows the key alone and the text belongs
                // to the test's data.
                const QString fromText = lista->text();
                desktop::click(lista);
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == lista; }));
                if (matched) {
                    desktop::type(l.matched);
                    desktop::press(Qt::Key_Backspace);
                } else {
                    desktop::type(unmatched);
                }
                ASSERT_TRUE(desktop::waitUntil([&] { return lista->ListVisible(); }));
                // Closed before the road, so that an active dataset afterwards means that the road
                // ran a search.
                dm->cmdSeleccionComprobantesB->Close();

                desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
                r.leave(&dialogo, dialogo.txtLocalidad);
                desktop::sync();
                ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
                EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
                EXPECT_FALSE(lista->ListVisible());

                if (Refused(answer, lista, matched, message, unmatched, r.moves)) {
                    EXPECT_TRUE(dialogo.isVisible());
                    // A null key reads as an empty text, so the same comparison serves for the
                    // lookups that started without a value.
                    EXPECT_EQ(lista->KeyValue().toString(), l.from);
                    // The roads that search, by the button or by Alt+O, must have stopped at the
                    // refused text.
                    EXPECT_FALSE(dm->cmdSeleccionComprobantesB->Active());
                    desktop::press(Qt::Key_Escape);
                    desktop::sync();
                    EXPECT_TRUE(dialogo.isVisible());
                    // Still one message after the Esc: going back to the old row must not run the
                    // check again on the wrong text.
                    EXPECT_EQ(answer.texts(), QStringList{message});
                    EXPECT_EQ(lista->text(), fromText);
                    EXPECT_EQ(lista->KeyValue().toString(), l.from);
                    continue;
                }
                // Holds after the closing roads too, as the dialog object outlives its being
                // shown.
                EXPECT_EQ(lista->KeyValue().toString(), l.matchedKey);
            }
        }
    }
}

// The lists of the main window and of the selection dialog, left by every
// road while the list the typing opened is still open: the row the clerk
// picked is what is sent or searched for, never the value the list had nor a
// letter of the road's key typed into the box. Each road picks the other of
// two rows, so that a pick lost on the road shows.
TEST_F(ExitRoadsDesktop, EveryRoadOutOfAnOpenListKeepsThePick)
{
    // Each row has two picks and the loop alternates between them by the position of the road, so
    // the pick of one round is not the value the list had when the next one began.
    struct ListField
    {
        const char *name;
        std::function<QWidget *(TfrmMain *)> control;
        // End and Home stand for the keys of that name. The loop recognises them and presses them;
        // any other text is typed.
        QString typed[2];   // typed with the list open (a click opens a combo box's)
        // Two sources again: the data module for what is sent, the lookup's own key for what only
        // the window keeps.
        std::function<QString(TfrmMain *, TdmGenCOT *)> value; // what the window sends or keeps
        QString expected[2];
        // Checked apart from the key, because a road such as Alt+L or Alt+C could leave its letter
        // in the box while the key is still right.
        QString shown[2]; // the box's text then: no letter of the road in it
    };
    // The last row of "Recorrido Tipo" has an empty code, so an empty value is a legitimate result
    // there; the loop prepares for this with a question mark.
    const ListField fields[] = {
        {"Transportista", [](TfrmMain *w) -> QWidget * { return w->DBLookupTransporte; },
         {QStringLiteral("log"), QStringLiteral("tra")},
         [](TfrmMain *, TdmGenCOT *d) { return d->Transporte; }, {QStringLiteral("T02"), QStringLiteral("T01")},
         {QStringLiteral("Logística Oeste S.R.L."), QStringLiteral("Transportes del Sur S.A.")}},
        // Picked by End and Home: a letter typed in the list searches on from
        // the letters typed just before.
        {"Recorrido Tipo", [](TfrmMain *w) -> QWidget * { return w->cmbRecorrido; },
         {QStringLiteral("End"), QStringLiteral("Home")},
         [](TfrmMain *, TdmGenCOT *d) { return d->Tipo_Recorrido(); }, {QStringLiteral("M"), QString()},
         {QStringLiteral("Mixto"), QStringLiteral("No Informado")}},
        {"Tipo Comprobante", [](TfrmMain *w) -> QWidget * { return w->DBLookupTipoComp; },
         {QStringLiteral("n/d"), QStringLiteral("fa")},
         [](TfrmMain *w, TdmGenCOT *) { return w->DBLookupTipoComp->KeyValue().toString(); },
         {QStringLiteral("N/D"), QStringLiteral("FAC")}, {QStringLiteral("N/D"), QStringLiteral("FAC")}},
    };
    // The two kinds of control answer the question in different ways. Whatever is no lookup is
    // taken to be a combo box, which holds for the rows of this table.
    const auto listOpen = [](QWidget *control) {
        if (auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(control))
            return lookup->ListVisible();
        return static_cast<QComboBox *>(control)->view()->isVisible();
    };
    // A copy of the common roads, to which two that only matter with an open list are added. No
    // address of a row may be taken before the last push_back, since growing the vector moves its
    // elements.
    std::vector<Road> roads = MainWindowRoads();
    // The window manager's key never reaches a window whose list holds the keyboard.
    roads.push_back({"Alt+F4", [](ExitRoadsDesktop &, TfrmMain *, QWidget *) { desktop::press(Qt::Key_F4, Qt::AltModifier); },
                     false, false, {{desktop::Key(Qt::Key_N, Qt::AltModifier)}}});
    // A press on the window manager's frame is a press elsewhere.
    roads.push_back({"click on the title bar", [](ExitRoadsDesktop &, TfrmMain *w, QWidget *) { desktop::clickTitleBar(w); },
                     false, false});

    Abrir();
    window->txtPlanta->setText(QStringLiteral("1"));
    window->txtPuerta->setText(QStringLiteral("2"));
    CargarDocumento();
    for (const ListField &f : fields) {
        QWidget *control = f.control(window.get());
        QWidget *page = window->cxTabSheet1->isAncestorOf(control) ? window->cxTabSheet1 : window->cxTabSheet3;
        // The field to click outside the list, chosen on the page the control is on.
        QWidget *other = page == window->cxTabSheet1 ? static_cast<QWidget *>(window->txtDomicilio)
                                                     : static_cast<QWidget *>(window->txtNroComp);
        for (const Road &r : roads) {
            // Even positions use the first pick and odd ones the second: Tab picks T02, Shift+Tab
            // T01, Enter T02 again.
            const int n = int(&r - roads.data()) % 2;
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(f.name), QString::fromLatin1(r.name)).toStdString());
            ASSERT_TRUE(window->isVisible());
            window->cxPageControl1->setCurrentWidget(page);
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            desktop::click(control);
            // Opening a combo box can pass the focus to its list, so an open list counts as having
            // arrived just as the focus does.
            ASSERT_TRUE(desktop::waitUntil([&] { return control->hasFocus() || listOpen(control); }));
            // A combo box's list opens with the click; on a slow desktop the
            // click may come as two, so F4 opens it then.
            if (qobject_cast<QComboBox *>(control) && !desktop::waitUntil([&] { return listOpen(control); }, 2000))
                desktop::press(Qt::Key_F4);
            // Sent as keys because they are names and not letters to be searched for in the list.
            if (f.typed[n] == QLatin1String("End") || f.typed[n] == QLatin1String("Home"))
                desktop::press(f.typed[n] == QLatin1String("End") ? Qt::Key_End : Qt::Key_Home);
            else
                desktop::type(f.typed[n]);
            // The road must start with the list still open, otherwise it would be the ordinary
            // leaving tested above.
            ASSERT_TRUE(desktop::waitUntil([&] { return listOpen(control); }));
            dm->Transporte.clear();
            // A question mark and not an empty text, because one of the two expected values is
            // empty. With an empty start, a value that was not passed on would look right.
            dm->SetTipo_Recorrido(QStringLiteral("?"));

            desktop::ModalAnswer answer(r.answers);
            r.leave(*this, window.get(), other);
            desktop::sync();
            ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();

            // Leaving the control has to take its list along; one that stayed open would hold the
            // keyboard for the rounds to come.
            EXPECT_FALSE(listOpen(control));
            // As the sending reads the window (it turns the carrier's code into its CUIT).
            window->PasarDatosAlDataModule();
            EXPECT_EQ(f.value(window.get(), dm.get()), f.expected[n]);
            if (auto *lookup = qobject_cast<TDBLookupComboBoxMv *>(control)) {
                // Exact comparison, so a single letter of the road's key added to the text is
                // enough to fail.
                EXPECT_EQ(lookup->text(), f.shown[n]);
            } else {
                EXPECT_EQ(static_cast<QComboBox *>(control)->currentText(), f.shown[n]);
            }
        }
    }

    // The selection dialog's lists: what the search reads.
    struct DialogList
    {
        // As in ListField, but without a reading function: the key of the dialog's lookup is what
        // the search reads.
        const char *name;
        std::function<TDBLookupComboBoxMv *(TfrmSeleccionComprobante *)> control;
        QString typed[2];
        QString expected[2];
        QString shown[2];
    };
    // The warehouse and the seller have the same expected row for both texts, so there the
    // alternation only varies how much is typed. The two number lists use their picks in opposite
    // order.
    const DialogList lists[] = {
        {"Tipo", [](TfrmSeleccionComprobante *d) { return d->DBLookupTipoComp; },
         {QStringLiteral("n/d"), QStringLiteral("fa")}, {QStringLiteral("N/D"), QStringLiteral("FAC")},
         {QStringLiteral("N/D"), QStringLiteral("FAC")}},
        {"Desde Número", [](TfrmSeleccionComprobante *d) { return d->DBLookupDesdeNum; },
         {QStringLiteral("b"), QStringLiteral("e")}, {QStringLiteral("B000100000045"), QStringLiteral("E000100000007")},
         {QStringLiteral("B000100000045"), QStringLiteral("E000100000007")}},
        {"Hasta Número", [](TfrmSeleccionComprobante *d) { return d->DBLookupHastaNum; },
         {QStringLiteral("e"), QStringLiteral("b")}, {QStringLiteral("E000100000007"), QStringLiteral("B000100000045")},
         {QStringLiteral("E000100000007"), QStringLiteral("B000100000045")}},
        {"Cliente", [](TfrmSeleccionComprobante *d) { return d->DBLookupCliente; },
         {QStringLiteral("mar"), QStringLiteral("dis")}, {QStringLiteral("000002"), QStringLiteral("000003")},
         {QStringLiteral("María González"), QStringLiteral("Distribuidora Pampa S.A.")}},
        {"Provincia", [](TfrmSeleccionComprobante *d) { return d->DBLookupProvincia; },
         {QStringLiteral("cap"), QStringLiteral("bue")}, {QStringLiteral("02"), QStringLiteral("01")},
         {QStringLiteral("Capital Federal"), QStringLiteral("Buenos Aires")}},
        {"Depósito", [](TfrmSeleccionComprobante *d) { return d->DBLookupDeposito; },
         {QStringLiteral("dep"), QStringLiteral("d")}, {QStringLiteral("01"), QStringLiteral("01")},
         {QStringLiteral("Depósito Central"), QStringLiteral("Depósito Central")}},
        {"Transportista", [](TfrmSeleccionComprobante *d) { return d->DBLookupTransporte; },
         {QStringLiteral("log"), QStringLiteral("tra")}, {QStringLiteral("T02"), QStringLiteral("T01")},
         {QStringLiteral("Logística Oeste S.R.L."), QStringLiteral("Transportes del Sur S.A.")}},
        {"Vendedor", [](TfrmSeleccionComprobante *d) { return d->DBLookupVendedor; },
         {QStringLiteral("jua"), QStringLiteral("j")}, {QStringLiteral("01"), QStringLiteral("01")},
         {QStringLiteral("Juan Pérez"), QStringLiteral("Juan Pérez")}},
        {"Zona", [](TfrmSeleccionComprobante *d) { return d->DBLookupZona; },
         {QStringLiteral("sur"), QStringLiteral("nor")}, {QStringLiteral("02"), QStringLiteral("01")},
         {QStringLiteral("Sur"), QStringLiteral("Norte")}},
    };
    // Built anew for this test and extended by two keys, which makes thirteen roads for nine
    // lists.
    std::vector<DialogRoad> dialogRoads = SelectionDialogRoads();
    dialogRoads.push_back({"F10", [](TfrmSeleccionComprobante *, QWidget *) { desktop::press(Qt::Key_F10); }, false});
    dialogRoads.push_back(
        {"Alt+F4", [](TfrmSeleccionComprobante *, QWidget *) { desktop::press(Qt::Key_F4, Qt::AltModifier); }, false});
    for (const DialogList &l : lists) {
        for (const DialogRoad &r : dialogRoads) {
            // The index is taken after both additions, while the vector no longer changes.
            const int n = int(&r - dialogRoads.data()) % 2;
            SCOPED_TRACE(QStringLiteral("selection dialog, %1, %2")
                             .arg(QString::fromUtf8(l.name), QString::fromLatin1(r.name))
                             .toStdString());
            TfrmSeleccionComprobante dialogo(window.get(), dm.get());
            ASSERT_TRUE(desktop::showAndActivate(&dialogo));
            TDBLookupComboBoxMv *lista = l.control(&dialogo);
            // Stricter than the two number lists need: any list other than the type itself gets a
            // type first, which spares the table a column.
            if (lista != dialogo.DBLookupTipoComp) {
                // The numbers open with a type.
                dialogo.DBLookupTipoComp->SetKeyValue(platform::db::DbValue(QStringLiteral("FAC")));
                ASSERT_TRUE(desktop::waitUntil([&] { return lista->isEnabled(); }));
            }
            desktop::click(lista);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == lista; }));
            desktop::type(l.typed[n]);
            ASSERT_TRUE(desktop::waitUntil([&] { return lista->ListVisible(); }));

            desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
            r.leave(&dialogo, dialogo.txtLocalidad);
            desktop::sync();
            ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
            // No message at all is allowed: each typed text begins a row, so there is nothing to
            // refuse.
            EXPECT_EQ(answer.texts(), QStringList());

            EXPECT_FALSE(lista->ListVisible());
            // The key picked in the open list must be there after closing roads as well, which
            // includes Alt+F4 and the menu's item that leaves the dialog.
            EXPECT_EQ(lista->KeyValue().toString(), l.expected[n]);
            EXPECT_EQ(lista->text(), l.shown[n]);
        }
    }
}

// Esc, Alt+Up or Alt+Down with a list open closes only the list: no
// question, the value from before it opened, the focus on the control, and
// keys typed at once after it land there. The next Esc is the window's (in
// the selection dialog it closes the dialog, with the list and the filters).
TEST_F(ExitRoadsDesktop, AKeyThatClosesAListIsNotTheWindowsToo)
{
    // A list that closes on a key must use that key up. The test watches for what would happen if
    // the window saw it too: the closing question, a changed value or a moved focus.
    Abrir();
    window->txtPlanta->setText(QStringLiteral("1"));
    window->txtPuerta->setText(QStringLiteral("2"));
    CargarDocumento();
    // The destination is the one column of the grid whose editor is a combo box, and its position
    // is looked up by name.
    int destino = -1;
    for (int c = 0; c < window->ModeloSeleccion->columnCount(); ++c)
        if (window->ModeloSeleccion->FieldAt(c)->FieldName() == QLatin1String("Destino"))
            destino = c;
    ASSERT_GE(destino, 0);
    const QModelIndex celda = window->ModeloSeleccion->index(0, destino);
    QTableView *grilla = window->cxGridDBTableView2;
    // Null while the cell has no open editor. It is asked for anew each time, because the editor
    // is created and destroyed during the test.
    const auto cellList = [&]() -> QComboBox * {
        return qobject_cast<QComboBox *>(grilla->indexWidget(celda));
    };

    // All the members are functions without arguments, because the grid's editor exists only at
    // times; a stored pointer would not do for it.
    struct ListField
    {
        const char *name;
        std::function<QWidget *()> page;
        // Has to leave another row highlighted than the current one. Otherwise an Esc that wrongly
        // accepted the highlight would show no difference.
        std::function<void()> open;        // opens the list and highlights another row
        std::function<bool()> listOpen;
        std::function<QString()> value;    // what the control shows
        std::function<QWidget *()> control; // where the focus stays
        // Left out for the grid cell, and then the comparison of what is sent is skipped.
        std::function<QString()> sent = {};   // what the sending reads, as before the list opened
        // Given for one row only. It runs before the values of comparison are read, so its effect
        // is part of the starting state.
        std::function<void()> before = {};    // an earlier visit to the field
    };
    // Shortens the access to the carrier's lookup in the longest of the rows.
    const auto transportista = [&] { return window->DBLookupTransporte; };
    // Builds the reading function for a value of the data module. The inner lambda passes the page
    // on first, so it tells what a sending at that moment would read, and it holds campo by copy
    // because the argument is gone when it is called.
    const auto enviado = [&](auto campo) {
        return [this, campo] {
            window->PasarDatosAlDataModule();
            return campo(dm.get());
        };
    };
    const ListField fields[] = {
        {"Tipo", [&] { return window->cxTabSheet1; },
         [&] {
             // The click normally opens this list. If it does not appear within two seconds,
             // Alt+Down opens it.
             desktop::click(window->cmbRecorrido);
             if (!desktop::waitUntil([&] { return window->cmbRecorrido->view()->isVisible(); }, 2000))
                 desktop::press(Qt::Key_Down, Qt::AltModifier);
             desktop::press(Qt::Key_End);
         },
         [&] { return window->cmbRecorrido->view()->isVisible(); }, [&] { return window->cmbRecorrido->currentText(); },
         [&]() -> QWidget * { return window->cmbRecorrido; }, enviado([](TdmGenCOT *d) { return d->Tipo_Recorrido(); })},
        {"Transportista", [&] { return window->cxTabSheet1; },
         [&] {
             desktop::click(window->DBLookupTransporte);
             // Alt+Down must reach the lookup itself, so the focus is waited for before it is
             // pressed.
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->DBLookupTransporte; }));
             desktop::press(Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil([&] { return window->DBLookupTransporte->ListVisible(); }));
             desktop::press(Qt::Key_End);
         },
         [&] { return window->DBLookupTransporte->ListVisible(); }, [&] { return window->DBLookupTransporte->text(); },
         [&]() -> QWidget * { return window->DBLookupTransporte; }, enviado([](TdmGenCOT *d) { return d->Transporte; })},
        // The key the clerk removed is not the one of before.
        {"Transportista emptied on an earlier visit", [&] { return window->cxTabSheet1; },
         [&] {
             desktop::click(transportista());
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == transportista(); }));
             desktop::press(Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil([&] { return transportista()->ListVisible(); }));
             // The lookup is empty here, so the first Down is enough to highlight some row.
             desktop::press(Qt::Key_Down);
         },
         [&] { return transportista()->ListVisible(); }, [&] { return transportista()->text(); },
         [&]() -> QWidget * { return transportista(); }, enviado([](TdmGenCOT *d) { return d->Transporte; }),
         [&] {
             // First visit: a carrier is picked by typing and Tab. The assertions make sure there
             // is a key which the second visit can remove.
             desktop::click(transportista());
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == transportista(); }));
             desktop::type(QStringLiteral("Tra"));
             desktop::press(Qt::Key_Tab);
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() != transportista(); }));
             ASSERT_FALSE(transportista()->KeyValue().isEmptyOrNull());
             // Second visit: the text is erased and the field left. From then on empty is the
             // value of before, and an Esc that brought back the carrier of the first visit would
             // be wrong.
             desktop::click(transportista());
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == transportista(); }));
             desktop::press(Qt::Key_A, Qt::ControlModifier);
             desktop::press(Qt::Key_Backspace);
             desktop::press(Qt::Key_Tab);
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() != transportista(); }));
             ASSERT_TRUE(transportista()->KeyValue().isEmptyOrNull());
         }},
        {"Destino", [&] { return window->cxTabSheet3; },
         [&] {
             // Leaves any editor of the round before, so that the cell is entered from outside the
             // grid.
             desktop::click(window->txtNroComp);
             grilla->scrollTo(celda);
             desktop::click(grilla->viewport(), grilla->visualRect(celda).center());
             // The cell's editor opens with the initial of the value it has.
             desktop::type(window->ModeloSeleccion->data(celda).toString().left(1));
             // The editor is created by the key just typed, so its presence is tested before its
             // focus.
             ASSERT_TRUE(desktop::waitUntil([&] { return cellList() && cellList()->hasFocus(); }));
             if (!desktop::waitUntil([&] { return cellList()->view()->isVisible(); }, 1000))
                 desktop::press(Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(desktop::waitUntil([&] { return cellList()->view()->isVisible(); }));
             // Goes to the end of the list away from the current item: from the first to the last,
             // from any other to the first.
             desktop::press(cellList()->currentIndex() == 0 ? Qt::Key_End : Qt::Key_Home);
         },
         [&] { return cellList() && cellList()->view()->isVisible(); },
         [&] { return cellList() ? cellList()->currentText() : window->ModeloSeleccion->data(celda).toString(); },
         [&]() -> QWidget * { return cellList(); }},
    };
    // What follows the closing key: nothing, another key in the same burst, or a second Esc once
    // the first has been handled.
    enum class Then { Nothing, KeyAtOnce, SecondEsc };
    const struct
    {
        const char *name;
        desktop::Key key;
        // Decides which of the checks at the end of the round apply.
        Then then;
    } closings[] = {
        {"Esc, then Esc", desktop::Key(Qt::Key_Escape), Then::SecondEsc},
        {"Esc and a key at once", desktop::Key(Qt::Key_Escape), Then::KeyAtOnce},
        {"Alt+Down", desktop::Key(Qt::Key_Down, Qt::AltModifier), Then::Nothing},
    };
    for (const ListField &f : fields) {
        for (const auto &c : closings) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(f.name), QString::fromLatin1(c.name)).toStdString());
            ASSERT_TRUE(window->isVisible());
            window->cxPageControl1->setCurrentWidget(f.page());
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            // The assertions in the lambda leave only the lambda, so the test has to ask whether
            // one failed and stop by itself.
            if (f.before) {
                f.before();
                if (HasFatalFailure())
                    return;
            }
            desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
            // Both are read before the list opens, and they are what an Esc has to bring back.
            const QString before = f.value();
            const QString sentBefore = f.sent ? f.sent() : QString();
            f.open();
            ASSERT_TRUE(desktop::waitUntil(f.listOpen));
            desktop::sync();
            // Null for the carrier's lookup, which is an edit and no combo box. The checks that
            // need items and an index are skipped then.
            auto *combo = qobject_cast<QComboBox *>(f.control());
            // A key typed at once into the closed combo box: it moves to the
            // other end of its items.
            const bool atLast = combo && combo->currentIndex() == combo->count() - 1;
            // The burst is tried only on combo boxes, where a key on the closed list has a visible
            // effect, so the rounds of a lookup with this closing end here.
            const bool atOnce = c.then == Then::KeyAtOnce && combo;
            if (c.then == Then::KeyAtOnce && !combo)
                continue;

            // Both keys are queued before the program handles the first. The second must land on
            // the closed box: with the last item current Home goes to the first, and otherwise End
            // goes to the last.
            if (atOnce)
                desktop::pressAhead({c.key, desktop::Key(atLast ? Qt::Key_Home : Qt::Key_End)});
            else
                desktop::press(c.key);
            desktop::sync();

            EXPECT_TRUE(desktop::waitUntil([&] { return !f.listOpen(); }));
            EXPECT_EQ(answer.texts(), QStringList());
            EXPECT_EQ(answer.unexpected(), 0);
            ASSERT_TRUE(window->isVisible());
            // The function is called again, so for the grid cell this compares with the editor as
            // it is now, which must still be open.
            EXPECT_EQ(desktop::focused(), f.control());
            if (atOnce) {
                // Shows that the second key reached the control itself: had it gone to the closing
                // list or to the window, the box would still show the old item.
                EXPECT_EQ(f.value(), combo->itemText(atLast ? 0 : combo->count() - 1));
            } else if (c.key.key == Qt::Key_Escape) {
                // The value is compared for Esc alone. After Alt+Down the test asks only that the
                // list be closed, nothing be said and the focus stay.
                EXPECT_EQ(f.value(), before);
                if (f.sent) {
                    EXPECT_EQ(f.sent(), sentBefore);
                }
            }
            // The grid's cell editor takes the next Esc for itself.
            if (c.then == Then::SecondEsc && !cellList()) {
                // The question of the window is awaited now, and N answers it with No so that the
                // window stays for the next round.
                desktop::ModalAnswer no(desktop::Key(Qt::Key_N));
                desktop::press(Qt::Key_Escape);
                desktop::sync();
                ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
                // Exactly one question for the second Esc, and none for the first, which was
                // checked above.
                EXPECT_EQ(no.answered(), 1) << no.texts().join(u'|').toStdString();
                EXPECT_EQ(no.unexpected(), 0);
                EXPECT_TRUE(window->isVisible());
            }
        }
    }

    // The selection dialog: Esc there closes the dialog, with its lists and
    // filters, so a leaked Esc would lose them.
    const struct
    {
        // Three lists of the dialog that need no type to be open.
        const char *name;
        std::function<TDBLookupComboBoxMv *(TfrmSeleccionComprobante *)> control;
    } dialogLists[] = {
        {"Tipo", [](TfrmSeleccionComprobante *d) { return d->DBLookupTipoComp; }},
        {"Cliente", [](TfrmSeleccionComprobante *d) { return d->DBLookupCliente; }},
        {"Transportista", [](TfrmSeleccionComprobante *d) { return d->DBLookupTransporte; }},
    };
    for (const auto &l : dialogLists) {
        // Three lists with two closings each; the burst is left out because these are lookups.
        for (const auto &c : closings) {
            if (c.then == Then::KeyAtOnce)
                continue;
            SCOPED_TRACE(QStringLiteral("selection dialog, %1, %2")
                             .arg(QString::fromUtf8(l.name), QString::fromLatin1(c.name))
                             .toStdString());
            TfrmSeleccionComprobante dialogo(window.get(), dm.get());
            ASSERT_TRUE(desktop::showAndActivate(&dialogo));
            TDBLookupComboBoxMv *lista = l.control(&dialogo);
            desktop::click(lista);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == lista; }));
            // The value on entry, read before the list can change anything.
            const QString before = lista->text();
            desktop::press(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(desktop::waitUntil([&] { return lista->ListVisible(); }));
            // Highlights the last row, so that an Esc which accepted the highlight would change
            // the text.
            desktop::press(Qt::Key_End);
            desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});

            desktop::press(c.key);
            desktop::sync();

            EXPECT_TRUE(desktop::waitUntil([&] { return !lista->ListVisible(); }));
            // The important check here: this window has no closing question, so a key that leaked
            // through would simply end it.
            EXPECT_TRUE(dialogo.isVisible());
            EXPECT_EQ(answer.texts(), QStringList());
            EXPECT_EQ(desktop::focused(), lista);
            if (c.key.key == Qt::Key_Escape) {
                // Compared without the blanks around the text, since an empty lookup may show a
                // blank.
                EXPECT_EQ(lista->text().trimmed(), before.trimmed());
            }
        }
    }
}

// Alt+Down with Alt let go before Down, sent in one burst with the keys
// behind it (a hand's rollover, or keys piled up while the program was
// busy), opens a lookup's list as any Alt+Down does. Alt was not pressed
// alone: no menu opens, and the Enter runs none of its items (the sending,
// the dialog's Salir or Aceptar) but takes the list's highlighted row.
TEST_F(ExitRoadsDesktop, AltDownWithAltLetGoFirstOpensTheListForTheKeysBehindIt)
{
    using Moves = QList<desktop::KeyMove>;
    // The order is the point: Alt goes up while Down is still held. Alt pressed and released
    // without another key would open the menu bar, and the program must not take this for that
    // case.
    const Moves altDown = {{Qt::Key_Alt, true}, {Qt::Key_Down, true}, {Qt::Key_Alt, false}, {Qt::Key_Down, false}};
    // Press and release as separate moves, so the three pieces can be joined into one burst.
    const Moves enter = {{Qt::Key_Return, true}, {Qt::Key_Return, false}};
    const Moves down = {{Qt::Key_Down, true}, {Qt::Key_Down, false}};
    const struct
    {
        const char *name;
        Moves keys;
        // Enter after Alt+Down alone accepts the row of the current key, so nothing changes; with
        // one Down in between it accepts the next row.
        bool nextRow; // the Enter takes the row after the one the list opened on
    } bursts[] = {
        {"Alt+Down, Enter", altDown + enter, false},
        {"Alt+Down, Down, Enter", altDown + down + enter, true},
    };
    // The lists are taken as they stand in the test's data: after T01 comes T02, and after FAC
    // comes N/C.
    struct Lookup
    {
        const char *name;
        // Takes no window, because the rows are written where the main window or the dialog is at
        // hand to be captured.
        std::function<TDBLookupComboBoxMv *()> control;
        // The key it holds, and the row after it in the list (none: its list
        // has one row). The list opens on the key's row, so Down takes the next.
        QString from, next;
        // Brings the right page of the main window to the front. The dialog's rows have no pages
        // and leave it empty.
        std::function<void()> show = {};
    };

    Abrir();
    window->txtPlanta->setText(QStringLiteral("1"));
    window->txtPuerta->setText(QStringLiteral("2"));
    CargarDocumento();
    int menus = 0;
    int run = 0; // the menus' items run
    // Used as the context of the connections, which end when it is destroyed. It is declared after
    // the two counters and so goes before them, and no connection can write to a counter that no
    // longer exists.
    QObject watching; // the counting ends with the test
    // Connects the menus that exist at the time of the call. It therefore has to be called once
    // for the main window and again for the dialog after that has been built.
    const auto watch = [&](QWidget *w) {
        for (QMenu *m : w->findChildren<QMenu *>())
            QObject::connect(m, &QMenu::aboutToShow, &watching, [&] { ++menus; });
    };
    // Counts the actions and not the menus, since an item could also be run by its key with no
    // menu shown.
    const auto count = [&](QAction *a) { QObject::connect(a, &QAction::triggered, &watching, [&] { ++run; }); };
    watch(window.get());
    count(window->ActAceptar);
    count(window->actSalir);

    // Shared by all the calls of the check, because two neighbouring rows may click on the same
    // place.
    QElapsedTimer lastClick;
    // Runs the bursts on one lookup. Its assertions leave only this lambda, so each caller asks
    // for a fatal failure afterwards.
    const auto check = [&](const Lookup &l, QWidget *in) {
        for (const auto &b : bursts) {
            // In a list of one row there is none to move to, so only the burst without the extra
            // Down is run.
            if (b.nextRow && l.next.isEmpty())
                continue;
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromUtf8(l.name), QString::fromLatin1(b.name)).toStdString());
            ASSERT_TRUE(in->isVisible());
            if (l.show)
                l.show();
            ASSERT_TRUE(desktop::waitForInputFocus(in));
            TDBLookupComboBoxMv *lookup = l.control();
            // Set before the click, so that the lookup is entered with this key and the list opens
            // on its row.
            lookup->SetKeyValue(platform::db::DbValue(l.from));
            // Two clicks on the same spot within the double-click time are a
            // double click, which empties a lookup of the main window.
            if (lastClick.isValid())
                desktop::waitUntil([&] { return lastClick.elapsed() > QApplication::doubleClickInterval() + 100; });
            desktop::click(lookup);
            // The time is counted from after the click, and the next round waits for the
            // double-click interval plus a tenth of a second.
            lastClick.start();
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == lookup; }));
            // The click itself must not have opened the list; the burst has to do it.
            ASSERT_FALSE(lookup->ListVisible());
            // Reset after the preparations, so that only what the burst causes is counted.
            menus = 0;
            run = 0;
            desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});

            // The whole sequence is queued before the program sees any of it, as it would be while
            // the program was busy.
            desktop::moveKeysAhead(b.keys);
            desktop::sync();

            EXPECT_TRUE(desktop::waitUntil([&] { return !lookup->ListVisible(); }));
            // No menu may even have been about to show, which also covers one that opened and
            // closed again before this line.
            EXPECT_EQ(menus, 0);
            // An Enter that found an open menu or the default action would have sent the document
            // or left the dialog.
            EXPECT_EQ(run, 0);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(answer.texts(), QStringList());
            EXPECT_TRUE(in->isVisible());
            // T01 stays T01 after the plain burst and becomes T02 with the extra Down.
            EXPECT_EQ(lookup->KeyValue().toString(), b.nextRow ? l.next : l.from);
            // Whatever a failure left open goes, so that the next row starts clean.
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
    };

    // The two lookups are on different pages, hence the function that shows the page.
    const Lookup mainWindow[] = {
        {"Transportista", [&] { return window->DBLookupTransporte; }, QStringLiteral("T01"), QStringLiteral("T02"),
         [&] { window->cxPageControl1->setCurrentWidget(window->cxTabSheet1); }},
        {"Tipo Comprobante", [&] { return window->DBLookupTipoComp; }, QStringLiteral("FAC"), QStringLiteral("N/C"),
         [&] { window->cxPageControl1->setCurrentWidget(window->cxTabSheet3); }},
    };
    for (const Lookup &l : mainWindow) {
        check(l, window.get());
        // Stops the test when the check gave up half way, since the state it left would spoil the
        // rows that follow.
        if (HasFatalFailure())
            return;
    }

    // One dialog for all the rows below, unlike in the tests of the roads: no burst is expected to
    // close it. It is declared after the counters and is destroyed before them.
    TfrmSeleccionComprobante dialogo(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&dialogo));
    // The dialog has its own menus and actions, so the counting is set up for them as well. The
    // main window's stay connected.
    watch(&dialogo);
    count(dialogo.actAceptar);
    count(dialogo.actSalir);
    // Five of the seven have a next row and get both bursts; the warehouse and the seller get one.
    // That makes twelve bursts in the dialog after four in the main window.
    const Lookup seleccion[] = {
        {"selection dialog, Tipo", [&] { return dialogo.DBLookupTipoComp; }, QStringLiteral("FAC"), QStringLiteral("N/C")},
        {"selection dialog, Cliente", [&] { return dialogo.DBLookupCliente; }, QStringLiteral("000002"),
         QStringLiteral("000003")},
        {"selection dialog, Depósito", [&] { return dialogo.DBLookupDeposito; }, QStringLiteral("01"), QString()},
        {"selection dialog, Provincia", [&] { return dialogo.DBLookupProvincia; }, QStringLiteral("01"),
         QStringLiteral("02")},
        {"selection dialog, Transportista", [&] { return dialogo.DBLookupTransporte; }, QStringLiteral("T01"),
         QStringLiteral("T02")},
        {"selection dialog, Vendedor", [&] { return dialogo.DBLookupVendedor; }, QStringLiteral("01"), QString()},
        {"selection dialog, Zona", [&] { return dialogo.DBLookupZona; }, QStringLiteral("01"), QStringLiteral("02")},
    };
    for (const Lookup &l : seleccion) {
        check(l, &dialogo);
        if (HasFatalFailure())
            return;
    }
}

// The selection dialog's type typed and taken back to nothing stays empty:
// Tab goes on with no type, past the number lists that need one. Its list
// opened on a later visit and left by Esc keeps it empty: the search lists
// every type.
TEST_F(ExitRoadsDesktop, TheSelectionDialogsTypeEmptiedByBackspaceStaysEmpty)
{
    // The danger here is a lookup that puts a former type back: on leaving with an empty text, or
    // when its list is opened and closed. A search by that type would list too little.
    Abrir();
    TfrmSeleccionComprobante dialogo(window.get(), dm.get());
    ASSERT_TRUE(desktop::showAndActivate(&dialogo));
    // No minimum amount or weight: every type has documents to list.
    dialogo.edImporteMinimo->SetText(QStringLiteral("0"));
    dialogo.edCantidadMinima->SetText(QStringLiteral("0"));
    // Unlike the searches of the other tests, this one returns the different types found and not
    // the documents. The blanks are cut off first so that padding does not make two of one type.
    const auto buscar = [&] {
        dm->cmdSeleccionComprobantesB->Close();
        desktop::press(Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(desktop::waitUntil([&] { return dm->cmdSeleccionComprobantesB->Active(); }));
        QStringList tipos;
        platform::db::TDataSet *b = dm->cmdSeleccionComprobantesB;
        for (b->First(); !b->Eof(); b->Next())
            tipos << b->FieldByName(u"T_Comp")->AsString().trimmed();
        tipos.removeDuplicates();
        tipos.sort();
        return tipos;
    };
    // Taken before a type is chosen, so it is the list of all the types that the last search has
    // to equal.
    const QStringList todos = buscar();
    // With a single type in the data, a search limited to that type would give the same result as
    // an unlimited one.
    ASSERT_GT(todos.size(), 1);
    desktop::click(dialogo.DBLookupTipoComp);
    desktop::type(QStringLiteral("FAC"));
    ASSERT_TRUE(desktop::waitUntil([&] { return dialogo.DBLookupTipoComp->ListVisible(); }));
    // One Backspace for each of the three letters of FAC, so the box ends empty by typing and not
    // by selecting and deleting.
    for (int i = 0; i < 3; ++i)
        desktop::press(Qt::Key_Backspace);

    desktop::press(Qt::Key_Tab);

    // The two number lists lie between the type and the date in the order of Tab. They are
    // disabled without a type, so the date is the next stop.
    EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == dialogo.dtDesdeFecha; }))
        << (desktop::focused() ? desktop::focused()->objectName().toStdString() : "nothing");
    // The key and the text are checked separately, because an empty box could still hold the key
    // of FAC and the search would read the key.
    EXPECT_TRUE(dialogo.DBLookupTipoComp->KeyValue().isEmptyOrNull());
    EXPECT_EQ(dialogo.DBLookupTipoComp->text().trimmed(), QString());
    // A further sign that the dialog knows of no type: these lists open only with one.
    EXPECT_FALSE(dialogo.DBLookupDesdeNum->isEnabled());
    EXPECT_FALSE(dialogo.DBLookupHastaNum->isEnabled());

    desktop::click(dialogo.DBLookupTipoComp);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == dialogo.DBLookupTipoComp; }));
    desktop::press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(desktop::waitUntil([&] { return dialogo.DBLookupTipoComp->ListVisible(); }));
    // Highlights a row that Esc must not accept.
    desktop::press(Qt::Key_Down);
    desktop::press(Qt::Key_Escape);
    ASSERT_TRUE(desktop::waitUntil([&] { return !dialogo.DBLookupTipoComp->ListVisible(); }));

    // The value of before is the empty one. The FAC of the first visit was typed and taken back
    // and must not return.
    EXPECT_TRUE(dialogo.DBLookupTipoComp->KeyValue().isEmptyOrNull());
    EXPECT_EQ(dialogo.DBLookupTipoComp->text().trimmed(), QString());
    // The proof on the search itself, whatever the controls show.
    EXPECT_EQ(buscar(), todos);
}

// Esc first undoes what was typed in the field, never emptying it; the next
// Esc is the window's.
TEST_F(ExitRoadsDesktop, EscPutsBackTheValueTheFieldHadOnEntry)
{
    // Two kinds of change are undone: typed text in the first loop, and in the second a value
    // moved by the arrow key with the list closed.
    Abrir();
    // Takes the focus away from the company name, so that the text set on the next line is there
    // when the field is entered and counts as its value on entry.
    desktop::click(window->txtDomicilio);
    window->txtRazonSocial->setText(QStringLiteral("Empresa Demo SA"));
    const struct
    {
        const char *name;
        std::function<QLineEdit *(TfrmMain *)> control;
        // One character is enough to change the text. At the start of the hour or the date it
        // falls on the first digit of the mask.
        QString typed;
    } cases[] = {
        {"plain edit", [](TfrmMain *w) { return w->txtRazonSocial; }, QStringLiteral("x")},
        {"mask edit", [](TfrmMain *w) -> QLineEdit * { return w->txtHoraSalida; }, QStringLiteral("1")},
        {"date edit", [](TfrmMain *w) -> QLineEdit * { return w->txtFechaSalida; }, QStringLiteral("3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit *field = c.control(window.get());
        desktop::click(field);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
        // Read once the field has the focus, so that it is what the field itself noted on entry.
        const QString entry = field->text();
        desktop::press(Qt::Key_Home);
        desktop::type(c.typed);
        // If the character had been the one already there, the field would have nothing to undo
        // and the Esc would ask about closing.
        ASSERT_NE(field->text(), entry);

        desktop::press(Qt::Key_Escape);

        // The undone text must be the value of entry and not an empty one, which for a masked
        // field would show as a bare mask.
        EXPECT_EQ(field->text(), entry);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(desktop::focused(), field);
        // Leaves the field in the ordinary way; nothing is typed any more, so nothing may be
        // refused.
        desktop::press(Qt::Key_Tab);
    }
    window->PasarDatosAlDataModule();
    // The undone text is also the one passed on: the x typed and taken back has left no trace.
    EXPECT_EQ(dm->Razon_Social(), QStringLiteral("Empresa Demo SA"));

    // A value changed by the arrow keys with the list closed: the first Esc
    // puts back the one of entry, with no question; the next asks.
    const auto enterCarrier = [&] {
        // The address line is clicked first, so that the click on the lookup enters it anew with
        // the value just set by code.
        desktop::click(window->txtDomicilio);
        desktop::click(window->DBLookupTransporte);
    };
    const auto shownCarrier = [&] { return window->DBLookupTransporte->text(); };
    const auto sentCarrier = [&] {
        window->PasarDatosAlDataModule();
        return dm->Transporte;
    };
    const struct
    {
        const char *name;
        // Plain pointers will do in this table, because the window is already open and its
        // controls stay.
        QWidget *page;
        QWidget *control;
        // Sets the value while the field is not yet entered; it is called before the entering and
        // not after it.
        std::function<void()> entry;          // the value the field has when it is entered
        std::function<void()> enter;          // from another field of the page
        std::function<QString()> shown;
        std::function<QString()> sent;        // what the sending reads
    } changed[] = {
        {"Recorrido Tipo", window->cxTabSheet1, window->cmbRecorrido, [&] { window->cmbRecorrido->setCurrentIndex(1); },
         [&] {
             // The list box is entered from its neighbour by Shift+Tab, because a click on it
             // would open its list, and this test is about the closed one.
             desktop::click(window->txtRecorridoLocalidad);
             ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window->txtRecorridoLocalidad; }));
             desktop::press(Qt::Key_Tab, Qt::ShiftModifier);
         },
         [&] { return window->cmbRecorrido->currentText(); },
         [&] {
             window->PasarDatosAlDataModule();
             return dm->Tipo_Recorrido();
         }},
        {"Transportista with a carrier", window->cxTabSheet1, window->DBLookupTransporte,
         [&] { window->DBLookupTransporte->SetKeyValue(QStringLiteral("T01")); }, enterCarrier, shownCarrier,
         sentCarrier},
        {"Transportista empty", window->cxTabSheet1, window->DBLookupTransporte,
         [&] { window->DBLookupTransporte->SetKeyValue(platform::db::DbValue::null()); }, enterCarrier,
         shownCarrier, sentCarrier},
        {"the selection page's type", window->cxTabSheet3, window->DBLookupTipoComp,
         [&] { window->DBLookupTipoComp->SetKeyValue(platform::db::DbValue::null()); },
         [&] {
             desktop::click(window->txtNroComp);
             desktop::click(window->DBLookupTipoComp);
         },
         [&] { return window->DBLookupTipoComp->text(); },
         [&] { return window->DBLookupTipoComp->KeyValue().toString(); }},
    };
    for (const auto &c : changed) {
        SCOPED_TRACE(std::string(c.name) + ", by Down");
        // The last row lies on another page than the rest, so the page is chosen in each round.
        window->cxPageControl1->setCurrentWidget(c.page);
        ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
        c.entry();
        c.enter();
        // Entering is over only when the control has the focus; the value it holds at this moment
        // is the one to return to.
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == c.control; }));
        const QString entry = c.shown();
        // Noted beside the shown text, since the undoing must also reach what the sending reads.
        const QString sentOnEntry = c.sent();
        desktop::press(Qt::Key_Down);
        // The arrow must have changed both the shown and the sent value, otherwise the Esc would
        // have nothing to bring back and the round would prove little.
        ASSERT_NE(c.shown(), entry);
        ASSERT_NE(c.sent(), sentOnEntry);

        {
            // Stands ready to answer No, but must not be needed. If the first Esc asked, the count
            // below would be 1, and the window would still be there for the report.
            desktop::ModalAnswer first(desktop::Key(Qt::Key_N));
            desktop::press(Qt::Key_Escape);
            desktop::sync();
            ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_EQ(first.answered(), 0) << first.texts().join(u'|').toStdString();
        }
        // Both values are back after one Esc, also for the lookups that were empty on entry.
        EXPECT_EQ(c.shown(), entry);
        EXPECT_EQ(c.sent(), sentOnEntry);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(desktop::focused(), c.control);

        // A new answerer after the first one's block has ended, so each Esc has a count of its
        // own.
        desktop::ModalAnswer next(desktop::Key(Qt::Key_N));
        desktop::press(Qt::Key_Escape);
        EXPECT_TRUE(desktop::waitUntil([&] { return next.answered() == 1; })) << "the second Esc asked nothing";
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        // Answering No changes nothing: the value brought back by the first Esc is still the one
        // shown and sent.
        EXPECT_EQ(c.shown(), entry);
        EXPECT_EQ(c.sent(), sentOnEntry);
    }
}

// A field typed in and left keeps its typing as its value: entered again with
// nothing typed, the first Esc is the window's (it asks), and the text stays.
TEST_F(ExitRoadsDesktop, EscOnASecondVisitWithNothingTypedAsksAtOnce)
{
    // The opposite case to the test before: typing that was left with Tab is the field's value
    // from then on, so Esc on the next visit must not go back beyond it.
    Abrir();
    const struct
    {
        const char *name;
        std::function<QLineEdit *(TfrmMain *)> control;
        // Inserted in front of the text for the plain edit; in the hour it takes the place of the
        // first digit.
        QString typed; // at Home
    } fields[] = {
        {"plain edit", [](TfrmMain *w) { return w->txtRazonSocial; }, QStringLiteral("Prueba ")},
        {"mask edit", [](TfrmMain *w) -> QLineEdit * { return w->txtHoraSalida; }, QStringLiteral("1")},
    };
    const struct
    {
        const char *name;
        // The two ways back differ in what they do to the field: Tab keys select its text, a click
        // places the cursor. Neither may count as typing.
        std::function<void(QLineEdit *field)> back; // from the next field to field
    } entries[] = {
        {"by Shift+Tab", [](QLineEdit *) { desktop::press(Qt::Key_Tab, Qt::ShiftModifier); }},
        {"by a click", [](QLineEdit *field) { desktop::click(field); }},
    };
    // Two fields and two ways of coming back give four rounds.
    for (const auto &f : fields) {
        for (const auto &e : entries) {
            SCOPED_TRACE(std::string(f.name) + ", entered again " + e.name);
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
            QLineEdit *field = f.control(window.get());
            desktop::click(field);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
            desktop::press(Qt::Key_Home);
            desktop::type(f.typed);
            // Read from the field and not put together from the table: the second round finds the
            // text of the first, so the company name grows with each one.
            const QString typed = field->text();
            desktop::press(Qt::Key_Tab);
            // The value counts as left only when another control has the focus.
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() != field; }));
            e.back(field);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));

            desktop::ModalAnswer answer(desktop::Key(Qt::Key_N));
            desktop::press(Qt::Key_Escape);
            // The question must come with the first Esc. If the field took the key for an undo,
            // nothing would be asked and the wait would fail.
            ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() == 1; }))
                << "the first Esc asked nothing";
            ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_TRUE(window->isVisible());
            // The typed text survives both the Esc and the N that answered the question.
            EXPECT_EQ(field->text(), typed);
            EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == field; }));
            EXPECT_EQ(answer.unexpected(), 0) << answer.texts().join(u'|').toStdString();
        }
    }
}

// A dialog, a message box or the menu taken on the way is no new entry: Esc
// after it still undoes the typing, and Esc that leaves the menu bar only
// gives the field back.
TEST_F(ExitRoadsDesktop, EscAfterADialogABoxOrTheMenuStillUndoesTheTyping)
{
    // The rule tested here is that the field's memory of its value on entry survives a loss of
    // focus to something temporary. Each case types, goes on a detour, comes back and expects one
    // Esc to restore the value of entry.
    Abrir();
    // The three kinds of field, as functions of the window so that the table can name them
    // briefly.
    const auto razon = [](TfrmMain *w) -> QLineEdit * { return w->txtRazonSocial; };
    const auto fecha = [](TfrmMain *w) -> QLineEdit * { return w->txtFechaSalida; };
    const auto hora = [](TfrmMain *w) -> QLineEdit * { return w->txtHoraSalida; };
    // The menu opened by its Alt+letter and left by Esc; the bar keeps the
    // keyboard, and a second Esc leaves it and nothing else.
    const auto menuYBarra = [](TfrmMain *w, QLineEdit *campo, const QString &escrito) {
        // The field is told nothing of the menu: its text is compared while the menu is open,
        // because a check on losing the focus would run at this point.
        desktop::press(Qt::Key_L, Qt::AltModifier);
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        EXPECT_EQ(campo->text(), escrito);
        // The first Esc closes the menu. The title on the bar stays highlighted, so another Esc is
        // needed before the field has the keyboard again.
        desktop::press(Qt::Key_Escape);
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        desktop::press(Qt::Key_Escape);
        // The second Esc belongs to the bar. Had the window or the field taken it, the window
        // would have asked about closing or the typing would be gone.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(desktop::focused(), campo);
        EXPECT_EQ(campo->text(), escrito);
    };
    // Keys on the menu bar, step by step: it holds the keyboard with a title
    // highlighted, as the clerk sees it, and lets it go to the field by Esc.
    const auto enLaBarra = [](QList<desktop::BarStep> pasos) {
        // Returns a detour with the shape the table needs. The steps are captured by value because
        // the returned function is called long after this one has ended.
        return [pasos](TfrmMain *w, QLineEdit *campo, const QString &escrito) {
            desktop::checkBarSteps(w->menuBar(), campo, escrito, pasos);
        };
    };
    // A step made of a single key. The title and the menu written after it in a row are the
    // highlighted title and the open menu expected then; an empty title means that the bar has let
    // the keyboard go.
    const auto una = [](desktop::Key k) { return desktop::keysOneByOne({k}); };
    // The keys that bring the keyboard to the bar, by a menu's letter or by Alt alone, and the one
    // that leaves it.
    const desktop::Key altL(Qt::Key_L, Qt::AltModifier), esc(Qt::Key_Escape), alt(Qt::Key_Alt);
    // P is the marked letter of "O&pciones" and C that of "&Configuración"; X is marked in none of
    // the titles listed below.
    const desktop::Key letraDeMenu(Qt::Key_P), otraLetra(Qt::Key_X), letraDeOrden(Qt::Key_C);
    // The titles as the actions hold them, with the ampersand that marks the letter.
    const QString listar = QStringLiteral("&Listar"), opciones = QStringLiteral("O&pciones"),
                  archivo = QStringLiteral("&Archivo"), configuracion = QStringLiteral("&Configuración");
    // Object names of the two menus, used to tell which one is open.
    const QString menuListar = QStringLiteral("mnuListar"), menuOpciones = QStringLiteral("mnuOpciones");
    // F6 opens the settings dialog. How the dialog is left is decided by the answers of the row or
    // by its burst.
    const auto ajustes = [](TfrmMain *, QLineEdit *, const QString &) { desktop::press(Qt::Key_F6); };
    const struct
    {
        const char *name;
        // Also decides how the loop sets the value of entry and how it places the cursor before
        // typing.
        std::function<QLineEdit *(TfrmMain *)> campo;
        QString tecleado;  // typed after the text of entry, or over it when it is a date
        QString escrito;   // the field's text then
        // Gets the window, the field and the text as typed, so that it can check on the way that
        // the text is untouched.
        std::function<void(TfrmMain *, QLineEdit *, const QString &)> desvio; // what the clerk takes on the way, and leaves
        // Its size is also the number of windows the detour has to open. A row with a burst lists
        // one, and the keys of the burst close it.
        QList<desktop::ModalAnswer::Answer> respuestas; // how the windows it opens are left
        // The key that closes the dialog (xdotool's name) and the undoing Esc,
        // in one burst from another client of the X server: the Esc may reach
        // the window before the window is active again.
        QString rafaga = {};
        // The rows with a burst depend on how the keys fall in time, so they are repeated to meet
        // different interleavings.
        int rondas = 1;
    } cases[] = {
        // First, so the first of their rounds is the window's first F6.
        {"settings dialog left by Esc, the undoing Esc typed at once (one xdotool burst)", razon,
         QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"), ajustes, {{}}, QStringLiteral("Escape"), 8},
        {"settings dialog closed by Alt+F4, the undoing Esc typed at once (one xdotool burst)", razon,
         QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"), ajustes, {{}}, QStringLiteral("alt+F4"), 6},
        {"the settings dialog left by Esc", razon, QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"),
         [](TfrmMain *, QLineEdit *, const QString &) { desktop::press(Qt::Key_F6); }, {{desktop::Key(Qt::Key_Escape)}}},
        {"the closing question answered No", razon, QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"),
         [](TfrmMain *w, QLineEdit *, const QString &) { w->close(); }, {{desktop::Key(Qt::Key_N)}}},
        // The settings' key and the window's close take the typed date or hour
        // first, and show it as it is kept: still typing to undo.
        {"date, settings dialog left by Esc, the undoing Esc typed at once", fecha, QStringLiteral("01012027"),
         QStringLiteral("01/01/2027"), ajustes, {{}}, QStringLiteral("Escape"), 3},
        {"date, settings dialog closed by Alt+F4, the undoing Esc typed at once", fecha, QStringLiteral("01012027"),
         QStringLiteral("01/01/2027"), ajustes, {{}}, QStringLiteral("alt+F4"), 3},
        {"date, the settings dialog left by Esc", fecha, QStringLiteral("01012027"), QStringLiteral("01/01/2027"),
         ajustes, {{desktop::Key(Qt::Key_Escape)}}},
        {"date, the closing question answered No", fecha, QStringLiteral("01012027"), QStringLiteral("01/01/2027"),
         [](TfrmMain *w, QLineEdit *, const QString &) { w->close(); }, {{desktop::Key(Qt::Key_N)}}},
        {"hour, settings dialog left by Esc, the undoing Esc typed at once", hora, QStringLiteral("0930"),
         QStringLiteral("09:30"), ajustes, {{}}, QStringLiteral("Escape"), 3},
        {"hour, settings dialog closed by Alt+F4, the undoing Esc typed at once", hora, QStringLiteral("0930"),
         QStringLiteral("09:30"), ajustes, {{}}, QStringLiteral("alt+F4"), 3},
        {"hour, the settings dialog left by Esc", hora, QStringLiteral("0930"), QStringLiteral("09:30"), ajustes,
         {{desktop::Key(Qt::Key_Escape)}}},
        {"hour, the closing question answered No", hora, QStringLiteral("0930"), QStringLiteral("09:30"),
         [](TfrmMain *w, QLineEdit *, const QString &) { w->close(); }, {{desktop::Key(Qt::Key_N)}}},
        {"a menu and the menu bar left by Esc", razon, QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"),
         menuYBarra, {}},
        // Opening a menu is no leaving: a wrong date is not told, and stays as typed.
        {"a menu and the menu bar left by Esc, over a wrong date", fecha, QStringLiteral("31022026"),
         QStringLiteral("31/02/2026"), menuYBarra, {}},
        {"a menu and the menu bar left by Esc, over a date", fecha, QStringLiteral("01012027"),
         QStringLiteral("01/01/2027"), menuYBarra, {}},
        {"a menu and the menu bar left by Esc, over an hour", hora, QStringLiteral("0930"), QStringLiteral("09:30"),
         menuYBarra, {}},
        {"a menu and the menu bar left by Esc with a letter typed at once", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         [](TfrmMain *, QLineEdit *campo, const QString &escrito) {
             // A keyboard's pace, from another client: the program reads the
             // first keys while the others come, and the second Esc meets the
             // menu's keyboard grab on its way out.
             QProcess keys;
             // Opens the menu, leaves it, leaves the bar and types a capital X, all with no delay.
             // The X must reach the field, so it arrives behind the typed text.
             keys.start(QStringLiteral("xdotool"),
                        {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("alt+l"),
                         QStringLiteral("Escape"), QStringLiteral("Escape"), QStringLiteral("X")});
             ASSERT_TRUE(keys.waitForStarted()) << "is the xdotool package installed?";
             // Polled so that the program goes on handling keys while the other process sends
             // them.
             ASSERT_TRUE(desktop::waitUntil([&] { return keys.state() == QProcess::NotRunning; }));
             ASSERT_EQ(keys.exitCode(), 0);
             desktop::sync();
             // Waits for the letter, since the keys may be worked off some time after the sender
             // has finished. The single Esc that follows in the loop must then undo the X together
             // with the rest.
             EXPECT_TRUE(desktop::waitUntil([&] { return campo->text() == escrito + u'X'; }, 5000))
                 << campo->text().toStdString();
         },
         {}},
        {"Alt+L, Esc, a letter naming a menu", razon, QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(altL), listar, menuListar},
                    {una(esc), listar},
                    {una(letraDeMenu), opciones, menuOpciones},
                    {una(esc), opciones},
                    {una(esc), {}}}),
         {}},
        {"Alt+L, Esc, a letter naming no menu", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(altL), listar, menuListar}, {una(esc), listar}, {una(otraLetra), listar}, {una(esc), {}}}), {}},
        {"Alt+L, Esc, the arrows, Down and Enter", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(altL), listar, menuListar},
                    {una(esc), listar},
                    {una(desktop::Key(Qt::Key_Right)), QStringLiteral("A&yuda")},
                    {una(desktop::Key(Qt::Key_Left)), listar},
                    {una(desktop::Key(Qt::Key_Down)), listar, menuListar},
                    {una(esc), listar},
                    {una(desktop::Key(Qt::Key_Return)), listar, menuListar},
                    {una(esc), listar},
                    {una(esc), {}}}),
         {}},
        {"menu open, Esc Esc from another client at 0 ms", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(altL), listar, menuListar},
                    {una(esc), listar},
                    {una(desktop::Key(Qt::Key_Down)), listar, menuListar},
                    {desktop::keysFromAnotherClient({QStringLiteral("Escape"), QStringLiteral("Escape")}), {}}}),
         {}},
        // The second Esc reaches the server before the menu's release of the
        // keyboard, and the program after it closed the menu.
        {"menu open, an Esc while the menu closes on the first", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         [&](TfrmMain *w, QLineEdit *campo, const QString &escrito) {
             // Written out and not made by the helper above, because the last step needs the
             // window: one Esc is sent and a second follows while the program is acting on the
             // first.
             desktop::checkBarSteps(w->menuBar(), campo, escrito,
                                    {{una(altL), listar, menuListar},
                                     {una(esc), listar},
                                     {una(desktop::Key(Qt::Key_Down)), listar, menuListar},
                                     {desktop::keysWhileTheProgramActs(w, {esc}, {esc}), {}}});
         },
         {}},
        {"Alt+L, Esc, Esc typed at once", razon, QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{desktop::keysAtOnce({altL, esc, esc}), {}}}), {}},
        {"Alt+L, Esc and a letter naming a menu typed at once", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{desktop::keysAtOnce({altL, esc, letraDeMenu}), opciones, menuOpciones},
                    {una(esc), opciones},
                    {una(esc), {}}}),
         {}},
        {"Alt+L, Esc and a letter naming no menu typed at once", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{desktop::keysAtOnce({altL, esc, otraLetra}), listar}, {una(esc), {}}}), {}},
        {"Alt+L, Esc and a letter naming a menu at a keyboard's pace", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{desktop::keysFromAnotherClient({QStringLiteral("alt+l"), QStringLiteral("Escape"),
                                                     QStringLiteral("p")}),
                     opciones, menuOpciones},
                    {una(esc), opciones},
                    {una(esc), {}}}),
         {}},
        {"Alt+L, Esc and a letter naming no menu at a keyboard's pace", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{desktop::keysFromAnotherClient({QStringLiteral("alt+l"), QStringLiteral("Escape"),
                                                     QStringLiteral("x")}),
                     listar},
                    {una(esc), {}}}),
         {}},
        {"Alt alone, a letter naming a menu", razon, QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(alt), archivo},
                    {una(letraDeMenu), opciones, menuOpciones},
                    {una(esc), opciones},
                    {una(esc), {}}}),
         {}},
        {"Alt alone, a letter naming no menu", razon, QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(alt), archivo}, {una(otraLetra), archivo}, {una(esc), {}}}), {}},
        // "&Configuración" is a command of the bar itself: its letter, or a
        // key that opens a menu, runs it with the keyboard back in the field,
        // and its dialog is left by Esc.
        {"Alt+L, Esc, the letter of a command", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(altL), listar, menuListar}, {una(esc), listar}, {una(letraDeOrden), {}}}),
         {{desktop::Key(Qt::Key_Escape)}}},
        {"Alt+L, Esc, the letter of a command, over a date", fecha, QStringLiteral("01012027"),
         QStringLiteral("01/01/2027"),
         enLaBarra({{una(altL), listar, menuListar}, {una(esc), listar}, {una(letraDeOrden), {}}}),
         {{desktop::Key(Qt::Key_Escape)}}},
        {"Alt+L, Esc, the letter of a command, over an hour", hora, QStringLiteral("0930"), QStringLiteral("09:30"),
         enLaBarra({{una(altL), listar, menuListar}, {una(esc), listar}, {una(letraDeOrden), {}}}),
         {{desktop::Key(Qt::Key_Escape)}}},
        {"Alt alone, the letter of a command", razon, QStringLiteral(" nueva"), QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(alt), archivo}, {una(letraDeOrden), {}}}), {{desktop::Key(Qt::Key_Escape)}}},
        {"Alt+L, Esc, Left onto a command, Enter", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(altL), listar, menuListar},
                    {una(esc), listar},
                    {una(desktop::Key(Qt::Key_Left)), configuracion},
                    {una(desktop::Key(Qt::Key_Return)), {}}}),
         {{desktop::Key(Qt::Key_Escape)}}},
        {"Alt+L, Esc, Left onto a command, Down", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(altL), listar, menuListar},
                    {una(esc), listar},
                    {una(desktop::Key(Qt::Key_Left)), configuracion},
                    {una(desktop::Key(Qt::Key_Down)), {}}}),
         {{desktop::Key(Qt::Key_Escape)}}},
        {"Alt alone once the bar was left by Esc", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         enLaBarra({{una(altL), listar, menuListar},
                    {una(esc), listar},
                    {una(esc), {}},
                    {una(alt), archivo},
                    {una(desktop::Key(Qt::Key_Right)), opciones},
                    {una(esc), {}}}),
         {}},
        {"Alt+L, Esc, a click beside the fields", razon, QStringLiteral(" nueva"),
         QStringLiteral("Empresa Demo SA nueva"),
         [&](TfrmMain *w, QLineEdit *campo, const QString &escrito) {
             // A label takes no focus, so clicking on it ends the work on the bar without entering
             // another field.
             auto *rotulo = w->findChild<QLabel *>(QStringLiteral("lblProvincia"));
             ASSERT_NE(rotulo, nullptr);
             // The last step is a click and no key, and the empty title after it asks that the
             // keyboard be back in the field.
             desktop::checkBarSteps(w->menuBar(), campo, escrito,
                                    {{una(altL), listar, menuListar},
                                     {una(esc), listar},
                                     {[rotulo] { desktop::click(rotulo); }, {}}});
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole preparation is inside the loop, so each round starts from the same value
        // whatever the one before left.
        for (int ronda = 1; ronda <= c.rondas; ++ronda) {
            SCOPED_TRACE("round " + std::to_string(ronda));
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
            QLineEdit *campo = c.campo(window.get());
            // A value of entry apart from what is typed, whatever a round before left.
            if (campo == window->txtRazonSocial)
                campo->setText(QStringLiteral("Empresa Demo SA"));
            else if (campo == window->txtFechaSalida)
                window->txtFechaSalida->SetDateTime(platform::db::DbValue::fromDate(QDate(2026, 12, 12)));
            else if (campo == window->txtHoraSalida)
                window->txtHoraSalida->SetText(QStringLiteral("08:15"));
            // The value above may have been set while the field still had the focus. Leaving and
            // entering again makes it the value on entry.
            desktop::click(window->txtDomicilio);
            desktop::click(campo);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
            const QString entrada = campo->text();
            // If the field already held the text to be typed, undoing and not undoing would look
            // the same.
            ASSERT_NE(entrada, c.escrito);
            // The company name is appended to, so the cursor goes behind it: "Empresa Demo SA"
            // becomes "Empresa Demo SA nueva". A date or an hour is selected whole and typed over.
            if (campo == window->txtRazonSocial) {
                desktop::press(Qt::Key_End);
            } else {
                desktop::press(Qt::Key_Home);
                desktop::press(Qt::Key_End, Qt::ShiftModifier);
            }
            desktop::type(c.tecleado);
            // Checks the typing before the detour, so a difference found later was caused by the
            // detour.
            ASSERT_EQ(campo->text(), c.escrito);

            {
                // Must exist before the detour, because a dialog or a question runs inside that
                // call until it is answered.
                desktop::ModalAnswer answer(c.respuestas);
                // Declared outside the callback, so that the process is still there to be examined
                // after the dialog has closed.
                std::unique_ptr<QProcess> xdotool;
                if (!c.rafaga.isEmpty()) {
                    // The burst starts when the dialog is shown and not before, so its first key
                    // closes the dialog and the Esc behind it is meant for the field.
                    answer.onShown = [&](QWidget *) {
                        xdotool = std::make_unique<QProcess>();
                        xdotool->start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                                                   QStringLiteral("0"), c.rafaga, QStringLiteral("Escape")});
                    };
                }
                c.desvio(window.get(), campo, c.escrito);
                if (!c.rafaga.isEmpty()) {
                    // Still null when the dialog did not open at all, which is caught here before
                    // the pointer is used.
                    ASSERT_TRUE(xdotool);
                    ASSERT_TRUE(desktop::waitUntil([&] { return xdotool->state() == QProcess::NotRunning; }));
                    // A process that could not start is not running either, so the wait above also
                    // ends in that case; this line tells the two apart.
                    ASSERT_NE(xdotool->error(), QProcess::FailedToStart) << "is the xdotool package installed?";
                    ASSERT_EQ(xdotool->exitCode(), 0);
                }
                desktop::sync();
                ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
                ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
                // The detour is over when the field has the focus again, and only then may the
                // undoing Esc be pressed.
                ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == campo; }));
                // One answer for each window listed in the row: none for the menu rows, one for
                // the dialog or the question.
                EXPECT_EQ(answer.answered(), c.respuestas.size()) << answer.texts().join(u'|').toStdString();

                // The undoing Esc came in the burst, else it comes now.
                if (c.rafaga.isEmpty())
                    desktop::press(Qt::Key_Escape);
                else
                    desktop::waitUntil([&] { return campo->text() == entrada; }, 5000);
                // The undo reaches back to the value before the typing, so the detour did not
                // count as a new entry with the typed text as its value.
                EXPECT_EQ(campo->text(), entrada);
                EXPECT_TRUE(window->isVisible());
                // Counted again after the Esc: it must have been used by the field and not have
                // raised the closing question.
                EXPECT_EQ(answer.answered(), c.respuestas.size()) << answer.texts().join(u'|').toStdString();
                EXPECT_EQ(answer.unexpected(), 0) << answer.texts().join(u'|').toStdString();
            }
            // No Esc was left behind: the next asks to leave, and its No is
            // typed nowhere.
            desktop::ModalAnswer salida(desktop::Key(Qt::Key_N));
            // Now nothing is typed in the field, so this Esc must ask. If the Esc before it were
            // still waiting somewhere, there would be one question too many.
            desktop::press(Qt::Key_Escape);
            EXPECT_EQ(salida.answered(), 1);
            EXPECT_EQ(salida.unexpected(), 0) << salida.texts().join(u'|').toStdString();
            EXPECT_TRUE(window->isVisible());
            // The N was the answer to the question; seen by the field as well, it would appear in
            // the text.
            EXPECT_EQ(campo->text(), entrada);
        }
    }
}

// A page switch hides the page before the focus moves: the edit that had the
// focus is still left, so its typed value counts or is refused there.
TEST(PageSwitchExit, TheFocusedEditOfAPageThatGoesIsLeftLikeAnyOther)
{
    // This test uses no fixture and builds a small window itself, so it also installs the shell
    // and the program's exception handler on its own. The expected messages are the windows that
    // appear with them in place.
    platform::ui::ApplicationShell::Install();
    platform::ui::ApplicationShell::SetExceptionHandler(&TInitApp::AppException);
    const struct
    {
        const char *name;
        // Chooses between the number edit and the date edit of the first page.
        bool number;
        QString typed;
        // Decides the whole second half of the round: with a message the page must stay, without
        // one it must change.
        QString message; // empty: valid
        // The two ways differ in the focus: a click goes to the tab bar, while the keys are
        // pressed inside the edit itself.
        bool byClick;
    } cases[] = {
        {"number by Ctrl+Tab", true, QStringLiteral("55"), QString(), false},
        {"number by a click on the tab", true, QStringLiteral("55"), QString(), true},
        {"number below its minimum by a click on the tab", true, QStringLiteral("5"),
         QStringLiteral("5 es un número invalido. El valor mínimo permitido es 10."), true},
        {"date by Ctrl+Tab", false, QStringLiteral("12122026"), QString(), false},
        {"impossible date by Ctrl+Tab", false, QStringLiteral("31022026"),
         QStringLiteral("La fecha 31/02/2026 ingresada es inválida. Use la forma dd/mm/aaaa."), false},
        {"impossible date by a click on the tab", false, QStringLiteral("31022026"),
         QStringLiteral("La fecha 31/02/2026 ingresada es inválida. Use la forma dd/mm/aaaa."), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTabWidget window;
        // Created without a parent; adding it as a tab hands it to the tab widget, which deletes
        // it with its contents at the end of the round.
        auto *first = new QWidget;
        auto *layout = new QVBoxLayout(first);
        auto *num = new TNumEditMv(first);
        // The minimum is 10 and the starting value 20, so 55 is accepted and 5 is refused, and 20
        // is what must remain after the refusal.
        num->SetMinValue(10);
        num->SetCheckMinRange(true);
        num->SetValue(20);
        auto *date = new TDateMv(first);
        layout->addWidget(num);
        layout->addWidget(date);
        auto *second = new QWidget;
        // Gives the second page a control that can take the focus, so that the focus has somewhere
        // to go when the page changes.
        new QLineEdit(second);
        window.addTab(first, QStringLiteral("Uno"));
        window.addTab(second, QStringLiteral("Dos"));
        window.resize(320, 160);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        // The cast on one branch gives both the type of the common base class.
        QLineEdit *edit = c.number ? static_cast<QLineEdit *>(num) : date;
        desktop::click(edit);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == edit; }));
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        desktop::type(c.typed);
        // Kept with the separators of the mask, to be compared after a refusal.
        const QString typed = edit->text();

        // No window needs a particular answer; whatever appears is closed with Esc and its text
        // kept.
        desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{});
        if (c.byClick)
            desktop::click(window.tabBar(), window.tabBar()->tabRect(1).center());
        else
            desktop::press(Qt::Key_Tab, Qt::ControlModifier);
        desktop::sync();
        ASSERT_TRUE(desktop::waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
        ASSERT_TRUE(desktop::waitForInputFocus(&window));

        // A valid value: silence, the second page shown and the value taken by the edit although
        // its page is now hidden.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(answer.texts().isEmpty()) << answer.texts().join(u'|').toStdString();
            EXPECT_EQ(window.currentIndex(), 1);
            if (c.number) {
                // Compared with the number the typed text stands for, so 55 and not the 20 it
                // started with.
                EXPECT_EQ(num->Value(), c.typed.toDouble());
            } else {
                EXPECT_EQ(date->DateTime().toDate(), QDate(2026, 12, 12));
            }
        } else {
            EXPECT_EQ(answer.texts(), QStringList{c.message});
            // The page with the wrong value is the current one again, or has stayed so; which of
            // the two happened is not asked.
            EXPECT_EQ(window.currentIndex(), 0);
            EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == edit; }));
            EXPECT_EQ(edit->text(), typed);
            if (c.number) {
                // The edit shows the refused 5 while its value is still 20, so text and value may
                // differ until the clerk corrects it.
                EXPECT_EQ(num->Value(), 20);
            }
        }
    }
    // The handler is global to the program, so it is taken off again and does not reach into other
    // tests of the same run.
    platform::ui::ApplicationShell::SetExceptionHandler({});
}
