#pragma once
// The window where a user changes the keyboard shortcuts of a window's
// actions: it lists the calling window's actions with their keys, takes a
// new key combination pressed on a row (or Delete to clear it), refuses one
// another row already uses, offers a quick search over descriptions and
// keys, saves the changes into the shortcut table in one transaction, puts
// the saved keys on the calling window once the save committed, and brings
// back the default keys of the window or of the whole system. Other modules
// may add pages listing the items of a lookup table (articles) whose keys
// are stored the same way.
//
// Made and shown modally by the calling window (ConfigurarTeclas); it only
// borrows the calling window's action lists. Main thread only.
#include "UfrmAncestroProcesoERP.h"

#include "data/udmConfigureKeys.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>

class QFrame;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDBLookupComboBoxMv;
class TADODataSetMV;

namespace platform::db {
class TDataSource;
}

// A shortcut's text for the user, with Spanish names for the keys that have
// one when pressed alone ("Espacio", "Fin", "Inicio", "<-", the keypad's
// operators); any other shortcut gives the stored text ("Ctrl+F5").
QString ShortCutToTextEs(const QKeySequence &ShortCut);

// One additional page: the items of a lookup table whose keys are stored
// under FormAsociado.
struct TItemPage
{
    QString Descripcion;
    QString Clasificacion;
    QString FormAsociado;
    QString Lookup;
    QString indice;
    QTreeWidget *GrillaAsociada = nullptr;
    TADODataSetMV *DataSource = nullptr; // owned by the form
    // The quick search's list while the page is shown (over DataSource; owned by the form).
    platform::db::TDataSource *Busqueda = nullptr;
    TActionList *Actlst = nullptr;
    TActionEvent OnExecute;
    TActionEvent OnUpdate;
};

class TListaAdicionalPage
{
public:
    TListaAdicionalPage() = default;
    ~TListaAdicionalPage() { qDeleteAll(lista); }
    TListaAdicionalPage(const TListaAdicionalPage &) = delete;
    TListaAdicionalPage &operator=(const TListaAdicionalPage &) = delete;

    void Add(const QString &Descripcion, const QString &Clasificacion, const QString &FormAsociado,
             const QString &lookup, const QString &indice, QTreeWidget *Grilla, TActionList *Actlst,
             const TActionEvent &OnExecute, const TActionEvent &OnUpdate);
    int Count() const { return int(lista.size()); }
    TItemPage *GetItem(int indice) const { return lista.at(indice); }
    // The first page of that action list (by name, ignoring case); null when none.
    TItemPage *ObtenerItem(const TActionList *ActionList) const;
    // The index of the last page whose classification starts clasificacion; empty when none.
    QString ObtenerIndice(const QString &clasificacion) const;

    QList<TItemPage *> lista;
};

class TfrmConfigureKeysERP : public TfrmAncestroProcesoERP
{
    Q_OBJECT
public:
    TfrmConfigureKeysERP(QWidget *AOwner, const QList<TActionList *> &ActionList, const QString &IDOwner);
    ~TfrmConfigureKeysERP() override;

    // Columns of the lists.
    enum { colModificado = 0, colArticulo = 1, colDesc = 2, colShortCut = 3, colAccion = 4 };

    // ---- components ----
    QFrame *cxTabControlBusquedaRapida = nullptr;
    QLabel *cxLblBusquedaRapida = nullptr;
    TDBLookupComboBoxMv *cxLookupCmbBusquedaRapida = nullptr;
    QLabel *lblTitle = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *TsGeneral = nullptr;
    QTreeWidget *lbxAcciones = nullptr;

    TFormAction *actValoresAnteriores = nullptr;
    TFormAction *actValoresAnteriorSistema = nullptr;
    TFormAction *actVerTeclasGenerales = nullptr;
    TFormAction *actVerTeclasArticulos = nullptr;

    // ---- state ----
    QList<TActionList *> FActionList;
    QString OwnerIDConfigKey;
    bool EncontroAccion = false;
    bool EncontroArticulo = false;
    QPointer<QTreeWidget> GrillaArticulos;
    platform::db::TDataSource *DataSourceAcciones = nullptr;

    void AddPage(const QString &Descripcion, const QString &Clasificacion, const QString &FormAsociado,
                 const QString &Lookup, const QString &Indice, TActionList *Actlst, const TActionEvent &OnExecute,
                 const TActionEvent &OnUpdate);
    void ConfigureGrilla(QTreeWidget *TreeList, const QString &Lookup);

    void CargarAcciones();
    // Puts Texto on the focused row of Lista, unless another row of any list has it.
    void AsignarTeclas(QTreeWidget *Lista, const QString &Texto);
    // What a key pressed on a list does; true when it was taken.
    bool lbxAccionesKeyDown(QTreeWidget *Lista, QKeyEvent *Key);
    // The key text a key pressed on a list assigns; empty when the key is not taken.
    static bool TextoDeTecla(const QKeyEvent *Key, QString &Texto, bool &Borrar);

    void actValoresAnterioresExecute();
    void actValoresAnteriorSistemaExecute();
    void actVerTeclasGeneralesExecute();
    void actVerTeclasArticulosExecute();

    void AplicarCambios() override;
    void Cancelar() override;
    void DespuesDeAceptar() override;
    void AplicarTema() override;

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Writes the changed rows of every list (inside the save's transaction).
    void GuardarCambios();
    // After the save committed: the saved keys go on the actions.
    void AplicarAAcciones();
    void CargarPaginaAdicional(TItemPage *Page);
    void ChequearDuplicado(QTreeWidget *L, QTreeWidget *Lista, const QString &Texto);
    void PageControlPageChanging(int Index);
    void BusquedaRapidaCambio();
    void BusquedaRapidaElegida();
    void cxLookupCmbBusquedaRapidaExit();
    bool FiltroBusqueda(platform::db::TDataSet *DataSet);
    QList<QTreeWidget *> Listas() const;
    QTreeWidget *ListaActual() const;
    // The additional page shown now; null on the general page.
    TItemPage *PaginaActual() const;
    void NuevaFila(QTreeWidget *Lista, QAction *Action, const QString &Codigo, const QString &Desc,
                   const QString &Teclas, const QString &Accion);

    TdmConfigureKeys *FDm = nullptr;
    TListaAdicionalPage *FAdicionalPage = nullptr;
    QString FTextoBusqueda;
};
