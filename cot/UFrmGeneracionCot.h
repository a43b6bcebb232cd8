#pragma once
// The program's main window: the trip data (origin, route, default
// destination, vehicle, carrier, departure), the documents of the trip in the
// selection grid, the sending to the agency ("&Enviar a Rentas") and its
// results in three levels. All data work is the data module's (dmGenCOT);
// the window copies its fields into the module and calls its operations.
// Created by the start-up after the data module, into frmMain; closing it
// ends the program. Main thread only.
#include "forms/ufrmAncestroConsultas.h"
#include "forms/UCWDialogs.h"
#include "forms/uPrintingSystemReportMV.h"
#include "forms/uPrntDestConst.h"
#include "foundation/QvShareThreadedSplash.h"

#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolBar;
class TFixedListDelegate;
class TDBLookupComboBoxMv;
class TMaskEditMv;
class TDateMv;
class TImageList;
class TPrntDestDlgMv;
class TdmGenCOT;
namespace platform::db {
class TDataSet;
class TDataSetModel;
}

class TfrmMain : public TfrmAncestroConsultas
{
    Q_OBJECT
public:
    // Works on the data module given (dmGenCOT when none). Made with
    // Create<TfrmMain> or CreateForm<TfrmMain>.
    explicit TfrmMain(QWidget *AOwner = nullptr, TdmGenCOT *Modulo = nullptr);
    ~TfrmMain() override;

    // ---- page " Datos " ----
    QTabWidget *cxPageControl1;
    QWidget *cxTabSheet1, *cxTabSheet3, *cxTabSheet2;
    QGroupBox *cxGroupBox1, *cxGroupBox2, *cxGroupBox3, *cxGroupBox4;
    QLineEdit *txtRazonSocial, *txtDomicilio, *txtNro, *txtPiso, *txtDto, *txtCodPostal, *txtLocalidad;
    TMaskEditMv *txtPlanta, *txtPuerta;
    QComboBox *cmbRecorrido;
    QLineEdit *txtRecorridoLocalidad, *txtRecorridoRuta, *txtRecorridoCalle;
    QRadioButton *cxRadioButton4, *cxRadioButton5;
    QLineEdit *txtPatente, *txtAcoplado;
    QLabel *lblTransporte, *lblCUIT;
    TDBLookupComboBoxMv *DBLookupTransporte;
    TMaskEditMv *txtCUIT;
    TDateMv *txtFechaSalida;
    TMaskEditMv *txtHoraSalida;
    // ---- page "Selección de comprobantes" ----
    QTableView *cxGridDBTableView2;
    platform::db::TDataSetModel *ModeloSeleccion;
    TFixedListDelegate *DelegadoDestino;
    TDBLookupComboBoxMv *DBLookupTipoComp;
    TMaskEditMv *txtNroComp;
    QPushButton *cxButton2;
    // ---- page "Resultados" ----
    QTabWidget *cxGridAcept;
    QTableView *cxGridAceptDBTableView1, *cxGridAceptDBTableView2, *cxGridAceptDBTableView3;
    platform::db::TDataSetModel *ModeloAceptados, *ModeloErrores, *ModeloTBError;
    QMenu *mnuArchivo, *mnuOpciones, *mnuListar;
    // ---- actions (ActAceptar, ActConfigConsulta and actAyuda are inherited) ----
    TFormAction *actSalir, *actBorrar, *actLimpiarGrilla, *actEnviarExcel, *actSeleccionarComprobantes,
        *actCompAceptados, *actCompRechazados, *actErroresdeenvio;
    // ---- listings ----
    TPrntDestDlgMv *PrntDestDlgMv1;
    TSaveDialogMv *SaveDialog1;
    // The report printer, created on first use.
    TPrintingSystemReportMV *PSReportMV() { return GetPSReportMV(); }
    // The subtitles of the last listing.
    const QStringList &SubtitulosListado() const { return FSubtitulos; }

    // Whether a start-up check closed the window (no exit question then).
    bool CierrePorVerificacion() const { return FCierrePorVerificacion; }
    // Runs every action's enable rule (the idle pass runs them too).
    void ActualizarAcciones();
    // The trip data into the data module, as before each sending; raises the
    // conversion error for a plant or door that is not a whole number.
    void PasarDatosAlDataModule();

    // Level indexes of the results grid.
    enum { NivelAceptados = 0, NivelRechazados = 1, NivelErroresEnvio = 2 };

    void CrearListasImagenes() override;

protected:
    // The waiting window of a sending, shown by the caller and freed when the sending ends.
    virtual std::unique_ptr<TThreadedSplash> CrearSplash();
    void FormShow() override;
    void FormCloseQuery(bool &CanClose) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CrearPaginaDatos();
    void CrearPaginaSeleccion();
    void CrearPaginaResultados();
    void CrearAcciones();
    void CrearBarras();

    void CargarDatosOrigen();
    void CargarBarraEstado();
    void CerrarPorVerificacion();
    bool HoraValida() const;
    void ConfigurarLookups();
    void AplicarModuloX();
    void Ejecutar(void (TfrmMain::*Handler)());

    void ActAceptarExecute();
    void ActAceptarUpdate(QAction *Action);
    void actSalirExecute();
    void actSeleccionarComprobantesExecute();
    void actLimpiarGrillaExecute();
    void actLimpiarGrillaUpdate(QAction *Action);
    void actBorrarExecute();
    void actBorrarUpdate(QAction *Action);
    void cxRadioButton4Click();
    void cxRadioButton5Click();
    void ActConfigConsultaExecute();
    void cxTabSheet3Show();
    void cxGridDBTableView2DetallePropertiesStartClick(int Row);
    void cxGridDBTableView2DestinoPropertiesValidate(const QString &Valor);
    void actEnviarExcelUpdate(QAction *Action);
    void txtNroCompEnter();
    void txtNroCompExit();
    void txtNroCompKeyPress(QKeyEvent *Key, bool &Handled);

    bool SeleccionTieneFilas() const;
    // Ctrl+Tab and Ctrl+Shift+Tab on the results lists; false for other keys.
    bool PasarNivel(QKeyEvent *Key);
    void MostrarNivel(int Nivel, bool Visible);

    // ---- listings (UFrmGeneracionCotListados.cpp) ----
    enum TTipoExportacion { expTexto, expExcel, expXML };
    void CrearListados();
    void PrepararDestino();
    void Listar(int Nivel);
    void ImprimirGrilla(QTabWidget *Grid, int LevelIndex);
    void ExportarGrilla(TTipoExportacion Kind, QTableView *Grid);
    void MostrarColumnasResultado(bool Visible);
    TTypeDestination DestinoImpresion(TPrintingMode Mode) const;
    TPrintingSystemReportMV *GetPSReportMV();
    void actCompAceptadosExecute();
    void actCompRechazadosExecute();
    void actErroresdeenvioExecute();
    void actEnviarExcelExecute();
    void actCompAceptadosUpdate(QAction *Action);
    void actCompRechazadosUpdate(QAction *Action);
    void actErroresdeenvioUpdate(QAction *Action);
    TPrintingSystemReportMV *FPSReportMV = nullptr;
    std::unique_ptr<TSaveDialogMv> FSaveDialog1;
    QStringList FSubtitulos;

    TdmGenCOT *FModulo;
    bool FCierrePorVerificacion = false;
    // A check of the show failed: the window closes once the show has ended.
    bool FCerrarTrasMostrar = false;
    // The document number was entered and not yet left.
    bool FEnNroComp = false;
    TImageList *FImgList = nullptr;
    // The selection grid's columns, in the order shown.
    QStringList FColumnasSeleccion;
};

// The suite's name of the system ("Kuvel", "Mirva", "Pelno") for a system
// type and a country code; empty for any other country.
QString NombreSistema(const QString &SystemType, const QString &CountryCode);
// Every query dataset the module owns opens its exact decimal columns as
// floating-point fields.
void SetEnableBCDFalse(QObject *DataModule);

extern TfrmMain *frmMain;
