// The main window driven as a user drives it: offscreen, with keys and
// clicks, on the demo company's database and, for the sending, a fake agency
// of the tests' own.
#include "EnvioInterrumpido.h"
#include "MainWindowFixture.h"

#include "app/ModalRunner.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UGridDelegates.h"
#include "cot/UFrmConfiguracion.h"
#include "cot/UFrmDetalleCot.h"
#include "forms/uDxStatusBar.h"
#include "platform/db/DataSetModel.h"
#include "support/FakeServers.h"
#include "support/LogFiles.h"

#include <QComboBox>
#include "controls/UCWPeriod.h"
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QTableView>
#include <QRegularExpression>

using namespace platform::db;

namespace {

// Rows are read by index and returned as their fields joined with a bar, for example
// "FAC|A000100000101", in the order of the names given. A closed dataset gives an empty list, the
// same as an open one without rows, so a test that must tell them apart has to look at Active()
// itself.
QStringList Filas(TDataSet *ds, const QStringList &campos)
{
    QStringList filas;
    if (!ds->Active())
        return filas;
    for (int i = 0; i < int(ds->VisibleRows().size()); ++i) {
        QStringList v;
        for (const QString &c : campos)
            v << ds->FieldTextAt(i, ds->FieldByName(c));
        filas << v.join(u'|');
    }
    return filas;
}

// Types into a control that takes the focus first, as a user who clicked it.
void Escribir(QWidget *w, const QString &texto, bool reemplazar = true)
{
    // Ctrl+A selects what the control holds, so the first key typed replaces it. Callers pass
    // false for the lookup combos, whose text is typed without that selection, and finish those
    // with Enter to take the entry.
    w->setFocus();
    if (reemplazar)
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, texto);
}

} // namespace

class MainWindow : public MainWindowFixture
{
protected:
    // The window in front, as after the user's click on it (a list that
    // dropped down took the activation away offscreen).
    static void Activar(QWidget *w)
    {
        // Waiting for the activation matters because keys and shortcuts sent to a window that is
        // not active may not reach their action. A window that does not become active is reported
        // but does not stop the test.
        QApplication::setActiveWindow(w);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // The trip data a user types on the first page.
    void DatosDelViaje()
    {
        // The carrier is typed by the start of its name and taken with Enter. The time goes in as
        // four digits without the colon, as the mask of the field expects, so "0830" is half past
        // eight.
        Escribir(window->txtPatente, QStringLiteral("AB123CD"));
        Escribir(window->txtAcoplado, QStringLiteral("XYZ987"));
        Escribir(window->DBLookupTransporte, QStringLiteral("Transportes"), false);
        QTest::keyClick(window->DBLookupTransporte, Qt::Key_Return);
        Escribir(window->txtHoraSalida, QStringLiteral("0830"));
    }

    void IrA(QWidget *pagina)
    {
        // The click lands in the middle of the page's tab, so the change of page goes through the
        // same road as a user's, with the focus and exit checks that come with it.
        // setCurrentWidget, used elsewhere in these tests, switches the page without a click.
        QTabBar *bar = window->cxPageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->cxPageControl1->indexOf(pagina)).center());
    }

    // Loads a document by type and number, as typed below the grid.
    void Cargar(const QString &tipo, const QString &numero)
    {
        // The order follows the window's own: type, Enter, number, Enter, and the second Enter is
        // what loads the document. The number is typed without selecting what was there, so a test
        // that repeats a refused entry must blank the field first or the new digits would join the
        // old ones.
        Activar(window.get());
        IrA(window->cxTabSheet3);
        Escribir(window->DBLookupTipoComp, tipo, false);
        QTest::keyClick(window->DBLookupTipoComp, Qt::Key_Return);
        window->txtNroComp->setFocus();
        QTest::keyClicks(window->txtNroComp, numero);
        QTest::keyClick(window->txtNroComp, Qt::Key_Return);
    }

    QModelIndex Celda(int fila, const QString &campo)
    {
        // Columns are found by the name of their field, not by position, so a change in the order
        // of the grid does not disturb the tests. An unknown name gives an invalid index, on which
        // data() is empty and visualRect() is null.
        TDataSetModel *m = window->ModeloSeleccion;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->FieldAt(c)->FieldName() == campo)
                return m->index(fila, c);
        return QModelIndex();
    }

    // Double-clicks a cell of the selection grid and answers its editor.
    QWidget *Editar(int fila, const QString &campo)
    {
        // The cell is scrolled into sight first, because its rectangle is used to aim the mouse
        // and a cell outside the viewport could not be hit. What comes back is whatever has the
        // focus after the double click, which need not be an editor; callers cast it to the type
        // they expect and check for null before typing.
        Activar(window.get());
        QTableView *v = window->cxGridDBTableView2;
        const QModelIndex i = Celda(fila, campo);
        v->scrollTo(i);
        const QPoint p = v->visualRect(i).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
        return QApplication::focusWidget();
    }

    // Enter in a cell's editor: the grid takes the value once the event loop runs.
    static void Confirmar(QWidget *editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    void Enviar()
    {
        // F10 is the shortcut of the send action, so a disabled action makes this do nothing. The
        // events are processed afterwards so that the tests can look at the page, the grid and the
        // focus as the sending leaves them.
        Activar(window.get());
        QTest::keyClick(window.get(), Qt::Key_F10);
        QCoreApplication::processEvents();
    }

    // A null or non-numeric result counts as 0 through toInt, so a comparison with 0 does not tell
    // an unlinked document from one that is missing.
    int Contar(const QString &sql) { return Valor(sql).toInt(); }
};

// ---- start-up checks ---------------------------------------------------------------

TEST_F(MainWindow, StartUpChecksCloseTheWindowWithoutTheExitQuestion)
{
    // Each case gives the defect to set up and the texts expected, in the order in which they are
    // shown. The last one takes two files away and expects two messages, so the check goes on
    // after the first file it misses.
    const struct
    {
        const char *name;
        bool blankCuit;
        QStringList missing;
        QStringList texts;
    } cases[] = {
        {"blank CUIT", true, {}, {QStringLiteral("El campo 'CUIT' en Parámetros Generales no puede ser blanco.")}},
        {"no reply transformation", false, {QStringLiteral("TransformationCOT.xtr")},
         {QStringLiteral("No se encuentra el archivo <TransformationCOT.xtr>, por favor actualice la estación de trabajo.")}},
        {"neither transformation", false, {QStringLiteral("TransformationCOT.xtr"), QStringLiteral("TransformationError.xtr")},
         {QStringLiteral("No se encuentra el archivo <TransformationCOT.xtr>, por favor actualice la estación de trabajo."),
          QStringLiteral("No se encuentra el archivo <TransformationError.xtr>, por favor actualice la estación de trabajo.")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The CUIT is written in every case, so the blank one of the first case does not reach the
        // cases after it.
        Ejecutar(c.blankCuit ? QStringLiteral("UPDATE GVA16 SET CUIT = NULL")
                             : QStringLiteral("UPDATE GVA16 SET CUIT = '30-71234567-1'"));
        // The files are set aside under another name rather than deleted, as the end of the loop
        // has to put them back.
        for (const QString &f : c.missing)
            QFile::rename(QDir(sistema()).filePath(f), QDir(sistema()).filePath(f + QStringLiteral(".bak")));
        messages.Requests.clear();
        // The terminated mark is left by the window of the case before; without this reset the
        // check below would pass on the old mark.
        platform::ui::ApplicationShell::ResetTerminated();
        // As the start-up makes it: the application's window, whose close ends the run.
        window.reset(TfrmAncestroInicialERP::CreateForm<TfrmMain>(dm.get()));
        window->show();
        // The event loop gets a short while after show(), since the checks and the close they
        // bring may run from it.
        QTest::qWait(20);
        EXPECT_EQ(Textos(), c.texts);
        for (const auto &r : messages.Requests)
            EXPECT_EQ(r.Icon(), TMessageIcon::Warning);
        // Three things tell this close from a user's: the window is gone, it knows that a check
        // closed it, and the application is told to end. The comparison of the texts above proves
        // that the exit question was not among the messages.
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(window->CierrePorVerificacion());
        EXPECT_TRUE(platform::ui::ApplicationShell::Terminated());
        // The window is destroyed before the application's pointer to its main form is cleared, so
        // that nothing keeps pointing to it when the next case makes another.
        window.reset();
        TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
        // No fatal assertion stands between the two renames, so a case that fails still gives the
        // files back to the tests that follow.
        for (const QString &f : c.missing)
            QFile::rename(QDir(sistema()).filePath(f + QStringLiteral(".bak")), QDir(sistema()).filePath(f));
    }
}

TEST_F(MainWindow, OpensOnTheCompanyOriginWithTodayAndTheUserAsksBeforeLeaving)
{
    Abrir();
    // Opening with a complete company is silent; the texts and dates below are what the window
    // fills in by itself before the user has typed anything.
    EXPECT_TRUE(messages.Requests.isEmpty());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As."));
    EXPECT_EQ(window->txtRazonSocial->text(), QStringLiteral("Empresa de Demostración S.A."));
    EXPECT_EQ(window->txtNro->text(), QStringLiteral("1500"));
    EXPECT_EQ(window->txtPlanta->text(), QStringLiteral("1"));
    EXPECT_EQ(window->txtPuerta->text(), QStringLiteral("2"));
    EXPECT_EQ(window->txtFechaSalida->DateTime().toDateTime().date(), QDate(2026, 12, 12));
    EXPECT_EQ(window->txtHoraSalida->Text(), QStringLiteral("09:15"));
    EXPECT_EQ(window->cmbRecorrido->currentText(), QStringLiteral("Urbano"));
    EXPECT_TRUE(window->cxRadioButton5->isChecked());
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet1);
    // The results page stays off until a sending has something to show in it.
    EXPECT_FALSE(window->cxPageControl1->isTabEnabled(window->cxPageControl1->indexOf(window->cxTabSheet2)));
    EXPECT_EQ(dm->PathFile, sistema());
    EXPECT_EQ(window->stsbMain->Panels().at(0)->Text(), QStringLiteral("ana"));
    EXPECT_EQ(window->stsbMain->Panels().at(1)->Text(), QStringLiteral("Empresa Demo"));
    // The module's query datasets open exact decimals as floating-point fields.
    for (TADODataSetMV *ds : dm->findChildren<TADODataSetMV *>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(ds->EnableBCD) << ds->objectName().toStdString();

    // Esc asks too; "No" keeps the window, "Yes" closes it.
    messages.Answers = {IDNO, IDYES};
    Activar(window.get());
    window->txtRazonSocial->setFocus();
    QTest::keyClick(window->txtRazonSocial, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    // Fatal, because the texts are read by index further down and an empty list would be read out
    // of its bounds.
    ASSERT_EQ(messages.Requests.size(), 1);
    window->close();
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(messages.Requests.size(), 2);
    EXPECT_EQ(messages.Requests[0].Text,
              QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?"));
    EXPECT_EQ(messages.Requests[0].Buttons(), (QList<int>{IDYES, IDNO}));
}

// A sending of this installation killed after the agency answered is
// finished when the window opens, and the user is told.
TEST_F(MainWindow, InterruptedSendingIsFinishedAndSaidAtStart)
{
    // The record of a sending with one invoice and the agency's reply to it are put in the system
    // folder before the window opens, as a program killed between the reply and the recording
    // would leave them. The reply accepts the invoice under the number 555, and that number is
    // what the message and the database must show afterwards.
    const TEnvioCOT e = EnvioDeUnaFactura(QStringLiteral("000007"));
    DejarEnvioInterrumpido(sistema(), e,
                           QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TBCOMPROBANTE><cuitEmpresa>"
                                             "30712345671</cuitEmpresa><numeroComprobante>555</numeroComprobante>"
                                             "<nombreArchivo>TB_30712345671_007012_20261212_000007.txt</nombreArchivo><codigoIntegridad>abc</codigoIntegridad>"
                                             "<validacionesRemitos class=\"list\"><remito><numeroUnico>01 A000100000101"
                                             "</numeroUnico><procesado>SI</procesado></remito></validacionesRemitos>"
                                             "</TBCOMPROBANTE>"));
    Abrir();
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Se completó el envío interrumpido del archivo ") + e.Archivo
                                    + QStringLiteral(": 1 comprobante(s) aceptado(s) por Rentas quedaron registrados:\n"
                                                     "FAC A000100000101 - Nro. Comp. de Rentas: 555 - Cód. de Integridad: abc")});
    EXPECT_TRUE(window->isVisible());
    // The database starts without trip rows, so the row written for the kept reply gets the
    // identifier 1 and the invoice is linked to it.
    EXPECT_EQ(Contar(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NCOMP_RENT FROM GVA124")).toDouble(), 555);
    // Both files go once the reply is recorded; while they stayed, the next start would find the
    // same sending to finish.
    EXPECT_FALSE(QFile::exists(QDir(sistema()).filePath(e.ArchivoRespuesta())));
    EXPECT_FALSE(QFile::exists(QDir(sistema()).filePath(e.ArchivoEnvio())));
}

TEST_F(MainWindow, MenusAndToolBarOfferTheWindowsActionsOnly)
{
    Abrir();
    QStringList menus;
    // Hidden menus are left out of the list, so one that the window does not offer may exist
    // without failing the test. The ampersands are part of the texts: they mark the letter that
    // opens the menu with Alt.
    for (QAction *a : window->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Archivo"), QStringLiteral("O&pciones"), QStringLiteral("&Configuración"),
                                  QStringLiteral("&Listar"), QStringLiteral("A&yuda")}));
    QStringList barra;
    // Separators are turned into a bar, so one string checks the buttons, their order and their
    // groups. Hidden buttons are not filtered here, unlike in the menus.
    for (QAction *a : window->dxBarManager1Bar2->actions())
        barra << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(barra.join(u' '), QStringLiteral("&Enviar a Rentas | &Borrar Limpiar Grilla Enviar a Excel | &Configuración | "
                                               "A&yuda | &Salir"));
    // The other tests drive these actions by their keys, for instance F10 to send and Ctrl+L to
    // clear the grid, so a changed shortcut shows here first.
    const struct
    {
        QAction *accion;
        const char *teclas;
    } teclas[] = {{window->ActAceptar, "F10"}, {window->actSalir, "Esc"}, {window->actBorrar, "F2"},
                  {window->actLimpiarGrilla, "Ctrl+L"}, {window->actEnviarExcel, "Ctrl+E"},
                  {window->ActConfigConsulta, "F6"}};
    for (const auto &t : teclas)
        EXPECT_EQ(t.accion->shortcut().toString(), QString::fromLatin1(t.teclas)) << t.accion->objectName().toStdString();
    // These actions exist in the window but must not be offered to the user.
    for (QAction *a : std::initializer_list<QAction *>{window->actConfigurarTeclas, window->actFirst, window->actPrior,
                                                      window->actNext, window->actLast, window->actActualizar,
                                                      window->actVerItemMenu, window->ActPerfil})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
}

// ---- module X ------------------------------------------------------------------------

class MainWindowModuloX : public MainWindow
{
protected:
    // The fixture asks this virtual for the modules of the installation, so the window of the
    // tests in this class opens with X among them while MainWindow's opens without it.
    QString Modulos() const override { return QStringLiteral("KX"); }
};

// The same points are checked in the next test without the module, so the two have to be changed
// together: which of the two carrier fields is visible, whether the fourth radio button is enabled
// and what the destination list of the grid offers.
TEST_F(MainWindowModuloX, TheCarrierIsATypedCuitAndTheDestinationOnlyTheCustomer)
{
    Abrir();
    EXPECT_TRUE(window->txtCUIT->isVisible());
    EXPECT_TRUE(window->lblCUIT->isVisible());
    EXPECT_FALSE(window->DBLookupTransporte->isVisible());
    EXPECT_FALSE(window->lblTransporte->isVisible());
    EXPECT_FALSE(window->cxRadioButton4->isEnabled());
    EXPECT_EQ(window->DelegadoDestino->Items(), QStringList{QStringLiteral("Cliente")});
    Escribir(window->txtCUIT, QStringLiteral("30709876543"));
    // The module does not follow the controls as they are typed in; this call copies the window's
    // data to it, so it has to run before anything is read from the module.
    window->PasarDatosAlDataModule();
    EXPECT_EQ(dm->Transporte, QStringLiteral("30709876543"));
}

TEST_F(MainWindow, WithoutModuleXTheCarrierIsChosenFromTheList)
{
    Abrir();
    EXPECT_FALSE(window->txtCUIT->isVisible());
    EXPECT_TRUE(window->DBLookupTransporte->isVisible());
    EXPECT_TRUE(window->cxRadioButton4->isEnabled());
    EXPECT_EQ(window->DelegadoDestino->Items(), (QStringList{QStringLiteral("Cliente"), QStringLiteral("Transportista")}));
    window->PasarDatosAlDataModule();
    // With no carrier chosen the module gets an empty code, so the later "T02" can come only from
    // the choice made in between.
    EXPECT_EQ(dm->Transporte, QString());
    // Three letters and Enter are enough to complete the name from the list. The module then
    // receives the carrier's code, not the name on show.
    Escribir(window->DBLookupTransporte, QStringLiteral("Log"), false);
    QTest::keyClick(window->DBLookupTransporte, Qt::Key_Return);
    EXPECT_EQ(window->DBLookupTransporte->text(), QStringLiteral("Logística Oeste S.R.L."));
    window->PasarDatosAlDataModule();
    EXPECT_EQ(dm->Transporte, QStringLiteral("T02"));
}

// ---- trip data -------------------------------------------------------------------------

TEST_F(MainWindow, RouteTypeReachesTheModuleAsItsLetter)
{
    Abrir();
    const struct
    {
        QString tipo;
        QString letra;
    } cases[] = {{QStringLiteral("No Informado"), QString()},
                 {QStringLiteral("Urbano"), QStringLiteral("U")},
                 {QStringLiteral("Rural"), QStringLiteral("R")},
                 {QStringLiteral("Mixto"), QStringLiteral("M")}};
    for (const auto &c : cases) {
        // The combo is set to the text the user reads and the module asked for what it keeps:
        // "Urbano" gives "U", "Rural" gives "R", and the entry that says nothing gives an empty
        // string.
        window->cmbRecorrido->setCurrentText(c.tipo);
        window->PasarDatosAlDataModule();
        // A blank for "No Informado", trimmed by the module's setter.
        EXPECT_EQ(dm->Tipo_Recorrido(), c.letra) << c.tipo.toStdString();
    }
}

TEST_F(MainWindow, PlantDoorAndTimeAreCheckedBeforeAnythingIsSent)
{
    Abrir();
    // A refusal can arrive by two roads. The exit check of the time raises an exception, which
    // ends in this list through the application's handler; the checks of the sending show a
    // message, which the fixture keeps. The test looks at both for each case, so an error told
    // twice fails as well.
    QStringList errores;
    platform::ui::ApplicationShell::SetExceptionHandler(
        [&](QObject *, const std::exception &e) { errores << QString::fromUtf8(e.what()); });
    // One document is loaded first, since the send action is off while the grid is empty and F10
    // would not reach the checks at all.
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    ASSERT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), 1);
    // Each case has one wrong value among right ones, and fills either the exception or the
    // message, never both. The time is typed without its colon: "2500" is hour 25, "1061" is
    // minute 61 and "105" leaves the last digit out.
    const struct
    {
        const char *name;
        QString planta, puerta, hora;
        QString error;   // raised to the application's handler
        QString mensaje; // shown by the window
        bool sinFecha = false;
    } cases[] = {
        {"plant with a letter", QStringLiteral("1a"), QStringLiteral("2"), QStringLiteral("0830"), QString(),
         QStringLiteral("El número de planta no es válido.")},
        {"negative plant", QStringLiteral("-1"), QStringLiteral("2"), QStringLiteral("0830"), QString(),
         QStringLiteral("El número de planta no es válido.")},
        {"no door", QStringLiteral("1"), QString(), QStringLiteral("0830"), QString(),
         QStringLiteral("El número de puerta no es válido.")},
        {"hour 25", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2500"),
         QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."), QString()},
        {"minute 61", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1061"),
         QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."), QString()},
        {"minutes incomplete", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("105"),
         QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."), QString()},
        {"no date", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0830"), QString(),
         QStringLiteral("La fecha de salida no es válida. Use la forma dd/mm/aaaa."), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errores.clear();
        messages.Requests.clear();
        // The fields belong to the first page, and the sending of the case before may have left
        // another one in front.
        IrA(window->cxTabSheet1);
        window->txtPlanta->setText(c.planta);
        window->txtPuerta->setText(c.puerta);
        Escribir(window->txtHoraSalida, c.hora);
        // Clearing the date is not undone by any line of the loop, so this case has to remain the
        // last one of the table; a case after it would meet the date error instead of its own.
        if (c.sinFecha)
            window->txtFechaSalida->Clear();
        Enviar();
        EXPECT_EQ(errores, c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(Textos(), c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
        // Nothing went out: no file has been made and the document is still in the grid for the
        // next try.
        EXPECT_TRUE(dm->UltimoArchivoCOT().isEmpty());
        EXPECT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), 1);
    }
}

// A time set where no exit check saw it is still refused by the sending, and
// the caret goes back to it, on its page.
TEST_F(MainWindow, AfterTheSendingsTimeMessageTheCaretIsBackInTheTime)
{
    Abrir();
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    ASSERT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), 1);
    // Setting the text from the program does not pass through the field's exit, so the wrong time
    // gets as far as the sending, and the refusal comes as the window's message instead of an
    // exception.
    window->txtHoraSalida->SetText(QStringLiteral("25:99"));
    // The test has to start from the page that does not hold the time; otherwise the jump back to
    // the first page, checked below, would prove nothing.
    ASSERT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet3);
    Enviar();
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("La hora de salida no es válida. Use la forma hh:mm.")});
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet1);
    EXPECT_EQ(QApplication::focusWidget(), window->txtHoraSalida);
    EXPECT_TRUE(dm->UltimoArchivoCOT().isEmpty());
}

// ---- manual entry and the actions' rules -------------------------------------------------

TEST_F(MainWindow, ActionsFollowTheSelectionGrid)
{
    Abrir();
    // The state of ten actions is written as ten digits, in the order of the list, after a refresh
    // of the rules. "0000111000" reads: send, delete, clear and Excel off; settings, exit and the
    // selection dialog on; the three listings off. A new action has to be added to the list and to
    // each expected string.
    auto estado = [this] {
        window->ActualizarAcciones();
        QString s;
        for (QAction *a : std::initializer_list<QAction *>{window->ActAceptar, window->actBorrar, window->actLimpiarGrilla,
                                                          window->actEnviarExcel, window->ActConfigConsulta, window->actSalir,
                                                          window->actSeleccionarComprobantes, window->actCompAceptados,
                                                          window->actCompRechazados, window->actErroresdeenvio})
            s += a->isEnabled() ? u'1' : u'0';
        return s;
    };
    // Send, delete, clear, Excel, settings, exit, selection dialog, the three listings.
    EXPECT_EQ(estado(), QStringLiteral("0000111000"));
    // Two documents are needed: one to delete, and one to show that the deletion leaves the rest
    // alone.
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    Cargar(QStringLiteral("REM"), QStringLiteral("R000100000021"));
    EXPECT_EQ(Filas(dm->cmdSeleccionComprobantes, {QStringLiteral("T_Comp"), QStringLiteral("N_Comp")}),
              (QStringList{QStringLiteral("FAC|A000100000101"), QStringLiteral("REM|R000100000021")}));
    // Loaded: both fields cleared and the focus back on the type.
    EXPECT_EQ(window->DBLookupTipoComp->text(), QString());
    EXPECT_EQ(window->txtNroComp->Text().trimmed(), QString());
    EXPECT_EQ(QApplication::focusWidget(), window->DBLookupTipoComp);
    // Tab and Shift+Tab go through the grid as through any other control,
    // never round its cells.
    QTest::keyClick(window->DBLookupTipoComp, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->cxGridDBTableView2);
    // The End key takes the current cell to the last column, the place from which a table that
    // uses Tab for its cells would go on to the next row instead of leaving.
    QTest::keyClick(window->cxGridDBTableView2, Qt::Key_End);
    QTest::keyClick(window->cxGridDBTableView2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->DBLookupTipoComp);
    // Excel too, on the selection page; the listings wait for results; the selection dialog is always there.
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet3);
    EXPECT_EQ(estado(), QStringLiteral("1111111000"));
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
    // Compared with the string before, the fourth digit alone has changed: the export belongs to
    // the page of the grid, while sending, deleting and clearing depend on its rows.
    EXPECT_EQ(estado(), QStringLiteral("1110111000"));
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);

    // "&Borrar" deletes the selected row only.
    QTest::mouseClick(window->cxGridDBTableView2->viewport(), Qt::LeftButton, {},
                      window->cxGridDBTableView2->visualRect(Celda(0, QStringLiteral("N_Comp"))).center());
    // The key goes to the window, not to the grid, so the action finds the row by the grid's
    // selection. The click above chose the first row, the invoice, and the dispatch note is what
    // must remain.
    QTest::keyClick(window.get(), Qt::Key_F2);
    EXPECT_EQ(Filas(dm->cmdSeleccionComprobantes, {QStringLiteral("N_Comp")}), QStringList{QStringLiteral("R000100000021")});
    EXPECT_EQ(estado(), QStringLiteral("1111111000"));
    // "Limpiar Grilla" empties it.
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(Filas(dm->cmdSeleccionComprobantes, {QStringLiteral("N_Comp")}).isEmpty());
    // The same string as at the beginning: an emptied grid leaves no action on that a new window
    // would have off.
    EXPECT_EQ(estado(), QStringLiteral("0000111000"));
}

TEST_F(MainWindow, ManualEntryRefusesWhatItCannotLoad)
{
    Abrir();
    // The cases build on one another and must keep their order. The third loads the invoice that
    // the fourth finds already there, and the last one needs that row in the grid to show how the
    // fields behave once there is one.
    const struct
    {
        const char *name;
        QString tipo, numero;
        QStringList mensajes;
        int filas;
    } cases[] = {
        {"incomplete number", QStringLiteral("FAC"), QStringLiteral("A0001"), {QStringLiteral("Nro. de comprobante inválido")}, 0},
        {"unknown number", QStringLiteral("FAC"), QStringLiteral("A000199999999"),
         {QStringLiteral("Comprobante con datos inválidos o inexistente")}, 0},
        {"loaded", QStringLiteral("FAC"), QStringLiteral("A000100000101"), {}, 1},
        {"loaded twice", QStringLiteral("FAC"), QStringLiteral("A000100000101"),
         {QStringLiteral("El comprobante FAC A000100000101 ya existe.")}, 1},
        {"unknown number beside a loaded one", QStringLiteral("FAC"), QStringLiteral("A000199999999"),
         {QStringLiteral("Comprobante con datos inválidos o inexistente")}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        // A refused number stays in its field, and the loading helper types without selecting, so
        // the field is blanked before each case.
        window->txtNroComp->SetText(QString());
        Cargar(c.tipo, c.numero);
        EXPECT_EQ(Textos(), c.mensajes);
        // The dataset is not open until a first document has been loaded, so a closed one counts
        // as no rows instead of being asked for its count.
        EXPECT_EQ(dm->cmdSeleccionComprobantes->Active() ? dm->cmdSeleccionComprobantes->RecordCount() : 0, c.filas);
        // While the grid is empty what was refused stays as typed, for the
        // clerk to mend; once it has rows both clear for the next document.
        const bool kept = c.filas == 0;
        EXPECT_EQ(window->DBLookupTipoComp->text(), kept ? c.tipo : QString());
        EXPECT_EQ(window->txtNroComp->Text().trimmed(), kept ? c.numero : QString());
    }
    // Enter is the number's own while it has the focus, and Tab again after.
    Activar(window.get());
    window->txtNroComp->setFocus();
    // The switch is shared by the whole application. The number turns it off when it gets the
    // focus, so that Enter loads the document, and leaving the field turns it on again for the
    // others.
    EXPECT_FALSE(Inicializacion->EnterPorTab);
    window->DBLookupTipoComp->setFocus();
    EXPECT_TRUE(Inicializacion->EnterPorTab);
    // A typed space leaves a single blank in the number.
    window->txtNroComp->setFocus();
    // The space wipes the five characters typed before it, so nothing of "A0001" is left in the
    // field.
    QTest::keyClicks(window->txtNroComp, QStringLiteral("A0001"));
    QTest::keyClick(window->txtNroComp, Qt::Key_Space);
    EXPECT_EQ(window->txtNroComp->Text().trimmed(), QString());
}

// A message from the number takes the window's keyboard away; when the
// window puts the focus on the type meanwhile, the number never hears it was
// left: the type taking the focus back gives Enter its Tab again.
TEST_F(MainWindow, EnterIsTabAgainWhenTheFocusComesBackElsewhereThanTheNumber)
{
    Abrir();
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);
    Activar(window.get());
    // Both ways back from the box are tried: the focus arriving at the type must turn the switch
    // on, and the focus arriving at the number must leave it off. The expected value is therefore
    // the loop's own variable.
    for (const bool alTipo : {true, false}) {
        SCOPED_TRACE(alTipo ? "back on the type" : "back on the number");
        window->DBLookupTipoComp->setFocus();
        window->txtNroComp->setFocus();
        ASSERT_FALSE(Inicializacion->EnterPorTab);
        // The box: the window loses the keyboard, and the box puts back the switch it found.
        QFocusEvent fuera(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(window->txtNroComp, &fuera);
        Inicializacion->EnterPorTab = false;
        QFocusEvent dentro(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(alTipo ? static_cast<QWidget *>(window->DBLookupTipoComp)
                                           : static_cast<QWidget *>(window->txtNroComp),
                                   &dentro);
        EXPECT_EQ(Inicializacion->EnterPorTab, alTipo);
    }
}

// A document that already has its COT is loaded by hand only when the clerk
// says so: No is the default, so Enter never sends the same goods twice.
TEST_F(MainWindow, ADocumentThatHasItsCotIsLoadedAgainOnlyOnYes)
{
    // Two documents are linked to earlier trip rows: the invoice to one with an agency number and
    // an empty COT, the dispatch note to one that has its COT. That gives the two wordings of the
    // question, one naming the agency's file number and the other the COT.
    Ejecutar(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT, COT) VALUES (7, '000003', 104857361, '')"));
    Ejecutar(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 7 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
    Ejecutar(QStringLiteral("INSERT INTO GVA124 (ID_A_RENTA, FILLER, NCOMP_RENT, COT) VALUES (8, '000004', 5, "
                            "'2026121200001234')"));
    Ejecutar(QStringLiteral("UPDATE STA14 SET ID_A_RENTA = 8 WHERE T_COMP = 'REM' AND N_COMP = 'R000100000021'"));
    Abrir();
    // The rows expected add up along the table: none after the default answer and after "No", one
    // after "Yes", and two when the last document, which has no link, is loaded without a
    // question.
    const struct
    {
        const char *name;
        QString tipo, numero;
        QList<int> respuestas; // empty: the box's default
        QString pregunta;
        int filas;
    } cases[] = {
        {"the default", QStringLiteral("FAC"), QStringLiteral("A000100000101"), {},
         QStringLiteral("El comprobante FAC A000100000101 ya fue informado en el archivo de Rentas Nro. 104857361. ¿Desea enviarlo nuevamente?"), 0},
        {"no", QStringLiteral("REM"), QStringLiteral("R000100000021"), {IDNO},
         QStringLiteral("El comprobante REM R000100000021 ya tiene el COT 2026121200001234. ¿Desea enviarlo nuevamente?"), 0},
        {"yes", QStringLiteral("FAC"), QStringLiteral("A000100000101"), {IDYES},
         QStringLiteral("El comprobante FAC A000100000101 ya fue informado en el archivo de Rentas Nro. 104857361. ¿Desea enviarlo nuevamente?"), 1},
        {"without a COT: no question", QStringLiteral("FAC"), QStringLiteral("B000100000045"), {}, QString(), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        // With an empty list the box answers by its default, which is how the first case stands
        // for a clerk who only presses Enter.
        messages.Answers = c.respuestas;
        window->txtNroComp->SetText(QString());
        Cargar(c.tipo, c.numero);
        if (c.pregunta.isEmpty()) {
            EXPECT_TRUE(messages.Requests.isEmpty()) << Textos().join(u'\n').toStdString();
        } else {
            // Fatal before the request is read by index; the texts are printed so that a failure
            // says what was shown instead.
            ASSERT_EQ(messages.Requests.size(), 1) << Textos().join(u'\n').toStdString();
            EXPECT_EQ(messages.Requests[0].Text, c.pregunta);
            EXPECT_EQ(messages.Requests[0].Buttons(), (QList<int>{IDYES, IDNO}));
            EXPECT_EQ(messages.Requests[0].DefaultAnswer(), IDNO);
        }
        EXPECT_EQ(dm->cmdSeleccionComprobantes->Active() ? dm->cmdSeleccionComprobantes->RecordCount() : 0, c.filas);
    }
}

// ---- the grid's editors and the detail -----------------------------------------------------

TEST_F(MainWindow, AmountEditsInTheCompanyMaskAndRangeKilogramsInNineCharacters)
{
    Abrir();
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    // The field is kept for its own limits, used further down to build a value that is too big.
    // The value on show, "36,300.00", is the stored 36300 in the company's mask.
    TField *importe = dm->cmdSeleccionComprobantes->FieldByName(u"ImporteConImpuesto");
    EXPECT_EQ(window->ModeloSeleccion->data(Celda(0, QStringLiteral("ImporteConImpuesto"))).toString(),
              QStringLiteral("36,300.00"));
    // The editor drops the keys it does not take, and the rest goes through the mask: "123.456"
    // loses its last digit and shows 123.45, and "12a" loses the letter and shows 12.00.
    const struct
    {
        const char *name;
        QString typed;
        QString shown;
    } cases[] = {
        {"two decimals", QStringLiteral("40000.5"), QStringLiteral("40,000.50")},
        {"third decimal refused", QStringLiteral("123.456"), QStringLiteral("123.45")},
        {"letters refused", QStringLiteral("12a"), QStringLiteral("12.00")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *editor = qobject_cast<QLineEdit *>(Editar(0, QStringLiteral("ImporteConImpuesto")));
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, c.typed);
        Confirmar(editor);
        EXPECT_EQ(window->ModeloSeleccion->data(Celda(0, QStringLiteral("ImporteConImpuesto"))).toString(), c.shown);
    }
    // Beyond the company's maximum the value is refused.
    EXPECT_FALSE(TNumericFieldDelegate::TextoValido(importe, QString::number(importe->MaxValue * 10, 'f', 0), 0));
    EXPECT_TRUE(TNumericFieldDelegate::TextoValido(importe, QStringLiteral("-5"), 0));

    auto *kilos = qobject_cast<QLineEdit *>(Editar(0, QStringLiteral("TotalKilogramos")));
    ASSERT_NE(kilos, nullptr);
    QTest::keyClick(kilos, Qt::Key_A, Qt::ControlModifier);
    // Eleven characters are typed and nine are kept: "1234567.891" stops at "1234567.8", and this
    // is the value that reaches the dataset.
    QTest::keyClicks(kilos, QStringLiteral("1234567.891"));
    EXPECT_EQ(kilos->text().size(), 9);
    Confirmar(kilos);
    EXPECT_EQ(dm->cmdSeleccionComprobantes->FieldByName(u"TotalKilogramos")->AsFloat(), 1234567.8);
}

TEST_F(MainWindow, DestinationSwitchTakesTheAddressOfTheCarrierOrTheCustomer)
{
    Abrir();
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    const QStringList campos = {QStringLiteral("Destino"), QStringLiteral("Dom_Trans"), QStringLiteral("Localidad_T"),
                                QStringLiteral("Cod_Postal")};
    // The list starts from its first entry, "Cliente", whatever the cell held, and goes down the
    // given number of times: none leaves the customer and one gives the carrier. The fatal check
    // inside leaves the lambda alone, not the test, so the comparison after each call still runs.
    auto elegir = [&](int veces) {
        auto *lista = qobject_cast<QComboBox *>(Editar(0, QStringLiteral("Destino")));
        ASSERT_NE(lista, nullptr);
        lista->setCurrentIndex(0);
        for (int i = 0; i < veces; ++i)
            QTest::keyClick(lista, Qt::Key_Down);
        Confirmar(lista);
    };
    // The carrier is chosen first and the customer afterwards, so both switches are seen to
    // replace the address, the town and the postal code in the row.
    elegir(1);
    EXPECT_EQ(Filas(dm->cmdSeleccionComprobantes, campos),
              QStringList{QStringLiteral("Transportista|Av. Mitre 1500|Avellaneda|1870")});
    elegir(0);
    EXPECT_EQ(Filas(dm->cmdSeleccionComprobantes, campos),
              QStringList{QStringLiteral("Cliente|Belgrano 345|La Plata|1900")});
    // Browse state means the row has been posted; a grid left in edit would keep the new address
    // out of the dataset's saved rows.
    EXPECT_EQ(dm->cmdSeleccionComprobantes->State(), dsBrowse);

    // The delivery address is typed over, each part at most as long as its field.
    const struct
    {
        const char *campo;
        int largo;
        QString escrito, queda;
    } partes[] = {
        {"Dom_Trans", 30, QStringLiteral("Calle 7 1234"), QStringLiteral("Calle 7 1234")},
        {"Localidad_T", 50, QStringLiteral("City Bell"), QStringLiteral("City Bell")},
        {"Cod_Postal", 8, QStringLiteral("B1896ABC99"), QStringLiteral("B1896ABC")},
    };
    // The editor's limit comes from the size of the field. The postal code shows it at work: ten
    // characters are typed, "B1896ABC99", and the first eight stay.
    for (const auto &p : partes) {
        SCOPED_TRACE(p.campo);
        auto *editor = qobject_cast<QLineEdit *>(Editar(0, QString::fromLatin1(p.campo)));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->maxLength(), p.largo);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, p.escrito);
        Confirmar(editor);
        EXPECT_EQ(dm->cmdSeleccionComprobantes->FieldByName(QString::fromLatin1(p.campo))->AsString(), p.queda);
        EXPECT_EQ(dm->cmdSeleccionComprobantes->State(), dsBrowse);
    }
}

TEST_F(MainWindow, DetailLinkShowsTheDocumentsArticleLines)
{
    Abrir();
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    QStringList vistas;
    QString titulo;
    // The runner takes the place of a dialog's own modal loop, which would wait for a user. It
    // gets the dialog that would have been shown, looks at its rows while they are loaded, and
    // closes it. The values are copied to variables of the test, as the dialog may be gone when
    // the click returns.
    SetModalRunner([&](QDialog &d) {
        auto *detalle = qobject_cast<TfrmDetalleCot *>(&d);
        if (detalle) {
            titulo = d.windowTitle();
            vistas = Filas(dm->cmdDetalleGrilla, {QStringLiteral("Cod_Articu"), QStringLiteral("Cantidad"),
                                                  QStringLiteral("Renta_Prod")});
            EXPECT_EQ(detalle->ModeloDetalle->rowCount(), 2);
            detalle->actCerrar->trigger();
        }
        return int(QDialog::Rejected);
    });
    QTableView *v = window->cxGridDBTableView2;
    const QModelIndex i = Celda(0, QStringLiteral("Detalle"));
    v->scrollTo(i);
    EXPECT_EQ(i.data().toString(), QStringLiteral("Consultar"));
    // One click on the link is enough to open the detail; no editor or double click takes part.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    // The runner refers to variables of this test, so it is taken away before they go out of
    // scope.
    SetModalRunner({});
    // The title and the rows are still empty if the runner did not get the detail dialog, so these
    // two comparisons also prove that it was opened. Each row is the article, its quantity and its
    // agency code.
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Comprobantes"));
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("ART001|100|011234"), QStringLiteral("ART002|2|021010")}));
}

// ---- settings ---------------------------------------------------------------------------

TEST_F(MainWindow, SettingsDialogSavesAndReloadsTheAgencyRow)
{
    Abrir();
    // One string holds the expected row, with the fields in the order of the query further down.
    // The second case fills nothing of the proxy and expects port 0 and empty names although the
    // first case has saved them, so turning the proxy off is seen to clear the row. The order of
    // the two cases matters for this.
    struct Caso
    {
        const char *name;
        bool proxy;
        QString puerto, servidor;
        QString guardado; // FILLER|URL|AUT_BASICA|PORT_PROXY|SERVIDOR|USER_PROXY
    };
    const Caso cases[] = {
        {"proxy on", true, QStringLiteral("3128"), QStringLiteral("proxy.local"),
         QStringLiteral("20111222333|https://rentas.test/cot|1|3128|proxy.local|juan")},
        {"proxy off", false, QStringLiteral("3128"), QStringLiteral("proxy.local"),
         QStringLiteral("20111222333|https://rentas.test/cot|0|0||")},
    };
    for (const Caso &c : cases) {
        SCOPED_TRACE(c.name);
        SetModalRunner([&](QDialog &d) {
            auto *f = qobject_cast<TfrmConfiguracion *>(&d);
            EXPECT_NE(f, nullptr);
            // Not fatal by assertion: the lambda has to return a value, and an ASSERT would return
            // without one.
            if (!f)
                return 0;
            f->show();
            Activar(f);
            Escribir(f->txtUsuario, QStringLiteral("20111222333"));
            Escribir(f->txtContrasena, QStringLiteral("clave"));
            Escribir(f->txtURL, QStringLiteral("https://rentas.test/cot"));
            // The proxy's controls are on the second page, and a click on a button of a hidden
            // page would not reach it.
            f->cxPageControl1->setCurrentIndex(1);
            // On the button's circle.
            QRadioButton *opcion = c.proxy ? f->cxRadioButton2 : f->cxRadioButton1;
            QTest::mouseClick(opcion, Qt::LeftButton, {}, QPoint(8, opcion->height() / 2));
            EXPECT_TRUE(opcion->isChecked());
            // Choosing an option enables or disables the port at once, before anything is saved.
            // The fields are filled in the case with proxy alone, since disabled ones would take
            // no keys.
            EXPECT_EQ(f->txtPuerto->isEnabled(), c.proxy);
            if (c.proxy) {
                Escribir(f->txtPuerto, c.puerto);
                Escribir(f->txtServidor, c.servidor);
                Escribir(f->txtUsuarioProxy, QStringLiteral("juan"));
                Escribir(f->txtContrasenaProxy, QStringLiteral("pw"));
            }
            QTest::keyClick(f, Qt::Key_F10);
            // F10 accepts the dialog and so sets its result; it is returned as the answer that the
            // modal loop would have given to the window.
            const int r = f->result();
            f->hide();
            return r;
        });
        Activar(window.get());
        QTest::keyClick(window.get(), Qt::Key_F6);
        SetModalRunner({});
        // IFNULL is needed because joining a null to a text gives null in SQL, which would hide
        // the whole row behind one empty proxy field.
        EXPECT_EQ(Valor(QStringLiteral("SELECT FILLER || '|' || URL || '|' || AUT_BASICA || '|' || PORT_PROXY || '|' || "
                                       "IFNULL(SERVIDOR, '') || '|' || IFNULL(USER_PROXY, '') FROM GVA123")),
                  c.guardado);
        // Saving changes the one row of settings and does not add another.
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM GVA123")), 1);

        // Shown again, it reloads what was saved.
        TfrmConfiguracion otra(window.get(), dm.get());
        otra.show();
        EXPECT_EQ(otra.txtUsuario->Text(), QStringLiteral("20111222333"));
        EXPECT_EQ(otra.txtURL->text(), QStringLiteral("https://rentas.test/cot"));
        EXPECT_EQ(otra.cxRadioButton2->isChecked(), c.proxy);
        EXPECT_EQ(otra.txtServidor->text(), c.proxy ? c.servidor : QString());
        EXPECT_EQ(otra.txtServidor->isEnabled(), c.proxy);
    }
}

TEST_F(MainWindow, SettingsDialogAsksForTheRequiredFieldsAndSavesNothingWithoutThem)
{
    Abrir();
    // The user and the address are read before the dialog is touched and compared at the end:
    // three refused savings must leave them as they were.
    const QString antes = Valor(QStringLiteral("SELECT FILLER || URL FROM GVA123"));
    TfrmConfiguracion f(window.get(), dm.get());
    f.show();
    Activar(&f);
    const struct
    {
        QWidget *campo;
        QString mensaje;
    } cases[] = {{f.txtUsuario, QStringLiteral("El campo Usuario es obligatorio.")},
                 {f.txtContrasena, QStringLiteral("El campo Contraseña es obligatorio.")},
                 {f.txtURL, QStringLiteral("El campo URL es obligatorio.")}};
    // Each round fills the three fields and then blanks one of them, so there is one message to
    // expect and the order in which the dialog checks its fields does not matter.
    for (const auto &c : cases) {
        messages.Requests.clear();
        f.txtUsuario->SetText(QStringLiteral("20111222333"));
        f.txtContrasena->setText(QStringLiteral("clave"));
        f.txtURL->setText(QStringLiteral("https://rentas.test/cot"));
        // The user is a mask editor and is blanked through its own SetText; the password and the
        // address are plain line edits.
        if (auto *m = qobject_cast<TMaskEditMv *>(c.campo))
            m->SetText(QString());
        else
            qobject_cast<QLineEdit *>(c.campo)->clear();
        QTest::keyClick(&f, Qt::Key_F10);
        EXPECT_EQ(Textos(), QStringList{c.mensaje});
        // The dialog stays open after the refusal, so the clerk can complete the field, and the
        // loop can go on with the same dialog.
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT FILLER || URL FROM GVA123")), antes);
}

// A number the settings cannot store is refused in Spanish before anything
// changes: never cut to another port, never an English conversion error.
TEST_F(MainWindow, SettingsDialogRefusesNumbersItCannotStore)
{
    Abrir();
    // The handler collects what the conversions might raise. The list has to remain empty in each
    // case, since the refusal must come as one message in Spanish and not also as an exception.
    QStringList errores;
    platform::ui::ApplicationShell::SetExceptionHandler(
        [&](QObject *, const std::exception &e) { errores << QString::fromUtf8(e.what()); });
    const QString antes = Valor(QStringLiteral("SELECT FILLER || '|' || PORT_PROXY || '|' || AUT_BASICA FROM GVA123"));
    TfrmConfiguracion f(window.get(), dm.get());
    f.show();
    Activar(&f);
    // The module's copies of the settings are watched as well as the row in the database, because
    // a refusal that came late could have changed one and not the other.
    const qint64 usuarioAntes = dm->Usuario_Rentas;
    const int puertoAntes = dm->ProxyPuerto;
    // The wrong numbers are chosen by how they would go wrong. 4294967297 is two to the 32nd plus
    // one, which cut to 32 bits would be port 1, and 65536 cut to 16 bits would be 0; both cuts
    // give a number within the range, so the check must see the whole value. The user must have
    // exactly eleven digits, so a blank inside or a missing digit is refused.
    const struct
    {
        const char *name;
        QString usuario, puerto;
        QString mensaje;
    } cases[] = {
        {"port beyond 32 bits", QStringLiteral("20111222333"), QStringLiteral("4294967297"),
         QStringLiteral("El campo Puerto debe ser un número entre 0 y 65535.")},
        {"port beyond 65535", QStringLiteral("20111222333"), QStringLiteral("65536"),
         QStringLiteral("El campo Puerto debe ser un número entre 0 y 65535.")},
        {"port with a letter", QStringLiteral("20111222333"), QStringLiteral("31a8"),
         QStringLiteral("El campo Puerto debe ser un número entre 0 y 65535.")},
        {"negative port", QStringLiteral("20111222333"), QStringLiteral("-1"),
         QStringLiteral("El campo Puerto debe ser un número entre 0 y 65535.")},
        {"user with a blank inside", QStringLiteral("2011 222333"), QStringLiteral("3128"),
         QStringLiteral("El campo Usuario debe tener los 11 dígitos del CUIT.")},
        {"user short of a digit", QStringLiteral("2011122233"), QStringLiteral("3128"),
         QStringLiteral("El campo Usuario debe tener los 11 dígitos del CUIT.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        f.txtUsuario->SetText(c.usuario);
        f.txtContrasena->setText(QStringLiteral("clave"));
        f.txtURL->setText(QStringLiteral("https://rentas.test/cot"));
        // The proxy is switched on so that its port takes part in the check.
        f.cxRadioButton2->setChecked(true);
        f.txtPuerto->setText(c.puerto);
        QTest::keyClick(&f, Qt::Key_F10);
        EXPECT_EQ(Textos(), QStringList{c.mensaje});
        EXPECT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(dm->Usuario_Rentas, usuarioAntes);
        EXPECT_EQ(dm->ProxyPuerto, puertoAntes);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT FILLER || '|' || PORT_PROXY || '|' || AUT_BASICA FROM GVA123")), antes);

    // The highest port is a port.
    messages.Requests.clear();
    // After the refusals the same dialog must still be able to save, here with the upper limit of
    // the range, which belongs to it.
    f.txtUsuario->SetText(QStringLiteral("20111222333"));
    f.txtPuerto->setText(QStringLiteral("65535"));
    QTest::keyClick(&f, Qt::Key_F10);
    EXPECT_TRUE(messages.Requests.isEmpty()) << Textos().join(u'\n').toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT PORT_PROXY FROM GVA123")), QStringLiteral("65535"));
}

// An agency address that is no http or https address with a server is refused
// before anything is saved, and the caret goes back to it.
TEST_F(MainWindow, SettingsDialogRefusesAnAddressThatIsNoWebAddress)
{
    Abrir();
    // The account's password field is read with the address: the cases type a new password beside
    // each wrong address, and neither of the two may be saved.
    const QString antes = Valor(QStringLiteral("SELECT URL || '|' || USER_CONT FROM GVA123"));
    TfrmConfiguracion f(window.get(), dm.get());
    f.show();
    Activar(&f);
    const QString urlAntes = dm->http;
    const QString mensaje =
        QStringLiteral("El campo URL debe ser una dirección http o https con su servidor, por ejemplo https://servidor/ruta.");
    // The refused values differ in what they lack: a scheme, a server, a scheme that is one of the
    // two, or a server name without blanks. A password typed by mistake falls under the first
    // kind, having no scheme.
    const struct
    {
        const char *name;
        QString url;
    } refused[] = {
        {"a word", QStringLiteral("otra")},
        {"a password typed in the wrong field", QStringLiteral("clave123")},
        {"no server", QStringLiteral("https://")},
        {"another scheme", QStringLiteral("ftp://rentas.test/cot")},
        {"a server without scheme", QStringLiteral("rentas.test/cot")},
        {"a blank inside the server", QStringLiteral("https://rentas test/cot")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        f.txtUsuario->SetText(QStringLiteral("20111222333"));
        f.txtContrasena->setText(QStringLiteral("nueva"));
        f.txtURL->setText(c.url);
        // The focus is put on the user first, so finding it on the address afterwards shows that
        // the refusal moved it there.
        f.txtUsuario->setFocus();
        QTest::keyClick(&f, Qt::Key_F10);
        EXPECT_EQ(Textos(), QStringList{mensaje});
        EXPECT_TRUE(f.isVisible());
        // The dialog is asked for its own focus widget, which holds even if the window is not the
        // active one at that moment.
        EXPECT_EQ(f.focusWidget(), f.txtURL);
        EXPECT_EQ(dm->http, urlAntes);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT URL || '|' || USER_CONT FROM GVA123")), antes);

    // An agency's own address, with blanks around it, is one.
    for (const QString &url : {QStringLiteral(" http://127.0.0.1:8443/presentarRemitos.do "),
                               QStringLiteral("HTTPS://cot.rentas.test/TransporteBienes")})
        EXPECT_TRUE(TfrmConfiguracion::DireccionValida(url)) << url.toStdString();
}

// ---- the sending ----------------------------------------------------------------------------

namespace {

// The agency's reply accepting both documents of the trip.
QByteArray AmbosAceptados()
{
    // The mark @ARCHIVO@ is where the name of the file just posted goes, as the window compares it
    // with the one it sent. The prefixes of the two numbers tell the document's kind: 01 goes with
    // the invoice and 91 with the dispatch note.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>\n"
        "  <cuitEmpresa>30712345671</cuitEmpresa>\n  <numeroComprobante>104857361</numeroComprobante>\n"
        "  <nombreArchivo>@ARCHIVO@</nombreArchivo>\n"
        "  <codigoIntegridad>9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8</codigoIntegridad>\n"
        "  <validacionesRemitos class=\"list\">\n"
        "    <remito><numeroUnico>01 A000100000101</numeroUnico><procesado>SI</procesado></remito>\n"
        "    <remito><numeroUnico>91 R000100000021</numeroUnico><procesado>SI</procesado></remito>\n"
        "  </validacionesRemitos>\n</TBCOMPROBANTE>\n");
}

// An error of the whole file has another root element and no list of documents, so it says nothing
// about any one of them.
const QByteArray kErrorDeArchivo = QByteArrayLiteral(
    "<?xml version='1.0' encoding='ISO-8859-1'?><TBError><tipoError>DATO</tipoError><codigoError>07</codigoError>"
    "<mensajeError>El CUIT del usuario no coincide con el de la empresa del archivo.</mensajeError></TBError>");

} // namespace

// A reply with the invoice and the dispatch note, each accepted or rejected.
QByteArray Respuesta(bool facturaAceptada, bool remitoAceptado)
{
    // One element is built for each document, and a rejected one carries its error with code and
    // description. The letter \xe1 is the accented a of ISO-8859-1, the encoding the reply
    // declares, so the text also passes through the decoding of the window.
    auto remito = [](const char *unico, bool aceptado) {
        QByteArray r = QByteArrayLiteral("    <remito><numeroUnico>") + unico + QByteArrayLiteral("</numeroUnico><procesado>")
                       + (aceptado ? "SI" : "NO") + QByteArrayLiteral("</procesado>");
        if (!aceptado)
            r += QByteArrayLiteral("<errores class=\"list\"><error><codigo>02</codigo><descripcion>El CUIT del "
                                   "destinatario es inv\xe1lido.</descripcion></error></errores>");
        return r + QByteArrayLiteral("</remito>\n");
    };
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>\n"
                             "  <cuitEmpresa>30712345671</cuitEmpresa>\n  <numeroComprobante>104857361</numeroComprobante>\n"
                             "  <nombreArchivo>@ARCHIVO@</nombreArchivo>\n"
                             "  <codigoIntegridad>9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8</codigoIntegridad>\n"
                             "  <validacionesRemitos class=\"list\">\n")
           + remito("01 A000100000101", facturaAceptada) + remito("91 R000100000021", remitoAceptado)
           + QByteArrayLiteral("  </validacionesRemitos>\n</TBCOMPROBANTE>\n");
}

// The main window whose waiting window is kept for the test to look at.
class TfrmMainVigilado : public TfrmMain
{
public:
    using TfrmMain::TfrmMain;
    // The count is used as well as the texts: a test that reads it at the moment of a question
    // learns whether the waiting window had already been made.
    QStringList Esperas; // the text of each waiting window made

protected:
    // The base class makes the window and its ownership passes on untouched to the caller; only
    // its text is noted on the way. The owner must be this window, so that the waiting window
    // belongs to it.
    std::unique_ptr<TThreadedSplash> CrearSplash() override
    {
        auto s = TfrmMain::CrearSplash();
        Esperas << s->Text();
        EXPECT_EQ(s->Owner(), this);
        return s;
    }
};

class MainWindowSending : public MainWindow
{
protected:
    // The fixture's window is replaced by the watched one. The fixture's own pointer owns it, and
    // vigilado is a plain second pointer to the same object: it is good until the window is reset
    // and is set again by the next call.
    void Abrir() override
    {
        vigilado = TfrmMain::Create<TfrmMainVigilado>(nullptr, dm.get());
        window.reset(vigilado);
        window->show();
        Activar(window.get());
    }
    TfrmMainVigilado *vigilado = nullptr;

    // The settings of the test company point to the fake agency, so a sending goes to it without
    // changing the address in each test.
    QString AgencyUrl() const override { return agency.url(); }

    // What a user does: the trip data, two documents by type and number, an
    // amount and a destination changed in the grid.
    void PrepararViaje()
    {
        // A fatal check in here ends this method and not the test that called it, so after a
        // failure the caller goes on with an incomplete trip and its own checks fail too.
        Abrir();
        ASSERT_TRUE(messages.Requests.isEmpty()) << Textos().join(u'\n').toStdString();
        DatosDelViaje();
        Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
        Cargar(QStringLiteral("REM"), QStringLiteral("R000100000021"));
        ASSERT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), 2);
        // Row 0 is the invoice and row 1 the dispatch note, in the order of loading. The invoice
        // ends with an amount of 40000, and the dispatch note goes to the carrier, one step below
        // the customer in the list.
        auto *importe = qobject_cast<QLineEdit *>(Editar(0, QStringLiteral("ImporteConImpuesto")));
        ASSERT_NE(importe, nullptr);
        QTest::keyClick(importe, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(importe, QStringLiteral("40000"));
        Confirmar(importe);
        auto *destino = qobject_cast<QComboBox *>(Editar(1, QStringLiteral("Destino")));
        ASSERT_NE(destino, nullptr);
        destino->setCurrentIndex(0);
        QTest::keyClick(destino, Qt::Key_Down);
        Confirmar(destino);
        // What was said while preparing is dropped, so the messages a test reads later are those
        // of the sending.
        messages.Requests.clear();
    }

    // The results page has one tab for each level, and the index of the current tab is compared
    // with the window's own constants. A level without rows to show is hidden, not just left
    // empty.
    int Nivel() const { return window->cxGridAcept->currentIndex(); }
    bool NivelVisible(int n) const { return window->cxGridAcept->isTabVisible(n); }

    testsupport::FakeAgency agency;
};

TEST_F(MainWindowSending, AcceptedDocumentsAreRecordedAndTheGridEmptied)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    // The answer is set before the sending, as the fake agency gives it when the file arrives.
    agency.answer(200, AmbosAceptados());
    PrepararViaje();
    Enviar();
    EXPECT_TRUE(messages.Requests.isEmpty()) << Textos().join(u'\n').toStdString();
    EXPECT_EQ(vigilado->Esperas, QStringList{QStringLiteral("Procesando...")});

    // What the agency received: the trip as typed, the carrier's address for the dispatch note.
    const auto requests = agency.requests();
    // Fatal, because the request is read by index next. The file is the third part of the form
    // posted, and the checks look for the plate, the time and the carrier's address in its text.
    ASSERT_EQ(requests.size(), 1);
    const QString archivo = QString::fromLatin1(requests.at(0).parts.value(2).data);
    EXPECT_TRUE(archivo.contains(QStringLiteral("AB123CD"))) << archivo.toStdString();
    EXPECT_TRUE(archivo.contains(QStringLiteral("0830")));
    EXPECT_TRUE(archivo.contains(QStringLiteral("Av. Mitre 1500")));

    // Shown: the results page, the accepted level; the grid is empty.
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet2);
    EXPECT_TRUE(window->cxPageControl1->isTabEnabled(window->cxPageControl1->indexOf(window->cxTabSheet2)));
    EXPECT_EQ(Nivel(), int(TfrmMain::NivelAceptados));
    EXPECT_TRUE(NivelVisible(TfrmMain::NivelAceptados));
    EXPECT_FALSE(NivelVisible(TfrmMain::NivelRechazados));
    EXPECT_FALSE(NivelVisible(TfrmMain::NivelErroresEnvio));
    EXPECT_EQ(window->ModeloAceptados->rowCount(), 2);
    EXPECT_EQ(window->ModeloSeleccion->rowCount(), 0);
    EXPECT_FALSE(window->ActAceptar->isEnabled());

    // Written: one trip row per document, each document linked to it.
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 2);
    EXPECT_NE(Contar(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 0);
    EXPECT_NE(Contar(QStringLiteral("SELECT ID_A_RENTA FROM STA14 WHERE N_COMP = 'R000100000021'")), 0);
    // The amount edited in the grid is written to the invoice's row in STA14, replacing the 36300
    // it had.
    EXPECT_EQ(Valor(QStringLiteral("SELECT IMPORTE_TOTAL_CON_IMPUESTOS FROM STA14 WHERE T_COMP = 'FAC' AND "
                                   "N_COMP = 'A000100000101'")).toDouble(),
              40000.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT PATENTE_TR FROM GVA124 LIMIT 1")), QStringLiteral("AB123CD"));
}

// The amount and the weight come from the ERP's document and are written back
// to it: a cell the clerk empties is refused with one message, whatever road
// leaves it, the editor stays open with the text as typed, and Esc gives the
// ERP's value back; a sending with it refused does not start.
TEST_F(MainWindowSending, AnEmptiedAmountOrWeightIsRefusedAndTheErpKeepsItsValue)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, AmbosAceptados());
    PrepararViaje();
    QStringList errores;
    platform::ui::ApplicationShell::SetExceptionHandler(
        [&](QObject *, const std::exception &e) { errores << QString::fromUtf8(e.what()); });
    // The query has its column left open and is filled with the amount or the weight, always of
    // the dispatch note, the second row of the grid.
    const QString sta14 = QStringLiteral("SELECT %1 FROM STA14 WHERE T_COMP = 'REM' AND N_COMP = 'R000100000021'");
    const double importe = Valor(sta14.arg(QStringLiteral("IMPORTE_TOTAL_CON_IMPUESTOS"))).toDouble();
    const double kilos = Valor(sta14.arg(QStringLiteral("CANTIDAD_KILOS"))).toDouble();
    // Both values have to be above zero; a zero in the database could not be told from a field
    // that had been emptied.
    ASSERT_GT(importe, 0);
    ASSERT_GT(kilos, 0);
    // Each case says how the cell is changed, how it is left and what remains. The three refusals
    // leave by Enter, Tab and Shift+Tab and end with the ERP's value; the last case is taken and
    // leaves 5 in the weight, which is why it is put back after the loop.
    const struct
    {
        const char *name;
        const char *campo;
        std::function<void(QWidget *)> escribe;
        std::function<void(QWidget *)> sale;
        QString mensaje; // empty: taken
        double despues;
    } cases[] = {
        {"amount emptied, Enter", "ImporteConImpuesto", [](QWidget *e) { QTest::keyClick(e, Qt::Key_Backspace); },
         [](QWidget *e) { Confirmar(e); }, QStringLiteral("Valor obligatorio"), importe},
        {"amount emptied by a sign refused, Tab", "ImporteConImpuesto",
         [](QWidget *e) { QTest::keyClick(e, Qt::Key_Minus); QTest::keyClick(e, Qt::Key_Backspace); },
         [](QWidget *e) { QTest::keyClick(e, Qt::Key_Tab); }, QStringLiteral("Valor obligatorio"), importe},
        {"weight 1 then Backspace, Shift+Tab", "TotalKilogramos",
         [](QWidget *e) { QTest::keyClicks(e, QStringLiteral("1")); QTest::keyClick(e, Qt::Key_Backspace); },
         [](QWidget *e) { QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier); }, QStringLiteral("Valor obligatorio"),
         kilos},
        // No sign can be typed: "-5" is 5.
        {"weight typed negative, Enter", "TotalKilogramos", [](QWidget *e) { QTest::keyClicks(e, QStringLiteral("-5")); },
         [](QWidget *e) { Confirmar(e); }, QString(), 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errores.clear();
        auto *editor = qobject_cast<QLineEdit *>(Editar(1, QString::fromLatin1(c.campo)));
        ASSERT_NE(editor, nullptr);
        // With the whole text selected, the first key of each case acts on all of it: a single
        // Backspace empties the cell.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        c.escribe(editor);
        // The text is read after the keys and before leaving, so the comparison below shows that
        // the refusal did not restore or change what the clerk had typed.
        const QString escrito = editor->text();
        c.sale(editor);
        QCoreApplication::processEvents();
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(errores.isEmpty()) << errores.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(errores, QStringList{c.mensaje});
            // Fatal, since the next lines use the editor again and it must still be the open one.
            ASSERT_EQ(QApplication::focusWidget(), editor) << "the editor stays open, with the focus";
            EXPECT_EQ(editor->text(), escrito);
            QTest::keyClick(editor, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(dm->cmdSeleccionComprobantes->State(), platform::db::dsBrowse);
        // Field values are read from the current record, so the dataset is moved to its last row,
        // the dispatch note that the case has edited.
        dm->cmdSeleccionComprobantes->Last();
        EXPECT_DOUBLE_EQ(dm->cmdSeleccionComprobantes->FieldByName(QString::fromLatin1(c.campo))->AsFloat(), c.despues);
    }
    // The weight back as the ERP had it, then the amount emptied and F10 with
    // its editor open: refused, nothing sent; Esc, and F10 sends the ERP's values.
    auto *peso = qobject_cast<QLineEdit *>(Editar(1, QStringLiteral("TotalKilogramos")));
    ASSERT_NE(peso, nullptr);
    QTest::keyClick(peso, Qt::Key_A, Qt::ControlModifier);
    // The weight is typed without decimals, so the comparison with the database at the end holds
    // as long as the demo company's weight is a whole number.
    QTest::keyClicks(peso, QString::number(kilos, 'f', 0));
    Confirmar(peso);
    errores.clear();
    auto *editor = qobject_cast<QLineEdit *>(Editar(1, QStringLiteral("ImporteConImpuesto")));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    // The key typed replaces the text because the editor opens with it selected; this check makes
    // sure the cell is really empty before F10.
    EXPECT_TRUE(editor->text().isEmpty());
    // The key goes to the editor and not to the window, as it does for a clerk who sends with the
    // cell still open. The sending has to close the cell first, and the refusal of the cell stops
    // it with both rows in place.
    QTest::keyClick(editor, Qt::Key_F10);
    QCoreApplication::processEvents();
    EXPECT_EQ(errores, QStringList{QStringLiteral("Valor obligatorio")});
    EXPECT_EQ(window->ModeloSeleccion->rowCount(), 2);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    errores.clear();
    // With the edit given up the same sending goes through, and the two values read at the start
    // are compared with those in the database after the write-back.
    Enviar();
    EXPECT_EQ(window->ModeloSeleccion->rowCount(), 0) << (Textos() + errores).join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(Valor(sta14.arg(QStringLiteral("IMPORTE_TOTAL_CON_IMPUESTOS"))).toDouble(), importe);
    EXPECT_DOUBLE_EQ(Valor(sta14.arg(QStringLiteral("CANTIDAD_KILOS"))).toDouble(), kilos);
}

// The clerk looked at a document's detail, at the grid's far right, before
// sending; the next trip's first document shows from the first columns.
TEST_F(MainWindowSending, AfterTheGridWasEmptiedTheNextDocumentShowsItsFirstColumns)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, AmbosAceptados());
    PrepararViaje();
    QTableView *v = window->cxGridDBTableView2;
    // Making the detail cell the current one scrolls the grid to its right end, as the clerk's
    // visit to the detail does.
    v->setCurrentIndex(Celda(0, QStringLiteral("Detalle")));
    // If all columns fitted there would be nothing to scroll, and the checks at the end would hold
    // without the window doing anything.
    ASSERT_GT(v->horizontalScrollBar()->value(), 0) << "the grid is wide enough to show every column";
    Enviar();
    ASSERT_EQ(window->ModeloSeleccion->rowCount(), 0);

    Cargar(QStringLiteral("FAC"), QStringLiteral("B000100000045"));
    ASSERT_EQ(window->ModeloSeleccion->rowCount(), 1);
    // The position is looked at after the pending events, since the grid may settle its columns
    // and scroll through them.
    QCoreApplication::processEvents();
    EXPECT_EQ(v->horizontalScrollBar()->value(), 0);
    // Besides the scroll bar, the current cell has to return to the type: left at the detail, it
    // would pull the grid to the right again as soon as it was made visible.
    EXPECT_EQ(v->currentIndex().column(), Celda(0, QStringLiteral("T_Comp")).column());
    EXPECT_GE(v->visualRect(Celda(0, QStringLiteral("T_Comp"))).left(), 0);
}

namespace {

// An accepted reply of the agency for the trip's two documents, each given the
// "procesado" text (nullptr: the element is missing) and, for a rejection,
// its errors; the file and company are the ones posted unless said otherwise.
struct RemitoDeRespuesta
{
    // The texts are plain pointers and nothing is copied here, so what they point to has to live
    // until the reply has been built. Literals do; a number made at run time must be kept by the
    // caller.
    const char *unico;
    const char *procesado;
    bool conError = false;
};
QByteArray Aceptada(const QList<RemitoDeRespuesta> &remitos, const char *numero = "104857361",
                    const char *cuit = "30712345671", const char *archivo = "@ARCHIVO@", bool conLista = true)
{
    // The arguments after the list exist for the replies that do not match the sending: another
    // number, another company, another file, or no list at all. Left at their defaults they give
    // the normal reply.
    QByteArray x = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>\n  <cuitEmpresa>")
                   + cuit + "</cuitEmpresa>\n  <numeroComprobante>" + numero + "</numeroComprobante>\n  <nombreArchivo>"
                   + archivo + "</nombreArchivo>\n  <codigoIntegridad>9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8</codigoIntegridad>\n";
    if (conLista) {
        x += "  <validacionesRemitos class=\"list\">\n";
        for (const RemitoDeRespuesta &r : remitos) {
            x += QByteArray("    <remito><numeroUnico>") + r.unico + "</numeroUnico>";
            // Three cases are kept apart: a null pointer leaves the element out, an empty text
            // writes it empty, and any other text is written as it is, even one the agency would
            // not use.
            if (r.procesado)
                x += QByteArray("<procesado>") + r.procesado + "</procesado>";
            if (r.conError)
                x += "<errores class=\"list\"><error><codigo>02</codigo><descripcion>CUIT inv\xe1lido.</descripcion>"
                     "</error></errores>";
            x += "</remito>\n";
        }
        x += "  </validacionesRemitos>\n";
    }
    return x + "</TBCOMPROBANTE>\n";
}

QByteArray EnUtf16(const QByteArray &latin1)
{
    // The declaration is changed to name the new encoding, so the reply is consistent and not just
    // damaged. After the two bytes of the byte order mark each character goes low byte first: "S"
    // becomes 53 00.
    const QString texto = QString::fromLatin1(latin1).replace(QStringLiteral("ISO-8859-1"), QStringLiteral("UTF-16"));
    QByteArray bytes("\xff\xfe", 2);
    for (QChar c : texto)
        bytes += char(c.unicode() & 0xff), bytes += char(c.unicode() >> 8);
    return bytes;
}

} // namespace

// Every way the agency, or the road to it, can answer, and what the clerk
// then sees: the message, the page and level, the grid kept or emptied, what
// the company database holds and the copy of what came back.
TEST_F(MainWindowSending, WhatTheClerkIsToldForEachReply)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    // These sentences are the ones that tell the clerk what to do next. A file that did not arrive
    // may be sent again; one that may have been processed has to be checked with the agency first.
    const QString enviarDeNuevo = QStringLiteral("El archivo no llegó a Rentas: puede enviarlo nuevamente.");
    const QString verificar = QStringLiteral("Rentas puede haber procesado el archivo: antes de enviarlo nuevamente, "
                                             "verifique en Rentas si sus comprobantes ya tienen COT.");
    const QString seEnvio = QStringLiteral("El archivo TB_30712345671_001002_20261212_0000");
    const QString noInterpretada = QStringLiteral("La respuesta de Rentas no pudo interpretarse. Se guardó en ");
    const QString noDice = QStringLiteral("La respuesta de Rentas no dice qué pasó con estos comprobantes:\n");
    const QByteArray ambos = AmbosAceptados();
    // The agency's behaviour is a function and not a value, as it has to be set anew after the
    // common reset of each round; one case changes the address in the database instead of the
    // answer. The level, the emptied grid and the rows written go together: for example, one
    // accepted and one unclear document give the accepted level, a grid left as it was and one
    // row.
    const struct
    {
        const char *name;
        std::function<void()> agencia; // what the agency answers
        TEstadoEnvio estado;
        QStringList dicho;     // the message shown begins with the first, and holds the others; empty: none shown
        int nivel;             // the level shown; -1: the results page stays off
        bool vaciada;          // the selection grid emptied
        int filas;             // gva124 rows written
        const char *guardada;  // the kept copy's name (a pattern); nullptr: none
        int cortada;           // the copy holds only that many bytes of the answer; 0: all of it
        QStringList rechazados; // the rejected level: "type|code|description"
    } cases[] = {
        {"connection refused", [&] { Ejecutar(QStringLiteral("UPDATE GVA123 SET URL = 'http://127.0.0.1:9/upload'")); },
         TEstadoEnvio::EnvioFallido,
         {QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas.\n"), enviarDeNuevo}, -1, false, 0,
         nullptr, 0, {}},
        {"accepted under status 500", [&] { agency.answer(500, ambos); }, TEstadoEnvio::Procesado,
         {QStringLiteral("Rentas respondió con el estado HTTP 500, pero su respuesta trae el resultado del archivo y se "
                         "procesó. La respuesta se guardó en ")},
         TfrmMain::NivelAceptados, true, 2, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0, {}},
        {"file-level error under status 401", [&] { agency.answer(401, kErrorDeArchivo); }, TEstadoEnvio::ErrorDeArchivo,
         {QStringLiteral("Rentas respondió con el estado HTTP 401")}, TfrmMain::NivelErroresEnvio, false, 0,
         "_FileLogRentasError_\\d{8}_\\d{6}\\.xml$", 0, {}},
        {"error page under status 500", [&] { agency.answer(500, "<html>Error interno</html>", "text/html"); },
         TEstadoEnvio::EnvioSinRespuesta,
         {seEnvio, QStringLiteral("el servidor de Rentas respondió con un error (HTTP 500)."), verificar,
          QStringLiteral("Lo que respondió el servidor se guardó en ")},
         -1, false, 0, "_RespuestaRentas_\\d{8}_\\d{6}\\.txt$", 0, {}},
        {"redirect", [&] { agency.redirect(302, agency.url(QStringLiteral("/otra"))); }, TEstadoEnvio::EnvioSinRespuesta,
         {seEnvio, QStringLiteral("derivó el envío a otra dirección (HTTP 302)"), verificar}, -1, false, 0, nullptr, 0, {}},
        {"no reply in time", [&] { agency.neverAnswer(); }, TEstadoEnvio::EnvioSinRespuesta,
         {seEnvio, QStringLiteral("Rentas no respondió dentro del tiempo de espera"), verificar}, -1, false, 0, nullptr, 0,
         {}},
        {"reply cut mid-way", [&] { agency.answerCut(200, ambos, 300); }, TEstadoEnvio::RespuestaNoInterpretada,
         {noInterpretada, verificar}, -1, false, 0, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 300, {}},
        {"a page that is not the agency's", [&] { agency.answer(200, "<html>Mantenimiento</html>", "text/html"); },
         TEstadoEnvio::EnvioSinRespuesta,
         {seEnvio, QStringLiteral("no es una respuesta de Rentas que el programa pueda leer"), verificar}, -1, false, 0,
         "_RespuestaRentas_\\d{8}_\\d{6}\\.txt$", 0, {}},
        {"the reply in UTF-16", [&] { agency.answer(200, EnUtf16(ambos)); }, TEstadoEnvio::EnvioSinRespuesta,
         {seEnvio, verificar}, -1, false, 0, "_RespuestaRentas_\\d{8}_\\d{6}\\.txt$", 0, {}},
        {"truncated XML", [&] { agency.answer(200, "<TBCOMPROBANTE><numeroComprobante>x</numeroComprobante"); },
         TEstadoEnvio::RespuestaNoInterpretada, {noInterpretada, verificar}, -1, false, 0,
         "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0, {}},
        {"truncated file-level error", [&] { agency.answer(200, "<TBError><tipoError>DATO</tipoError"); },
         TEstadoEnvio::RespuestaNoInterpretada, {noInterpretada, verificar}, -1, false, 0,
         "_FileLogRentasError_\\d{8}_\\d{6}\\.xml$", 0, {}},
        {"processed \"S\"", [&] { agency.answer(200, Aceptada({{"01 A000100000101", "SI"}, {"91 R000100000021", "S"}})); },
         TEstadoEnvio::RespuestaIncierta,
         {noDice + QStringLiteral("REM R000100000021 - Rentas no informó si lo procesó (procesado: \"S\")."),
          QStringLiteral("Los comprobantes quedan en la grilla.")},
         TfrmMain::NivelAceptados, false, 1, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0,
         {QStringLiteral("REM||Rentas no informó si lo procesó (procesado: \"S\").")}},
        {"processed empty", [&] { agency.answer(200, Aceptada({{"01 A000100000101", "SI"}, {"91 R000100000021", ""}})); },
         TEstadoEnvio::RespuestaIncierta, {noDice + QStringLiteral("REM R000100000021 - Rentas no informó si lo procesó.")},
         TfrmMain::NivelAceptados, false, 1, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0,
         {QStringLiteral("REM||Rentas no informó si lo procesó.")}},
        {"processed missing",
         [&] { agency.answer(200, Aceptada({{"01 A000100000101", "SI"}, {"91 R000100000021", nullptr}})); },
         TEstadoEnvio::RespuestaIncierta, {noDice + QStringLiteral("REM R000100000021 - Rentas no informó si lo procesó.")},
         TfrmMain::NivelAceptados, false, 1, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0,
         {QStringLiteral("REM||Rentas no informó si lo procesó.")}},
        {"processed garbled",
         [&] { agency.answer(200, Aceptada({{"01 A000100000101", "S\xcd"}, {"91 R000100000021", "SI"}})); },
         TEstadoEnvio::RespuestaIncierta,
         {noDice + QStringLiteral("FAC A000100000101 - Rentas no informó si lo procesó (procesado: \"SÍ\").")},
         TfrmMain::NivelAceptados, false, 1, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0,
         {QStringLiteral("FAC||Rentas no informó si lo procesó (procesado: \"SÍ\").")}},
        {"rejected without errors",
         [&] { agency.answer(200, Aceptada({{"01 A000100000101", "NO", true}, {"91 R000100000021", "NO"}})); },
         TEstadoEnvio::RespuestaIncierta,
         {noDice + QStringLiteral("REM R000100000021 - Rentas lo rechazó sin informar el motivo.")},
         TfrmMain::NivelRechazados, false, 0, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0,
         {QStringLiteral("FAC|02|CUIT inválido."), QStringLiteral("REM||Rentas lo rechazó sin informar el motivo.")}},
        {"no document list", [&] { agency.answer(200, Aceptada({}, "104857361", "30712345671", "@ARCHIVO@", false)); },
         TEstadoEnvio::RespuestaIncierta,
         {noDice + QStringLiteral("FAC A000100000101 - La respuesta de Rentas no lo menciona.\n"
                                  "REM R000100000021 - La respuesta de Rentas no lo menciona.")},
         TfrmMain::NivelRechazados, false, 0, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0,
         {QStringLiteral("FAC||La respuesta de Rentas no lo menciona."),
          QStringLiteral("REM||La respuesta de Rentas no lo menciona.")}},
        {"another company's reply",
         [&] { agency.answer(200, Aceptada({{"01 A000100000101", "SI"}, {"91 R000100000021", "SI"}}, "104857361", "20111111112")); },
         TEstadoEnvio::RespuestaIncierta,
         {QStringLiteral("La respuesta de Rentas es de la empresa de CUIT 20111111112, no de la del envío (30712345671). "
                         "No se registró ningún comprobante de esa respuesta.")},
         TfrmMain::NivelRechazados, false, 0, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0,
         {QStringLiteral("FAC||Aceptado por Rentas y no grabado. Nro. Comp. de Rentas: 104857361 - Cód. de Integridad: "
                         "9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8. Motivo: La respuesta de Rentas es de la empresa de CUIT "
                         "20111111112, no de la del envío (30712345671)."),
          QStringLiteral("REM||Aceptado por Rentas y no grabado. Nro. Comp. de Rentas: 104857361 - Cód. de Integridad: "
                         "9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8. Motivo: La respuesta de Rentas es de la empresa de CUIT "
                         "20111111112, no de la del envío (30712345671).")}},
        {"another file's reply",
         [&] {
             // The file name is written out in place of the mark, with a sequence the test does
             // not send, so the reply is well formed and accepts both documents but belongs to
             // another sending. None of them may be recorded.
             agency.answer(200, Aceptada({{"01 A000100000101", "SI"}, {"91 R000100000021", "SI"}}, "104857361",
                                         "30712345671", "TB_30712345671_001002_20261212_000099.txt"));
         },
         TEstadoEnvio::RespuestaIncierta,
         {QStringLiteral("La respuesta de Rentas es del archivo TB_30712345671_001002_20261212_000099.txt, no del enviado")},
         TfrmMain::NivelRechazados, false, 0, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0, {}},
        {"negative agency number",
         [&] { agency.answer(200, Aceptada({{"01 A000100000101", "SI"}, {"91 R000100000021", "SI"}}, "-5")); },
         TEstadoEnvio::AceptadosSinGrabar,
         {QStringLiteral("Rentas aceptó comprobantes que no se pudieron grabar en la base de datos:\n"
                         "FAC A000100000101 - Nro. Comp. de Rentas: -5")},
         TfrmMain::NivelRechazados, false, 0, "_FileLogRentas_\\d{8}_\\d{6}\\.xml$", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        // Rows and links of the round before are removed; a linked document would bring up the
        // question about sending it again, and the counts below would be wrong.
        Ejecutar(QStringLiteral("DELETE FROM GVA124"));
        Ejecutar(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 0"));
        Ejecutar(QStringLiteral("UPDATE STA14 SET ID_A_RENTA = 0"));
        // The address is put back before the case acts, because the case of the refused connection
        // writes its own over it.
        Ejecutar(QStringLiteral("UPDATE GVA123 SET URL = '") + agency.url() + QStringLiteral("'"));
        // Each case starts as if the clerk had settled the sendings before it.
        for (const QString &f : QDir(sistema()).entryList({QStringLiteral("TB_*")}, QDir::Files))
            QFile::remove(QDir(sistema()).filePath(f));
        c.agencia();
        // The folder is listed after the clearing and before the sending, so the difference at the
        // end is what this round has left there.
        const QStringList antes = QDir(sistema()).entryList(QDir::Files);
        PrepararViaje();
        // Two seconds keep the case without an answer short.
        dm->RequestTimeout = std::chrono::seconds(2);
        Enviar();

        EXPECT_EQ(dm->ResultadoEnvio().Estado, c.estado) << TResultadoEnvio::NombreEstado(dm->ResultadoEnvio().Estado).toStdString();
        const QStringList textos = Textos();
        if (c.dicho.isEmpty()) {
            EXPECT_TRUE(textos.isEmpty()) << textos.join(u'\n').toStdString();
        } else {
            // One message and no more: the clerk is not told the outcome in several boxes. It is
            // fatal because the text is read by index.
            ASSERT_EQ(textos.size(), 1) << textos.join(u'\n').toStdString();
            // The first piece is the beginning of the message, which fixes what the clerk reads
            // first; the others may stand anywhere in it, as they are separated by names of files
            // that change with each run.
            EXPECT_TRUE(textos[0].startsWith(c.dicho[0])) << textos[0].toStdString();
            for (const QString &parte : c.dicho.mid(1))
                EXPECT_TRUE(textos[0].contains(parte)) << parte.toStdString() << "\n" << textos[0].toStdString();
        }
        const bool resultados = window->cxPageControl1->isTabEnabled(window->cxPageControl1->indexOf(window->cxTabSheet2));
        // A level of -1 stands for a results page that stays disabled, so the level is compared
        // only when there is one.
        EXPECT_EQ(resultados, c.nivel >= 0);
        if (c.nivel >= 0) {
            EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet2);
            EXPECT_EQ(Nivel(), c.nivel);
        }
        // The grid either keeps both documents or loses both, and the send action follows it: a
        // kept grid can be sent again.
        EXPECT_EQ(window->ModeloSeleccion->rowCount(), c.vaciada ? 0 : 2);
        EXPECT_EQ(window->ActAceptar->isEnabled(), !c.vaciada);
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM GVA124")), c.filas);
        // Each row written is one document's link.
        EXPECT_EQ(Contar(QStringLiteral("SELECT (SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0) + "
                                        "(SELECT COUNT(*) FROM STA14 WHERE ID_A_RENTA <> 0)")),
                  c.filas);
        // An empty list in the table means that the rows are not checked in that case, not that
        // there must be none. The code is blank for a document without a clear result, which gives
        // two bars in a row, as in "REM||".
        if (!c.rechazados.isEmpty()) {
            EXPECT_EQ(Filas(dm->cmdErrores, {QStringLiteral("T_comp"), QStringLiteral("cod_error"),
                                             QStringLiteral("descripcionerror")}),
                      c.rechazados);
        }

        // What came back is kept, beside the sending's file, and named to the clerk
        // (a sending of unknown outcome also keeps its record; the counter of
        // file names is the installation's own).
        QStringList nuevos;
        // Left out of the comparison are the file sent, the lock files, the record of a sending of
        // unknown outcome and the counter. What is left over must be the copy of the reply and
        // nothing else.
        for (const QString &f : QDir(sistema()).entryList(QDir::Files))
            if (!antes.contains(f) && f != dm->UltimoArchivoCOT() && !f.endsWith(QLatin1String(".lock"))
                && !f.endsWith(QLatin1String("_Incierto.json")) && !f.startsWith(QLatin1String("SecuenciaCOT_")))
                nuevos << f;
        const QString guardada = dm->ResultadoEnvio().RespuestaGuardada;
        if (!c.guardada) {
            EXPECT_TRUE(nuevos.isEmpty()) << nuevos.join(u' ').toStdString();
            EXPECT_TRUE(guardada.isEmpty());
        } else {
            ASSERT_EQ(nuevos.size(), 1) << nuevos.join(u' ').toStdString();
            EXPECT_EQ(QDir(sistema()).filePath(nuevos[0]), guardada);
            // The copy starts with the name of the file that was sent, so both stand together in
            // the folder, and the pattern checks the rest: the kind of reply, the date, the time
            // and the extension.
            EXPECT_TRUE(nuevos[0].startsWith(QFileInfo(dm->UltimoArchivoCOT()).completeBaseName()));
            EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.guardada)).match(nuevos[0]).hasMatch()) << nuevos[0].toStdString();
            EXPECT_TRUE(textos.value(0).contains(guardada)) << textos.value(0).toStdString();
            const QByteArray respondido = agency.requests().constLast().reply;
            // The copy is compared byte by byte with what the agency sent, so a reply in another
            // encoding or one that is no XML is kept as it came. For the reply cut mid-way it
            // holds the 300 bytes that arrived.
            EXPECT_EQ(testsupport::readAll(guardada), c.cortada ? respondido.left(c.cortada) : respondido);
        }
        // The window goes before the next round makes its own; vigilado points to nothing valid
        // from here until then.
        window.reset();
    }
}

// A reply naming codes the file did not carry by the thousand, or a code
// carrying line breaks, unsettled or accepted: the clerk reads a few lines,
// none forged, with a count of the rest; the error rows are bounded, the last
// saying how many more; the log gets a handful of lines, so its history is
// not rotated away.
TEST_F(MainWindowSending, AReplyNamingManyOrForgedCodesIsToldInAFewLines)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    // The numbers are kept in this vector because the documents of the reply hold pointers to
    // their text. It is filled completely before the first pointer is taken, and it lives until
    // the replies have been built.
    std::vector<QByteArray> codigos;
    for (int i = 0; i < 5000; ++i)
        codigos.push_back(QByteArray("01 B") + QByteArray::number(qint64(100000000000) + i));
    // The trip's own two documents head both lists as accepted. The 5000 others follow, with an
    // unclear answer in one list and an acceptance in the other, so both ways of telling them are
    // measured.
    QList<RemitoDeRespuesta> muchos{{"01 A000100000101", "SI"}, {"91 R000100000021", "SI"}};
    QList<RemitoDeRespuesta> muchosAceptados = muchos;
    for (const QByteArray &c : codigos) {
        muchos.append(RemitoDeRespuesta{c.constData(), "TAL"});
        muchosAceptados.append(RemitoDeRespuesta{c.constData(), "SI"});
    }
    // The references &#10; and &#13; become real line breaks when the XML is read. If they reached
    // the log or the message unchanged, the rest of the code would look like a log entry and a
    // line on an accepted document.
    const char *forjado = "99 Z1&#10;[13/12/2026 21:00:00] TdmGenCOT.GenerarASCII Procesado: 1 aceptado(s)&#13;&#10;"
                          "FAC A000100000101 - aceptado COT 123";
    // The two limits can be followed in the numbers. The error rows stop at 200 and one more tells
    // the rest: 5000 less 200 are 4800, in 201 rows. The message names 3 documents and counts the
    // others: 5000 less 3 are 4997.
    const QString sinResultado = QStringLiteral("... y 4800 comprobante(s) más sin resultado claro: ver la respuesta "
                                                "guardada");
    const QString sinGrabar = QStringLiteral("... y 4800 comprobante(s) más aceptados por Rentas y no grabados: ver la "
                                             "respuesta guardada");
    const struct
    {
        const char *name;
        QByteArray respuesta;
        QString dicho; // in the message
        int filas;     // error rows
        TEstadoEnvio estado;
        QString ultima; // the last error row, when they are more than one
    } cases[] = {
        {"5000 codes", Aceptada(muchos), QStringLiteral("... y 4997 más"), 201, TEstadoEnvio::RespuestaIncierta,
         sinResultado},
        {"a code with line breaks", Aceptada({{"01 A000100000101", "SI"}, {"91 R000100000021", "SI"}, {forjado, "TAL"}}),
         QStringLiteral("\n99 Z1 [13/12/2026 21:00:00] TdmGenCOT.Ge... - Rentas no informó si lo procesó"), 1,
         TEstadoEnvio::RespuestaIncierta, QString()},
        {"5000 codes accepted", Aceptada(muchosAceptados), QStringLiteral("... y 4997 más"), 201,
         TEstadoEnvio::AceptadosSinGrabar, sinGrabar},
        {"an accepted code with line breaks",
         Aceptada({{"01 A000100000101", "SI"}, {"91 R000100000021", "SI"}, {forjado, "SI"}}),
         QStringLiteral("\n99 Z1 [13/12/2026 21:00:00] TdmGenCOT.Ge... - Nro. Comp. de Rentas: 104857361 - "), 1,
         TEstadoEnvio::AceptadosSinGrabar, QString()},
    };
    const QString logs = dir.file(QStringLiteral("common")) + QStringLiteral("/Quarv/Logs");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        Ejecutar(QStringLiteral("DELETE FROM GVA124"));
        Ejecutar(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 0"));
        Ejecutar(QStringLiteral("UPDATE STA14 SET ID_A_RENTA = 0"));
        Ejecutar(QStringLiteral("UPDATE GVA123 SET URL = '") + agency.url() + QStringLiteral("'"));
        for (const QString &f : QDir(sistema()).entryList({QStringLiteral("TB_*")}, QDir::Files))
            QFile::remove(QDir(sistema()).filePath(f));
        agency.answer(200, c.respuesta);
        // The log already has the text of earlier rounds; its length is noted here, and what is
        // examined afterwards is the part beyond it.
        const qsizetype antes = testsupport::logFilesText(logs).size();
        PrepararViaje();
        Enviar();

        EXPECT_EQ(dm->ResultadoEnvio().Estado, c.estado);
        // The unknown codes do not keep the trip's own documents from being recorded: both rows
        // are written in each case.
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 2);
        const QStringList textos = Textos();
        ASSERT_EQ(textos.size(), 1) << textos.join(u'\n').toStdString();
        EXPECT_TRUE(textos[0].contains(c.dicho)) << textos[0].toStdString();
        // The limit on line breaks and the search for a line that begins with the invoice go
        // together: the message must be short, and no line of it may be one that came out of a
        // code.
        EXPECT_LT(textos[0].count(u'\n'), 16) << textos[0].toStdString();
        for (const QString &linea : textos[0].split(u'\n'))
            EXPECT_FALSE(linea.startsWith(QLatin1String("FAC A000100000101"))) << linea.toStdString();
        const QStringList filas = Filas(dm->cmdErrores, {QStringLiteral("descripcionerror")});
        ASSERT_EQ(filas.size(), c.filas);
        // A single error row is the document itself, so the closing count is looked for when there
        // are more.
        if (c.filas > 1) {
            EXPECT_EQ(filas.constLast(), c.ultima);
        }
        for (const QString &fila : filas)
            EXPECT_FALSE(fila.contains(u'\n')) << fila.toStdString();
        const QString log = testsupport::logFilesText(logs).mid(antes);
        // Few entries and a bounded size are both asked for, since a single entry that listed 5000
        // codes would pass the count and still fill the log. The last check looks for the forged
        // line at the beginning of a line, where it could be taken for a real one.
        EXPECT_LT(log.count(QStringLiteral("Sin resultado claro")), 8) << log.left(4000).toStdString();
        EXPECT_LT(log.count(QStringLiteral("Aceptado por Rentas y no grabado")), 8) << log.left(4000).toStdString();
        EXPECT_LT(log.size(), 20000) << log.right(3000).toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("\nFAC A000100000101 - aceptado"))) << log.toStdString();
        window.reset();
    }
}

// A sending that fails never leaves the lists of the one before it on show,
// nor for "Listar".
TEST_F(MainWindowSending, ASendingEmptiesTheResultsOfTheOneBefore)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    // One document accepted and one rejected leave a row in each list, so the emptying can be seen
    // in both. The fatal checks make sure that the lists were full before the second sending.
    agency.answer(200, Respuesta(true, false));
    PrepararViaje();
    Enviar();
    ASSERT_EQ(window->ModeloAceptados->rowCount(), 1);
    ASSERT_EQ(window->ModeloErrores->rowCount(), 1);
    window->ActualizarAcciones();
    ASSERT_TRUE(window->actCompAceptados->isEnabled());

    // Without its link the invoice can be loaded again without the question about a document
    // already sent.
    Ejecutar(QStringLiteral("DELETE FROM GVA124"));
    Ejecutar(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 0"));
    // The second sending has to fail on the way out, so it brings no lists of its own; what the
    // window still showed would be what the first one left.
    Ejecutar(QStringLiteral("UPDATE GVA123 SET URL = 'http://127.0.0.1:9/upload'"));
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    messages.Requests.clear();
    Enviar();
    ASSERT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::EnvioFallido);
    EXPECT_EQ(window->ModeloAceptados->rowCount(), 0);
    EXPECT_EQ(window->ModeloErrores->rowCount(), 0);
    EXPECT_EQ(window->ModeloTBError->rowCount(), 0);
    // The listings are disabled too, as they would otherwise print the lists of the earlier
    // sending.
    for (QAction *listar : window->mnuListar->actions())
        EXPECT_FALSE(listar->isEnabled()) << listar->text().toStdString();
}

// A plain function is tested here, without window or database. The type and the country are
// compared without regard to capitals, one country gives a name even with an empty type, and a
// country that is not handled gives an empty name instead of a default.
TEST(NombreSistema, ByCountryAndSystemType)
{
    const struct
    {
        const char *tipo, *pais, *nombre;
    } cases[] = {{"KUVEL", "AR", "Kuvel"}, {"kuvel", "ar", "Kuvel"}, {"DORVIKA", "AR", "Mirva"},
                 {"KUVEL", "CL", "Kuvel"}, {"", "CL", "Pelno"},        {"KUVEL", "UY", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(NombreSistema(QString::fromLatin1(c.tipo), QString::fromLatin1(c.pais)), QString::fromLatin1(c.nombre))
            << c.tipo << " " << c.pais;
}

TEST_F(MainWindowSending, TheLevelShownFollowsTheReply)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    // For each pair of answers the table gives the levels that may be seen, the one in front and
    // the rows written. With one document on each side both levels are visible and the accepted
    // one is shown first.
    const struct
    {
        const char *name;
        bool factura, remito;
        bool aceptados, rechazados;
        int nivel;
        int escritos;
    } cases[] = {
        {"one accepted, one rejected", true, false, true, true, TfrmMain::NivelAceptados, 1},
        {"both rejected", false, false, false, true, TfrmMain::NivelRechazados, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        Ejecutar(QStringLiteral("DELETE FROM GVA124"));
        // The links of GVA12 are enough to reset here, since the dispatch note is rejected in both
        // cases and gets none.
        Ejecutar(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 0"));
        agency.answer(200, Respuesta(c.factura, c.remito));
        PrepararViaje();
        Enviar();
        EXPECT_TRUE(messages.Requests.isEmpty()) << Textos().join(u'\n').toStdString();
        EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet2);
        EXPECT_EQ(Nivel(), c.nivel);
        EXPECT_EQ(NivelVisible(TfrmMain::NivelAceptados), c.aceptados);
        EXPECT_EQ(NivelVisible(TfrmMain::NivelRechazados), c.rechazados);
        EXPECT_FALSE(NivelVisible(TfrmMain::NivelErroresEnvio));
        // Processed without file-level errors: the grid is emptied, the rejected documents too.
        EXPECT_EQ(window->ModeloSeleccion->rowCount(), 0);
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM GVA124")), c.escritos);
        window.reset();
    }
}

TEST_F(MainWindowSending, AcceptedButNotRecordedKeepsTheGridAndSaysWhich)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, AmbosAceptados());
    PrepararViaje();
    // The invoice's stock movement goes away before the sending: its write-back fails.
    Ejecutar(QStringLiteral("DELETE FROM STA14 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
    Enviar();
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_TRUE(messages.Requests[0].Text.startsWith(
        QStringLiteral("Rentas aceptó comprobantes que no se pudieron grabar en la base de datos:")))
        << messages.Requests[0].Text.toStdString();
    EXPECT_TRUE(messages.Requests[0].Text.contains(QStringLiteral("A000100000101")));
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet2);
    EXPECT_EQ(Nivel(), int(TfrmMain::NivelAceptados));
    // The grid keeps both documents, although the dispatch note has been recorded: the one row
    // counted next is its own. The failure of the invoice does not take the other document back.
    EXPECT_EQ(window->ModeloSeleccion->rowCount(), 2);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 1);
}

TEST_F(MainWindow, WithoutBcdExactDecimalsOpenAsFloatingPointFields)
{
    const struct
    {
        bool bcd;
        TFieldType tipo;
    } cases[] = {{true, ftFMTBcd}, {false, ftFloat}};
    // The same column is opened twice, with the switch set before Open(), which is when the fields
    // get their types. The type changes from an exact decimal to floating point and the value
    // read, 36300, remains the same.
    for (const auto &c : cases) {
        TADODataSetMV q;
        q.SetdatabaseName(QStringLiteral("dbgenCOT"));
        q.EnableBCD = c.bcd;
        q.SetCommandText(QStringLiteral("SELECT IMPORTE_TOTAL_CON_IMPUESTOS FROM STA14 WHERE T_COMP = 'FAC' AND "
                                        "N_COMP = 'A000100000101'"));
        q.Open();
        TField *f = q.Fields().at(0);
        EXPECT_EQ(f->DataType(), c.tipo) << c.bcd;
        EXPECT_EQ(f->AsFloat(), 36300.0) << c.bcd;
        q.Close();
    }
}

TEST_F(MainWindow, EnterMovesThroughTheTripDataInOrder)
{
    // As the start-up makes it: the application's window, with the application's Enter hook.
    platform::ui::ApplicationShell::Install();
    window.reset(TfrmAncestroInicialERP::CreateForm<TfrmMain>(dm.get()));
    window->show();
    Activar(window.get());
    Inicializacion->EnterPorTab = true;
    // The list is the order in which the fields are visited. A field added to the first page
    // between these has to be added here too, at its place.
    const QList<QWidget *> orden = {window->txtRazonSocial, window->txtDomicilio, window->txtNro, window->txtPiso,
                                    window->txtDto, window->txtCodPostal, window->txtLocalidad, window->txtPlanta,
                                    window->txtPuerta, window->cmbRecorrido};
    window->txtRazonSocial->setFocus();
    QCoreApplication::processEvents();
    // The loop begins with the second field because the first was given the focus by hand. Each
    // Enter goes to whatever has the focus, so after one wrong step the following ones start from
    // the wrong field and fail as well.
    for (int i = 1; i < orden.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), orden[i]) << orden[i]->objectName().toStdString();
    }
    // First the window, then the application's pointer to it, so that the tests that follow do not
    // find a main form that no longer exists.
    window.reset();
    TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
}

// A sending of unknown outcome names both documents of the grid: the clerk
// is asked before "Procesando..." shows; No, the default, holds them back:
// nothing is posted, the grid keeps them and the clerk is told why.
TEST_F(MainWindowSending, DocumentsOfAnUnknownOutcomeAreAskedForBeforeTheSplash)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, Respuesta(true, false));
    // The record is written by hand, as a sending with no clear reply would leave it: its file,
    // its company and the two documents that the trip will load. It is in the folder before the
    // window opens, and its name differs from the file the new sending would make.
    TEnvioCOT anterior;
    anterior.Archivo = QStringLiteral("TB_30712345671_001002_20261212_000007.txt");
    anterior.Cuit = QStringLiteral("30712345671");
    anterior.Secuencia = QStringLiteral("000007");
    for (const auto &[tipo, numero] : {std::pair{"FAC", "A000100000101"}, std::pair{"REM", "R000100000021"}}) {
        TDocumentoEnviado d;
        d.Tipo = QString::fromLatin1(tipo);
        d.Numero = QString::fromLatin1(numero);
        anterior.Documentos << d;
    }
    testsupport::writeAll(QDir(sistema()).filePath(anterior.ArchivoIncierto()), anterior.ToJson());
    PrepararViaje();
    // The value -1 means that the question was never shown. Zero means that it was shown while no
    // waiting window had been made, so the one comparison checks both things.
    qsizetype esperasAlPreguntar = -1;
    // The hook runs while the box is being presented, which is the only moment at which the order
    // of the two windows can be seen; after the sending the count alone would not tell it.
    messages.OnPresent = [&](const TMessageBoxRequest &r) {
        if (r.Text.startsWith(QStringLiteral("Estos comprobantes pueden haber llegado a Rentas")))
            esperasAlPreguntar = vigilado->Esperas.size();
    };
    Enviar();
    EXPECT_EQ(esperasAlPreguntar, 0);
    EXPECT_TRUE(agency.requests().isEmpty());
    // The outcome is that no file was made: with both documents held back there was nothing to put
    // in one. The agency has an answer ready, so the empty list of requests shows that nothing was
    // posted and not that the posting failed.
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::ArchivoNoGenerado);
    EXPECT_EQ(window->ModeloSeleccion->rowCount(), 2);
    const QStringList textos = Textos();
    // Two texts are expected, the question and then the explanation, which names each document
    // with the file that may have carried it.
    ASSERT_EQ(textos.size(), 2) << textos.join(u'\n').toStdString();
    EXPECT_TRUE(textos[1].startsWith(QStringLiteral("Estos comprobantes no se enviaron: un envío anterior puede haberlos "
                                                    "hecho llegar a Rentas.\nFAC A000100000101 - se envió en el archivo ")
                                     + anterior.Archivo))
        << textos[1].toStdString();
}

// A record of an earlier version names no company, and its invoice waits in
// this company's database and in that of another company of the CUIT (a
// copy). The clerk is asked before "Procesando..." whether that sending was
// this company's, shown what the agency answered; his Yes records the kept
// reply here only, and the rest of the grid goes without the invoice.
TEST_F(MainWindowSending, ARecordWithoutCompanyIsClaimedBeforeTheSplash)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, Respuesta(true, true));
    // The copy is made before anything is sent, so the invoice is in both databases without a
    // link. Which company the earlier sending belonged to cannot be told from the data.
    const QString copia = dir.file(QStringLiteral("prueba.db"));
    ASSERT_TRUE(QFile::copy(companyDb, copia));
    // The installation lists the copy as a second company. Without it the invoice would be found
    // in one company only, and there would be no doubt to ask about.
    platform::win::InstallationContents contents;
    contents.values = {{QStringLiteral("Number"), QStringLiteral("4711")},
                       {QStringLiteral("Legislation"), QStringLiteral("ARG")}};
    contents.companies << platform::win::InstallationCompany{
        QStringLiteral("PRUEBA"), QStringLiteral("2"), QStringLiteral("Sucursal"), QStringLiteral("PRUEBA"), false,
        QStringLiteral("Provider=SQLite;Data Source=") + copia};
    ASSERT_TRUE(platform::win::Installation::create(dir.file(QStringLiteral("installation.ini")), contents));
    platform::win::Installation::setFileName(dir.file(QStringLiteral("installation.ini")));

    // The window opens first, since opening finishes the interrupted sendings it finds; left
    // before, the record would be met at the start and not by the sending.
    PrepararViaje();
    // Left by another workstation once the window is open.
    TEnvioCOT anterior = EnvioDeUnaFactura(QStringLiteral("000007"));
    // The question depends on the record naming no company, so the test stops here if the helper
    // begins to fill it in.
    ASSERT_TRUE(anterior.Empresa.isEmpty());
    // This reply goes straight to the disk and not through the fake agency, so it carries the real
    // name of its file in place of the mark.
    DejarEnvioInterrumpido(
        sistema(), anterior,
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>\n"
                          "  <cuitEmpresa>30712345671</cuitEmpresa>\n  <numeroComprobante>555</numeroComprobante>\n"
                          "  <nombreArchivo>")
            + anterior.Archivo.toLatin1()
            + QByteArrayLiteral("</nombreArchivo>\n  <codigoIntegridad>abc</codigoIntegridad>\n"
                                "  <validacionesRemitos class=\"list\">\n"
                                "    <remito><numeroUnico>01 A000100000101</numeroUnico><procesado>SI</procesado></remito>\n"
                                "  </validacionesRemitos>\n</TBCOMPROBANTE>\n"));
    qsizetype esperasAlPreguntar = -1;
    QString pregunta;
    messages.OnPresent = [&](const TMessageBoxRequest &r) {
        if (r.Text.startsWith(QStringLiteral("El registro de envío "))) {
            esperasAlPreguntar = vigilado->Esperas.size();
            pregunta = r.Text;
            EXPECT_EQ(r.DefaultAnswer(), IDNO);
        }
    };
    // The box would answer "No" by default, as the hook above checks, so the "Yes" has to be given
    // for the record to be claimed.
    messages.Answers = {IDYES};
    Enviar();
    EXPECT_EQ(esperasAlPreguntar, 0) << Textos().join(u'\n').toStdString();
    // The question has to show the clerk what there is to decide with: the documents of that
    // sending, the file with the agency's reply and what it said of each one.
    EXPECT_TRUE(pregunta.contains(QStringLiteral("Ese envío llevó:\nFAC A000100000101\nRentas le respondió (")
                                  + anterior.ArchivoRespuesta()
                                  + QStringLiteral("):\nFAC A000100000101: aceptado, Nro. Comp. de Rentas: 555")))
        << pregunta.toStdString();
    // The number is turned into an integer so that it reads "555" as text, without decimals that
    // its column type might add.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(R.NCOMP_RENT AS INTEGER) FROM GVA12 G JOIN GVA124 R ON R.ID_A_RENTA = "
                                   "G.ID_A_RENTA WHERE G.T_COMP = 'FAC' AND G.N_COMP = 'A000100000101'")),
              QStringLiteral("555"));
    // The other company is read through a connection of its own, as the fixture's queries go to
    // this one. The invoice's link is still 0 there: the answer was recorded for one company
    // alone.
    TCB4DataBaseMV otra;
    otra.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + copia);
    otra.Open();
    EXPECT_EQ(otra.OpenQuery(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = "
                                            "'A000100000101'"))
                  ->value(0)
                  .toString(),
              QStringLiteral("0"));
    // One posting, of the new trip; the earlier sending is settled from the kept reply and not
    // posted again. The file has the dispatch note and leaves the invoice out, as it already has
    // its result.
    ASSERT_EQ(agency.requests().size(), 1);
    const QString archivo = QString::fromLatin1(agency.requests().at(0).parts.value(2).data);
    EXPECT_FALSE(archivo.contains(QStringLiteral("A000100000101"))) << archivo.toStdString();
    EXPECT_TRUE(archivo.contains(QStringLiteral("R000100000021"))) << archivo.toStdString();
    // Once claimed and recorded, no file of the earlier sending stays in the folder, so nobody is
    // asked about it again.
    EXPECT_TRUE(QDir(sistema()).entryList({anterior.Base() + u'*'}, QDir::Files).isEmpty())
        << QDir(sistema()).entryList(QDir::Files).join(u' ').toStdString();
}
