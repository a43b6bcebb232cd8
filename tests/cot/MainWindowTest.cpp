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
#include <QTableView>

using namespace platform::db;

namespace {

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
        QApplication::setActiveWindow(w);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // The trip data a user types on the first page.
    void DatosDelViaje()
    {
        Escribir(window->txtPatente, QStringLiteral("AB123CD"));
        Escribir(window->txtAcoplado, QStringLiteral("XYZ987"));
        Escribir(window->DBLookupTransporte, QStringLiteral("Transportes"), false);
        QTest::keyClick(window->DBLookupTransporte, Qt::Key_Return);
        Escribir(window->txtHoraSalida, QStringLiteral("0830"));
    }

    void IrA(QWidget *pagina)
    {
        QTabBar *bar = window->cxPageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->cxPageControl1->indexOf(pagina)).center());
    }

    // Loads a document by type and number, as typed below the grid.
    void Cargar(const QString &tipo, const QString &numero)
    {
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
        TDataSetModel *m = window->ModeloSeleccion;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->FieldAt(c)->FieldName() == campo)
                return m->index(fila, c);
        return QModelIndex();
    }

    // Double-clicks a cell of the selection grid and answers its editor.
    QWidget *Editar(int fila, const QString &campo)
    {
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
        Activar(window.get());
        QTest::keyClick(window.get(), Qt::Key_F10);
        QCoreApplication::processEvents();
    }

    int Contar(const QString &sql) { return Valor(sql).toInt(); }
};

// ---- start-up checks ---------------------------------------------------------------

TEST_F(MainWindow, StartUpChecksCloseTheWindowWithoutTheExitQuestion)
{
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
        Ejecutar(c.blankCuit ? QStringLiteral("UPDATE GVA16 SET CUIT = NULL")
                             : QStringLiteral("UPDATE GVA16 SET CUIT = '30-71234567-1'"));
        for (const QString &f : c.missing)
            QFile::rename(QDir(sistema()).filePath(f), QDir(sistema()).filePath(f + QStringLiteral(".bak")));
        messages.Requests.clear();
        platform::ui::ApplicationShell::ResetTerminated();
        // As the start-up makes it: the application's window, whose close ends the run.
        window.reset(TfrmAncestroInicialERP::CreateForm<TfrmMain>(dm.get()));
        window->show();
        QTest::qWait(20);
        EXPECT_EQ(Textos(), c.texts);
        for (const auto &r : messages.Requests)
            EXPECT_EQ(r.Icon(), TMessageIcon::Warning);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(window->CierrePorVerificacion());
        EXPECT_TRUE(platform::ui::ApplicationShell::Terminated());
        window.reset();
        TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
        for (const QString &f : c.missing)
            QFile::rename(QDir(sistema()).filePath(f + QStringLiteral(".bak")), QDir(sistema()).filePath(f));
    }
}

TEST_F(MainWindow, OpensOnTheCompanyOriginWithTodayAndTheUserAsksBeforeLeaving)
{
    Abrir();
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
    const TEnvioCOT e = EnvioDeUnaFactura(QStringLiteral("000007"));
    DejarEnvioInterrumpido(sistema(), e,
                           QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TBCOMPROBANTE><cuitEmpresa>"
                                             "30712345671</cuitEmpresa><numeroComprobante>555</numeroComprobante>"
                                             "<nombreArchivo>x</nombreArchivo><codigoIntegridad>abc</codigoIntegridad>"
                                             "<validacionesRemitos class=\"list\"><remito><numeroUnico>01 A000100000101"
                                             "</numeroUnico><procesado>SI</procesado></remito></validacionesRemitos>"
                                             "</TBCOMPROBANTE>"));
    Abrir();
    EXPECT_EQ(Textos(), QStringList{QStringLiteral("Se completó el envío interrumpido del archivo ") + e.Archivo
                                    + QStringLiteral(": 1 comprobante(s) aceptado(s) por Rentas quedaron registrados.")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Contar(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT NCOMP_RENT FROM GVA124")).toDouble(), 555);
    EXPECT_FALSE(QFile::exists(QDir(sistema()).filePath(e.ArchivoRespuesta())));
    EXPECT_FALSE(QFile::exists(QDir(sistema()).filePath(e.ArchivoEnvio())));
}

TEST_F(MainWindow, MenusAndToolBarOfferTheWindowsActionsOnly)
{
    Abrir();
    QStringList menus;
    for (QAction *a : window->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Archivo"), QStringLiteral("O&pciones"), QStringLiteral("&Configuración"),
                                  QStringLiteral("&Listar"), QStringLiteral("A&yuda")}));
    QStringList barra;
    for (QAction *a : window->dxBarManager1Bar2->actions())
        barra << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(barra.join(u' '), QStringLiteral("&Enviar a Rentas | &Borrar Limpiar Grilla Enviar a Excel | &Configuración | "
                                               "A&yuda | &Salir"));
    const struct
    {
        QAction *accion;
        const char *teclas;
    } teclas[] = {{window->ActAceptar, "F10"}, {window->actSalir, "Esc"}, {window->actBorrar, "F2"},
                  {window->actLimpiarGrilla, "Ctrl+L"}, {window->actEnviarExcel, "Ctrl+E"},
                  {window->ActConfigConsulta, "F6"}};
    for (const auto &t : teclas)
        EXPECT_EQ(t.accion->shortcut().toString(), QString::fromLatin1(t.teclas)) << t.accion->objectName().toStdString();
    for (QAction *a : std::initializer_list<QAction *>{window->actConfigurarTeclas, window->actFirst, window->actPrior,
                                                      window->actNext, window->actLast, window->actActualizar,
                                                      window->actVerItemMenu, window->ActPerfil})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
}

// ---- module X ------------------------------------------------------------------------

class MainWindowModuloX : public MainWindow
{
protected:
    QString Modulos() const override { return QStringLiteral("KX"); }
};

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
    EXPECT_EQ(dm->Transporte, QString());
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
        window->cmbRecorrido->setCurrentText(c.tipo);
        window->PasarDatosAlDataModule();
        // A blank for "No Informado", trimmed by the module's setter.
        EXPECT_EQ(dm->Tipo_Recorrido(), c.letra) << c.tipo.toStdString();
    }
}

TEST_F(MainWindow, PlantDoorAndTimeAreCheckedBeforeAnythingIsSent)
{
    Abrir();
    QStringList errores;
    platform::ui::ApplicationShell::SetExceptionHandler(
        [&](QObject *, const std::exception &e) { errores << QString::fromUtf8(e.what()); });
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    ASSERT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), 1);
    const struct
    {
        const char *name;
        QString planta, puerta, hora;
        QString error;   // raised to the application's handler
        QString mensaje; // shown by the window
        bool sinFecha = false;
    } cases[] = {
        {"plant with a letter", QStringLiteral("1a"), QStringLiteral("2"), QStringLiteral("0830"),
         QStringLiteral("'1a' is not a valid integer value"), QString()},
        {"no door", QStringLiteral("1"), QString(), QStringLiteral("0830"),
         QStringLiteral("'' is not a valid integer value"), QString()},
        {"hour 25", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2500"), QString(),
         QStringLiteral("La hora de salida no es válida.")},
        {"minute 61", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1061"), QString(),
         QStringLiteral("La hora de salida no es válida.")},
        {"minutes incomplete", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("105"), QString(),
         QStringLiteral("La hora de salida no es válida.")},
        {"no date", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0830"), QString(),
         QStringLiteral("La fecha de salida no es válida."), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        errores.clear();
        messages.Requests.clear();
        IrA(window->cxTabSheet1);
        window->txtPlanta->setText(c.planta);
        window->txtPuerta->setText(c.puerta);
        Escribir(window->txtHoraSalida, c.hora);
        if (c.sinFecha)
            window->txtFechaSalida->Clear();
        Enviar();
        EXPECT_EQ(errores, c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(Textos(), c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
        EXPECT_TRUE(dm->UltimoArchivoCOT().isEmpty());
        EXPECT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), 1);
    }
}

// ---- manual entry and the actions' rules -------------------------------------------------

TEST_F(MainWindow, ActionsFollowTheSelectionGrid)
{
    Abrir();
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
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    Cargar(QStringLiteral("REM"), QStringLiteral("R000100000021"));
    EXPECT_EQ(Filas(dm->cmdSeleccionComprobantes, {QStringLiteral("T_Comp"), QStringLiteral("N_Comp")}),
              (QStringList{QStringLiteral("FAC|A000100000101"), QStringLiteral("REM|R000100000021")}));
    // Loaded: both fields cleared and the focus back on the type.
    EXPECT_EQ(window->DBLookupTipoComp->text(), QString());
    EXPECT_EQ(window->txtNroComp->Text().trimmed(), QString());
    EXPECT_EQ(QApplication::focusWidget(), window->DBLookupTipoComp);
    // Excel too, on the selection page; the listings wait for results; the selection dialog is always there.
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet3);
    EXPECT_EQ(estado(), QStringLiteral("1111111000"));
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
    EXPECT_EQ(estado(), QStringLiteral("1110111000"));
    window->cxPageControl1->setCurrentWidget(window->cxTabSheet3);

    // "&Borrar" deletes the selected row only.
    QTest::mouseClick(window->cxGridDBTableView2->viewport(), Qt::LeftButton, {},
                      window->cxGridDBTableView2->visualRect(Celda(0, QStringLiteral("N_Comp"))).center());
    QTest::keyClick(window.get(), Qt::Key_F2);
    EXPECT_EQ(Filas(dm->cmdSeleccionComprobantes, {QStringLiteral("N_Comp")}), QStringList{QStringLiteral("R000100000021")});
    EXPECT_EQ(estado(), QStringLiteral("1111111000"));
    // "Limpiar Grilla" empties it.
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(Filas(dm->cmdSeleccionComprobantes, {QStringLiteral("N_Comp")}).isEmpty());
    EXPECT_EQ(estado(), QStringLiteral("0000111000"));
}

TEST_F(MainWindow, ManualEntryRefusesWhatItCannotLoad)
{
    Abrir();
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        window->txtNroComp->SetText(QString());
        Cargar(c.tipo, c.numero);
        EXPECT_EQ(Textos(), c.mensajes);
        EXPECT_EQ(dm->cmdSeleccionComprobantes->Active() ? dm->cmdSeleccionComprobantes->RecordCount() : 0, c.filas);
    }
    // Enter is the number's own while it has the focus, and Tab again after.
    Activar(window.get());
    window->txtNroComp->setFocus();
    EXPECT_FALSE(Inicializacion->EnterPorTab);
    window->DBLookupTipoComp->setFocus();
    EXPECT_TRUE(Inicializacion->EnterPorTab);
    // A typed space leaves a single blank in the number.
    window->txtNroComp->setFocus();
    QTest::keyClicks(window->txtNroComp, QStringLiteral("A0001"));
    QTest::keyClick(window->txtNroComp, Qt::Key_Space);
    EXPECT_EQ(window->txtNroComp->Text().trimmed(), QString());
}

// ---- the grid's editors and the detail -----------------------------------------------------

TEST_F(MainWindow, AmountEditsInTheCompanyMaskAndRangeKilogramsInNineCharacters)
{
    Abrir();
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    TField *importe = dm->cmdSeleccionComprobantes->FieldByName(u"ImporteConImpuesto");
    EXPECT_EQ(window->ModeloSeleccion->data(Celda(0, QStringLiteral("ImporteConImpuesto"))).toString(),
              QStringLiteral("36,300.00"));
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
    // Beyond the company's maximum the value is not taken.
    EXPECT_FALSE(TNumericFieldDelegate::TextoValido(importe, QString::number(importe->MaxValue * 10, 'f', 0), 0));
    EXPECT_TRUE(TNumericFieldDelegate::TextoValido(importe, QStringLiteral("-5"), 0));

    auto *kilos = qobject_cast<QLineEdit *>(Editar(0, QStringLiteral("TotalKilogramos")));
    ASSERT_NE(kilos, nullptr);
    QTest::keyClick(kilos, Qt::Key_A, Qt::ControlModifier);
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
    auto elegir = [&](int veces) {
        auto *lista = qobject_cast<QComboBox *>(Editar(0, QStringLiteral("Destino")));
        ASSERT_NE(lista, nullptr);
        lista->setCurrentIndex(0);
        for (int i = 0; i < veces; ++i)
            QTest::keyClick(lista, Qt::Key_Down);
        Confirmar(lista);
    };
    elegir(1);
    EXPECT_EQ(Filas(dm->cmdSeleccionComprobantes, campos),
              QStringList{QStringLiteral("Transportista|Av. Mitre 1500|Avellaneda|1870")});
    elegir(0);
    EXPECT_EQ(Filas(dm->cmdSeleccionComprobantes, campos),
              QStringList{QStringLiteral("Cliente|Belgrano 345|La Plata|1900")});
    EXPECT_EQ(dm->cmdSeleccionComprobantes->State(), dsBrowse);

    // The delivery address is typed over, at most as long as its field.
    auto *domicilio = qobject_cast<QLineEdit *>(Editar(0, QStringLiteral("Dom_Trans")));
    ASSERT_NE(domicilio, nullptr);
    EXPECT_EQ(domicilio->maxLength(), 30);
    QTest::keyClick(domicilio, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(domicilio, QStringLiteral("Calle 7 1234"));
    Confirmar(domicilio);
    EXPECT_EQ(dm->cmdSeleccionComprobantes->FieldByName(u"Dom_Trans")->AsString(), QStringLiteral("Calle 7 1234"));
    EXPECT_EQ(dm->cmdSeleccionComprobantes->State(), dsBrowse);
}

TEST_F(MainWindow, DetailLinkShowsTheDocumentsArticleLines)
{
    Abrir();
    Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    QStringList vistas;
    QString titulo;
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
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    SetModalRunner({});
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Comprobantes"));
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("ART001|100|011234"), QStringLiteral("ART002|2|021010")}));
}

// ---- settings ---------------------------------------------------------------------------

TEST_F(MainWindow, SettingsDialogSavesAndReloadsTheAgencyRow)
{
    Abrir();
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
            if (!f)
                return 0;
            f->show();
            Activar(f);
            Escribir(f->txtUsuario, QStringLiteral("20111222333"));
            Escribir(f->txtContrasena, QStringLiteral("clave"));
            Escribir(f->txtURL, QStringLiteral("https://rentas.test/cot"));
            f->cxPageControl1->setCurrentIndex(1);
            // On the button's circle.
            QRadioButton *opcion = c.proxy ? f->cxRadioButton2 : f->cxRadioButton1;
            QTest::mouseClick(opcion, Qt::LeftButton, {}, QPoint(8, opcion->height() / 2));
            EXPECT_TRUE(opcion->isChecked());
            EXPECT_EQ(f->txtPuerto->isEnabled(), c.proxy);
            if (c.proxy) {
                Escribir(f->txtPuerto, c.puerto);
                Escribir(f->txtServidor, c.servidor);
                Escribir(f->txtUsuarioProxy, QStringLiteral("juan"));
                Escribir(f->txtContrasenaProxy, QStringLiteral("pw"));
            }
            QTest::keyClick(f, Qt::Key_F10);
            const int r = f->result();
            f->hide();
            return r;
        });
        Activar(window.get());
        QTest::keyClick(window.get(), Qt::Key_F6);
        SetModalRunner({});
        EXPECT_EQ(Valor(QStringLiteral("SELECT FILLER || '|' || URL || '|' || AUT_BASICA || '|' || PORT_PROXY || '|' || "
                                       "IFNULL(SERVIDOR, '') || '|' || IFNULL(USER_PROXY, '') FROM GVA123")),
                  c.guardado);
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
    for (const auto &c : cases) {
        messages.Requests.clear();
        f.txtUsuario->SetText(QStringLiteral("20111222333"));
        f.txtContrasena->setText(QStringLiteral("clave"));
        f.txtURL->setText(QStringLiteral("https://rentas.test/cot"));
        if (auto *m = qobject_cast<TMaskEditMv *>(c.campo))
            m->SetText(QString());
        else
            qobject_cast<QLineEdit *>(c.campo)->clear();
        QTest::keyClick(&f, Qt::Key_F10);
        EXPECT_EQ(Textos(), QStringList{c.mensaje});
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT FILLER || URL FROM GVA123")), antes);
}

// ---- the sending ----------------------------------------------------------------------------

namespace {

// The agency's reply accepting both documents of the trip.
QByteArray AmbosAceptados()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE>\n"
        "  <cuitEmpresa>30712345671</cuitEmpresa>\n  <numeroComprobante>104857361</numeroComprobante>\n"
        "  <nombreArchivo>TB_30712345671_001002_20261212_000001.txt</nombreArchivo>\n"
        "  <codigoIntegridad>9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8</codigoIntegridad>\n"
        "  <validacionesRemitos class=\"list\">\n"
        "    <remito><numeroUnico>01 A000100000101</numeroUnico><procesado>SI</procesado></remito>\n"
        "    <remito><numeroUnico>91 R000100000021</numeroUnico><procesado>SI</procesado></remito>\n"
        "  </validacionesRemitos>\n</TBCOMPROBANTE>\n");
}

const QByteArray kErrorDeArchivo = QByteArrayLiteral(
    "<?xml version='1.0' encoding='ISO-8859-1'?><TBError><tipoError>DATO</tipoError><codigoError>07</codigoError>"
    "<mensajeError>El CUIT del usuario no coincide con el de la empresa del archivo.</mensajeError></TBError>");

} // namespace

// A reply with the invoice and the dispatch note, each accepted or rejected.
QByteArray Respuesta(bool facturaAceptada, bool remitoAceptado)
{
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
                             "  <nombreArchivo>TB_30712345671_001002_20261212_000001.txt</nombreArchivo>\n"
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
    QStringList Esperas; // the text of each waiting window made

protected:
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
    void Abrir() override
    {
        vigilado = TfrmMain::Create<TfrmMainVigilado>(nullptr, dm.get());
        window.reset(vigilado);
        window->show();
        Activar(window.get());
    }
    TfrmMainVigilado *vigilado = nullptr;

    QString AgencyUrl() const override { return agency.url(); }

    // What a user does: the trip data, two documents by type and number, an
    // amount and a destination changed in the grid.
    void PrepararViaje()
    {
        Abrir();
        ASSERT_TRUE(messages.Requests.isEmpty()) << Textos().join(u'\n').toStdString();
        DatosDelViaje();
        Cargar(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
        Cargar(QStringLiteral("REM"), QStringLiteral("R000100000021"));
        ASSERT_EQ(dm->cmdSeleccionComprobantes->RecordCount(), 2);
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
        messages.Requests.clear();
    }

    int Nivel() const { return window->cxGridAcept->currentIndex(); }
    bool NivelVisible(int n) const { return window->cxGridAcept->isTabVisible(n); }

    testsupport::FakeAgency agency;
};

TEST_F(MainWindowSending, AcceptedDocumentsAreRecordedAndTheGridEmptied)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.answer(200, AmbosAceptados());
    PrepararViaje();
    Enviar();
    EXPECT_TRUE(messages.Requests.isEmpty()) << Textos().join(u'\n').toStdString();
    EXPECT_EQ(vigilado->Esperas, QStringList{QStringLiteral("Procesando...")});

    // What the agency received: the trip as typed, the carrier's address for the dispatch note.
    const auto requests = agency.requests();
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
    EXPECT_EQ(Valor(QStringLiteral("SELECT IMPORTE_TOTAL_CON_IMPUESTOS FROM STA14 WHERE T_COMP = 'FAC' AND "
                                   "N_COMP = 'A000100000101'")).toDouble(),
              40000.0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT PATENTE_TR FROM GVA124 LIMIT 1")), QStringLiteral("AB123CD"));
}

TEST_F(MainWindowSending, EveryOtherOutcomeKeepsTheGridAndWritesNothing)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    const struct
    {
        const char *name;
        bool cerrado;         // the agency's port is closed
        QByteArray respuesta; // what the agency answers
        QString mensaje;      // starts the message shown; empty: none
        int nivel;            // the level shown; -1: the results page stays off
    } cases[] = {
        {"upload failure", true, QByteArray(), QStringLiteral("No se pudo establecer la conexión con el servidor de Rentas."), -1},
        {"file-level error", false, kErrorDeArchivo, QString(), TfrmMain::NivelErroresEnvio},
        {"reply not understood", false, QByteArrayLiteral("<TBCOMPROBANTE><numeroComprobante>x</numeroComprobante"),
         QStringLiteral("La respuesta de Rentas no pudo interpretarse."), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.Requests.clear();
        Ejecutar(QStringLiteral("UPDATE GVA123 SET URL = '")
                 + (c.cerrado ? QStringLiteral("http://127.0.0.1:9/upload") : agency.url()) + QStringLiteral("'"));
        agency.answer(200, c.respuesta);
        PrepararViaje();
        Enviar();
        const QStringList textos = Textos();
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(textos.isEmpty()) << textos.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(textos.size(), 1);
            EXPECT_TRUE(textos[0].startsWith(c.mensaje)) << textos[0].toStdString();
            EXPECT_EQ(messages.Requests[0].Icon(), TMessageIcon::Error);
        }
        EXPECT_EQ(window->ModeloSeleccion->rowCount(), 2);
        EXPECT_TRUE(window->ActAceptar->isEnabled());
        const bool resultados = window->cxPageControl1->isTabEnabled(window->cxPageControl1->indexOf(window->cxTabSheet2));
        EXPECT_EQ(resultados, c.nivel >= 0);
        if (c.nivel >= 0) {
            EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet2);
            EXPECT_EQ(Nivel(), c.nivel);
            EXPECT_TRUE(NivelVisible(c.nivel));
            EXPECT_FALSE(NivelVisible(TfrmMain::NivelAceptados));
        }
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM GVA124")), 0);
        EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0")), 0);
        window.reset();
    }
}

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
    const QList<QWidget *> orden = {window->txtRazonSocial, window->txtDomicilio, window->txtNro, window->txtPiso,
                                    window->txtDto, window->txtCodPostal, window->txtLocalidad, window->txtPlanta,
                                    window->txtPuerta, window->cmbRecorrido};
    window->txtRazonSocial->setFocus();
    QCoreApplication::processEvents();
    for (int i = 1; i < orden.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), orden[i]) << orden[i]->objectName().toStdString();
    }
    window.reset();
    TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
}
