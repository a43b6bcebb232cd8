// The dataset of the layer: query mode, write-back, and the table mode's
// index, ranges, filters and locate.
#include "UControlesMirva_SQL.h"

#include "uCase.h"
#include "uDbErrors.h"
#include "uVarCharType.h"

#include "foundation/Exceptions.h"

#include <QRegularExpression>

#include <algorithm>

using namespace platform::db;

namespace {

// 01/01/1800, the stored form of a null date.
qint64 nullDateMSecs() { return dayZero().daysTo(QDate(1800, 1, 1)) * DbValue::MSecsPerDay; }

// These are the types whose null is stored as the date of nullDateMSecs: InternalPost writes that
// date for a null, and GetFieldData turns it back into null.
bool isDateField(const TField *f)
{
    return f->DataType() == ftDate || f->DataType() == ftTime || f->DataType() == ftDateTime;
}

bool isTrimmedString(const TField *f)
{
    return f->DataType() == ftString || f->DataType() == ftWideString || f->DataType() == ftFixedChar;
}

// Each part between dots is quoted by itself, so dbo.Clientes stays a two-part name and does not
// become one identifier with a dot inside.
QString quoteTable(const QString &table)
{
    QStringList parts;
    for (const QString &p : table.split(u'.'))
        parts << SqlDialect::quoteIdentifier(p);
    return parts.join(u'.');
}

// One pair of brackets is removed, and only when both are there: [Clientes] gives Clientes, while
// a name with a bracket at one end comes back just trimmed.
QString unbracket(QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

// For dbo.[Clientes] this gives Clientes, the bare form compared with a column's base table and
// used to ask for the primary key.
QString lastPart(const QString &table)
{
    const QStringList parts = table.split(u'.');
    return unbracket(parts.last());
}

} // namespace

// ---- TCustomADODataSetMV_SQL ----

TCustomADODataSetMV_SQL::TCustomADODataSetMV_SQL(QObject *AOwner)
    : TDataSet(AOwner), FManagerSQL(new TManagerSQL)
{
    InstallDataLayerErrors();
    CursorType = ctDynamic;
    CursorLocation = clUseServer;
    // Selects table mode: InternalOpen builds the command from the table, its index and
    // conditions. When false, FCommandText is run as the query.
    FCodeBaseCompatible = true;
    FIsMaster = true;
}

TCustomADODataSetMV_SQL::~TCustomADODataSetMV_SQL()
{
    // Detaching comes first, so that the connection does not keep a dataset that is being
    // destroyed.
    if (FAttachedTo)
        FAttachedTo->DetachDataset(this);
    delete FManagerSQL;
}

// Only resolves the connection; it neither attaches the dataset nor opens anything. Code that is
// about to run SQL through an open connection uses RequireConnection.
TCB4DatabaseMV_SQL *TCustomADODataSetMV_SQL::Database() const
{
    return TCB4DatabaseMV_SQL::ResolveConnection(FConnection.data(), FDatabaseName);
}

// Leaves the old connection at once, but joins the new one only when RequireConnection next runs.
void TCustomADODataSetMV_SQL::SetDatabase(TCB4DatabaseMV_SQL *Value)
{
    if (FAttachedTo && FAttachedTo != Value)
        FAttachedTo->DetachDataset(this);
    FAttachedTo = nullptr;
    FConnection = Value;
}

// The connection is resolved on each call, because a change of FConnection or FDatabaseName can
// lead to another one; the attachment then moves with it. The dialect is handed over last, so
// conditions built afterwards suit the connection in use.
TCB4DatabaseMV_SQL *TCustomADODataSetMV_SQL::RequireConnection()
{
    TCB4DatabaseMV_SQL *c = TCB4DatabaseMV_SQL::ResolveConnection(FConnection.data(), FDatabaseName);
    if (FAttachedTo.data() != c) {
        if (FAttachedTo)
            FAttachedTo->DetachDataset(this);
        c->AttachDataset(this);
        FAttachedTo = c;
    }
    if (!c->Connected())
        c->Open();
    FManagerSQL->SetDialect(c->Dialect());
    return c;
}

// The index, its fields and the table filter refer to columns of the previous table, so they are
// dropped with it.
void TCustomADODataSetMV_SQL::SetTableName(const QString &Value)
{
    FTableName = Value;
    FFilteredTable = false;
    FFilterTable.clear();
    FIndexName.clear();
    FCampos.clear();
}

QString TCustomADODataSetMV_SQL::KeyFieldName() const { return QStringLiteral("ID_") + FTableName.trimmed(); }

void TCustomADODataSetMV_SQL::SetPreparedMv(bool Value)
{
    FPreparedMv = Value;
    if (!Value)
        FManagerSQL->FPrepared = false;
}

// ---- activation and opening ----

void TCustomADODataSetMV_SQL::SetActive(bool Value)
{
    if (Value == Active()) {
        TDataSet::SetActive(Value);
        return;
    }
    // A cached lookup answer belongs to the rows it was read from.
    FLastLookUp.Valid = false;
    if (Value) {
        // Table mode runs its hook before the open and query mode runs its own after it. A failed
        // open ends in AfterDeactivate, just as a close does.
        if (FCodeBaseCompatible)
            BeforeActivate();
        try {
            TDataSet::SetActive(true);
        } catch (...) {
            AfterDeactivate();
            throw;
        }
        if (!FCodeBaseCompatible)
            AfterActivate();
    } else {
        TDataSet::SetActive(false);
        lstKeyField.clear();
        LastKeyField.clear();
        AfterDeactivate();
    }
}

RecordsetPtr TCustomADODataSetMV_SQL::InternalOpen()
{
    TCB4DatabaseMV_SQL *c = RequireConnection();
    if (CursorType == ctOpenForwardOnly || CursorType == ctDynamic)
        FCantNext = 1;
    RecordsetPtr rs;
    if (FCodeBaseCompatible) {
        QString command = BuildTableCommand();
        QList<DbValue> params;
        if (FPreparedMv) {
            // Placeholders of the condition builder become positional parameters.
            static const QRegularExpression placeholder(QStringLiteral(":Param_(\\d+)"));
            // Values are gathered in the order the placeholders appear, before the text is
            // replaced. With ":Param_1 ... :Param_0 ... :Param_1" the list holds values 1, 0 and
            // 1, one for each "?". A number past the end of FListaCampos sends null, so marks and
            // values still agree in count.
            QRegularExpressionMatchIterator it = placeholder.globalMatch(command);
            while (it.hasNext()) {
                const int n = it.next().captured(1).toInt();
                params << (n < FManagerSQL->FListaCampos->Count() ? FManagerSQL->FListaCampos->GetCampo(n)->Valor
                                                                  : DbValue::null());
            }
            command.replace(placeholder, QStringLiteral("?"));
        } else if (CursorType == ctStatic && CursorLocation == clUseClient) {
            command = SqlDialect::withDateFormatPrefix(command);
        }
        if (!FReabriendo)
            CommandType = cmdText;
        FCommandText = command;
        rs = c->OpenQuery(command, params);
        // The locate condition serves a single open. The flag remembers that these rows came from
        // it, so that InternalFirst knows it has to open the table again without it.
        FOpenWithLocate = !FWhereLocate.trimmed().isEmpty();
        FWhereLocate.clear();
    } else {
        if (!FIndexName.isEmpty() && UseIndexName)
            FCommandText = ApplyOrderBy(FCampos, FCommandText);
        // Last point at which FCommandText can change, after any ORDER BY has been applied.
        // TADODataSetMV_SQL uses it to add the date format prefix.
        BeforeOpenCursor();
        rs = c->OpenQuery(FCommandText, Parameters);
    }
    // The rows have just been read in the order of the command, so a search by halving can use
    // them until a post changes that order.
    FRefreshBinaryLocate = false;
    return rs;
}

void TCustomADODataSetMV_SQL::InternalClose()
{
    lstKeyField.clear();
    LastKeyField.clear();
}

// Closes without the steps of SetActive, for a re-query with another condition through
// ReopenQuietly. AfterCloseTable is called directly because DoAfterClose is not reached on this
// path, and tables with details must still close them.
void TCustomADODataSetMV_SQL::CloseQuietly()
{
    if (!Active())
        return;
    SetState(dsInactive);
    InternalClose();
    FRecordset.reset();
    FBuffer.clear();
    FModifiedColumns.clear();
    FCalcValues.clear();
    FBof = FEof = true;
    AfterCloseTable();
}

// Second half of the pair with CloseQuietly; it does nothing on an open dataset. A failure leaves
// the dataset inactive and without a recordset, and the error goes on to the caller.
void TCustomADODataSetMV_SQL::ReopenQuietly()
{
    if (Active())
        return;
    // The field objects stay: callers hold them across the re-query.
    const bool hadFields = !Fields().isEmpty();
    const bool savedDefault = FDefaultFields;
    // Switched off so that OpenCursor does not create default fields on top of the existing ones;
    // both the normal and the failing path restore it.
    if (hadFields)
        FDefaultFields = false;
    try {
        FState = dsOpening;
        OpenCursor();
    } catch (...) {
        FState = dsInactive;
        FRecordset.reset();
        if (hadFields)
            FDefaultFields = savedDefault;
        throw;
    }
    if (hadFields)
        FDefaultFields = savedDefault;
    // Put back to inactive by hand, so that SetState sees the step from inactive to browse and not
    // one from opening.
    FState = dsInactive;
    SetState(dsBrowse);
    CalculateFields();
    DoAfterOpen();
    if (!IsEmpty())
        DoAfterScroll();
}

// After an open with a locate condition, the first row read is not the table's first row. The
// table is therefore opened again, and since InternalOpen has already cleared the condition, all
// rows of the current range come back. The flag is cleared beforehand so this happens once per
// locate, and only in browse state, so that no pending edit is lost.
void TCustomADODataSetMV_SQL::InternalFirst()
{
    if (FCodeBaseCompatible && (CursorType == ctOpenForwardOnly || CursorType == ctDynamic) && FOpenWithLocate
        && State() == dsBrowse) {
        FOpenWithLocate = false;
        CloseQuietly();
        ReopenQuietly();
    }
    TDataSet::InternalFirst();
}

// In table mode with a forward-only or dynamic cursor each call costs a query, and with a local
// filter a read of the rows themselves, so callers should not put it in a loop condition. Other
// cursors and query mode use the base count.
int TCustomADODataSetMV_SQL::RecordCount() const
{
    // A local filter keeps rows out on this side only: the server cannot count it.
    if (FCodeBaseCompatible && Active() && (CursorType == ctOpenForwardOnly || CursorType == ctDynamic)
        && !RecordFiltered()) {
        // Run on every call: another connection's rows count as soon as they are there.
        const QString sql = QStringLiteral("Select count(*) from ") + FTableName + u' ' + BuildWhereClause();
        RecordsetPtr rs = Database()->OpenQuery(sql);
        return rs->isEmpty() || rs->value(0).isNull() ? 0 : rs->value(0).toInt32();
    }
    // A local filter is counted here over all the server's rows, on every
    // call too, whether or not a locate re-opened the table on its key.
    if (FCodeBaseCompatible && Active() && (CursorType == ctOpenForwardOnly || CursorType == ctDynamic))
        return CountPassing(*Database()->OpenQuery(QStringLiteral("SELECT * FROM ") + FTableName + BuildWhereClause()));
    return TDataSet::RecordCount();
}

// ---- reading ----

DbValue TCustomADODataSetMV_SQL::GetFieldData(const TField *Field) const
{
    DbValue v = TDataSet::GetFieldData(Field);
    if (v.isEmptyOrNull())
        return v;
    // The stored null date is hidden from callers, so they see null whether the column holds NULL
    // or 01/01/1800.
    if (isDateField(Field) && v.kind() == DbValue::Kind::DateTime && v.toMSecs() == nullDateMSecs())
        return DbValue::null();
    if (isTrimmedString(Field) && v.kind() == DbValue::Kind::String) {
        const QString s = v.toString();
        qsizetype n = s.size();
        // Only trailing spaces go: " AB  " becomes " AB". A value made of spaces alone becomes an
        // empty string, not null.
        while (n > 0 && s.at(n - 1) == u' ')
            --n;
        if (n != s.size())
            return DbValue(s.left(n));
    }
    return v;
}

// Remembers the last answer only, which helps when the same key is asked for many times in a row.
// An empty key list, or one null or empty key value, gives null without a search.
DbValue TCustomADODataSetMV_SQL::Lookup(const QString &KeyFields, const QList<DbValue> &KeyValues,
                                        const QString &ResultFields)
{
    if (KeyValues.isEmpty() || std::any_of(KeyValues.begin(), KeyValues.end(), [](const DbValue &v) { return v.isEmptyOrNull(); }))
        return DbValue::null();
    if (FLastLookUp.Valid && FLastLookUp.KeyFields == KeyFields && FLastLookUp.ResultFields == ResultFields
        && FLastLookUp.KeyValues.size() == KeyValues.size()) {
        bool same = true;
        for (qsizetype i = 0; i < KeyValues.size() && same; ++i) {
            try {
                // The kinds must match before the values are compared, so the number 1 and the
                // text "1" count as different keys. Values that cannot be compared are a miss, not
                // an error.
                same = FLastLookUp.KeyValues[i].kind() == KeyValues[i].kind() && FLastLookUp.KeyValues[i].equals(KeyValues[i]);
            } catch (const DbConvertError &) {
                same = false;
            }
        }
        if (same)
            return FLastLookUp.Result;
    }
    const DbValue r = TDataSet::Lookup(KeyFields, KeyValues, ResultFields);
    // A null result is remembered too. Opening, closing, refreshing, posting and deleting all make
    // the entry invalid.
    FLastLookUp = {KeyFields, KeyValues, ResultFields, r, true};
    return r;
}

// ---- posting and write-back ----

void TCustomADODataSetMV_SQL::InternalPost()
{
    // Kept so that a failed post, which moved no row, does not force the next search to read the
    // rows again.
    const bool saved = FRefreshBinaryLocate;
    // A new row, or a row whose index fields change, is out of the index's
    // order among the rows read: the next search by halving reads them again.
    bool reorders = State() == dsInsert;
    for (const TField *f : Fields()) {
        if (reorders || !FCodeBaseCompatible)
            break;
        // FieldNo counts from 1 and the buffer columns from 0, so field 3 is column 2. Only a
        // changed data field that is part of the index can move the row.
        reorders = f->FieldKind() == fkData && FModifiedColumns.contains(f->FieldNo() - 1)
                   && std::any_of(FCampos.begin(), FCampos.end(), [&](const QString &name) {
                          return name.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
                      });
    }
    if (reorders)
        FRefreshBinaryLocate = true;
    try {
        const bool inserting = State() == dsInsert;
        for (TField *f : Fields()) {
            const int col = f->FieldNo() - 1;
            if (f->FieldKind() != fkData || col < 0 || col >= FBuffer.size() || !FBuffer[col].isEmptyOrNull())
                continue;
            // Only what this post writes gets the stored defaults; a null
            // nobody touched in an edit stays as the database has it.
            if (!inserting && !FModifiedColumns.contains(col))
                continue;
            // A null date becomes 01/01/1800 and a null boolean becomes false; nulls of other
            // types are written as they are.
            if (isDateField(f))
                FBuffer[col] = DbValue::fromMSecs(nullDateMSecs());
            else if (f->DataType() == ftBoolean)
                FBuffer[col] = DbValue(false);
            else
                continue;
            // An UPDATE names only the columns marked as changed, so a filled default has to be
            // marked to reach the table.
            if (!FModifiedColumns.contains(col))
                FModifiedColumns.append(col);
        }
        TDataSet::InternalPost();
    } catch (...) {
        FRefreshBinaryLocate = saved;
        throw;
    }
    FLastLookUp.Valid = false;
    // The saved row's values may have moved it in the key list.
    lstKeyField.clear();
    LastKeyField.clear();
}

// Tries UpdateTableName, then the part of FTableName before the first semicolon, then the first
// name that follows FROM in the command. "select * from [dbo].[Clientes] c" gives dbo.Clientes. In
// "from (select a from T)" the parenthesis does not match, so the inner T is found. An empty
// result means no table, and callers refuse to write.
QString TCustomADODataSetMV_SQL::WriteTableName() const
{
    if (!UpdateTableName.trimmed().isEmpty())
        return UpdateTableName.trimmed();
    if (!FTableName.trimmed().isEmpty())
        return FTableName.section(u';', 0, 0).trimmed();
    static const QRegularExpression from(
        QStringLiteral("\\bfrom\\s+((?:\\[[^\\]]+\\]|[A-Za-z_#][\\w#]*)(?:\\.(?:\\[[^\\]]+\\]|[A-Za-z_#][\\w#]*))*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(FCommandText);
    if (!m.hasMatch())
        return QString();
    QStringList parts;
    for (const QString &p : m.captured(1).split(u'.'))
        parts << unbracket(p);
    return parts.join(u'.');
}

// Without a declared primary key the convention ID_ plus the bare table name is used, so
// dbo.Clientes gives ID_Clientes. The list is never empty, which guarantees that every UPDATE and
// DELETE has a WHERE.
QStringList TCustomADODataSetMV_SQL::WriteKeyColumns(const QString &Table) const
{
    QStringList keys;
    TCB4DatabaseMV_SQL *c = Database();
    if (c && c->Backend())
        keys = DbCall([&] { return c->Backend()->primaryKey(lastPart(Table)); });
    if (keys.isEmpty())
        keys << QStringLiteral("ID_") + lastPart(Table);
    return keys;
}

// Raised as a database error, so a lost row reaches the caller by the same route as an error from
// the server.
void TCustomADODataSetMV_SQL::RaiseRowChanged(const QString &Table) const
{
    TCB4DatabaseMV_SQL *c = Database();
    const DbProvider provider = c && c->Backend() ? c->Backend()->provider() : DbProvider::Client;
    RaiseDbError(DbError(provider, QStringLiteral("HY000"), 0,
                         QStringLiteral("Row cannot be located for updating. Some values may have been changed since "
                                        "it was last read."),
                         QStringLiteral("update ") + Table));
}

qint64 TCustomADODataSetMV_SQL::ExecuteWrite(const QString &Sql, const QList<DbValue> &Params, const QString &Table)
{
    TCB4DatabaseMV_SQL *c = RequireConnection();
    // Outside the caller's transaction a write gets one of its own, so one
    // that changed several rows is undone rather than kept.
    DbBackend *b = c->Backend();
    const bool own = !c->InTransaction();
    if (own)
        DbCall([&] { b->beginTransaction(DbBackend::TransactionMode::Immediate); });
    qint64 n = 0;
    try {
        n = c->Execute(Sql, Params);
        // Marked before the row count is checked: inside the caller's transaction even a refused
        // write has changed rows, and RefreshRollback must know about them when the caller undoes
        // it.
        if (n > 0 && !own)
            FWroteInTransaction = true;
        // A write that changed no row (or several) is never a success.
        if (n != 1)
            RaiseRowChanged(Table);
        // Reached only with exactly one row changed. With 0 or 2 the error above skips the commit
        // and the handler rolls back; in the caller's transaction the rollback is left to the
        // caller.
        if (own)
            DbCall([&] { b->commit(); });
    } catch (...) {
        // The failure may already have ended the transaction, so it is rolled back only if it is
        // still open.
        if (own && b->inTransaction()) {
            try {
                b->rollback();
            } catch (const std::exception &) {
                // the first error is the one to report
            }
        }
        throw;
    }
    return n;
}

// An update succeeds only if the row still holds the values that were read. Changing NOMBRE from A
// to B on key 7 sends SET NOMBRE = B WHERE the key = 7 AND NOMBRE = A. If another user changed
// NOMBRE meanwhile, no row matches and ExecuteWrite raises an error. Changes by others to columns
// not edited here do not get in the way.
void TCustomADODataSetMV_SQL::ApplyRow(bool Inserted, const QList<int> &ChangedColumns)
{
    const QString table = WriteTableName();
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("No se puede determinar la tabla a actualizar de la consulta"));
    const QString bare = lastPart(table);
    const QList<ColumnDef> &columns = FRecordset->columns();
    auto belongs = [&](int c) {
        const ColumnDef &d = columns[c];
        if (d.type == DbType::Detail || !d.isWritable())
            return false;
        // Leaves out columns that a join brought from other tables. A column with no known base
        // table is taken as belonging to the one being written.
        return d.baseTable.isEmpty() || d.baseTable.compare(bare, Qt::CaseInsensitive) == 0
               || d.baseTable.compare(table, Qt::CaseInsensitive) == 0;
    };
    auto columnName = [&](int c) {
        // A column selected under an alias is written under its real name.
        return SqlDialect::quoteIdentifier(columns[c].baseColumn.isEmpty() ? columns[c].name : columns[c].baseColumn);
    };
    const Row *row = FRecordset->currentRow();
    if (!row)
        throw EDatabaseError(QStringLiteral("No hay fila actual para grabar"));

    if (Inserted) {
        QStringList names, marks;
        QList<DbValue> values;
        for (int c = 0; c < columns.size(); ++c) {
            // An unassigned value is left out, so the database applies its own default; an
            // explicit null is sent as null.
            if (!belongs(c) || row->values[c].isEmpty())
                continue;
            names << columnName(c);
            marks << QStringLiteral("?");
            values << row->values[c];
        }
        if (names.isEmpty())
            throw EDatabaseError(QStringLiteral("La fila nueva de %1 no tiene valores").arg(table));
        ExecuteWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(quoteTable(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values, table);
        return;
    }

    QList<int> changed;
    for (int c : ChangedColumns)
        if (belongs(c))
            changed << c;
    // When nothing that belongs to this table changed, the post succeeds without any statement.
    if (changed.isEmpty())
        return;
    const QStringList keys = WriteKeyColumns(table);
    QStringList sets, where;
    // Two lists, because the marks of SET come before those of WHERE in the text; they are joined
    // in that order at the end.
    QList<DbValue> params, whereParams;
    for (int c : changed) {
        sets << columnName(c) + QStringLiteral(" = ?");
        params << row->values[c];
    }
    QList<int> keyColumns;
    for (const QString &k : keys) {
        const int c = FRecordset->fieldIndex(k);
        // The value as read, not the edited one: if the key itself was changed, the row in the
        // table still has the old key.
        const DbValue original = c >= 0 ? FRecordset->originalValue(c) : DbValue();
        // Without its key the row cannot be told apart: refuse rather than
        // update whatever rows happen to match.
        if (c < 0 || original.isEmptyOrNull())
            throw EDatabaseError(
                QStringLiteral("La fila de %1 no se puede modificar: falta el valor de la clave %2").arg(table, k));
        where << columnName(c) + QStringLiteral(" = ?");
        whereParams << original;
        keyColumns << c;
    }
    for (int c : changed) {
        if (keyColumns.contains(c))
            continue;
        const DbValue original = FRecordset->originalValue(c);
        // In SQL a comparison "= NULL" is never true, so a column that was null needs its own test
        // or the row would not be found.
        if (original.isEmptyOrNull()) {
            where << columnName(c) + QStringLiteral(" IS NULL");
        } else {
            where << columnName(c) + QStringLiteral(" = ?");
            whereParams << original;
        }
    }
    ExecuteWrite(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                     .arg(quoteTable(table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
                 params + whereParams, table);
}

// Looks for the row by its key alone, unlike an update, so a row that others have edited is still
// deleted. One that is already gone matches nothing and raises an error in ExecuteWrite.
void TCustomADODataSetMV_SQL::ApplyDelete()
{
    FLastLookUp.Valid = false;
    lstKeyField.clear();
    LastKeyField.clear();
    const QString table = WriteTableName();
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("No se puede determinar la tabla a actualizar de la consulta"));
    const QList<ColumnDef> &columns = FRecordset->columns();
    QStringList where;
    QList<DbValue> params;
    for (const QString &k : WriteKeyColumns(table)) {
        const int c = FRecordset->fieldIndex(k);
        const DbValue original = c >= 0 ? FRecordset->originalValue(c) : DbValue();
        if (c < 0 || original.isEmptyOrNull())
            throw EDatabaseError(
                QStringLiteral("La fila de %1 no se puede borrar: falta el valor de la clave %2").arg(table, k));
        where << SqlDialect::quoteIdentifier(columns[c].baseColumn.isEmpty() ? columns[c].name : columns[c].baseColumn)
                     + QStringLiteral(" = ?");
        params << original;
    }
    ExecuteWrite(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteTable(table), where.join(QStringLiteral(" AND "))),
                 params, table);
}

// ---- refreshing ----

void TCustomADODataSetMV_SQL::RefreshRollback()
{
    // The mark is cleared before refreshing, so it does not survive a Refresh that fails.
    const bool wrote = FWroteInTransaction;
    FWroteInTransaction = false;
    if (wrote && Active() && State() == dsBrowse)
        Refresh();
}

// Runs the query again while keeping the field objects and the place. Static and keyset cursors
// look for the same key; the others, or a row whose key could not be captured, go back to the same
// record number.
void TCustomADODataSetMV_SQL::InternalRefresh()
{
    QString keyFields;
    QList<DbValue> keyValues;
    // Key and record number must be read before SetRecordset replaces the rows they describe.
    const bool captured = (CursorType == ctStatic || CursorType == ctKeyset) && CaptureCurrentKey(&keyFields, &keyValues);
    const int recNo = RecNo();
    const bool hadFields = !Fields().isEmpty();
    const bool savedDefault = FDefaultFields;
    RecordsetPtr rs = InternalOpen();
    if (hadFields)
        FDefaultFields = false;
    try {
        BindFields(rs);
    } catch (...) {
        FDefaultFields = savedDefault;
        throw;
    }
    if (hadFields)
        FDefaultFields = savedDefault;
    SetRecordset(rs);
    FLastLookUp.Valid = false;
    lstKeyField.clear();
    LastKeyField.clear();
    if (captured && FCodeBaseCompatible) {
        // The result is not checked: a row that has disappeared is no error in a refresh.
        Locate(keyFields, keyFields, keyValues, 0);
    } else if (captured) {
        TDataSet::Locate(keyFields, keyValues, 0);
    } else if (recNo > 1) {
        // The new recordset stands on its first row, so record 5 is 4 moves ahead. If fewer rows
        // came back, the last one is used.
        FRecordset->move(recNo - 1);
        if (FRecordset->eof())
            FRecordset->moveLast();
        FBof = false;
    }
}

void TCustomADODataSetMV_SQL::RefreshData()
{
    CheckActive();
    InternalRefresh();
    Resync();
}

void TCustomADODataSetMV_SQL::LockAddFile() { RequireConnection()->LockAddTable(FTableName); }

// ---- TADODataSetMV_SQL ----

TADODataSetMV_SQL::TADODataSetMV_SQL(QObject *AOwner) : TCustomADODataSetMV_SQL(AOwner)
{
    // Turns the base class defaults around: query mode over a static client cursor. Refreshes then
    // return to the row by key, and RecordCount uses the base count instead of a query.
    FCodeBaseCompatible = false;
    CursorType = ctStatic;
    CursorLocation = clUseClient;
}

void TADODataSetMV_SQL::BeforeOpenCursor()
{
    // Added once: a command that already starts with it is left as it is.
    if (CursorLocation == clUseClient)
        FCommandText = SqlDialect::withDateFormatPrefix(FCommandText);
}
