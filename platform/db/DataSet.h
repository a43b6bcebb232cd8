#pragma once
// The dataset layer the data modules, controls and grids stand on: fields,
// datasets with their states, events and navigation, data sources and data
// links. A dataset shows the rows of one Recordset (the row store cursor);
// an edit or insert works on a copy of the current row that Post writes back
// into the store, after which a descendant may write it to a database.
// Main thread only.
#include "DbValue.h"
#include "Recordset.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::db {

class TDataSet;
class TField;
class TDataSource;
class TDataLink;

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
    ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
    ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,
    ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
    ftWideMemo
};
// "ftString", "ftInteger"...
QString fieldTypeName(TFieldType type);
// The column type a field of this type keeps its values in, and back.
DbType columnTypeOf(TFieldType type);
TFieldType fieldTypeOf(DbType type);

enum TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue,
    dsBlockRead, dsInternalCalc, dsOpening
};
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };
enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord, deUpdateState,
    deCheckBrowseMode, deParentScroll, deFocusControl
};
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;
enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = int;
using TBookmark = quint64;

// Errors of the dataset layer. The data layer installs a raiser that throws
// the program's own exception classes; without one DatabaseError is thrown.
enum class DataErrorKind { Database, Convert };
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
using DataErrorRaiser = std::function<void(DataErrorKind, const QString &)>;
void setDataErrorRaiser(const DataErrorRaiser &raiser);
[[noreturn]] void raiseDataError(DataErrorKind kind, const QString &message);
[[noreturn]] inline void databaseError(const QString &message) { raiseDataError(DataErrorKind::Database, message); }

// A definition a field is made from (or a column of an in-memory store).
struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool Required = false;
    bool Hidden = false;
    bool ReadOnly = false;
    bool Fixed = false;
    QList<TFieldDef> ChildDefs; // ftDataSet: the detail rows' definitions
};
// The store column of a definition, and the definition of a column.
ColumnDef columnOf(const TFieldDef &def);
TFieldDef fieldDefOf(const ColumnDef &column);

class TField
{
public:
    TField(TDataSet *DataSet, const QString &FieldName, TFieldType DataType, int Size = 0, TFieldKind Kind = fkData);
    virtual ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return FDataSet; }
    QString FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int Size) { FSize = Size; }
    int Precision = 0;
    TFieldKind FieldKind() const { return FKind; }
    // Column position in the dataset's recordset plus one; 0 for calculated and lookup fields.
    int FieldNo() const { return FFieldNo; }
    // Position among the dataset's fields.
    int Index() const;
    QString DisplayName() const { return DisplayLabel.isEmpty() ? FFieldName : DisplayLabel; }
    bool IsBlob() const;
    bool CanModify() const;

    QString DisplayLabel;
    QString DisplayFormat;
    QString EditFormat;
    QString EditMask;
    int DisplayWidth = 0;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    // Lookup fields: the key fields of this dataset, matched in LookupDataSet.
    TDataSet *LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;
    // Characters an edit lets through for this field; empty: any.
    QString ValidChars;
    bool IsValidChar(QChar c) const { return ValidChars.isEmpty() || ValidChars.contains(c); }
    // The values a floating-point field accepts; both 0: any value.
    double MinValue = 0;
    double MaxValue = 0;

    std::function<void(TField *, QString &, bool)> OnGetText;
    std::function<void(TField *, const QString &)> OnSetText;
    std::function<void(TField *)> OnChange;
    std::function<void(TField *)> OnValidate;

    bool IsNull() const { return Value().isEmptyOrNull(); }
    DbValue Value() const { return GetAsVariant(); }
    void SetValue(const DbValue &Value) { SetAsVariant(Value); }
    QString AsString() const { return GetAsString(); }
    void SetAsString(const QString &Value) { SetAsStringImpl(Value); }
    qint32 AsInteger() const;
    void SetAsInteger(qint32 Value) { SetAsVariant(DbValue(Value)); }
    double AsFloat() const;
    void SetAsFloat(double Value) { SetAsVariant(DbValue(Value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool Value) { SetAsVariant(DbValue(Value)); }
    // Days since 30/12/1899, fraction the time of day; 0 for null.
    double AsDateTime() const;
    void SetAsDateTime(double Days) { SetAsVariant(DbValue::fromDays(Days)); }
    DbValue OldValue() const;
    void Clear() { SetAsVariant(DbValue::null()); }

    QString DisplayText() const { return Text(true); }
    QString Text(bool Display = false) const;
    void SetText(const QString &Value);
    void FocusControl();

    // Turns a value into the field's type (texts cut to the field's size).
    DbValue Coerce(const DbValue &Value) const;

protected:
    friend class TDataSet;
    virtual DbValue GetAsVariant() const;
    virtual void SetAsVariant(const DbValue &Value);
    virtual QString GetAsString() const;
    virtual void SetAsStringImpl(const QString &Value);
    virtual QString GetText(bool DisplayText) const;
    virtual void SetTextImpl(const QString &Value);
    // The text of a value with a pattern (empty: the plain text).
    QString FormatValue(const DbValue &Value, const QString &Pattern) const;
    // A text read as a value of the field's type; raises a conversion error.
    DbValue ParseText(const QString &Value) const;

    TDataSet *FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    TFieldKind FKind;
    int FFieldNo = 0;
};

// Exact decimal fields and date-time fields: the classes the data layer's own
// field classes derive from.
class TFMTBCDField : public TField
{
public:
    TFMTBCDField(TDataSet *DataSet, const QString &FieldName, int Size = 4, TFieldKind Kind = fkData)
        : TField(DataSet, FieldName, ftFMTBcd, Size, Kind)
    {}
};

class TDateTimeField : public TField
{
public:
    TDateTimeField(TDataSet *DataSet, const QString &FieldName, TFieldKind Kind = fkData, TFieldType Type = ftDateTime)
        : TField(DataSet, FieldName, Type, 0, Kind)
    {}
};

// A column of detail rows; the nested dataset shows the rows of the master's current row.
class TDataSetField : public TField
{
public:
    TDataSetField(TDataSet *DataSet, const QString &FieldName) : TField(DataSet, FieldName, ftDataSet) {}
    TDataSet *NestedDataSet() const { return FNested; }
    QList<TDataSet *> NestedDataSets() const { return FNestedList; }

private:
    friend class TDataSet;
    TDataSet *FNested = nullptr;
    QList<TDataSet *> FNestedList;
};

class TDataSet : public QObject
{
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet *)>;

    explicit TDataSet(QObject *Owner = nullptr);
    ~TDataSet() override;
    struct FilterNode;

    // ---- fields ----
    QList<TFieldDef> FieldDefs;
    const QList<TField *> &Fields() const { return FFields; }
    int FieldCount() const { return int(FFields.size()); }
    TField *FindField(QStringView FieldName) const;
    TField *FieldByName(QStringView FieldName) const;
    // Fields in a ';'-separated list; raises for a missing one.
    QList<TField *> GetFieldList(const QString &FieldNames) const;
    // A persistent field made by code (the dataset owns it); raises on an open dataset.
    TField *AddField(const QString &Name, TFieldType Type, int Size = 0, TFieldKind Kind = fkData);
    // A persistent field of a class of the caller's (the dataset takes ownership).
    TField *AddField(std::unique_ptr<TField> Field);
    void RemoveField(TField *Field);
    // Fields made from the recordset at open (no persistent fields).
    bool DefaultFields() const { return FDefaultFields; }
    void ClearFields();
    // Definitions from the persistent data fields.
    void InitFieldDefsFromFields();

    // ---- state and navigation ----
    bool Active() const { return FState != dsInactive; }
    virtual void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const;
    virtual int RecordCount() const;
    virtual int RecNo() const;
    void SetRecNo(int Value);
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int Distance);
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool CanModify() const { return GetCanModify(); }

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    void CheckBrowseMode();
    void UpdateRecord();
    void CheckActive() const;
    void CheckInactive() const;

    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark Bookmark) const;
    void GotoBookmark(TBookmark Bookmark);

    virtual bool Locate(const QString &KeyFields, const QList<DbValue> &KeyValues, TLocateOptions Options);
    bool Locate(const QString &KeyFields, const DbValue &KeyValue, TLocateOptions Options)
    {
        return Locate(KeyFields, QList<DbValue>{KeyValue}, Options);
    }
    // The value of ResultField in the first row whose key fields hold the
    // values; empty (unassigned) when none.
    virtual DbValue Lookup(const QString &KeyFields, const QList<DbValue> &KeyValues, const QString &ResultField);
    DbValue Lookup(const QString &KeyFields, const DbValue &KeyValue, const QString &ResultField)
    {
        return Lookup(KeyFields, QList<DbValue>{KeyValue}, ResultField);
    }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // ---- filters ----
    QString Filter() const { return FFilterText; }
    void SetFilter(const QString &Value) { SetFilterText(Value); }
    bool Filtered() const { return FFiltered; }
    void SetFilteredValue(bool Value) { SetFiltered(Value); }
    TFilterOptions FilterOptions = foCaseInsensitive;

    // ---- master and nested details ----
    TDataSource *MasterSource() const { return FMasterSource; }
    void SetMasterSource(TDataSource *Source);
    // Fields of the master matched, by position, with DetailFields of this dataset.
    QString MasterFields;
    QString DetailFields;
    TDataSetField *DataSetField() const { return FDataSetField; }
    virtual void SetDataSetField(TDataSetField *Field);
    QList<TDataSet *> NestedDataSets() const;
    // Datasets whose master source shows this dataset.
    QList<TDataSet *> DetailDataSets() const;

    bool AutoCalcFields = true;
    void CalculateFields();

    // ---- events ----
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
        AfterScroll, BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
    std::function<void(TDataSet *, bool &Accept)> OnFilterRecord;

    // ---- reading rows without moving (grids) ----
    // The visible rows in order; rebuilt after every change of the rows.
    const std::vector<RowPtr> &VisibleRows() const;
    // The row the cursor stands on among VisibleRows; -1 when none.
    int CurrentIndex() const;
    // A field's value and text in any visible row.
    DbValue FieldValueAt(int Index, const TField *Field) const;
    QString FieldTextAt(int Index, const TField *Field) const;
    void MoveToIndex(int Index);

    // ---- below the dataset ----
    RecordsetPtr Recordset() const { return FRecordset; }
    QList<int> ModifiedColumns() const { return FModifiedColumns; }
    // The value of a field in the current record, as the state designates it.
    virtual DbValue GetFieldData(const TField *Field) const;
    virtual void SetFieldData(TField *Field, const DbValue &Value);
    // Sends an event to the dataset's data sources and links.
    virtual void DataEvent(TDataEvent Event, TField *Field = nullptr);
    void DoDataSetChange() { DataEvent(deDataSetChange); }
    // A row was written or read again under the cursor: fields and links follow.
    void Resync();
    void RegisterDataSource(TDataSource *Source);
    void UnregisterDataSource(TDataSource *Source);
    void SetTempState(TDataSetState State) { FState = State; }

protected:
    // Opening: the recordset the dataset shows.
    virtual RecordsetPtr InternalOpen() = 0;
    virtual void InternalClose() {}
    virtual void OpenCursor();
    virtual void CloseCursor();
    virtual void InternalFirst();
    virtual void InternalLast();
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalCancel() {}
    virtual void InternalPost();
    virtual void InternalDelete();
    virtual void InternalRefresh();
    virtual void InitRecord();
    // Writes a row that is in the store now (new or changed) to where the
    // dataset keeps its data; raise to refuse it. Inserted: the row is new.
    virtual void ApplyRow(bool Inserted, const QList<int> &ChangedColumns);
    virtual void ApplyDelete();
    // Rows stay pending in the store after post and delete (batch mode).
    virtual bool KeepsPendingChanges() const { return false; }
    virtual bool GetCanModify() const { return true; }
    virtual void SetFilterText(const QString &Value);
    virtual void SetFiltered(bool Value);
    // Field factory: one field per definition of the recordset.
    virtual std::unique_ptr<TField> CreateField(const TFieldDef &Def);
    virtual void CheckFieldCompatibility(TField *Field, const TFieldDef &Def);

    virtual void DoBeforeOpen() { Fire(BeforeOpen); }
    virtual void DoAfterOpen() { Fire(AfterOpen); }
    virtual void DoBeforeClose() { Fire(BeforeClose); }
    virtual void DoAfterClose() { Fire(AfterClose); }
    virtual void DoBeforeInsert() { Fire(BeforeInsert); }
    virtual void DoAfterInsert() { Fire(AfterInsert); }
    virtual void DoBeforeEdit() { Fire(BeforeEdit); }
    virtual void DoAfterEdit() { Fire(AfterEdit); }
    virtual void DoBeforePost() { Fire(BeforePost); }
    virtual void DoAfterPost() { Fire(AfterPost); }
    virtual void DoBeforeCancel() { Fire(BeforeCancel); }
    virtual void DoAfterCancel() { Fire(AfterCancel); }
    virtual void DoBeforeDelete() { Fire(BeforeDelete); }
    virtual void DoAfterDelete() { Fire(AfterDelete); }
    virtual void DoBeforeScroll() { Fire(BeforeScroll); }
    virtual void DoAfterScroll() { Fire(AfterScroll); }
    virtual void DoBeforeRefresh() { Fire(BeforeRefresh); }
    virtual void DoAfterRefresh() { Fire(AfterRefresh); }
    virtual void DoOnNewRecord() { Fire(OnNewRecord); }
    virtual void DoOnCalcFields() { Fire(OnCalcFields); }

    void SetState(TDataSetState Value);
    // Builds the fields for a recordset and binds them to its columns.
    virtual void BindFields(const RecordsetPtr &Rs);
    void SetFieldNo(TField *Field, int No) { Field->FFieldNo = No; }
    // The master's field this dataset was (or may again be) nested in is being destroyed.
    virtual void DataSetFieldDestroyed(TDataSetField *Field) { Q_UNUSED(Field); }
    // Adds a field while the fields are being bound.
    TField *AppendField(std::unique_ptr<TField> Field);
    // The row the cursor stands on has been replaced under it (nested details).
    void ParentScrolled();
    void SetRecordset(const RecordsetPtr &Rs);
    // Installs the row filter (filter text, OnFilterRecord, master link) on the recordset.
    void ApplyRowFilter();
    bool RecordFiltered() const;
    // How many rows of another recordset with this dataset's columns the
    // filter lets through.
    int CountPassing(const platform::db::Recordset &Rs) const;
    void Fire(const TDataSetNotifyEvent &Event) { if (Event) Event(this); }
    // The row a read designates in browse state.
    const Row *ReadRow() const;
    void SetBofEof();
    void CheckRequiredFields();
    void MasterChanged();

    RecordsetPtr FRecordset;
    QList<DbValue> FBuffer; // edit and insert copy of the current row
    QList<int> FModifiedColumns;
    QHash<const TField *, DbValue> FCalcValues;
    TDataSetState FState = dsInactive;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FDefaultFields = false;
    bool FFiltered = false;
    QString FFilterText;
    TBookmark FInsertFrom = 0;

private:
    friend class TField;
    friend class TDataSource;
    friend class TMasterLink;
    friend class TDataLink;
    DbValue RawValue(const Row &Row, const TField *Field) const;
    bool EvaluateFilter(const Row &Row) const;
    void NotifyLinks(TDataEvent Event, TField *Field);

    void FieldsChanged() { FFieldIndexValid = false; }

    QList<TField *> FFields;
    // Each field's name hashed as the name comparison folds it, in field
    // order: a lookup by name compares whole names only where hashes agree.
    mutable std::vector<std::pair<size_t, TField *>> FFieldIndex;
    mutable bool FFieldIndexValid = false;
    QList<TDataSource *> FDataSources;
    int FDisableCount = 0;
    bool FPendingChange = false;
    bool FPendingState = false;
    bool FLinksActive = false;
    std::shared_ptr<FilterNode> FFilterTree;
    mutable const Row *FReadRow = nullptr; // a row read without moving (grids, filters)
    mutable QHash<const TField *, DbValue> FReadCalc;
    mutable bool FReadingCalc = false;
    mutable std::vector<RowPtr> FVisible;
    mutable quint64 FVisibleVersion = ~quint64(0);
    mutable const void *FVisibleStore = nullptr;
    mutable bool FVisibleDirty = true;
    TDataSource *FMasterSource = nullptr;
    TDataLink *FMasterLink = nullptr;
    TDataSetField *FDataSetField = nullptr;
    QList<TDataSet *> FAllNested; // datasets nested in this one's fields, now or before
    QList<TDataSet *> FMasters;   // datasets this one was nested in
    TDataSetState FCalcPrevState = dsInactive;
    int FScrollDistance = 0;
};

// The link between a dataset and the controls that show it.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *Owner = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *DataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool AutoEdit = true;
    TDataSetState State() const;
    // Puts the dataset into edit state when AutoEdit allows it.
    void Edit();
    const QList<TDataLink *> &DataLinks() const { return FLinks; }

    std::function<void(TDataSource *, TField *)> OnDataChange;
    std::function<void(TDataSource *)> OnStateChange;
    std::function<void(TDataSource *)> OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent Event, TField *Field);
    // The state is taken as it is now and told to the links and the handler.
    void StateChanged();

    TDataSet *FDataSet = nullptr;
    bool FEnabled = true;
    TDataSetState FLastState = dsInactive;
    QList<TDataLink *> FLinks;
};

// What a control sees of its dataset; override the notifications it needs.
class TDataLink
{
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *Source);
    TDataSet *DataSet() const;
    bool Active() const { return FActive; }
    bool Editing() const { return FEditing; }
    bool ReadOnly = false;
    bool Edit();

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int Distance) { Q_UNUSED(Distance); DataSetChanged(); }
    virtual void RecordChanged(TField *Field) { Q_UNUSED(Field); }
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void FocusControl(TField *Field) { Q_UNUSED(Field); }
    virtual void CheckBrowseMode() {}

private:
    void DataEvent(TDataEvent Event, TField *Field);
    void UpdateState();

    TDataSource *FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
};

// A control's link to one field of its dataset.
class TFieldDataLink : public TDataLink
{
public:
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString &Value);
    // The field, once the dataset is open and has it.
    TField *Field() const { return FField; }
    bool CanModify() const { return !ReadOnly && FField && FField->CanModify(); }
    bool Modified() const { return FModified; }
    // The control changed its text: the record needs the control's value.
    void Modify() { FModified = true; }
    // The control shows the field's value again.
    void Reset();
    // Writes the control's value (through OnUpdateData) when it changed.
    void UpdateRecord();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField *Field) override;
    void EditingChanged() override;
    void UpdateData() override;
    void LayoutChanged() override;

private:
    void UpdateField();

    QString FFieldName;
    TField *FField = nullptr;
    bool FModified = false;
};

} // namespace platform::db
