/*
 * Stores, restores and applies keyboard shortcuts kept in a table whose rows are found by action
 * and form. TdmConfigureKeys edits the rows: Grabar and RestaurarTeclas work under locks in one
 * transaction, while single writes pass through EnTransaccion. TConfigureKeys reads the same table
 * with its own queries, either to set shortcuts on QAction objects or to look up one text, and
 * remembers which form its lookups last loaded. Its data module is built on first use, with the
 * table name set before Conectar opens anything. Both classes use the context's dbConnection.
 */
#include "udmConfigureKeys.h"

#include "uDataContext.h"
#include "uShortCutText.h"

#include "platform/db/SqlDialect.h"
#include "platform/ui/ApplicationShell.h"

using platform::db::DbValue;
using platform::db::SqlDialect;
using platform::db::TDataSource;

namespace {

// Rows are located by the key fields whatever index name the context gives.
const QString kKeyFields = QStringLiteral("accion;form");

// Values placed in SQL text pass through here. Table and column names are joined as they come, so
// they must be valid identifiers.
QString lit(const QString &text)
{
    return SqlDialect::quoteString(text);
}

// Text concatenation in the engine's own operator.
QString concatenation(TCB4DataBaseMV *connection)
{
    // In SQLite + adds numbers, so a code built with it would not match the action names in the
    // joins below.
    return connection->Dialect().kind() == SqlDialect::Kind::Sqlite ? QStringLiteral("||") : QStringLiteral("+");
}

void runQuery(TADODataSetMV *query, const QString &sql)
{
    // Closing first lets one dataset be reused with new text; it is left open for the caller to
    // read.
    query->Close();
    query->SetCommandText(sql);
    query->Open();
}

// Fills the row being edited and posts it; a failure cancels the edit so the table is left browsing.
void postOrCancel(TCB4TableMV *table, const std::function<void()> &fill)
{
    try {
        fill();
        table->Post();
    } catch (...) {
        table->Cancel();
        // Passed on so that the transaction around the write is rolled back too.
        throw;
    }
}

// Runs Work with the table and connection locked, inside a transaction of its own. A failure rolls
// back and reloads the table: the rows in memory may hold what was rolled back.
void inLockedTransaction(TCB4DataBaseMV *c, TCB4TableMV *table, const std::function<void()> &work)
{
    table->LockAddFile();
    c->Lock();
    c->StartTransaction();
    try {
        work();
        c->Commit();
    } catch (...) {
        // The transaction may already be over when the failure comes from Commit, so Rollback runs
        // only while one is open.
        if (c->InTransaction())
            c->Rollback(true);
        // An error while reloading is dropped on purpose, so that the caller receives the failure
        // that started the rollback.
        try {
            table->Close();
            table->Open();
        } catch (...) {
        }
        throw;
    }
}

// Keeps rows that have a current or a default shortcut. The outer parentheses are needed because
// the text is appended after AND; without them the OR would let in rows of other forms.
const QString kWithKey = QStringLiteral("       (teclas <> ") + QStringLiteral("''") + QStringLiteral(" OR teclas_def <> ")
                         + QStringLiteral("''") + QStringLiteral(")");

} // namespace

int ActionTag(const QAction *Action)
{
    // An action without the property gives 0, so it does not count as fixed in GetShortCuts, which
    // looks for 1.
    return Action->property("Tag").toInt();
}

void SetActionTag(QAction *Action, int Tag)
{
    Action->setProperty("Tag", Tag);
}

// ---- TdmConfigureKeys ----

TdmConfigureKeys::TdmConfigureKeys(QObject *AOwner) : TDataModule(AOwner)
{
    // Shared set-up of the three tables. They are created closed and owned by the module; Conectar
    // opens two of them later, once the table name is known.
    const auto table = [this](const char *name, TCursorType cursor, TCursorLocation location) {
        auto *t = new TCB4TableMV(this);
        t->setObjectName(QString::fromLatin1(name));
        t->CursorType = cursor;
        t->CursorLocation = location;
        t->SetIsMaster(true);
        t->AutomaticTransaction = false;
        return t;
    };
    tblConfiguraTeclado = table("tblConfiguraTeclado", ctKeyset, clUseServer);
    dsConfiguraTeclado = new TDataSource(this);
    dsConfiguraTeclado->setObjectName(QStringLiteral("dsConfiguraTeclado"));
    dsConfiguraTeclado->SetDataSet(tblConfiguraTeclado);
    TblLookup = table("TblLookup", ctStatic, clUseClient);
    TblConfiguraTecladoFormAccion = table("TblConfiguraTecladoFormAccion", ctKeyset, clUseServer);
    memDataAcciones = new TCustomMemDataMv(this);
    memDataAcciones->setObjectName(QStringLiteral("memDataAcciones"));
    memDataAcciones->AddField(QStringLiteral("Descripcio"), platform::db::ftString, 100);
    memDataAcciones->AddField(QStringLiteral("Accion"), platform::db::ftString, 50);
    memDataAcciones->AddField(QStringLiteral("Teclas"), platform::db::ftString, 20);
    memDataAcciones->SetSortedField(QStringLiteral("Descripcio"));
    // Opened after its fields and sort field are defined. It is an in-memory list, so it does not
    // wait for Conectar.
    memDataAcciones->Open();
    dsBusquedaRapidaConfKey = new TDataSource(this);
    dsBusquedaRapidaConfKey->setObjectName(QStringLiteral("dsBusquedaRapidaConfKey"));
    dsBusquedaRapidaConfKey->SetDataSet(memDataAcciones);
}

TdmConfigureKeys::~TdmConfigureKeys()
{
    // The data sources go before their datasets.
    delete dsBusquedaRapidaConfKey;
    delete dsConfiguraTeclado;
}

// ShortcutTableName must be set before this call, since it gives both the table to open and the
// name of its identifier column: a table X uses ID_X. TblLookup is not opened here.
void TdmConfigureKeys::Conectar()
{
    dbConnection = DataContext().dbConnection();
    for (TCB4TableMV *t : {tblConfiguraTeclado, TblConfiguraTecladoFormAccion}) {
        t->SetdatabaseName(dbConnection->DatabaseName());
        t->SetTableName(ShortcutTableName);
        t->IDFieldName = QStringLiteral("ID_") + ShortcutTableName;
        t->Open();
    }
}

// Also moves the cursor: on true the table stands on the row found, which is the row that
// ActualizarAccion then edits.
bool TdmConfigureKeys::LocateAccion(const QString &Accion, const QString &form)
{
    return tblConfiguraTeclado->Locate(kKeyFields, kKeyFields, {DbValue(Accion), DbValue(form)}, 0);
}

// Leaves teclas_def unset, so the new row gets a current shortcut but no default from here. It
// does not check for an existing row; its callers do that first with LocateAccion.
void TdmConfigureKeys::AppendAccion(const QString &Accion, const QString &form, const QString &shortcutAstxt)
{
    tblConfiguraTeclado->Append();
    postOrCancel(tblConfiguraTeclado, [&] {
        tblConfiguraTeclado->FieldByName(u"accion")->SetAsString(Accion);
        tblConfiguraTeclado->FieldByName(u"form")->SetAsString(form);
        tblConfiguraTeclado->FieldByName(u"teclas")->SetAsString(shortcutAstxt);
    });
}

// Updates the shortcut, or adds the row when the action and form have none. Search and write share
// one transaction.
void TdmConfigureKeys::ActualizarAccion(const QString &Accion, const QString &form, const QString &shortcutAstxt)
{
    EnTransaccion([&] {
        if (!LocateAccion(Accion, form)) {
            AppendAccion(Accion, form, shortcutAstxt);
            // Leaves the lambda only; EnTransaccion still commits the new row if it opened the
            // transaction.
            return;
        }
        tblConfiguraTeclado->Edit();
        postOrCancel(tblConfiguraTeclado,
                     [&] { tblConfiguraTeclado->FieldByName(u"teclas")->SetAsString(shortcutAstxt); });
    });
}

// Adds a row only when it is absent: an existing one keeps its shortcut even if shortcutAstxt
// differs. Use ActualizarAccion to overwrite.
void TdmConfigureKeys::AgregarAccion(const QString &Accion, const QString &form, const QString &shortcutAstxt)
{
    EnTransaccion([&] {
        if (!LocateAccion(Accion, form))
            AppendAccion(Accion, form, shortcutAstxt);
    });
}

// A write inside a running transaction (Grabar's) joins it; one outside any
// gets a transaction of its own, so a new row's identifier is taken safely.
void TdmConfigureKeys::EnTransaccion(const std::function<void()> &Work)
{
    TCB4DataBaseMV *c = DataContext().dbConnection();
    const bool own = !c->InTransaction();
    if (own)
        c->StartTransaction();
    try {
        Work();
        if (own)
            c->Commit();
    } catch (...) {
        // Only the call that opened the transaction rolls it back. When joined to an outer one,
        // the exception goes up and the outer owner decides.
        if (own && c->InTransaction())
            c->Rollback(true);
        throw;
    }
}

// The OnScrollActions handler does the writing, and its calls to ActualizarAccion join the
// transaction opened here, so the changes are kept or dropped together. OnGrabado runs after the
// commit and is not reached on failure. Without an OnScrollActions handler neither event fires.
void TdmConfigureKeys::Grabar()
{
    if (!OnScrollActions)
        return;
    inLockedTransaction(DataContext().dbConnection(), tblConfiguraTeclado, [&] { OnScrollActions(this); });
    if (OnGrabado)
        OnGrabado(this);
}

// Copies teclas_def over teclas row by row, for one form or, when form is empty, for the whole
// table. A failure in one row undoes them all.
void TdmConfigureKeys::RestaurarTeclas(const QString &form)
{
    inLockedTransaction(DataContext().dbConnection(), tblConfiguraTeclado, [&] {
        try {
            if (!form.isEmpty()) {
                tblConfiguraTeclado->SetFilterTable(QStringLiteral("form=") + lit(form));
                tblConfiguraTeclado->SetFilteredTable(true);
            }
            tblConfiguraTeclado->First();
            while (!tblConfiguraTeclado->Eof()) {
                tblConfiguraTeclado->Edit();
                tblConfiguraTeclado->FieldByName(u"teclas")->SetValue(
                    tblConfiguraTeclado->FieldByName(u"teclas_def")->Value());
                tblConfiguraTeclado->Post();
                tblConfiguraTeclado->Next();
            }
        } catch (...) {
            // An edit left open by the failing row is cancelled before the filter is removed. The
            // filter must go in both outcomes, or later searches would see only this form's rows.
            if (tblConfiguraTeclado->State() != platform::db::dsBrowse && tblConfiguraTeclado->Active())
                tblConfiguraTeclado->Cancel();
            tblConfiguraTeclado->SetFilteredTable(false);
            throw;
        }
        tblConfiguraTeclado->SetFilteredTable(false);
    });
}

// ---- TConfigureKeys ----

TConfigureKeys::TConfigureKeys(const QString &aShortCutTableName, const QString &aIdxAccionForm,
                               const QString &aIdxFormAccion)
    : IdxAccionForm(aIdxAccionForm), idxFormAccion(aIdxFormAccion), ShortCutTableName(aShortCutTableName)
{
}

TConfigureKeys::~TConfigureKeys() = default;

// Returns a closed dataset tied to the main connection; the caller owns it.
std::unique_ptr<TADODataSetMV> TConfigureKeys::NuevaQuery() const
{
    auto q = std::make_unique<TADODataSetMV>();
    q->SetDatabase(DataContext().dbConnection());
    return q;
}

TdmConfigureKeys *TConfigureKeys::Datamodule()
{
    InitDatamodule();
    return Fdatamodule.get();
}

void TConfigureKeys::InitDatamodule()
{
    if (Fdatamodule)
        return;
    std::unique_ptr<TdmConfigureKeys> dm(platform::ui::TDataModule::Create<TdmConfigureKeys>());
    dm->ShortcutTableName = ShortCutTableName;
    dm->IdxAccionForm = IdxAccionForm;
    dm->IdxFormAccion = idxFormAccion;
    dm->Conectar();
    // Stored last, so a failure in Conectar leaves the member empty and the next call builds the
    // module again.
    Fdatamodule = std::move(dm);
}

// Shared by GetShortCuts and GetAdicionalShortCuts; each replaces its rows, so nothing may rely on
// them between calls.
TADODataSetMV *TConfigureKeys::AdoQuery()
{
    if (!fAdoQuery)
        fAdoQuery = NuevaQuery();
    return fAdoQuery.get();
}

// Kept apart from AdoQuery because GetTeclas goes on reading these rows across calls.
TADODataSetMV *TConfigureKeys::AdoQueryTeclas()
{
    if (!fAdoQueryTeclas)
        fAdoQueryTeclas = NuevaQuery();
    return fAdoQueryTeclas.get();
}

TADODataSetMV *TConfigureKeys::AdoQueryAdicional()
{
    if (!fAdoQueryAdicional)
        fAdoQueryAdicional = NuevaQuery();
    return fAdoQueryAdicional.get();
}

QString TConfigureKeys::LeerTeclasFormSql(const QString &Form) const
{
    return QStringLiteral(" SELECT *  FROM ") + ShortCutTableName + QStringLiteral(" WHERE form = ") + lit(Form)
           + QStringLiteral(" AND ") + kWithKey;
}

// First clears the shortcuts in the lists, then sets those the table gives for the form, so an
// action without a row ends with none. Actions with tag 1 are skipped in both passes. Names
// starting with ActCD or ArtSC are not cleared, but a row with their exact name still sets them.
void TConfigureKeys::GetShortCuts(const QList<TActionList *> &Lst_TActionList, const QString &IDFormConfigKey)
{
    const auto fixed = [](const QAction *a) { return ActionTag(a) == 1; };
    for (TActionList *list : Lst_TActionList)
        for (QAction *a : list->Actions())
            if (!fixed(a) && !a->objectName().startsWith(QLatin1String("ActCD"))
                && !a->objectName().startsWith(QLatin1String("ArtSC")))
                a->setShortcut(QKeySequence());
    TADODataSetMV *q = AdoQuery();
    runQuery(q, LeerTeclasFormSql(IDFormConfigKey));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString accion = q->FieldByName(u"accion")->AsString();
        const QKeySequence keys = TextToShortCut(q->FieldByName(u"teclas")->AsString());
        for (TActionList *list : Lst_TActionList)
            for (QAction *a : list->Actions())
                if (!fixed(a) && a->objectName() == accion)
                    a->setShortcut(keys);
    }
}

QString TConfigureKeys::GetTeclas(const QString &Accion, const QString &Form)
{
    TADODataSetMV *q = AdoQueryTeclas();
    // Runs the query only when the form changes or the dataset is closed, so asking for many
    // actions of one form costs a single query.
    if (Form != fFormTeclas || !q->Active()) {
        runQuery(q, LeerTeclasFormSql(Form));
        // Noted after the query has succeeded, so the remembered form matches the loaded rows.
        fFormTeclas = Form;
    }
    if (!q->Locate(QStringLiteral("accion"), DbValue(Accion), 0))
        return QString();
    return q->FieldByName(u"teclas")->AsString();
}

// Rebuilds the list from the table: one action per row of the form whose name starts with Clasif,
// with the lookup table's description as its hint.
void TConfigureKeys::GetAdicionalShortCuts(TActionList *Actlst, const QString &IDFormConfigKey, const QString &Clasif,
                                           const TActionEvent &OnExecute, const TActionEvent &OnUpdate,
                                           const QString &, const QString &Tablalookup, const QString &Codigolookup,
                                           const QString &DescripcionLookup)
{
    qDeleteAll(Actlst->Actions());
    // Tested after the old actions are deleted, so without a shortcut table the list ends up
    // empty.
    if (ShortCutTableName.isEmpty())
        return;
    const QString p = u'_' + Tablalookup;
    TADODataSetMV *q = AdoQuery();
    // The join matches an action name with the prefix plus a lookup code: with Clasif "X" and code
    // "001" it looks for accion "X001". The alias p is the lookup table's name with an underscore
    // in front.
    runQuery(q, QStringLiteral(" SELECT accion, form, orden, teclas, teclas_def, ") + p + u'.' + Codigolookup
                    + QStringLiteral(", ") + p + u'.' + DescripcionLookup + QStringLiteral(" FROM ") + ShortCutTableName
                    + QStringLiteral(" JOIN (SELECT ") + Codigolookup + QStringLiteral(", ") + DescripcionLookup
                    + QStringLiteral("       FROM ") + Tablalookup + QStringLiteral(") ") + p
                    + QStringLiteral(" ON (accion = ") + lit(Clasif) + concatenation(DataContext().dbConnection()) + p
                    + u'.' + Codigolookup + QStringLiteral(")") + QStringLiteral(" WHERE form = ")
                    + lit(IDFormConfigKey) + QStringLiteral(" AND ") + QStringLiteral("       accion LIKE ")
                    + lit(Clasif + u'%') + QStringLiteral(" AND ") + kWithKey);
    for (q->First(); !q->Eof(); q->Next())
        CrearAccion(Actlst, q->FieldByName(u"accion")->AsString(), q->FieldByName(u"teclas")->AsString(),
                    q->FieldByName(DescripcionLookup)->AsString(), OnExecute, OnUpdate);
    // Forgetting the form and prefix makes GetAdicionalShortCut query again for the next form it
    // is asked about, instead of answering from rows loaded earlier.
    fFormAdicional.clear();
    fClasifAdicional.clear();
}

QString TConfigureKeys::GetAdicionalShortCut(const QString &IDFormConfigKey, const QString &Clasif,
                                             const QString &Codigo)
{
    TADODataSetMV *q = AdoQueryAdicional();
    // Loads all rows of the form and prefix once; later codes are found by Locate in the open
    // dataset. Changing either argument reloads it.
    if (IDFormConfigKey != fFormAdicional || Clasif != fClasifAdicional || !q->Active()) {
        runQuery(q, QStringLiteral(" SELECT *  FROM ") + ShortCutTableName + QStringLiteral(" WHERE form = ")
                        + lit(IDFormConfigKey) + QStringLiteral(" AND ") + QStringLiteral("       accion LIKE ")
                        + lit(Clasif + u'%') + QStringLiteral(" AND ") + kWithKey);
        fFormAdicional = IDFormConfigKey;
        fClasifAdicional = Clasif;
    }
    if (!q->Locate(QStringLiteral("accion"), DbValue(Clasif + Codigo), 0))
        return QString();
    return q->FieldByName(u"teclas")->AsString();
}

// Returns an open dataset that the caller must delete, or nullptr when there is no shortcut table
// or the lookup is not STA11. Unlike the other queries it does not apply kWithKey, so rows without
// a shortcut are included.
TADODataSetMV *TConfigureKeys::GetAdicionalQuery(const QString &IDFormConfigKey, const QString &TablaLookup,
                                                 const QString &Clasif)
{
    if (ShortCutTableName.isEmpty() || TablaLookup != QStringLiteral("STA11"))
        return nullptr;
    const QString p = u'_' + TablaLookup;
    auto q = NuevaQuery();
    runQuery(q.get(), QStringLiteral(" SELECT accion, form, orden, teclas, teclas_def, ") + p + u'.'
                          + QStringLiteral("Cod_Articu") + QStringLiteral("       , ") + p + u'.'
                          + QStringLiteral("Descripcio") + QStringLiteral(", ") + p + u'.' + QStringLiteral("Favorito")
                          + QStringLiteral(", ") + p + u'.' + QStringLiteral("Promo_menu") + QStringLiteral(" FROM ")
                          + ShortCutTableName + QStringLiteral(" RIGHT JOIN (SELECT ") + QStringLiteral("Cod_Articu")
                          + QStringLiteral(", ") + QStringLiteral("Descripcio") + QStringLiteral("                   , ")
                          + QStringLiteral("Favorito") + QStringLiteral(", ") + QStringLiteral("Promo_menu")
                          + QStringLiteral("             FROM ") + TablaLookup + QStringLiteral(") ") + p
                          + QStringLiteral(" ON (accion = ") + lit(Clasif)
                          + concatenation(DataContext().dbConnection()) + p + u'.' + QStringLiteral("Cod_Articu")
                          + QStringLiteral(")") + QStringLiteral(" WHERE form = ") + lit(IDFormConfigKey)
                          + QStringLiteral(" AND ") + QStringLiteral("       accion LIKE ") + lit(Clasif + u'%'));
    // Ownership passes to the caller only here; if the query fails earlier, the smart pointer
    // frees the dataset.
    return q.release();
}

// The list is the action's parent, and that is how GetAdicionalShortCuts later finds it and
// deletes it. Either handler may be empty and is then not connected.
void TConfigureKeys::CrearAccion(TActionList *ActionList, const QString &Name, const QString &ShortCut,
                                 const QString &Hint, const TActionEvent &OnExecute, const TActionEvent &OnUpdate)
{
    QAction *action = nullptr;
    try {
        action = new QAction(ActionList);
        action->setObjectName(Name);
        action->setShortcut(TextToShortCut(ShortCut));
        action->setToolTip(Hint);
        action->setStatusTip(Hint);
        // The action is also the connection's context object, so the connection ends when the
        // action is deleted.
        if (OnExecute)
            QObject::connect(action, &QAction::triggered, action, [action, OnExecute] { OnExecute(action); });
        if (OnUpdate)
            platform::ui::ApplicationShell::SetActionUpdate(action, OnUpdate);
    } catch (...) {
        // The exception stops here: the half-built action is removed and the caller's loop goes on
        // with the next row.
        delete action;
    }
}
