#pragma once
// The ancestor of the windows that query and browse data without editing it
// (the program's main window derives from it): a menu bar and the "Utiles"
// tool bar whose layout each user may change and finds again (Toolbar.ini),
// navigation over one master dataset, refresh, print, parameters and profile
// hooks, the status bar, and the active editor committed before any action.
//
// How a window derives from it (see also uFrmAncestroInicialERP.h):
//   - Q_OBJECT, a constructor (QWidget *AOwner) that builds the window's
//     content inside cxTabCtrlMain; made with Create<T> or CreateForm<T>;
//   - set DstMaestro to the dataset the navigation moves (or leave it null);
//   - add its own actions to actLst (new TFormAction(actLst, ...), then
//     addAction(a)), its menus to dxBarManager1Bar1 (menuBar()) and its
//     buttons to dxBarManager1Bar2; hide the inherited actions it does not
//     offer with setVisible(false);
//   - override the hooks: RefrescarMaestro, Imprimir, ConfigurarConsulta,
//     MostrarPerfil, AntesDeAyuda, CrearListasImagenes (inherited first);
//   - FormShow / FormClose overrides call the inherited one first.
// Main thread only.
#include "uFrmAncestroInicialERP.h"

#include <QPointer>

class QMenu;
class QPushButton;
class TdxStatusBar;
class TImageList;

namespace platform::db {
class TDataSet;
}

class TfrmAncestroConsultas : public TfrmAncestroInicialERP
{
    Q_OBJECT
public:
    explicit TfrmAncestroConsultas(QWidget *AOwner = nullptr);
    ~TfrmAncestroConsultas() override;

    // ---- components ----
    QPushButton *BtnAuxiliar = nullptr;
    TdxStatusBar *stsbMain = nullptr;
    TdxBarManager *dxBarManager1 = nullptr;
    QMenuBar *dxBarManager1Bar1 = nullptr; // "Main Menu"
    QToolBar *dxBarManager1Bar2 = nullptr; // "Utiles"
    QMenu *Ver1 = nullptr;
    QMenu *dxBarConfig = nullptr;
    QMenu *dxBarSubItemPerfil = nullptr;
    QMenu *Ayuda1 = nullptr;

    TFormAction *actFirst = nullptr;
    TFormAction *actPrior = nullptr;
    TFormAction *actNext = nullptr;
    TFormAction *actLast = nullptr;
    TFormAction *actImprimir = nullptr;
    TFormAction *actActualizar = nullptr;
    TFormAction *actVerItemMenu = nullptr;
    TFormAction *actConfigItemMenu = nullptr;
    TFormAction *ActPerfil = nullptr;
    TFormAction *ActConfigConsulta = nullptr;

    // ---- state ----
    bool FcreateFail = false;
    TImageList *Fimage16x16 = nullptr;
    TImageList *FImage32x32 = nullptr;
    QPointer<QWidget> FControlActivo;
    QPointer<QWidget> DefaultControl;
    QPointer<platform::db::TDataSet> DstMaestro;

    // ---- virtual operations ----
    virtual void FocoControlPorDefecto();
    virtual void RefrescarMaestro();
    virtual void Imprimir() {}
    virtual void PrimerRegistro();
    virtual void UltimoRegistro();
    virtual void SiguienteRegistro();
    virtual void RegistroAnterior();
    virtual void ConfigurarConsulta() {}
    virtual void MostrarPerfil() {}
    virtual void GanchoVacio() {}
    virtual void AntesDeAyuda() {}
    // Saves the bar layout; a failure is logged and never stops the close.
    virtual void GrabarToolbar();
    virtual void CrearListasImagenes();

    void MostrarAyuda() override;
    bool EnfocarControl(QWidget *Control) override;
    void AplicarTema() override;
    void DespuesDeMostrar() override;

    // The pictures of the actions and bars, by the icon size of the layout.
    void ElegirImagenesBarras();
    void dxBarManager1HideCustomizingForm();

    // Action handlers (also for descendants that call them as inherited).
    void actFirstExecute();
    void actPriorExecute();
    void actNextExecute();
    void actLastExecute();
    void actActualizarExecute();
    void actImprimirExecute() { Imprimir(); }
    void ActPerfilExecute() { MostrarPerfil(); }
    void ActConfigConsultaExecute() { ConfigurarConsulta(); }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    void DoShow() override;
    void actLstExecute(QAction *Action, bool &Handled) override;

    void actFirstUpdate(QAction *Action);
    void actPriorUpdate(QAction *Action);
    void actNextUpdate(QAction *Action);
    void actLastUpdate(QAction *Action);
    void actActualizarUpdate(QAction *Action);

private:
    // A bar with nothing to offer is not shown.
    void OcultarBarrasVacias();
    // Runs a navigation step with the wait cursor, updates locked and the refocusing rule.
    void Navegar(const std::function<void()> &Paso, bool Bloquear);

    // The next activation is the first since the window was shown.
    bool FActivarControlElegido = false;
};
