#pragma once
// The connection class the rest of the program uses.
#include "UControlesMirva_SQL.h"

class TCB4DataBaseMV : public TCB4DatabaseMV_SQL
{
    Q_OBJECT
public:
    using TCB4DatabaseMV_SQL::TCB4DatabaseMV_SQL;
    // A new, unconnected connection with the same owner and connection string,
    // registered under the new name when one is given.
    TCB4DataBaseMV *Clone(const QString &NewDatabaseName);
};

// The query dataset placed on data modules.
class TADODataSetMV : public TADODataSetMV_SQL
{
    Q_OBJECT
public:
    using TADODataSetMV_SQL::TADODataSetMV_SQL;

    // False: exact decimal columns open as floating-point fields (the
    // fields made at the next open).
    bool EnableBCD = true;

protected:
    std::unique_ptr<platform::db::TField> CreateField(const platform::db::TFieldDef &Def) override
    {
        if (EnableBCD || (Def.DataType != platform::db::ftBCD && Def.DataType != platform::db::ftFMTBcd))
            return TADODataSetMV_SQL::CreateField(Def);
        platform::db::TFieldDef def = Def;
        def.DataType = platform::db::ftFloat;
        def.Size = 0;
        return TADODataSetMV_SQL::CreateField(def);
    }
};

#include "uCustomMemDataMv.h"

// The memory dataset placed on forms and data modules.
class TCustomMemDataMv : public TCustomMemDataMvBase
{
    Q_OBJECT
public:
    using TCustomMemDataMvBase::TCustomMemDataMvBase;
};

// The table placed on data modules and created by code.
class TCB4TableMV : public TCB4TableMV_SQL
{
    Q_OBJECT
public:
    using TCB4TableMV_SQL::TCB4TableMV_SQL;
};
