#pragma once
// The memory datasets of the data modules and forms: old values of an edited
// record, a cached lookup, the sort order kept after a post, filters applied
// again at once; copies and emptying. Main thread only.
#include "UControlesMirva_SQL.h"

#include "platform/db/MemData.h"

class TMemDataBugRepairMv : public platform::db::TMemData
{
    Q_OBJECT
public:
    explicit TMemDataBugRepairMv(QObject *AOwner = nullptr);

    using TDataSet::Lookup;
    platform::db::DbValue Lookup(const QString &KeyFields, const QList<platform::db::DbValue> &KeyValues,
                                 const QString &ResultFields) override;

protected:
    void SetFiltered(bool Value) override;
    void DoAfterPost() override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void OpenCursor() override;

    TLookUpMv FLastLookUp;
};

class TCustomMemDataMvBase : public TMemDataBugRepairMv
{
    Q_OBJECT
public:
    using TMemDataBugRepairMv::TMemDataBugRepairMv;

    // A copy with the same fields and records, owned by this dataset (freed
    // with it unless the caller frees it first).
    TCustomMemDataMvBase *Clone();
    // Deletes every record the current filter lets through.
    virtual void DeleteAll(bool EliminarFiltrados);
};
