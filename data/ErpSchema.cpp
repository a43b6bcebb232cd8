#include "ErpSchema.h"

#include "uDbErrors.h"

#include "platform/db/SqlDialect.h"
#include "platform/db/SqliteBackend.h"
#include "platform/db/TextFold.h"

using namespace platform::db;

namespace {

ErpColumn col(const char *name, const char *type, bool notNull = false)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), notNull};
}

} // namespace

const QList<ErpTable> &ErpSchema::Tables()
{
    static const QList<ErpTable> tables = {
        // Decimals of the company per kind of number.
        {QStringLiteral("MVANUM"),
         {col("CANTIDADES", "smallint"), col("IMPORTES", "smallint"), col("UNIDADES", "smallint"),
          col("CONTABLES", "smallint"), col("PRECIOS", "smallint"), col("COTIZACION", "smallint")},
         QString()},
        // Versions of the data, one row per update; the last by key is the current one.
        {QStringLiteral("Version"), {col("Version", "varchar(20)")}, QString()},
        // The company's general (sales) parameters: one row.
        {QStringLiteral("GVA16"),
         {col("CUIT", "varchar(20)"), col("SIGLAS_CUI", "varchar(10)"), col("CCONTROL", "bit")},
         QString()},
        // Stock movements (dispatch notes): the COT link and totals are written back.
        {QStringLiteral("STA14"),
         {col("T_COMP", "varchar(3)"), col("N_COMP", "varchar(14)"), col("TCOMP_IN_S", "varchar(2)"),
          col("NCOMP_IN_S", "varchar(8)"), col("COD_PRO_CL", "varchar(6)"), col("ESTADO_MOV", "varchar(1)"),
          col("FECHA_MOV", "datetime"), col("ID_A_RENTA", "int"), col("FILLER", "varchar(20)"),
          col("IMPORTE_TOTAL_CON_IMPUESTOS", "decimal(22,7)"), col("CANTIDAD_KILOS", "decimal(22,7)")},
         QString()},
        // COT data of the accepted documents; its key is numbered by the database.
        {QStringLiteral("GVA124"),
         {col("ID_GVA124", "INTEGER"), col("COD_INTEG", "varchar(20)"), col("COT", "varchar(20)"),
          col("FECHA_SAL", "datetime"), col("FILLER", "varchar(20)"), col("HORA_SAL", "varchar(6)"),
          col("ID_A_RENTA", "int"), col("NCOMP_RENT", "decimal(15,0)"), col("NRO_PLANTA", "int"),
          col("NRO_PUERTA", "int"), col("PATENTE_AC", "varchar(10)"), col("PATENTE_TR", "varchar(10)"),
          col("REC_CALLE", "varchar(40)"), col("REC_LOCALI", "varchar(40)"), col("REC_RUTA", "varchar(40)"),
          col("REC_TIPO", "varchar(1)")},
         QString()},
    };
    return tables;
}

QString ErpSchema::CreateTableSql(const ErpTable &table, const Options &options)
{
    QStringList parts;
    const QString key = table.keyColumn();
    bool keyListed = false;
    for (const ErpColumn &c : table.columns)
        keyListed = keyListed || c.name.compare(key, Qt::CaseInsensitive) == 0;
    if (!keyListed)
        parts << SqlDialect::quoteIdentifier(key) + QStringLiteral(" int NOT NULL");
    for (const ErpColumn &c : table.columns) {
        QString def = SqlDialect::quoteIdentifier(c.name) + u' ' + c.type;
        const QString type = c.type.toLower();
        if (options.foldingCollation && (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text"))))
            def += QStringLiteral(" COLLATE ") + foldingCollationName();
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        parts << def;
    }
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(SqlDialect::quoteIdentifier(key));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(SqlDialect::quoteIdentifier(table.name), parts.join(QStringLiteral(", ")));
}

void ErpSchema::Create(const QString &file, const Options &options, const QList<ErpTable> &tables)
{
    DbCall([&] {
        SqliteBackend db(file, true);
        db.open();
        db.beginTransaction(DbBackend::TransactionMode::Immediate);
        try {
            for (const ErpTable &t : tables)
                db.execute(CreateTableSql(t, options));
            db.commit();
        } catch (...) {
            db.rollback();
            throw;
        }
    });
}
