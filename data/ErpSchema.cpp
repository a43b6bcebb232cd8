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
         {col("CUIT", "varchar(20)"), col("SIGLAS_CUI", "varchar(10)"), col("CCONTROL", "bit"),
          col("RAZON_SOCI", "varchar(60)"), col("DOMICILIO", "varchar(30)"), col("LOCALIDAD", "varchar(20)"),
          col("C_POSTAL", "varchar(8)")},
         QString()},
        // Stock movements (dispatch notes): the COT link and totals are written back.
        {QStringLiteral("STA14"),
         {col("T_COMP", "varchar(3)"), col("N_COMP", "varchar(14)"), col("TCOMP_IN_S", "varchar(2)"),
          col("NCOMP_IN_S", "varchar(8)"), col("COD_PRO_CL", "varchar(6)"), col("ESTADO_MOV", "varchar(1)"),
          col("FECHA_MOV", "datetime"), col("ID_A_RENTA", "int"), col("FILLER", "varchar(20)"),
          col("IMPORTE_TOTAL_CON_IMPUESTOS", "decimal(22,7)"), col("CANTIDAD_KILOS", "decimal(22,7)"),
          col("COD_TRANSP", "varchar(10)"), col("ID_DIRECCION_ENTREGA", "int")},
         QString()},
        // COT data of the accepted documents; its key is numbered by the database.
        {QStringLiteral("GVA124"),
         {col("ID_GVA124", "INTEGER"), col("COD_INTEG", "varchar(32)"), col("COT", "varchar(20)"),
          col("FECHA_SAL", "datetime"), col("FILLER", "varchar(20)"), col("HORA_SAL", "varchar(6)"),
          col("ID_A_RENTA", "int"), col("NCOMP_RENT", "decimal(15,0)"), col("NRO_PLANTA", "int"),
          col("NRO_PUERTA", "int"), col("PATENTE_AC", "varchar(10)"), col("PATENTE_TR", "varchar(10)"),
          col("REC_CALLE", "varchar(40)"), col("REC_LOCALI", "varchar(40)"), col("REC_RUTA", "varchar(40)"),
          col("REC_TIPO", "varchar(1)")},
         QString()},
        // Sales documents: invoices, debit and credit notes.
        {QStringLiteral("GVA12"),
         {col("T_COMP", "varchar(3)"), col("N_COMP", "varchar(14)"), col("ESTADO", "varchar(3)"),
          col("SENIA", "bit"), col("ID_A_RENTA", "int"), col("IMPORTE", "decimal(22,7)"),
          col("FECHA_EMIS", "datetime"), col("COD_CLIENT", "varchar(6)"), col("COD_TRANSP", "varchar(10)"),
          col("COD_VENDED", "varchar(10)"), col("COD_SUCURS", "varchar(2)"), col("TCOMP_IN_V", "varchar(2)"),
          col("AFEC_STK", "bit"), col("ID_DIRECCION_ENTREGA", "int")},
         QString()},
        // Regular customers.
        {QStringLiteral("GVA14"),
         {col("COD_CLIENT", "varchar(6)"), col("RAZON_SOCI", "varchar(60)"), col("DOMICILIO", "varchar(30)"),
          col("LOCALIDAD", "varchar(20)"), col("C_POSTAL", "varchar(8)"), col("CUIT", "varchar(20)"),
          col("TIPO_DOC", "smallint"), col("IVA_L", "varchar(1)"), col("IVA_D", "varchar(1)"),
          col("COD_PROVIN", "varchar(2)"), col("COD_ZONA", "varchar(2)")},
         QString()},
        // Customers' classifier items (the codes a classifier folder holds).
        {QStringLiteral("GVA14ITC"), {col("CODE", "varchar(6)"), col("ID_FOLDER", "int")}, QString()},
        // Document types.
        {QStringLiteral("GVA15"),
         {col("IDENT_COMP", "varchar(3)"), col("DESCRIPCIO", "varchar(30)"), col("IVA_VTAS", "varchar(1)"),
          col("TIPO_COMP", "varchar(1)")},
         QString()},
        {QStringLiteral("GVA18"), {col("COD_PROVIN", "varchar(2)"), col("NOMBRE_PRO", "varchar(20)")}, QString()},
        {QStringLiteral("GVA23"),
         {col("COD_VENDED", "varchar(10)"), col("NOMBRE_VEN", "varchar(30)"), col("INHABILITA", "bit")},
         QString()},
        // Carriers.
        {QStringLiteral("GVA24"),
         {col("COD_TRANSP", "varchar(10)"), col("NOMBRE_TRA", "varchar(30)"), col("CUIT_TRANS", "varchar(20)"),
          col("DOM_TRANS", "varchar(30)"), col("LOCALIDAD", "varchar(20)"), col("COD_POSTAL", "varchar(8)")},
         QString()},
        {QStringLiteral("GVA05"), {col("COD_ZONA", "varchar(2)"), col("NOMBRE_ZON", "varchar(30)")}, QString()},
        // Occasional customers: one row per document.
        {QStringLiteral("GVA38"),
         {col("T_COMP", "varchar(3)"), col("N_COMP", "varchar(14)"), col("N_CUIT", "varchar(20)"),
          col("RAZON_SOCI", "varchar(60)"), col("TIPO_DOC", "smallint"), col("IVA_L", "varchar(1)"),
          col("IVA_D", "varchar(1)"), col("LOCALIDAD", "varchar(20)"), col("DOMICILIO", "varchar(30)"),
          col("C_POSTAL", "varchar(8)"), col("COD_PROVIN", "varchar(2)"), col("LOCALIDAD_ENTREGA", "varchar(50)"),
          col("DIRECCION_ENTREGA", "varchar(60)")},
         QString()},
        // Lines of the sales documents.
        {QStringLiteral("GVA53"),
         {col("T_COMP", "varchar(3)"), col("N_COMP", "varchar(14)"), col("COD_ARTICU", "varchar(15)"),
          col("CANTIDAD", "decimal(22,7)"), col("PRECIO_PAN", "decimal(22,7)"), col("CAN_EQUI_V", "decimal(22,7)"),
          col("ID_MEDIDA_VENTAS", "int")},
         QString()},
        // The agency connection settings: one row; its key is numbered by the database.
        {QStringLiteral("GVA123"),
         {col("ID_GVA123", "INTEGER"), col("AUT_BASICA", "bit"), col("FILLER", "varchar(20)"),
          col("PROXY_CONT", "varchar(16)"), col("PORT_HTTP", "smallint"), col("PORT_PROXY", "decimal(10,0)"),
          col("SERVIDOR", "varchar(30)"), col("URL", "varchar(128)"), col("USER_CONT", "varchar(20)"),
          col("USER_PROXY", "varchar(16)"), col("USER_RENTA", "decimal(15,0)")},
         QString()},
        // The agency's product codes.
        {QStringLiteral("GVA125"), {col("RENTA_PROD", "varchar(6)"), col("DESCRIPCIO", "varchar(30)")}, QString()},
        // Articles with their agency product and unit codes.
        {QStringLiteral("STA11"),
         {col("COD_ARTICU", "varchar(15)"), col("DESCRIPCIO", "varchar(30)"), col("RENTA_PROD", "varchar(6)"),
          col("RENTA_UM_S", "varchar(1)"), col("RENTA_UM_V", "varchar(1)"), col("RENTA_EQ_S", "decimal(22,7)"),
          col("RENTA_EQ_V", "decimal(22,7)"), col("PRODUCTO_TERMINADO_COT", "varchar(1)")},
         QString()},
        // Lines of the stock movements.
        {QStringLiteral("STA20"),
         {col("TCOMP_IN_S", "varchar(2)"), col("NCOMP_IN_S", "varchar(8)"), col("COD_ARTICU", "varchar(15)"),
          col("CANTIDAD", "decimal(22,7)"), col("PRECIO", "decimal(22,7)"), col("EQUIVALENC", "decimal(22,7)"),
          col("ID_MEDIDA_VENTAS", "int")},
         QString()},
        // Warehouses.
        {QStringLiteral("STA22"),
         {col("COD_SUCURS", "varchar(2)"), col("NOMBRE_SUC", "varchar(30)"), col("INHABILITA", "bit")},
         QString()},
        {QStringLiteral("MEDIDA"), {col("SIGLA_MEDIDA", "varchar(5)")}, QStringLiteral("ID_MEDIDA")},
        // Shipping addresses of the customers.
        {QStringLiteral("DIRECCION_ENTREGA"),
         {col("COD_CLIENTE", "varchar(6)"), col("DIRECCION", "varchar(60)"), col("LOCALIDAD", "varchar(50)"),
          col("CODIGO_POSTAL", "varchar(8)")},
         QStringLiteral("ID_DIRECCION_ENTREGA")},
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
