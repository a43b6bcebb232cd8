#pragma once
// The keyboard shortcuts users give to the actions of every window, kept in
// one ERP table (one row per action and window: the key text in force and
// the default key text). TConfigureKeys puts the stored shortcuts on a
// window's actions and makes actions for lookup items (articles) that have
// shortcuts; its data module TdmConfigureKeys writes the configuration
// window's changes and puts the defaults back, each in one transaction.
// Everything runs on the application context's main connection, asked for
// each time. One instance, owned by the application context. Main thread only.
#include "uControlesMirva.h"

#include "platform/ui/DataModule.h"

#include <QAction>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The actions of a window, owned by the list (children in creation order).
class TActionList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<QAction *> Actions() const { return findChildren<QAction *>(Qt::FindDirectChildrenOnly); }
};

// The action's tag; tag 1 marks an action whose shortcut is fixed.
int ActionTag(const QAction *Action);
void SetActionTag(QAction *Action, int Tag);

using TActionEvent = std::function<void(QAction *Sender)>;

class TdmConfigureKeys : public platform::ui::TDataModule
{
    Q_OBJECT
public:
    explicit TdmConfigureKeys(QObject *AOwner = nullptr);
    ~TdmConfigureKeys() override;

    // Takes the main connection and opens both tables on the shortcut table.
    void Conectar();
    // Sets the key text of the action's row, appending the row when missing.
    void ActualizarAccion(const QString &Accion, const QString &form, const QString &shortcutAstxt);
    // Appends a row for the action unless one exists.
    void AgregarAccion(const QString &Accion, const QString &form, const QString &shortcutAstxt);
    // Runs OnScrollActions (which writes through ActualizarAccion) in one
    // transaction; then, once committed, OnGrabado. An error rolls back, leaves
    // the table as it was, skips OnGrabado and reaches the caller.
    void Grabar();
    // Puts the default key text back into every row of the window (every
    // row of the table when form is empty), in one transaction.
    void RestaurarTeclas(const QString &form);

    std::function<void(QObject *Sender)> OnScrollActions;
    // Where the configuration window puts the saved shortcuts on its window,
    // so nothing changes there unless the save committed.
    std::function<void(QObject *Sender)> OnGrabado;

    TCB4TableMV *tblConfiguraTeclado;
    platform::db::TDataSource *dsConfiguraTeclado;
    TCB4TableMV *TblLookup;
    TCB4TableMV *TblConfiguraTecladoFormAccion;
    platform::db::TDataSource *dsBusquedaRapidaConfKey;
    TCustomMemDataMv *memDataAcciones;

    TCB4DataBaseMV *dbConnection = nullptr;
    QString IdxAccionForm;
    QString IdxFormAccion;
    QString ShortcutTableName;

private:
    // Runs Work in a transaction of the main connection; on an error the
    // table reads its rows again after the rollback.
    void EnTransaccion(const std::function<void()> &Work);
    bool LocateAccion(const QString &Accion, const QString &form);
    void AppendAccion(const QString &Accion, const QString &form, const QString &shortcutAstxt);
};

class TConfigureKeys
{
public:
    TConfigureKeys(const QString &aShortCutTableName, const QString &aIdxAccionForm, const QString &aIdxFormAccion);
    ~TConfigureKeys();
    TConfigureKeys(const TConfigureKeys &) = delete;
    TConfigureKeys &operator=(const TConfigureKeys &) = delete;

    // Clears the shortcut of every action (except tag 1 and the "ActCD" and
    // "ArtSC" ones) and puts on each the key text of its row in the window.
    void GetShortCuts(const QList<TActionList *> &Lst_TActionList, const QString &IDFormConfigKey);
    // The key text of the action in the window; the window's rows are read
    // once until InicializarFormTeclas.
    QString GetTeclas(const QString &Accion, const QString &Form);
    void InicializarFormTeclas() { fFormTeclas.clear(); }
    // Replaces the actions of Actlst by one action per lookup item (code in
    // Codigolookup of Tablalookup) that has a row with a key in the window.
    void GetAdicionalShortCuts(TActionList *Actlst, const QString &IDFormConfigKey, const QString &Clasif,
                               const TActionEvent &OnExecute, const TActionEvent &OnUpdate,
                               const QString &IndiceLookup, const QString &Tablalookup, const QString &Codigolookup,
                               const QString &DescripcionLookup);
    QString GetAdicionalShortCut(const QString &IDFormConfigKey, const QString &Clasif, const QString &Codigo);
    // Every article with its row (if any) in the window, as a new open query
    // that the caller owns; null unless TablaLookup is exactly "STA11".
    TADODataSetMV *GetAdicionalQuery(const QString &IDFormConfigKey, const QString &TablaLookup,
                                     const QString &Clasif);
    void RestaurarTeclas(const QString &form) { Datamodule()->RestaurarTeclas(form); }
    // A new action in the list; one that cannot be made is dropped silently.
    void CrearAccion(TActionList *ActionList, const QString &Name, const QString &ShortCut, const QString &Hint,
                     const TActionEvent &OnExecute, const TActionEvent &OnUpdate);
    void InitDatamodule();

    TdmConfigureKeys *Datamodule();
    TADODataSetMV *AdoQuery();
    TADODataSetMV *AdoQueryTeclas();
    TADODataSetMV *AdoQueryAdicional();
    QString ClasifAdicional() const { return fClasifAdicional; }
    QString FormAdicional() const { return fFormAdicional; }

private:
    std::unique_ptr<TADODataSetMV> NuevaQuery() const;
    QString LeerTeclasFormSql(const QString &Form) const;

    std::unique_ptr<TdmConfigureKeys> Fdatamodule;
    QString IdxAccionForm;
    QString idxFormAccion;
    QString ShortCutTableName;
    std::unique_ptr<TADODataSetMV> fAdoQuery;
    std::unique_ptr<TADODataSetMV> fAdoQueryTeclas;
    std::unique_ptr<TADODataSetMV> fAdoQueryAdicional;
    QString fClasifAdicional;
    QString fFormAdicional;
    QString fFormTeclas;
};
