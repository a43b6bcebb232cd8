#pragma once
// "Selección de Comprobantes": the user filters the company's sales documents
// (type, number range, dates, customer, province, locality, warehouse,
// carrier, salesman, zone, minimum amount or weight), lists the candidates
// with "&Obtener comprobantes", ticks those that travel on the trip and
// accepts; the ticked documents join the main window's selection grid. The
// queries and the copying are the data module's (TdmGenCOT); the dialog
// only collects what the user typed. Created by the main window for one
// showing. Main thread only.
#include "controls/URadPureThemeStyler.h"
#include "platform/logon/LogOnServer.h"

#include "platform/db/DbValue.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableView;
class QToolBar;
class TdmGenCOT;
class TDBLookupComboBoxMv;
class TDateMv;
class TNumEditMv;
class TFixedListDelegate;
namespace platform::db {
class TDataSetModel;
}

class TfrmSeleccionComprobante : public QDialog
{
    Q_OBJECT
public:
    // Works on the data module given (dmGenCOT when none).
    explicit TfrmSeleccionComprobante(QWidget *AOwner = nullptr, TdmGenCOT *Modulo = nullptr);
    ~TfrmSeleccionComprobante() override;

    static constexpr int HelpContext = 12881;

    QMenuBar *dxBarManager1Bar2;
    QToolBar *dxBarManager1Bar1;
    QSplitter *cxSplitter1;
    QGroupBox *cxGroupBox1, *cxGroupBox2, *cxGroupBox3;
    TDBLookupComboBoxMv *DBLookupTipoComp, *DBLookupDesdeNum, *DBLookupHastaNum;
    TDateMv *dtDesdeFecha, *dtHastaFecha;
    QRadioButton *cxRadioButton1, *cxRadioButton2, *cxRadioButton3;
    QLabel *lblCliente, *lblTransporte;
    TDBLookupComboBoxMv *DBLookupCliente, *DBLookupProvincia;
    QLineEdit *txtLocalidad;
    TDBLookupComboBoxMv *DBLookupDeposito, *DBLookupTransporte, *DBLookupVendedor, *DBLookupZona;
    TNumEditMv *edImporteMinimo, *edCantidadMinima;
    QCheckBox *chkComprobantesProcesados, *cxCheckBox1;
    QPushButton *cxButton1;
    QTableView *cxGrid1DBTableView1;
    platform::db::TDataSetModel *ModeloCandidatos;
    TFixedListDelegate *DelegadoDestino;
    QLineEdit *cxCantSelected;
    QAction *actAceptar, *actSalir, *actLimpiar, *actSeleccionar, *actDeseleccionar, *actAyuda, *actCerrar,
        *actHabituales, *actOcasionales, *actClasificador;

    // The customer mode: "H" regular, "O" occasional, "C" by the classifier's folders.
    QString TipoCliente() const { return FTipoCliente; }
    // The log-on server the classifier is asked through (the application's by default).
    std::shared_ptr<platform::logon::ILogOn> LogOnSvr;

    void FormShow();
    void FormClose();
    void cxButton1Click();
    void cxGrid1DBTableView1DetallePropertiesStartClick(int Row);
    void DBLookupTipoCompPropertiesChange();
    void DBLookupDesdeNumPropertiesChange();
    void DBLookupHastaNumPropertiesChange();
    void actAceptarExecute();
    void actSalirExecute();
    void actCerrarExecute();
    void actLimpiarExecute();
    void actSeleccionarExecute();
    void actDeseleccionarExecute();
    void actAyudaExecute();
    void actClasificadorExecute();
    void actHabitualesExecute();
    void actOcasionalesExecute();
    // The enable rules of the actions that need candidates.
    void ActualizarAcciones();


protected:
    void showEvent(QShowEvent *Event) override;
    // The dialog's shortcuts before its fields' keys, and Esc: first it
    // undoes the typing of the field, then it leaves.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // Whether the installation has the module of that letter.
    virtual bool ExisteModulo(QChar Modulo) const;

private:
    void CrearControles();
    void CrearAcciones();
    void ActualizarRangoNumeros();
    void LimpiarFiltros();
    void ValidarRango();
    void MarcarTodos(bool Valor);
    bool HayCandidatos() const;
    void MostrarCantidad();
    void ToggleSeleccion(int Row);
    void ControlEntrado(QWidget *Anterior, QWidget *Actual);
    bool EscapeDeshace(QWidget *Control) const;
    void Deshacer(QWidget *Control, const QKeyEvent *Escape);

    TdmGenCOT *FModulo;
    QString FTipoCliente = QStringLiteral("H");
    bool FMostrado = false;
    // The field the clerk is in and what it held on entry.
    QPointer<QLineEdit> FEditEntrado;
    QString FTextoDeEntrada;
    platform::db::DbValue FClaveDeEntrada;
    bool FPasandoEscape = false;
    // The number range last judged ("from" and "to" texts): the same range
    // again (a list closed by Esc) is not judged twice.
    QStringList FRangoJuzgado;
    TRadPureThemeStyler FRadPureThemeStyler;
};
