#pragma once
// Client datasets: rows held in memory only (an unconnected recordset),
// built from field definitions or handed over as a recordset, with nested
// detail datasets, only the modified fields written on post, changes kept
// pending until the caller accepts or cancels them, and a bookmark made of
// values. TClientDatasetMV adds the forms' editing policy: an event mask,
// permission flags, negative temporary IDs and propagation to the master.
// Main thread only.
#include "UControlesMirva_SQL.h"

#include "platform/db/DataSet.h"

#include <QSet>

namespace platform::xml {
struct DataPacket;
}

enum TAffectRecords { arCurrent, arFiltered, arAll, arAllChapters };

enum TDatasetEventMv {
    EvAfterCancel, EvBeforeCancel, EvAfterClose, EvBeforeClose, EvAfterDelete, EvBeforeDelete, EvAfterEdit,
    EvBeforeEdit, EvAfterInsert, EvBeforeInsert, EvAfterOpen, EvBeforeOpen, EvAfterPost, EvBeforePost,
    EvBeforeRefresh, EvAfterRefresh, EvAfterScroll, EvBeforeScroll, EvOnCalcFields
};
// The set of events, one bit each (bit 0 EvAfterCancel).
using TDatasetEventSMv = quint32;
constexpr TDatasetEventSMv AllDatasetEventsMv = 0x7FFFF;
constexpr TDatasetEventSMv eventBit(TDatasetEventMv e) { return 1u << e; }

class TCustomClientDatasetMV;

// A bookmark made of the current row's field names and values.
class TBookmarkMV
{
public:
    void Prepare(TCustomClientDatasetMV *dset);
    QString FieldNames() const { return FFieldNames; }
    QList<platform::db::DbValue> FieldValues() const { return FFieldValues; }
    int FieldCount() const { return FFieldCount; }

private:
    QString FFieldNames;
    QList<platform::db::DbValue> FFieldValues;
    int FFieldCount = 0;
};

class TCustomClientDatasetMV : public platform::db::TDataSet
{
    Q_OBJECT
public:
    explicit TCustomClientDatasetMV(QObject *AOwner = nullptr);
    ~TCustomClientDatasetMV() override;

    using TDataSet::Locate;
    using TDataSet::Lookup;

    // Builds an empty in-memory recordset from FieldDefs (or the persistent
    // fields) and opens the dataset over it.
    void CreateDataSet();
    // The recordset the dataset opens on (the platform's Recordset property).
    void SetRecordsetMV(const platform::db::RecordsetPtr &Rs) { FGiven = Rs; }

    bool Locate(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues,
                platform::db::TLocateOptions Options) override;
    platform::db::DbValue Lookup(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues,
                                 const QString &ResultFields) override;
    int RecordCount() const override;

    void SaveBookmarkMV();
    bool GotoBookmarkMV();
    bool isEmptryMv() const { return Bof() && Eof(); }
    bool RecnoMayor0() const;
    bool Recnoigual0() const;
    bool RecnoMenor0() const;

    TCustomClientDatasetMV *GetDetailDataset(int index) const;
    void ClearDatasetFieldInDetails();
    void RestoreDatasetFieldInDetails();
    TDataSet *MasterDataSet() const;
    bool IsMaster() const;
    bool IsDetail() const { return DataSetField() != nullptr; }
    int DetailCount() const { return int(NestedDataSets().size()); }
    void SetDataSetField(platform::db::TDataSetField *Field) override;
    // The fields written since the current record was loaded or created.
    QList<platform::db::TField *> ModifiedFields() const;

    void SetActive(bool Value) override;

protected:
    platform::db::RecordsetPtr InternalOpen() override;
    void BindFields(const platform::db::RecordsetPtr &Rs) override;
    std::unique_ptr<platform::db::TField> CreateField(const platform::db::TFieldDef &Def) override;
    bool KeepsPendingChanges() const override { return true; }
    void DoAfterOpen() override;
    void InternalLast() override;
    virtual void BeforeActivate();
    virtual void AfterActivate();
    // Fields pruned and prepared before the recordset is bound.
    virtual void PrepareFields(const platform::db::RecordsetPtr &) {}
    void DataSetFieldDestroyed(platform::db::TDataSetField *Field) override;
    void CloseCursor() override;

    bool FopenInProgres = false;
    bool FDetailsCleared = false;
    QList<QPointer<TCustomClientDatasetMV>> FListDetailsInactive;
    platform::db::TDataSetField *FSaveDataSetField = nullptr;
    std::unique_ptr<TBookmarkMV> BookMarkMV;
    platform::db::RecordsetPtr FGiven;
};

class TClientDatasetMV : public TCustomClientDatasetMV
{
    Q_OBJECT
public:
    using TClientDataSetMVNotifyEvent = std::function<void(TClientDatasetMV *)>;

    explicit TClientDatasetMV(QObject *AOwner = nullptr);

    void CancelAll(TAffectRecords AffectRecords);
    void CancelBatchMV(TAffectRecords AffectRecords);
    void PostAll();
    void PostAllWhenMove();
    void ResyncAll();
    void RefreshCalcFields();
    TDatasetEventSMv DisableAllEvents(TDatasetEventSMv Aexcept);
    bool FieldIsAncestorLinkField(const QString &FieldName) const;
    void SetActive(bool Value) override;

    bool CanModifyMv() const { return FCanModify && TCustomClientDatasetMV::GetCanModify(); }
    void SetCanModify(bool Value) { FCanModify = Value; }
    bool NeedApply() const { return FNeedApply; }
    int PageNum = 0;
    platform::db::TDataSetState StateMv() const;
    TDatasetEventSMv DatasetEventSMV = AllDatasetEventsMv;

    QString _IDFieldName() const { return FIDFieldName; }
    void Set_IDFieldName(const QString &Value);
    QString _TableName() const { return FTableName; }
    void Set_TableName(const QString &Value);
    bool _WithID = false;
    bool _CanCopyRecord = true;
    bool _CanEdit = true;
    bool _CanDelete = true;
    bool _CanInsert = true;
    TClientDataSetMVNotifyEvent _OnRequireID;
    int LastFalseID() const { return FLastFalseID; }

protected:
    bool GetCanModify() const override { return FCanModify && TCustomClientDatasetMV::GetCanModify(); }
    void PrepareFields(const platform::db::RecordsetPtr &Rs) override;
    void AfterActivate() override;
    virtual void RequireID();

    void DoAfterCancel() override;
    void DoAfterClose() override;
    void DoAfterDelete() override;
    void DoAfterEdit() override;
    void DoAfterInsert() override;
    void DoAfterOpen() override;
    void DoAfterPost() override;
    void DoAfterRefresh() override;
    void DoAfterScroll() override;
    void DoBeforeCancel() override;
    void DoBeforeClose() override;
    void DoBeforeDelete() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforeOpen() override;
    void DoBeforePost() override;
    void DoBeforeRefresh() override;
    void DoBeforeScroll() override;
    void DoOnCalcFields() override;

private:
    bool Has(TDatasetEventMv e) const { return DatasetEventSMV & eventBit(e); }
    bool RowIsOnlyNew() const;
    void TouchMaster();
    void InsertInDetail();
    void AssignTemporaryId();
    void InsertPhantomRow();
    void RemovePhantomRow();

    bool FCanModify = true;
    QString FIDFieldName;
    int FLastFalseID = 0;
    bool FNeedApply = false;
    bool FPhantomInserted = false;
    bool FPhantomInserting = false;
    bool FoldModified = false;
    QString FTableName;
};

// A data packet (with its nested row sets) as the recordset a client
// dataset opens on; nested row sets become detail columns. A text longer
// than its field is refused, naming the value, rather than stored cut.
platform::db::RecordsetPtr RecordsetFromDataPacket(const platform::xml::DataPacket &Packet);
// Opens a client dataset on a data packet.
void LoadDataPacket(TCustomClientDatasetMV *DataSet, const platform::xml::DataPacket &Packet);
