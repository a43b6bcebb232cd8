/*
 * Holds rows in memory behind a dataset interface, where a master's row can carry its detail rows
 * in nested datasets. A recordset is built from column definitions or from a data packet, and
 * opening the dataset binds its fields to the columns. While it opens, the nested details are
 * detached and attached again, and an empty master gets a temporary row so that this happens on a
 * row. Later inserts, posts and deletes in a detail also put its master into edit. DatasetEventSMV
 * is the mask that decides which events and permission checks run; methods that move or post
 * internally narrow it and must restore it, also when an exception passes through.
 */
#include "UControlesCliente.h"

#include "uDbErrors.h"
#include "uFieldsMV.h"

#include "foundation/Exceptions.h"
#include "platform/xml/DataPacket.h"

#include <QDate>

using namespace platform::db;

namespace {

// A word column is kept in a 32-bit one; its field keeps the word's range.
const QString kWordColumn = QStringLiteral("unsigned smallint");

// The column type a definition is created with; false for types without one.
bool clientColumnType(TFieldType t, DbType *out)
{
    // The switch loses detail that BindFields has to rebuild: several field types share one column
    // type, so a definition may come back as another type. ftGraphic, for example, goes in as
    // Bytes and returns as ftBlob or ftVarBytes, depending on its size.
    switch (t) {
    case ftUnknown: *out = DbType::Unknown; return true;
    case ftString:
    case ftWideString: *out = DbType::String; return true; // 8-bit texts, as the recordset keeps them
    case ftSmallint: *out = DbType::Int16; return true;
    case ftInteger:
    case ftAutoInc:
    case ftWord: *out = DbType::Int32; return true;
    case ftBoolean: *out = DbType::Bool; return true;
    case ftFloat: *out = DbType::Double; return true;
    case ftCurrency:
    case ftBCD: *out = DbType::Currency; return true;
    case ftDate: *out = DbType::Date; return true;
    case ftTime: *out = DbType::Time; return true;
    case ftDateTime: *out = DbType::DateTime; return true;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: *out = DbType::Bytes; return true;
    case ftMemo: *out = DbType::Memo; return true;
    case ftFixedChar: *out = DbType::FixedChar; return true;
    case ftLargeint: *out = DbType::Int64; return true;
    case ftGuid: *out = DbType::Guid; return true;
    case ftFMTBcd: *out = DbType::Decimal; return true;
    // Interface and dispatch columns hold COM objects: there are none here.
    case ftVariant: *out = DbType::Variant; return true;
    default: return false;
    }
}

// Decides whether default fields can stay when the dataset opens again. Calculated and lookup
// fields are left out, since they have no column; the rest must match the definitions in number,
// order, name (ignoring case) and type.
bool sameLayout(const QList<TField *> &fields, const QList<TFieldDef> &defs)
{
    QList<const TField *> data;
    for (TField *f : fields)
        if (f->FieldKind() == fkData)
            data << f;
    if (data.size() != defs.size())
        return false;
    for (qsizetype i = 0; i < defs.size(); ++i)
        if (data[i]->FieldName().compare(defs[i].Name, Qt::CaseInsensitive) != 0 || data[i]->DataType() != defs[i].DataType)
            return false;
    return true;
}

} // namespace

// ---- TBookmarkMV ----

void TBookmarkMV::Prepare(TCustomClientDatasetMV *dset)
{
    QStringList names;
    FFieldValues.clear();
    for (TField *f : dset->Fields()) {
        const TFieldType t = f->DataType();
        // The range test relies on the declaration order of TFieldType between ftString and
        // ftDateTime; the types outside that run are named one by one.
        const bool eligible = (t >= ftString && t <= ftDateTime) || t == ftAutoInc || t == ftFixedChar || t == ftWideString
                              || t == ftLargeint || t == ftGuid;
        // Null fields are left out because Locate refuses a key list with a null in it. A row with
        // ID 7, a null NAME and CITY "X" is saved as "ID;CITY" with the values 7 and "X".
        if (f->FieldKind() != fkData || !eligible || f->IsNull())
            continue;
        names << f->FieldName();
        FFieldValues << f->Value();
    }
    // Names and values must keep the same order and count, as Locate pairs them by position. A row
    // without usable values leaves both empty, and going back to it then reports not found.
    FFieldNames = names.join(u';');
    FFieldCount = int(names.size());
}

// ---- TCustomClientDatasetMV ----

TCustomClientDatasetMV::TCustomClientDatasetMV(QObject *AOwner) : TDataSet(AOwner)
{
    InstallDataLayerErrors();
    FilterOptions = platform::db::foCaseInsensitive;
}

TCustomClientDatasetMV::~TCustomClientDatasetMV() = default;

// Builds one column for each definition, or for definitions taken from the fields when there are
// none, and opens the dataset on a new recordset. A definition without a column type stops the
// work before the previous recordset is replaced.
void TCustomClientDatasetMV::CreateDataSet()
{
    CheckInactive();
    if (FieldDefs.isEmpty())
        InitFieldDefsFromFields();
    QList<ColumnDef> columns;
    for (const TFieldDef &d : FieldDefs) {
        DbType type;
        if (!clientColumnType(d.DataType, &type))
            throw EDatabaseError(QStringLiteral("No matching ADO data type for %1").arg(fieldTypeName(d.DataType)));
        ColumnDef c;
        c.name = d.Name;
        c.type = type;
        c.size = d.Size;
        // A blob or memo without a stated size gets the largest 32-bit length as its limit.
        if ((d.DataType == ftBlob || d.DataType == ftMemo) && d.Size == 0)
            c.size = 2147483647;
        c.precision = d.Precision;
        // For these two types the definition's Size is the number of decimals: Precision 18 with
        // Size 2 gives a column of scale 2.
        if (d.DataType == ftFMTBcd || d.DataType == ftBCD)
            c.scale = d.Size;
        c.attributes = caUpdatable | (d.Required ? 0 : (caIsNullable | caMayBeNull));
        // Both ftWord and ftInteger are stored as Int32; this declared type is the mark by which
        // BindFields tells them apart.
        if (d.DataType == ftWord)
            c.declaredType = kWordColumn;
        columns << c;
    }
    FModifiedColumns.clear();
    // Must be set before Open, because InternalOpen hands out this recordset and throws when there
    // is none.
    FGiven = platform::db::Recordset::create(columns);
    try {
        Open();
    } catch (...) {
        // A failed opening leaves no recordset behind, so a later Open does not pick up the one
        // that could not be bound.
        FGiven.reset();
        throw;
    }
}

RecordsetPtr TCustomClientDatasetMV::InternalOpen()
{
    if (!FGiven)
        throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    return FGiven;
}

// Turns the recordset's columns into definitions, then reconciles the fields with them: persistent
// fields are adapted and checked, default fields are kept or rebuilt. Last, each field gets the
// number of its column.
void TCustomClientDatasetMV::BindFields(const RecordsetPtr &Rs)
{
    // Definitions from the columns, names made unique.
    QList<TFieldDef> defs;
    // Maps a definition to its column, as the two indexes drift apart when a column of unknown
    // type is skipped. With columns A, X (unknown) and B, B is definition 1 at position 2 and gets
    // field number 3.
    QList<int> positions;
    QSet<QString> used;
    for (int i = 0; i < Rs->columnCount(); ++i) {
        const ColumnDef &c = Rs->columns()[i];
        TFieldDef d = fieldDefOf(c);
        if (d.DataType == ftUnknown)
            continue;
        // Binary columns of 1 to 7999 bytes become ftVarBytes; those with no size, or with 8000
        // and more, become blobs.
        if (c.type == DbType::Bytes)
            d.DataType = c.size > 0 && c.size < 8000 ? ftVarBytes : ftBlob;
        QString name = c.name;
        if (name.isEmpty() || used.contains(name.toUpper())) {
            // Tries suffixes until the name is free, ignoring case. A second NAME becomes NAME_1
            // and a third NAME_2; columns without a name become COLUMN1, COLUMN2 and so on.
            for (int n = 1;; ++n) {
                name = c.name.isEmpty() ? QStringLiteral("COLUMN%1").arg(n) : QStringLiteral("%1_%2").arg(c.name).arg(n);
                if (!used.contains(name.toUpper()))
                    break;
            }
        }
        used.insert(name.toUpper());
        d.Name = name;
        if (d.DataType == ftGuid)
            d.Size = 38;
        // A currency column whose scale the provider gives as negative has four decimals.
        if (d.DataType == ftBCD && c.scale < 0)
            d.Size = 4;
        if (d.DataType == ftInteger && c.autoIncrement)
            d.DataType = ftAutoInc;
        if (d.DataType == ftInteger && c.declaredType == kWordColumn)
            d.DataType = ftWord;
        d.Hidden = c.attributes & 0x100;
        defs << d;
        positions << i;
    }
    FieldDefs = defs;
    // Runs before the test below because it can remove fields: if none is left, default fields are
    // created as for a dataset that had none.
    if (!FDefaultFields && !Fields().isEmpty())
        PrepareFields(Rs);
    // Default fields are rebuilt only when the layout has changed, which keeps pointers to them
    // valid otherwise. Persistent fields are not cleared here.
    const bool keep = FDefaultFields && sameLayout(Fields(), defs);
    if (Fields().isEmpty() || (FDefaultFields && !keep)) {
        ClearFields();
        for (const TFieldDef &d : defs)
            AppendField(CreateField(d));
        FDefaultFields = true;
    }
    for (TField *f : Fields()) {
        // Number 0 means that the field has no column. Data fields get the column's position plus
        // one, and ModifiedFields subtracts that one again.
        if (f->FieldKind() != fkData) {
            SetFieldNo(f, 0);
            continue;
        }
        qsizetype k = -1;
        for (qsizetype i = 0; i < defs.size() && k < 0; ++i)
            if (defs[i].Name.compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                k = i;
        if (k < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        // Default fields were made from these definitions or have just been compared with them, so
        // only persistent ones need the check. Persistent ftFMTBcd fields are exempt and accept
        // the column as it is.
        if (!FDefaultFields && f->DataType() != ftFMTBcd)
            CheckFieldCompatibility(f, defs[k]);
        SetFieldNo(f, positions[k] + 1);
    }
}

// Decimal and date-time columns get this module's own field classes. Other types return early with
// what TDataSet gives them, so the properties set at the end concern those two classes.
std::unique_ptr<TField> TCustomClientDatasetMV::CreateField(const TFieldDef &Def)
{
    std::unique_ptr<TField> f;
    if (Def.DataType == ftFMTBcd)
        f = std::make_unique<TDecimalFieldMV>(this, Def.Name, Def.Size);
    else if (Def.DataType == ftDateTime)
        f = std::make_unique<TDateTimeFieldMv>(this, Def.Name);
    else
        return TDataSet::CreateField(Def);
    f->Precision = Def.Precision;
    f->Required = Def.Required;
    f->ReadOnly = Def.ReadOnly;
    f->Visible = !Def.Hidden;
    return f;
}

void TCustomClientDatasetMV::SetActive(bool Value)
{
    // Closing, or opening what is already open, needs none of the detail handling and goes
    // straight to the base class.
    if (!Value || Active()) {
        TDataSet::SetActive(Value);
        return;
    }
    BeforeActivate();
    // While this is set, DoAfterOpen returns at once. The event must not reach handlers before the
    // details are attached again; TClientDatasetMV::SetActive raises it once the flag is down.
    FopenInProgres = true;
    try {
        TDataSet::SetActive(true);
        AfterActivate();
    } catch (...) {
        FopenInProgres = false;
        throw;
    }
    FopenInProgres = false;
}

void TCustomClientDatasetMV::BeforeActivate()
{
    FListDetailsInactive.clear();
    ClearDatasetFieldInDetails();
}

void TCustomClientDatasetMV::AfterActivate()
{
    RestoreDatasetFieldInDetails();
    DoAfterOpen();
}

void TCustomClientDatasetMV::DoAfterOpen()
{
    if (FopenInProgres)
        return;
    TDataSet::DoAfterOpen();
}

void TCustomClientDatasetMV::InternalLast() { TDataSet::InternalLast(); }

int TCustomClientDatasetMV::RecordCount() const
{
    // While the master's row is still being inserted it has no detail rows of its own yet, so the
    // count is 0 whatever the recordset holds. Locate applies the same rule.
    if (IsDetail() && MasterDataSet() && MasterDataSet()->State() == dsInsert)
        return 0;
    return TDataSet::RecordCount();
}

// An empty key list or an empty or null key value counts as not found, without a search. An
// exception during the search also ends as false, so callers need no handler but cannot tell the
// two cases apart.
bool TCustomClientDatasetMV::Locate(const QString &KeyFields, const QList<DbValue> &KeyValues, TLocateOptions Options)
{
    if (IsDetail() && MasterDataSet() && MasterDataSet()->State() == dsInsert)
        return false;
    if (KeyValues.isEmpty()
        || std::any_of(KeyValues.begin(), KeyValues.end(), [](const DbValue &v) { return v.isEmptyOrNull(); }))
        return false;
    try {
        return TDataSet::Locate(KeyFields, KeyValues, Options);
    } catch (const std::exception &) {
        return false;
    }
}

// Follows Locate's rules for keys and exceptions, with an empty value in place of false.
DbValue TCustomClientDatasetMV::Lookup(const QString &KeyFields, const QList<DbValue> &KeyValues,
                                       const QString &ResultFields)
{
    if (KeyValues.isEmpty()
        || std::any_of(KeyValues.begin(), KeyValues.end(), [](const DbValue &v) { return v.isEmptyOrNull(); }))
        return DbValue();
    try {
        return TDataSet::Lookup(KeyFields, KeyValues, ResultFields);
    } catch (const std::exception &) {
        return DbValue();
    }
}

void TCustomClientDatasetMV::SaveBookmarkMV()
{
    // There is one bookmark per dataset; saving again overwrites the earlier one.
    if (!BookMarkMV)
        BookMarkMV = std::make_unique<TBookmarkMV>();
    BookMarkMV->Prepare(this);
}

// Finds the row by its saved values and not by its position, so it can work after the rows were
// loaded again. A row whose saved values have changed since then no longer matches. Calling it
// before any save throws.
bool TCustomClientDatasetMV::GotoBookmarkMV()
{
    if (!BookMarkMV)
        throw EDatabaseError(QStringLiteral("No hay marca guardada"));
    return Locate(BookMarkMV->FieldNames(), BookMarkMV->FieldValues(), 0);
}

bool TCustomClientDatasetMV::RecnoMayor0() const
{
    return (State() == dsBrowse || State() == dsInsert) && RecordCount() > 0;
}

bool TCustomClientDatasetMV::Recnoigual0() const { return State() == dsInsert && RecordCount() == 0; }

bool TCustomClientDatasetMV::RecnoMenor0() const { return State() == dsBrowse && RecordCount() == 0; }

TCustomClientDatasetMV *TCustomClientDatasetMV::GetDetailDataset(int index) const
{
    // An index out of range gives null, as does a nested dataset of another class.
    return qobject_cast<TCustomClientDatasetMV *>(NestedDataSets().value(index));
}

void TCustomClientDatasetMV::ClearDatasetFieldInDetails()
{
    if (FDetailsCleared)
        return;
    // The details are collected first and detached in a second loop, so that NestedDataSets is not
    // walked while its members are being detached.
    for (TDataSet *d : NestedDataSets())
        if (auto *c = qobject_cast<TCustomClientDatasetMV *>(d))
            FListDetailsInactive << c;
    for (TCustomClientDatasetMV *d : std::as_const(FListDetailsInactive))
        if (d)
            d->SetDataSetField(nullptr);
    FDetailsCleared = true;
}

// Attaches the collected details through the field each one remembered in SetDataSetField. It does
// nothing unless ClearDatasetFieldInDetails ran before.
void TCustomClientDatasetMV::RestoreDatasetFieldInDetails()
{
    if (!FDetailsCleared)
        return;
    for (TCustomClientDatasetMV *d : std::as_const(FListDetailsInactive))
        if (d && d->FSaveDataSetField)
            d->SetDataSetField(d->FSaveDataSetField);
    FDetailsCleared = false;
    FListDetailsInactive.clear();
}

TDataSet *TCustomClientDatasetMV::MasterDataSet() const
{
    if (!IsDetail())
        return nullptr;
    return DataSetField()->DataSet();
}

bool TCustomClientDatasetMV::IsMaster() const
{
    // While the details are detached DetailCount no longer tells, so the collected list answers.
    // AfterActivate asks at just that moment.
    return FDetailsCleared ? !FListDetailsInactive.isEmpty() : DetailCount() > 0;
}

void TCustomClientDatasetMV::SetDataSetField(TDataSetField *Field)
{
    TDataSet::SetDataSetField(Field);
    if (Field) {
        // Only a real field is remembered. Detaching with null leaves the saved one in place,
        // which is what lets RestoreDatasetFieldInDetails attach the detail again.
        FSaveDataSetField = Field;
        // A detail attached while open has to take up the master's current row at once, and then
        // starts on its first record.
        if (Active()) {
            ParentScrolled();
            if (RecordCount() > 0)
                SetRecNo(1);
        }
    }
}

// The fields outlive a close, so nested details stay attached when the
// dataset opens again on rows of the same layout.
void TCustomClientDatasetMV::CloseCursor()
{
    // With the flag off, the base class treats the fields as persistent and leaves them alone. The
    // flag must come back on both paths, or the next BindFields would check these fields as
    // persistent ones.
    const bool defaults = FDefaultFields;
    FDefaultFields = false;
    try {
        TDataSet::CloseCursor();
    } catch (...) {
        FDefaultFields = defaults;
        throw;
    }
    FDefaultFields = defaults;
}

void TCustomClientDatasetMV::DataSetFieldDestroyed(TDataSetField *Field)
{
    // Forgets the field so that a later restore does not attach the detail to a destroyed object.
    if (FSaveDataSetField == Field)
        FSaveDataSetField = nullptr;
}

// Translates changed column positions into fields: column 2 belongs to the field numbered 3. A
// field is listed once, and the result follows the order of FModifiedColumns.
QList<TField *> TCustomClientDatasetMV::ModifiedFields() const
{
    QList<TField *> out;
    for (int col : FModifiedColumns)
        for (TField *f : Fields())
            if (f->FieldNo() - 1 == col && !out.contains(f))
                out << f;
    return out;
}

// ---- TClientDatasetMV ----

TClientDatasetMV::TClientDatasetMV(QObject *AOwner) : TCustomClientDatasetMV(AOwner) {}

void TClientDatasetMV::Set_IDFieldName(const QString &Value)
{
    // Names are kept trimmed and in upper case; FieldIsAncestorLinkField relies on this when it
    // compares them directly.
    const QString v = Value.trimmed().toUpper();
    if (v != FIDFieldName)
        FIDFieldName = v;
}

void TClientDatasetMV::Set_TableName(const QString &Value)
{
    const QString v = Value.trimmed().toUpper();
    if (v != FTableName)
        FTableName = v;
}

// Reports how the row stands towards the database and not the bare editing state: a row that was
// added, posted and then edited again still counts as an insert. States not listed count as
// editing.
TDataSetState TClientDatasetMV::StateMv() const
{
    switch (State()) {
    case dsInactive:
    case dsBrowse:
    case dsInsert: return State();
    case dsEdit: return RowIsOnlyNew() ? dsInsert : dsEdit;
    default: return dsEdit;
    }
}

bool TClientDatasetMV::RowIsOnlyNew() const
{
    // During dsInsert the answer is false, whatever row the recordset is on. Without a recordset
    // or a current row it is false too.
    const Row *row = FRecordset && State() != dsInsert ? FRecordset->currentRow() : nullptr;
    return row && row->status == rsNewRow;
}

// Fits persistent fields to the recordset before they are bound. Data fields without a column are
// removed, since BindFields would otherwise throw on them.
void TClientDatasetMV::PrepareFields(const RecordsetPtr &Rs)
{
    // Works on a copy of the list because RemoveField changes the original.
    const QList<TField *> fields = Fields();
    for (TField *f : fields)
        if (f->FieldKind() == fkData && Rs->fieldIndex(f->FieldName()) < 0)
            RemoveField(f);
    for (TField *f : Fields())
        if (f->FieldKind() == fkData && f->DataType() == ftDataSet && !f->OnGetText)
            f->OnGetText = [](TField *, QString &text, bool) { text = QStringLiteral("Detalle"); };
    const QList<TField *> rest = Fields();
    for (TField *f : rest) {
        if (f->FieldKind() != fkLookup)
            continue;
        // One missing key column is enough to remove a lookup field. The break matters, because
        // the field must not be used after its removal.
        for (const QString &k : f->KeyFields.split(u';', Qt::SkipEmptyParts))
            if (Rs->fieldIndex(k.trimmed()) < 0) {
                RemoveField(f);
                break;
            }
    }
    FNeedApply = false;
}

void TClientDatasetMV::SetActive(bool Value)
{
    if (Value && !Active())
        FNeedApply = false;
    TCustomClientDatasetMV::SetActive(Value);
    if (Value && Active()) {
        // Default fields are created during the opening and do not pass through PrepareFields, so
        // their nested columns get the display text here. A handler already set is kept.
        for (TField *f : Fields())
            if (f->DataType() == ftDataSet && !f->OnGetText)
                f->OnGetText = [](TField *, QString &text, bool) { text = QStringLiteral("Detalle"); };
        DoAfterOpen();
    }
}

// Attaches the details again with all events off. If the dataset is a master without rows, a
// phantom row exists while that happens and is taken out afterwards.
void TClientDatasetMV::AfterActivate()
{
    const TDatasetEventSMv saved = DatasetEventSMV;
    // With no bit set the permission checks in DoBeforeInsert and DoBeforeDelete are skipped too,
    // so the phantom row works even where inserting is not allowed.
    DatasetEventSMV = 0;
    try {
        // Taken before the phantom row goes in, as the count would be 1 afterwards.
        const int count = RecordCount();
        if (count == 0 && IsMaster())
            InsertPhantomRow();
        TCustomClientDatasetMV::AfterActivate();
        if (count == 0)
            RemovePhantomRow();
    } catch (...) {
        DatasetEventSMV = saved;
        throw;
    }
    DatasetEventSMV = saved;
}

void TClientDatasetMV::RequireID()
{
    if (_OnRequireID)
        _OnRequireID(this);
}

// Gives a new row a provisional ID by counting down, so each differs from the one before: after -1
// comes -2. Datasets that do not number their own rows ask the _OnRequireID handler and stop
// there.
void TClientDatasetMV::AssignTemporaryId()
{
    if (!_WithID) {
        RequireID();
        return;
    }
    --FLastFalseID;
    if (TField *f = FindField(FIDFieldName))
        f->SetAsInteger(FLastFalseID);
    // Each master's ID down to this row, up the chain.
    const TDataSet *child = this;
    // Climbs from master to master and copies each ID into the field of the same name in this row,
    // if it has one. With a top row of ID -1 and a middle row of ID -4, a new row at the third
    // level receives both. The climb ends at the first master that is not a TClientDatasetMV.
    while (auto *c = qobject_cast<const TCustomClientDatasetMV *>(child)) {
        auto *master = qobject_cast<TClientDatasetMV *>(c->MasterDataSet());
        if (!master)
            break;
        if (!master->FIDFieldName.isEmpty()) {
            TField *mf = master->FindField(master->FIDFieldName);
            TField *own = FindField(master->FIDFieldName);
            if (mf && own)
                own->SetAsInteger(mf->AsInteger());
        }
        child = master;
    }
}

// Marks the master as changed when one of its details changes. Nothing is done for the phantom row
// or while the master is being inserted. Higher levels follow when that master is posted, through
// its own DoAfterPost.
void TClientDatasetMV::TouchMaster()
{
    if (!IsDetail() || FPhantomInserting)
        return;
    TDataSet *master = MasterDataSet();
    if (!master || master->State() == dsInsert)
        return;
    auto *cm = qobject_cast<TClientDatasetMV *>(master);
    if (master->State() == dsBrowse) {
        const TDatasetEventSMv saved = cm ? cm->DatasetEventSMV : 0;
        // With only the calculation event left, the master's DoBeforeEdit skips its _CanEdit
        // check, so a detail can change under a master the user may not edit.
        if (cm)
            cm->DatasetEventSMV = eventBit(EvOnCalcFields);
        try {
            master->Edit();
        } catch (...) {
            if (cm)
                cm->DatasetEventSMV = saved;
            throw;
        }
        if (cm)
            cm->DatasetEventSMV = saved;
    }
    const QList<TField *> &fields = master->Fields();
    if (fields.isEmpty())
        return;
    // The first field that can be modified is taken; the last one is the fallback and is not
    // tested.
    TField *target = fields.last();
    for (qsizetype i = 0; i + 1 < fields.size(); ++i)
        if (fields[i]->CanModify()) {
            target = fields[i];
            break;
        }
    // Writes the field's own value back: the data stay the same, but the master goes through a
    // field change.
    target->SetValue(target->Value());
}

// A detail row needs a stored master row to belong to. A master still being inserted is therefore
// posted and put back into edit; otherwise it is enough to touch it.
void TClientDatasetMV::InsertInDetail()
{
    TDataSet *master = IsDetail() ? MasterDataSet() : nullptr;
    if (!master || master->State() != dsInsert) {
        TouchMaster();
        return;
    }
    auto *cm = qobject_cast<TClientDatasetMV *>(master);
    const TDatasetEventSMv saved = cm ? cm->DatasetEventSMV : 0;
    if (cm)
        cm->DatasetEventSMV = eventBit(EvOnCalcFields);
    QList<std::pair<bool, bool>> flags;
    // The master may be half filled in at this point, so required and read-only marks are lifted
    // for the post and put back afterwards.
    for (TField *f : master->Fields()) {
        flags.append({f->ReadOnly, f->Required});
        f->ReadOnly = false;
        f->Required = false;
    }
    auto restore = [&] {
        // Flags are matched by position; the double limit covers a field list that changed length
        // in between.
        for (qsizetype i = 0; i < flags.size() && i < master->Fields().size(); ++i) {
            master->Fields()[i]->ReadOnly = flags[i].first;
            master->Fields()[i]->Required = flags[i].second;
        }
        if (cm)
            cm->DatasetEventSMV = saved;
    };
    try {
        master->Post();
        master->Edit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Adds the temporary row and returns with controls disabled and FPhantomInserting set.
// RemovePhantomRow must follow to undo both; on failure they are undone here.
void TClientDatasetMV::InsertPhantomRow()
{
    DisableControls();
    FPhantomInserting = true;
    FoldModified = Modified();
    const bool savedCan = FCanModify;
    auto *master = qobject_cast<TClientDatasetMV *>(MasterDataSet());
    const bool savedMasterCan = master ? master->FCanModify : false;
    // Allows the insert on a read-only dataset, and on its master as well; both values are
    // restored on every way out.
    FCanModify = true;
    if (master)
        master->FCanModify = true;
    QList<std::pair<bool, bool>> flags;
    for (TField *f : Fields()) {
        flags.append({f->ReadOnly, f->Required});
        f->ReadOnly = false;
        f->Required = false;
    }
    auto restore = [&] {
        FCanModify = savedCan;
        if (master)
            master->FCanModify = savedMasterCan;
        for (qsizetype i = 0; i < flags.size() && i < Fields().size(); ++i) {
            Fields()[i]->ReadOnly = flags[i].first;
            Fields()[i]->Required = flags[i].second;
        }
    };
    try {
        Insert();
        AssignTemporaryId();
        Post();
    } catch (...) {
        restore();
        FPhantomInserting = false;
        EnableControls();
        throw;
    }
    restore();
    FPhantomInserted = true;
}

void TClientDatasetMV::RemovePhantomRow()
{
    // Its destructor resets the state even when Delete throws. The flag is copied on entry because
    // the member is cleared before the test, and controls are enabled only if InsertPhantomRow
    // disabled them.
    struct Finally
    {
        TClientDatasetMV *ds;
        bool inserting;
        ~Finally()
        {
            ds->FPhantomInserted = false;
            ds->FPhantomInserting = false;
            if (inserting)
                ds->EnableControls();
        }
    } finally{this, FPhantomInserting};
    // Deletes the current row, so the position must not move between inserting the phantom row and
    // this call.
    if (FPhantomInserted && !(Bof() && Eof()))
        Delete();
    if (IsDetail() && MasterDataSet())
        MasterDataSet()->SetModified(FoldModified);
}

// These handlers pass an event on only if its bit is set in DatasetEventSMV. Those for insert,
// edit, post and delete, further down, also carry permission checks or work on the master.
void TClientDatasetMV::DoAfterCancel() { if (Has(EvAfterCancel)) TCustomClientDatasetMV::DoAfterCancel(); }
void TClientDatasetMV::DoAfterClose() { if (Has(EvAfterClose)) TCustomClientDatasetMV::DoAfterClose(); }
void TClientDatasetMV::DoAfterEdit() { if (Has(EvAfterEdit)) TCustomClientDatasetMV::DoAfterEdit(); }
void TClientDatasetMV::DoAfterRefresh() { if (Has(EvAfterRefresh)) TCustomClientDatasetMV::DoAfterRefresh(); }
void TClientDatasetMV::DoAfterScroll() { if (Has(EvAfterScroll)) TCustomClientDatasetMV::DoAfterScroll(); }
void TClientDatasetMV::DoBeforeCancel() { if (Has(EvBeforeCancel)) TCustomClientDatasetMV::DoBeforeCancel(); }
void TClientDatasetMV::DoBeforeClose() { if (Has(EvBeforeClose)) TCustomClientDatasetMV::DoBeforeClose(); }
void TClientDatasetMV::DoBeforeOpen() { if (Has(EvBeforeOpen)) TCustomClientDatasetMV::DoBeforeOpen(); }
void TClientDatasetMV::DoBeforePost() { if (Has(EvBeforePost)) TCustomClientDatasetMV::DoBeforePost(); }
void TClientDatasetMV::DoBeforeRefresh() { if (Has(EvBeforeRefresh)) TCustomClientDatasetMV::DoBeforeRefresh(); }
void TClientDatasetMV::DoBeforeScroll() { if (Has(EvBeforeScroll)) TCustomClientDatasetMV::DoBeforeScroll(); }
void TClientDatasetMV::DoOnCalcFields() { if (Has(EvOnCalcFields)) TCustomClientDatasetMV::DoOnCalcFields(); }

void TClientDatasetMV::DoAfterOpen()
{
    if (Has(EvAfterOpen))
        TCustomClientDatasetMV::DoAfterOpen();
}

void TClientDatasetMV::DoAfterDelete()
{
    // Removing the phantom row is no change by the user: it neither touches the master nor sets
    // FNeedApply.
    if (!FPhantomInserted)
        TouchMaster();
    if (Has(EvAfterDelete))
        TCustomClientDatasetMV::DoAfterDelete();
    if (!FPhantomInserting)
        FNeedApply = true;
}

void TClientDatasetMV::DoAfterInsert()
{
    // Lookup values cached for the previous row would otherwise show in the new one.
    for (TField *f : Fields())
        if (f->FieldKind() == fkLookup)
            FCalcValues.remove(f);
    // The ID is assigned before the event, so the handler already finds it in the row, and even
    // when the event is masked.
    AssignTemporaryId();
    if (Has(EvAfterInsert))
        TCustomClientDatasetMV::DoAfterInsert();
}

void TClientDatasetMV::DoAfterPost()
{
    TouchMaster();
    if (Has(EvAfterPost))
        TCustomClientDatasetMV::DoAfterPost();
    if (!FPhantomInserting)
        FNeedApply = true;
}

void TClientDatasetMV::DoBeforeDelete()
{
    if (Has(EvBeforeDelete)) {
        TouchMaster();
        // Rows added but not yet saved can be deleted without the permission; it protects rows
        // that already exist in the database. DoBeforeEdit does the same.
        if (!RowIsOnlyNew() && !_CanDelete)
            throw EAbort();
        TCustomClientDatasetMV::DoBeforeDelete();
    }
}

void TClientDatasetMV::DoBeforeEdit()
{
    if (Has(EvBeforeEdit)) {
        if (!RowIsOnlyNew() && !_CanEdit)
            throw EAbort();
        TCustomClientDatasetMV::DoBeforeEdit();
    }
}

void TClientDatasetMV::DoBeforeInsert()
{
    if (Has(EvBeforeInsert)) {
        if (!_CanInsert)
            throw EAbort();
        TCustomClientDatasetMV::DoBeforeInsert();
    }
    // Outside the mask on purpose: the new row needs its master row even when events are off.
    InsertInDetail();
}

// Undoes pending changes in this dataset and in its open details at every level. The events are
// raised by hand, once before and once after, because the mask silences those of the steps in
// between.
void TClientDatasetMV::CancelAll(TAffectRecords AffectRecords)
{
    DoBeforeCancel();
    DoBeforeScroll();
    const TDatasetEventSMv saved = DatasetEventSMV;
    DatasetEventSMV = eventBit(EvOnCalcFields);
    try {
        if (State() == dsInsert) {
            Cancel();
        } else {
            Cancel();
            for (TDataSet *d : NestedDataSets()) {
                auto *detail = qobject_cast<TClientDatasetMV *>(d);
                if (!detail || !detail->Active())
                    continue;
                // For the current record only its own detail rows are undone. Otherwise each row
                // is visited, since a detail shows just the rows of the master's current one.
                if (AffectRecords == arCurrent) {
                    detail->CancelAll(arAll);
                } else {
                    First();
                    while (!Eof()) {
                        detail->CancelAll(arAll);
                        // Ends on the last row without a further Next, so that row stays current.
                        if (RecNo() == RecordCount())
                            break;
                        Next();
                    }
                }
            }
            CancelBatchMV(AffectRecords);
        }
    } catch (...) {
        DatasetEventSMV = saved;
        throw;
    }
    DatasetEventSMV = saved;
    DoAfterCancel();
    if (RecordCount() > 0)
        DoAfterScroll();
}

// Drops changes not yet sent, for the whole set or for the current row, and then repairs the
// position. It needs a recordset, so the dataset must be open.
void TClientDatasetMV::CancelBatchMV(TAffectRecords AffectRecords)
{
    Cancel();
    if (AffectRecords == arAll || AffectRecords == arFiltered || AffectRecords == arAllChapters)
        FRecordset->cancelBatch(false);
    else if (FRecordset->currentRow())
        FRecordset->cancelBatch(true);
    // The current row may have gone with the cancelled changes; if others remain, the first one
    // takes its place.
    if (!FRecordset->isEmpty() && !FRecordset->currentRow())
        FRecordset->moveFirst();
    FBof = FEof = FRecordset->isEmpty();
    Resync();
}

// Posts from the top down: the own row first, then each open detail, which does the same with its
// own details.
void TClientDatasetMV::PostAll()
{
    if (State() == dsEdit || State() == dsInsert)
        Post();
    for (TDataSet *d : NestedDataSets())
        if (auto *detail = qobject_cast<TClientDatasetMV *>(d))
            if (detail->Active())
                detail->PostAll();
}

void TClientDatasetMV::PostAllWhenMove()
{
    TDataSet *master = MasterDataSet();
    // Only the direct master is posted, and before this row.
    if (master && (master->State() == dsEdit || master->State() == dsInsert || master->State() == dsSetKey))
        master->Post();
    if (State() == dsEdit || State() == dsInsert || State() == dsSetKey)
        Post();
}

void TClientDatasetMV::ResyncAll()
{
    CheckBrowseMode();
    for (TDataSet *d : NestedDataSets())
        if (auto *detail = qobject_cast<TClientDatasetMV *>(d))
            if (detail->Active())
                detail->ResyncAll();
    // Rows without a current one: take the first.
    if (RecordCount() > 0 && RecNo() < 0)
        SetRecNo(1);
}

void TClientDatasetMV::RefreshCalcFields()
{
    if (State() != dsBrowse)
        return;
    // Recalculates first and notifies afterwards, so that whoever listens reads the new values.
    // Outside browse state the call does nothing.
    CalculateFields();
    DataEvent(deRecordChange);
}

// The argument holds the event bits that stay on. The old mask is returned, and the caller must
// put it back into DatasetEventSMV.
TDatasetEventSMv TClientDatasetMV::DisableAllEvents(TDatasetEventSMv Aexcept)
{
    const TDatasetEventSMv old = DatasetEventSMV;
    DatasetEventSMV = Aexcept;
    return old;
}

// Tells whether a field is the ID of some master above, which AssignTemporaryId fills in. The
// search starts at the direct master, so the dataset's own ID field does not count on that ground.
bool TClientDatasetMV::FieldIsAncestorLinkField(const QString &FieldName) const
{
    const QString name = FieldName.toUpper();
    auto *master = qobject_cast<TClientDatasetMV *>(MasterDataSet());
    while (master) {
        if (!master->FIDFieldName.isEmpty() && master->FIDFieldName == name)
            return true;
        master = qobject_cast<TClientDatasetMV *>(master->MasterDataSet());
    }
    return false;
}

// ---- data packets ----

namespace {

// Describes the columns in the packet's field order, which fillRows relies on when it adds values
// by position. Nested fields are described by recursion, to any depth.
QList<ColumnDef> packetColumns(const QList<platform::xml::FieldDef> &fields)
{
    using platform::xml::FieldType;
    QList<ColumnDef> out;
    for (const platform::xml::FieldDef &f : fields) {
        ColumnDef c;
        c.name = f.name;
        switch (f.type) {
        case FieldType::String: c.type = DbType::String; c.size = f.size; break;
        case FieldType::Integer: c.type = DbType::Int32; break;
        case FieldType::Float: c.type = DbType::Double; break;
        case FieldType::Boolean: c.type = DbType::Bool; break;
        case FieldType::Date: c.type = DbType::Date; break;
        case FieldType::Nested: c.type = DbType::Detail; c.detailColumns = packetColumns(f.fields); break;
        }
        out << c;
    }
    return out;
}

void fillRows(RowStore &store, const QList<platform::xml::FieldDef> &fields, const QList<platform::xml::Row> &rows)
{
    using platform::xml::FieldType;
    // A nested field's columns are described once and shared by every row's
    // own detail store.
    QList<QList<ColumnDef>> nested(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].type == FieldType::Nested)
            nested[i] = packetColumns(fields[i].fields);
    const platform::xml::Value empty;
    for (const platform::xml::Row &row : rows) {
        QList<DbValue> values;
        values.reserve(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const platform::xml::FieldDef &f = fields[i];
            // A row with fewer values than fields takes the shared empty value for the rest and
            // does not read past its end.
            const platform::xml::Value &v = i < row.values.size() ? row.values[i] : empty;
            if (f.type == FieldType::Nested) {
                // Each row gets a detail store of its own, even if the packet has no rows for it,
                // so the nested field always holds a recordset.
                auto child = std::make_shared<RowStore>(nested[i]);
                fillRows(*child, f.fields, v.rows);
                values << DbValue(platform::db::Recordset::over(child));
                continue;
            }
            if (v.isNull) {
                values << DbValue::null();
                continue;
            }
            // Trimming serves the conversions; text fields keep their spaces because they take the
            // original text.
            const QString t = v.text.trimmed();
            bool ok = true;
            switch (f.type) {
            case FieldType::String: values << DbValue(v.text); break;
            case FieldType::Integer: {
                const qint64 n = t.toLongLong(&ok);
                // Numbers that fit go in as 32-bit values; 3000000000 is above 2147483647 and is
                // passed on as a 64-bit one.
                values << (n >= INT_MIN && n <= INT_MAX ? DbValue(int(n)) : DbValue(n));
                break;
            }
            case FieldType::Float: values << DbValue(t.toDouble(&ok)); break;
            case FieldType::Boolean: {
                const QString l = t.toLower();
                ok = l == QLatin1String("true") || l == QLatin1String("false") || l == QLatin1String("1") || l == QLatin1String("0");
                values << DbValue(l == QLatin1String("true") || l == QLatin1String("1"));
                break;
            }
            case FieldType::Date: {
                const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
                // A date must exist in the calendar: 2023-02-30 is refused.
                ok = d.isValid();
                values << DbValue::fromDate(d);
                break;
            }
            case FieldType::Nested: break;
            }
            // An empty text that is not marked null fails here for numbers, booleans and dates.
            // The exception comes before the row is appended, so no half-filled row gets into the
            // store.
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' no es un valor válido para el campo %2").arg(v.text, f.name));
        }
        store.appendFetched(values);
    }
}

} // namespace

RecordsetPtr RecordsetFromDataPacket(const platform::xml::DataPacket &Packet)
{
    // Refuses the whole packet before anything is built if it lists values too long for their
    // fields; the message names them all.
    if (!Packet.oversized.isEmpty())
        throw EDatabaseError(QStringLiteral("Valores más largos que su campo: ") + Packet.oversized.join(QStringLiteral("; ")));
    auto store = std::make_shared<RowStore>(packetColumns(Packet.fields));
    fillRows(*store, Packet.fields, Packet.rows);
    return platform::db::Recordset::over(store);
}

void LoadDataPacket(TCustomClientDatasetMV *DataSet, const platform::xml::DataPacket &Packet)
{
    // Built before the dataset is closed: a packet that cannot be converted throws here and leaves
    // the dataset open with its present rows.
    RecordsetPtr rs = RecordsetFromDataPacket(Packet);
    DataSet->Close();
    DataSet->SetRecordsetMV(rs);
    DataSet->Open();
}
