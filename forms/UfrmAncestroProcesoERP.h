#pragma once
// The ancestor of the windows that edit the records of one master dataset:
// accept and cancel, new, edit, delete with its question, search, navigation,
// refresh, print, exit with its question while the master is being edited,
// the menu bar and the "Utiles" tool bar (layout per user in Toolbar.ini),
// and the status bar with the user, the company and the program version.
// Every enable rule and every step of the actions is a virtual operation, so
// a descendant changes one rule without rewriting the action.
//
// How a window derives from it (see also uFrmAncestroInicialERP.h):
//   - Q_OBJECT, a constructor (QWidget *AOwner) that builds the window's
//     content inside cxTabCtrlMain; made with Create<T> or CreateForm<T>;
//   - set DstMaestro to the edited dataset (or leave it null and use
//     SetModoEdit for the edit mode);
//   - override the steps (AplicarCambios, Cancelar, Agregar, Eliminar,
//     Buscar, Imprimir, Refrescar, Ir...) and the rules (Puede...);
//   - hide what it does not offer with OcultarAccionesEdicion and friends.
// Main thread only.
#include "uFrmAncestroInicialERP.h"

#include <QPointer>

class QMenu;
class QPushButton;
class TdxBarManager;
class TdxStatusBar;
class TImageList;

namespace platform::db {
class TDataSet;
class TDataSource;
}

class TfrmAncestroProcesoERP : public TfrmAncestroInicialERP
{
    Q_OBJECT
public:
    explicit TfrmAncestroProcesoERP(QWidget *AOwner = nullptr);
    ~TfrmAncestroProcesoERP() override;

    // ---- components ----
    QPushButton *BtnAuxiliar = nullptr;
    TdxStatusBar *dxStatusBarMain = nullptr;
    TdxBarManager *dxBarManager1 = nullptr;
    QMenuBar *dxBarManager1Bar1 = nullptr; // "Main Menu"
    QToolBar *dxBarManager1Bar2 = nullptr; // "Utiles"
    QMenu *Archivo1 = nullptr;
    QMenu *Ver1 = nullptr;
    QMenu *dxBarConfig = nullptr;
    QMenu *Ayuda1 = nullptr;

    TFormAction *actEliminar = nullptr;
    TFormAction *actBuscar = nullptr;
    TFormAction *actNuevo = nullptr;
    TFormAction *actFirst = nullptr;
    TFormAction *actPrior = nullptr;
    TFormAction *actNext = nullptr;
    TFormAction *actLast = nullptr;
    TFormAction *actSalir = nullptr;
    TFormAction *actImprimir = nullptr;
    TFormAction *actActualizar = nullptr;
    TFormAction *actVerItemMenu = nullptr;
    TFormAction *actConfigItemMenu = nullptr;
    TFormAction *actEditar = nullptr;

    // ---- state ----
    bool FcreateFail = false;
    platform::db::TDataSource *DsGrilla() const { return FDsGrilla; }
    void SetDsGrilla(platform::db::TDataSource *Value) { FDsGrilla = Value; }
    TImageList *FImageList1 = nullptr;
    TImageList *FImgLstTbLargeIcon = nullptr;
    QPointer<QWidget> DefaultControl;
    // The last exit request was confirmed.
    bool salir = false;
    // Accept ran since the last show (what the caller of a modal window reads).
    bool DatosAplicados = false;
    QPointer<platform::db::TDataSet> DstMaestro;
    bool ModoEdit() const { return FModoEdit; }
    QString MsgEliminar() { return GetMsgEliminar(); }

    // ---- virtual operations ----
    virtual void ActAceptarExecute(QObject *Sender);
    virtual void actNuevoUpdate(QAction *Sender);
    virtual void actEliminarUpdate(QAction *Sender);
    virtual void actEditarExecute(QObject *Sender);
    virtual void ElegirImagenesBarras();
    // Saves the bar layout; a failure is logged and never stops the close.
    virtual void GrabarToolbar();
    virtual bool PuedeAceptar();
    virtual bool PuedeCancelar();
    virtual bool PuedeAgregar();
    virtual bool PuedeBuscar();
    virtual bool PuedeIrAnterior();
    virtual bool PuedeIrUltimo();
    virtual bool PuedeIrSiguiente();
    virtual bool PuedeIrPrimero();
    virtual bool PuedeEliminar();
    virtual bool PuedeEditar();
    virtual void AntesDeCancelar() {}
    virtual void AntesDeAceptar() {}
    virtual void DespuesDeAceptar() {}
    virtual void DespuesDeCancelar() {}
    virtual QString GetMsgEliminar();
    virtual void OcultarAccionesEdicion();
    virtual void OcultarNavegacion();
    virtual void OcultarAltaBaja();
    virtual void OcultarTeclados();
    virtual void OcultarMenuContextual();
    virtual void OcultarConfigurarTeclas();
    virtual void FocoControlPorDefecto();
    virtual bool EnEdicion();
    virtual void AplicarCambios() {}
    virtual void Refrescar();
    virtual void Buscar() {}
    virtual void Cancelar();
    virtual void Eliminar();
    virtual void Imprimir() {}
    virtual void Agregar();
    virtual void IrPrimero();
    virtual void IrUltimo();
    virtual void IrSiguiente();
    virtual void IrAnterior();
    virtual void SetModoEdit(bool Valor) { FModoEdit = Valor; }
    virtual void GanchoVacioEdicion() {}
    virtual void AgregarBotonesUtiles();
    virtual bool UsarIconosGrandes() { return true; }
    virtual void RecargarToolbar();
    virtual void AlCambiarModoEdicion(bool Editando) { Q_UNUSED(Editando); }
    virtual void CrearListasImagenes();

    void AbrirConfiguracionTeclas(bool Sistema) override;
    bool PuedeCerrarConEscape() override;
    bool ConfirmaCierreConEscape() override { return true; }
    void ResumenShortcutsPorDefecto(QString &Texto) override;
    bool EnfocarControl(QWidget *Control) override;
    void AplicarTema() override;

    // Action handlers (also for descendants that call them as inherited).
    void actCancelarExecute();
    void actNuevoExecute();
    void actBuscarExecute() { Buscar(); }
    void actEliminarExecute();
    void actFirstExecute();
    void actPriorExecute();
    void actNextExecute();
    void actLastExecute();
    void actActualizarExecute();
    void actImprimirExecute() { Imprimir(); }
    void actSalirExecute();
    void actVerItemMenuExecute();
    void actConfigItemMenuExecute();
    void dxBarManager1HideCustomizingForm() { ElegirImagenesBarras(); }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void DoShow() override;
    void actLstExecute(QAction *Action, bool &Handled) override;
    // Esc runs the exit action and is taken whatever it answered, so it is
    // never seen twice on its way up through the window; Esc meant for the
    // focused control (an open cell editor, typed text) goes on to it.
    bool FormKeyDown(QKeyEvent *Key) override;

    void actActualizarUpdate(QAction *Action);

private:
    // Runs a navigation step with the wait cursor, redrawing locked and the refocusing rule.
    void Navegar(const std::function<void()> &Paso);
    static bool TieneEnlacesVisibles(const QMenu *Menu);
    bool MaestroEditando() const;

    platform::db::TDataSource *FDsGrilla = nullptr;
    bool FModoEdit = false;
};
