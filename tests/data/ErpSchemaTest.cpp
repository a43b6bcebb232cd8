/*
 * Checks the schema builder against a real SQLite file. The schema's tables plus one extra are
 * created, then read back through a connection for their keys, text comparison and NOT NULL rules.
 * A second build on the same file and the generated CREATE TABLE text complete the check.
 */
#include "DataTestSupport.h"
#include "data/ErpSchema.h"

#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

using namespace platform::db;

TEST(ErpSchema, CreatesTheTablesOnAFile)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("empresa.db"));
    // The third value of a column marks it NOT NULL; the key column is not listed, since the
    // builder adds it as ID_ plus the table name.
    const ErpTable clientes{QStringLiteral("GVA914"),
                            {{QStringLiteral("COD_CLIENT"), QStringLiteral("varchar(6)"), true},
                             {QStringLiteral("RAZON_SOCI"), QStringLiteral("varchar(60)"), false},
                             {QStringLiteral("FECHA_ALTA"), QStringLiteral("datetime"), false}},
                            QString()};
    QList<ErpTable> tables = ErpSchema::Tables();
    tables << clientes;
    ErpSchema::Create(file, ErpSchema::Options{}, tables);

    TCB4DataBaseMV db;
    db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
    db.Open();
    for (const ErpTable &t : tables)
        EXPECT_EQ(db.Backend()->primaryKey(t.name), QStringList{t.keyColumn()}) << t.name.toStdString();

    db.Execute(QStringLiteral("insert into GVA914 (ID_GVA914, COD_CLIENT, RAZON_SOCI) values (1, 'A1', 'Ñandú S.A.  ')"));
    // The search text differs from the stored one in case, in the accent of the u and in the two
    // trailing blanks, yet must match.
    EXPECT_EQ(db.OpenQuery(QStringLiteral("select * from GVA914 where RAZON_SOCI = 'ÑANDU S.A.'"))->recordCount(), 1);
    EXPECT_THROW(db.Execute(QStringLiteral("insert into GVA914 (ID_GVA914) values (2)")), EOleException); // NOT NULL
    db.Close();

    // Building again keeps what is there.
    ErpSchema::Create(file, ErpSchema::Options{}, tables);
    db.Open();
    EXPECT_EQ(db.OpenQuery(QStringLiteral("select count(*) from GVA914"))->value(0).toInt32(), 1);

    // With the option false the columns carry only type and nullability.
    EXPECT_EQ(ErpSchema::CreateTableSql(clientes, ErpSchema::Options{false}),
              QStringLiteral("CREATE TABLE IF NOT EXISTS [GVA914] ([ID_GVA914] int NOT NULL, [COD_CLIENT] varchar(6) "
                             "NOT NULL, [RAZON_SOCI] varchar(60), [FECHA_ALTA] datetime, PRIMARY KEY ([ID_GVA914]))"));
}
