/*
 * Holds a description of the ERP's tables and indexes as data, and turns it into SQLite DDL.
 * Callers pass a table list, normally one of the two static ones, to Create, which builds a CREATE
 * TABLE statement per entry and, when the options ask for it, the indexes belonging to those
 * tables. CreateIndexes runs just the index half, for a file whose tables are already there. Both
 * open their own connection to the file and work inside one write transaction, so a failure leaves
 * the schema as it was. The statements skip objects that already exist, so a second run over the
 * same file does not fail on them.
 */
#include "ErpSchema.h"

#include "uDbErrors.h"

#include "platform/db/SqlDialect.h"
#include "platform/db/SqliteBackend.h"
#include "platform/db/TextFold.h"

#include <algorithm>

using namespace platform::db;

namespace {

// Shorthand that keeps the long table lists readable. The type is plain text that CreateTableSql
// later copies into the DDL as it stands, so a misspelt type is not caught here or by the
// compiler.
ErpColumn col(const char *name, const char *type, bool notNull = false)
{
    // fromLatin1 maps each byte to one character, so names and types given here should stay plain
    // ASCII; an accented letter in a UTF-8 source would become two wrong characters.
    return {QString::fromLatin1(name), QString::fromLatin1(type), notNull};
}

// Picks the entries of Indexes() whose table is in the given list, so that creating a subset of
// the schema never tries to index a table left out of it. With GVA12 and SUCURSAL as input, the
// result is the three GVA12 indexes and nothing for SUCURSAL.
QList<ErpIndex> indexesOf(const QList<ErpTable> &tables)
{
    QList<ErpIndex> found;
    // The outer loop runs over the indexes, not the tables: the result keeps the order of
    // Indexes(), and a table listed twice still yields each of its indexes once. Names are
    // compared without case because SQLite treats table names that way too.
    for (const ErpIndex &i : ErpSchema::Indexes())
        if (std::any_of(tables.begin(), tables.end(),
                        [&](const ErpTable &t) { return t.name.compare(i.table, Qt::CaseInsensitive) == 0; }))
            found << i;
    return found;
}

} // namespace

// The company database's tables. The returned reference is to one shared constant list, so callers
// may keep it but must copy it before changing anything.
const QList<ErpTable> &ErpSchema::Tables()
{
    // Built on the first call, and C++ makes that first initialisation thread-safe. SQLite reads
    // the declared types only as affinities: a varchar(20) column accepts longer text, and
    // decimal(22,7) neither rounds nor pads, so the lengths and scales here are not enforced by
    // the database. The key column need not be listed, since CreateTableSql adds a missing one as
    // a plain int; list it with the type INTEGER when the database must number it.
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
         {col("cod_cli_au", "varchar(20)"), col("Modo_Shop", "varchar(1)"), col("Prov_Ocasi", "varchar(60)"),
          col("GRABALOGCF", "bit"), col("CCONTROL", "bit"), col("BO_NUM", "bit"), col("BO_VERSION", "varchar(60)"),
          col("serv_smtp", "varchar(60)"), col("usu_mail", "varchar(60)"), col("clave_mail", "varchar(60)"),
          col("cuer_mail", "varchar(60)"), col("asun_mail", "varchar(60)"), col("ori_mail", "varchar(60)"),
          col("SERV_PREST", "varchar(60)"), col("auten_smtp", "bit"), col("PTO_SMTP", "int"), col("SSL_SMTP", "bit"),
          col("CUIT", "varchar(20)"), col("RES_SII", "float"), col("FEC_INS_DE", "datetime"),
          col("ETAPA_DE", "varchar(20)"), col("CTR_CUIT", "varchar(60)"), col("SIGLAS_CUI", "varchar(10)"),
          col("POP3_PUERT", "int"), col("POP3_SERV", "varchar(60)"), col("POP3_USU", "varchar(60)"),
          col("POP3_CLAVE", "varchar(60)"), col("RG_3572_GENERA_INFORMACION_VENTAS", "bit"),
          col("RG_3668_GENERA_INFORMACION", "varchar(20)"), col("Vencimientos_en_dia_habil", "varchar(20)"),
          col("EMITE_BOLETA", "varchar(20)"), col("FECHA_INC_BOLETA", "datetime"),
          col("RAZON_SOCI", "varchar(60)"), col("DOMICILIO", "varchar(30)"), col("LOCALIDAD", "varchar(20)"),
          col("C_POSTAL", "varchar(8)"), col("CALLE", "varchar(30)"), col("DOMI_NUMER", "varchar(6)"),
          col("DOMI_PISO", "varchar(3)"), col("DOMI_DTO", "varchar(4)"), col("COD_POSTAL", "varchar(8)"),
          col("NRO_PLANTA", "smallint"), col("NRO_PUERTA", "smallint")},
         QString()},
        // Bar-code parameters: one row.
        {QStringLiteral("GVA40"),
         {col("BAN_IMPORT", "varchar(60)"), col("BAN_PESO", "varchar(60)"), col("MASCARA", "varchar(60)"),
          col("LONG_CBARR", "int"), col("ART_SINONI", "varchar(60)"), col("DECI_PESO", "int"), col("D_IMP", "float"),
          col("M_PESO", "float"), col("APLI_ENTER", "varchar(20)"), col("FILLER", "varchar(20)")},
         QString()},
        // Purchase parameters: one row.
        {QStringLiteral("CPA10"),
         {col("AUTORIZ_OP", "bit"), col("AUTORIZ_FP", "bit"), col("AUTORIZ_ND", "bit"), col("AUTORIZ_NC", "bit"),
          col("MONEDA_IMP", "varchar(60)"), col("MINIMO_ND", "float"), col("MINIMO_NC", "float"),
          col("MINIMO_FP", "float"), col("LEY_MON_CT", "varchar(60)"), col("LEY_MON_EX", "varchar(60)"),
          col("COTIZACION", "float"), col("ED_CFONDO", "bit"), col("CFONDO_PM", "float"), col("CFUNICA_PM", "float"),
          col("AUTORIZ_PM", "bit"), col("PAGO_CHE", "bit"), col("AUTOMATICO", "bit"), col("USA_PM", "bit"),
          col("CIERRE_PAG", "datetime"), col("DIAS_CH_PM", "int"), col("CAL_RET_GA", "bit"),
          col("CAL_RET_IB", "bit"), col("CAL_RET_IV", "bit"), col("CAL_RET_OT", "bit"), col("PAGA_DIF", "bit"),
          col("DIFE_COMP", "varchar(20)"), col("VERIF_CTA", "bit"), col("CONTAC_DTE", "varchar(60)"),
          col("TEL_DTE", "varchar(60)"), col("EMAIL_DTE", "varchar(60)"), col("USA_CLASIF", "bit"),
          col("CLASIF_OP", "bit"), col("CLAS_H_OP", "varchar(60)"), col("SIEMP_CLA", "varchar(60)")},
         QString()},
        // Funds parameters: one row.
        {QStringLiteral("SBA31"),
         {col("CIERRE_COM", "datetime"), col("FECHA_REV", "varchar(60)"), col("EDITA_CLASIF_CPA", "varchar(60)"),
          col("id_gva81_clas_h_pag", "int"), col("SIEMP_CLA", "varchar(60)"), col("CLASIF_RENGLON", "varchar(60)"),
          col("USA_CLASIF", "varchar(20)")},
         QString()},
        // The restaurant module's parameters: one row.
        {QStringLiteral("TRA16"),
         {col("AGR_ESPEC", "varchar(60)"), col("depos_def", "varchar(60)"), col("calle", "varchar(60)"),
          col("intersecc", "varchar(60)"), col("Partido", "varchar(60)"), col("Provincia", "varchar(60)"),
          col("Moneda_Cte", "varchar(60)"), col("Moneda_Ext", "varchar(60)"), col("ENT_CIGARRILLOS", "varchar(60)"),
          col("ENT_TICKET", "varchar(60)"), col("SAL_TICKET", "varchar(60)"), col("COD_SEPARA", "varchar(60)"),
          col("T_Comp_Pro", "varchar(60)"), col("S_Mod_Pro", "varchar(60)"), col("S_Tipo_Pro", "varchar(60)"),
          col("S_Comp_Pro", "varchar(60)"), col("D_Mod_Pro", "varchar(60)"), col("D_Tipo_Pro", "varchar(60)"),
          col("D_comp_Pro", "varchar(60)"), col("IMP_CTACTE", "varchar(60)"), col("IMP_CERRAR", "varchar(60)"),
          col("ASIGNA_CLI", "varchar(60)"), col("CLIENT_HAB", "varchar(60)"), col("ORDEN_DEF", "varchar(60)"),
          col("LOGO_MINI", "varchar(60)"), col("LOGO_EXT", "varchar(60)"), col("CL_COD_ZON", "varchar(60)"),
          col("CL_COD_PRO", "varchar(60)"), col("ASIG_CTAMO", "varchar(60)"), col("ASIG_CTAME", "varchar(60)"),
          col("ASIG_CTACL", "varchar(60)"), col("ASIG_CTADI", "varchar(60)"), col("ASIG_CTAPE", "varchar(60)"),
          col("ASIG_CTADC", "varchar(60)"), col("ASIG_CTADP", "varchar(60)"), col("IMP_FACTUR", "varchar(60)"),
          col("IMP_DESPAC", "varchar(60)"), col("MOD_INHABI", "varchar(60)"), col("LAPSO_MODI", "varchar(60)"),
          col("MODI_DESDE", "varchar(60)"), col("FAC_CERCTE", "varchar(60)"), col("CTE_CERFAC", "varchar(60)"),
          col("CTRL_IMPRE", "varchar(60)"), col("ENVIO_AUT", "varchar(60)"), col("MOD_PROPIO", "varchar(60)"),
          col("MODI_AFECT", "varchar(60)"), col("PUBLIC_CLI", "varchar(60)"),
          col("PERFIL_OBLIGATORIO_MOZO", "varchar(60)"), col("SCRIPT_PROMOCIONES", "varchar(60)"),
          col("RESP_IVA", "varchar(60)"), col("ENVIO", "varchar(60)"), col("T_Delivery", "varchar(60)"),
          col("Agr_item", "bit"), col("Agr_Promo", "bit"), col("Org_salon", "bit"), col("Libera_aut", "bit"),
          col("IMP_TODO", "bit"), col("Mesa_Mozo", "bit"), col("CER_ENV", "bit"), col("REABRIR_AU", "bit"),
          col("CAMBIA_SEP", "bit"), col("IMP_NOASIG", "bit"), col("CtrCie_Pro", "bit"), col("S_Usa_Prop", "bit"),
          col("S_Most_Pro", "bit"), col("S_Bol_Pro", "bit"), col("S_Fac_Pro", "bit"), col("S_Ren_Prop", "bit"),
          col("D_Usa_Prop", "bit"), col("D_Most_Pro", "bit"), col("D_Bol_Pro", "bit"), col("D_Fac_Pro", "bit"),
          col("D_Ren_Prop", "bit"), col("Cer_ComFac", "bit"), col("CTACTE_CLI", "bit"), col("USA_TURNO", "bit"),
          col("TURNO_UNI", "bit"), col("PAGO_AUT", "bit"), col("ACT_DEMORA", "bit"), col("REV_STOCK", "bit"),
          col("CIE_CTACTE", "bit"), col("MOD_PAGO", "bit"), col("MOD_CIERRE", "bit"), col("MOD_CONTAB", "bit"),
          col("MOD_EXPORT", "bit"), col("USA_CUBMEN", "bit"), col("IMG_ANCHO", "int"), col("IMG_ALTO", "int"),
          col("precio_dec", "int"), col("Solapa_def", "int"), col("Nro", "int"), col("Mod_Most", "int"),
          col("Mod_Deliv", "int"), col("DIAS_MODI", "int"), col("MAX_IMPRE", "int"), col("CAJA_AFECT", "int"),
          col("DEMORA_ENT", "int"), col("COLOR_PUBL", "int"), col("Cta_Vuelto", "float"), col("CodCta_Pro", "float"),
          col("S_Imp_Pro", "float"), col("S_Porc_Pro", "float"), col("D_Imp_Pro", "float"),
          col("D_Porc_Pro", "float"), col("CL_CON_VTA", "float"), col("CTA_MOST", "float"), col("CTA_MESA", "float"),
          col("CTA_CLIENT", "float"), col("CTA_DIRECT", "float"), col("CTA_PEDIDO", "float"),
          col("CTA_DESPC", "float"), col("CTA_DESPP", "float"), col("IMPORTE_CONSIDERO_INVITACION", "float"),
          col("CANTIDAD_MEDIA_PORCION", "float"), col("destino", "varchar(20)"), col("dest_deliv", "varchar(20)"),
          col("Modal_Entr", "varchar(20)"), col("SETEO_DEST", "varchar(20)"), col("Cierre_cie", "varchar(20)"),
          col("Posicion", "varchar(20)"), col("Deslog_Aut", "varchar(20)"),
          col("USA_PERFIL_OBLIGATORIO_MOZO", "varchar(20)"), col("MODIFICA_COMP_TRANSFERIDO", "varchar(20)"),
          col("MODIFICA_COMP_CONTABILIZADO", "varchar(20)"), col("Mapa_graf", "varchar(20)"),
          col("Observ_Aut", "varchar(20)"), col("Sector_exc", "varchar(20)"), col("CONTR_CERO", "varchar(20)"),
          col("UTILIZA_PROMOCIONES", "varchar(20)"), col("Ini_semana", "varchar(20)"),
          col("Agr_fMenu", "varchar(20)"), col("cond_venta", "int"), col("CAJA_MODI", "varchar(20)"),
          col("Margen", "varchar(4)"), col("Publicidad", "varchar(20)"),
          col("ESTADO_COMANDA_RESTABLECER", "varchar(20)"), col("FILLER", "varchar(20)")},
         QString()},
        // Stock parameters: one row.
        {QStringLiteral("STA16"), {col("TIPO_INV", "varchar(1)")}, QString()},
        // Next numbers of the ERP's numbered fields.
        {QStringLiteral("PROXIMO_NUMERO"),
         {col("TABLA", "varchar(20)"), col("CAMPO", "varchar(20)"), col("PROXIMO_TEXTO", "varchar(20)")},
         QString()},
        // Accounting parameters: one row.
        {QStringLiteral("ACT_CNA38"), {col("CN_MIRVA", "bit")}, QString()},
        // Branches, and the company's own branch.
        {QStringLiteral("SUCURSAL"), {col("NRO_SUCURSAL", "int")}, QString()},
        {QStringLiteral("EMPRESA"), {col("ID_SUCURSAL", "int")}, QString()},
        // Transfer parameters: one row, and one row per master table.
        {QStringLiteral("CTA_PARAMETRO_TRANSFERENCIA"), {col("RELACIONA_NUEVOS_REGISTROS", "varchar(1)")}, QString()},
        {QStringLiteral("CTA_PARAMETRO_TRANSFERENCIA_MAESTRO"),
         {col("MAESTRO", "varchar(30)"), col("ADM_SUCURSAL", "bit")},
         QString()},
        // Accounting currencies.
        {QStringLiteral("MONEDA"), {col("TIPO_MONEDA", "varchar(30)")}, QString()},
        {QStringLiteral("PARAMETRO_GBL"), {col("ID_MONEDA_ALTERNATIVA_HABITUAL", "int")}, QString()},
        // Currencies of the restaurant module.
        {QStringLiteral("TRA60"), {col("COD_MONEDA", "varchar(3)"), col("SIGLA_MON", "varchar(5)")}, QString()},
        // Keyboard shortcuts: one row per action and window.
        {QStringLiteral("TRA71"),
         {col("ACCION", "varchar(50)"), col("FORM", "varchar(100)"), col("ORDEN", "int"), col("TECLAS", "varchar(20)"),
          col("TECLAS_DEF", "varchar(20)")},
         QString()},
        // Report and document format definitions, by name.
        {QStringLiteral("Typs"), {col("Nombre_Typ", "varchar(30)"), col("Memo_Typ", "text")}, QString()},
        // Orders the ERP offers in its lists.
        {QStringLiteral("ORDEN"),
         {col("ARCHIVO", "varchar(20)"), col("CAMPO", "varchar(30)"), col("DESCRIPCIO", "varchar(30)")},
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
         {col("ID_GVA124", "INTEGER"), col("COD_INTEG", "varchar(50)"), col("COT", "varchar(20)"),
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
        // The customers' classifier: its folders (a folder's key begins with its
        // parent's; "(" is the parent of the roots), the codes each folder holds,
        // and the relations.
        {QStringLiteral("GVA14FLD"),
         {col("IDFOLDER", "varchar(20)"), col("IDPARENT", "varchar(20)"), col("DESCRIP", "varchar(60)"),
          col("MODULES", "varchar(10)"), col("CLASIFMU", "bit")},
         QString()},
        {QStringLiteral("GVA14ITC"), {col("CODE", "varchar(15)"), col("IDFOLDER", "varchar(20)")}, QString()},
        {QStringLiteral("GVA14REL"), {col("IDRELATION", "int"), col("DESCRIP", "varchar(60)")}, QString()},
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
          col("RENTA_EQ_V", "decimal(22,7)"), col("PRODUCTO_TERMINADO_COT", "varchar(1)"),
          col("FAVORITO", "bit"), col("PROMO_MENU", "varchar(1)")},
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

// Tables kept out of Tables() because they do not belong to the company's set. Create and
// CreateIndexes take the list as an argument, so the same code serves both sets.
const QList<ErpTable> &ErpSchema::SystemTables()
{
    // No entry of Indexes() names ada20, so creating this list yields the table and its primary
    // key but no further index, whatever the options say.
    static const QList<ErpTable> tables = {
        // One row per classifier, by its master table: the names of its
        // folders, items and relations tables in the company database.
        {QStringLiteral("ada20"),
         {col("MASTER", "varchar(20)"), col("TblFolder", "varchar(30)"), col("TblItClasi", "varchar(30)"),
          col("TblRelat", "varchar(30)")},
         QString()},
    };
    return tables;
}

// Secondary indexes, apart from the primary keys that CreateTableSql declares. An entry must name
// a table and columns that exist in the table lists, because nothing checks the match until SQLite
// runs the statement. None of them is UNIQUE, so they speed up searches but do not stop two rows
// from sharing a document number or a code.
const QList<ErpIndex> &ErpSchema::Indexes()
{
    // Takes the columns as a braced list so that the entries below stay one line long. Their order
    // is kept, and it matters: SQLite searches an index from its leading column.
    auto idx = [](const char *table, std::initializer_list<const char *> columns) {
        // Starts with an empty column list, filled in below. The index's own name is not given
        // here; CreateIndexSql asks the entry for it through name().
        ErpIndex i{QString::fromLatin1(table), {}};
        for (const char *c : columns)
            i.columns << QString::fromLatin1(c);
        return i;
    };
    // Several entries can share a table, so their names have to differ: SQLite keeps index names
    // unique across the whole database, and with IF NOT EXISTS a second index under a used name
    // would be skipped without an error. As for column order, the first STA14 entry helps a search
    // by N_COMP alone, while the first GVA12 entry needs T_COMP before N_COMP is of use.
    static const QList<ErpIndex> indexes = {
        // Documents by type and number (manual loads, lines, write-back), by
        // date (the selection's range) and by customer.
        idx("GVA12", {"T_COMP", "N_COMP"}),
        idx("GVA12", {"FECHA_EMIS"}),
        idx("GVA12", {"COD_CLIENT"}),
        idx("STA14", {"N_COMP", "T_COMP", "TCOMP_IN_S"}),
        idx("STA14", {"FECHA_MOV"}),
        idx("STA14", {"COD_PRO_CL"}),
        idx("STA14", {"TCOMP_IN_S", "NCOMP_IN_S"}),
        idx("GVA53", {"T_COMP", "N_COMP"}),
        idx("STA20", {"TCOMP_IN_S", "NCOMP_IN_S"}),
        idx("GVA38", {"T_COMP", "N_COMP"}),
        // The masters the selection joins, by their codes.
        idx("GVA14", {"COD_CLIENT"}),
        idx("GVA24", {"COD_TRANSP"}),
        idx("GVA18", {"COD_PROVIN"}),
        idx("GVA23", {"COD_VENDED"}),
        idx("GVA05", {"COD_ZONA"}),
        idx("STA11", {"COD_ARTICU"}),
        idx("GVA125", {"RENTA_PROD"}),
        // The classifier's items by folder and by code.
        idx("GVA14ITC", {"IDFOLDER"}),
        idx("GVA14ITC", {"CODE"}),
        idx("GVA14FLD", {"IDFOLDER"}),
    };
    return indexes;
}

// Builds the statement for one index and runs nothing. For GVA12 with T_COMP and N_COMP it gives
// CREATE INDEX IF NOT EXISTS, the index's name, ON GVA12 (T_COMP, N_COMP), with each identifier
// quoted. An existing index of that name is left alone even if its columns differ, so changing an
// entry's columns does not rebuild it in files that already have it.
QString ErpSchema::CreateIndexSql(const ErpIndex &index)
{
    QStringList columns;
    // Each name is quoted on its own before joining; quoting the joined text would turn the whole
    // list into a single identifier.
    for (const QString &c : index.columns)
        columns << SqlDialect::quoteIdentifier(c);
    // The three values go into one arg() call, which replaces all the markers in a single pass.
    // Chained calls would scan text already inserted, and a percent sign followed by a digit in a
    // name could then be taken for a marker.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(SqlDialect::quoteIdentifier(index.name()), SqlDialect::quoteIdentifier(index.table),
             columns.join(QStringLiteral(", ")));
}

// Adds the indexes of the given tables to an existing file. IF NOT EXISTS covers an index that is
// already there, but not a missing table: SQLite then reports an error and the whole batch is
// undone. Pass only tables the file really has.
void ErpSchema::CreateIndexes(const QString &file, const QList<ErpTable> &tables)
{
    // The lambda captures the arguments by reference, so it has to run before this function
    // returns. Opening the file is inside it as well, so errors from there take the same path
    // through DbCall as those of the statements.
    DbCall([&] {
        SqliteBackend db(file, true);
        db.open();
        // An immediate transaction takes SQLite's write lock at the start, so a clash with another
        // writer shows up here, before any index has been built, and not halfway through.
        db.beginTransaction(DbBackend::TransactionMode::Immediate);
        try {
            // A list without any matching index, such as SystemTables(), simply commits an empty
            // transaction.
            for (const ErpIndex &i : indexesOf(tables))
                db.execute(CreateIndexSql(i));
            // The commit is inside the try block too, so a commit that throws is also followed by
            // a rollback.
            db.commit();
        } catch (...) {
            // SQLite's DDL is transactional, so this also removes the indexes already created in
            // this run. The bare throw then passes on the original exception with its own type,
            // and the caller learns that nothing was done.
            db.rollback();
            throw;
        }
    });
}

// Builds the statement for one table and runs nothing. Columns come first, the key constraint
// last. For a table whose key is ID_MEDIDA and whose only listed column is SIGLA_MEDIDA
// varchar(5), the parts are ID_MEDIDA int NOT NULL, SIGLA_MEDIDA varchar(5), and PRIMARY KEY
// (ID_MEDIDA). A table that already exists keeps its old columns, so a column added to the lists
// does not reach files created earlier.
QString ErpSchema::CreateTableSql(const ErpTable &table, const Options &options)
{
    QStringList parts;
    const QString key = table.keyColumn();
    bool keyListed = false;
    // Looks for the key among the listed columns, ignoring case as SQLite does for column names.
    // An exact comparison could miss a key spelt differently and add it a second time, and SQLite
    // rejects a table with a duplicate column.
    for (const ErpColumn &c : table.columns)
        keyListed = keyListed || c.name.compare(key, Qt::CaseInsensitive) == 0;
    // A key added here is an int, not an INTEGER. In SQLite only the exact type INTEGER makes a
    // single-column primary key an alias of the row id, so for these tables the database does not
    // hand out numbers and whoever inserts a row must supply the key.
    if (!keyListed)
        parts << SqlDialect::quoteIdentifier(key) + QStringLiteral(" int NOT NULL");
    for (const ErpColumn &c : table.columns) {
        // The type is copied unquoted and unchanged. That is what lets a listed key of type
        // INTEGER, such as ID_GVA124 when it is the primary key, be numbered by the database.
        QString def = SqlDialect::quoteIdentifier(c.name) + u' ' + c.type;
        // The lower-case copy serves only the test below; the DDL keeps the spelling of the list.
        const QString type = c.type.toLower();
        // Matches varchar(n) and text, but not datetime, decimal, bit or int. The collation
        // becomes the column's default for comparisons, sorting and the indexes built on it. It is
        // not one of SQLite's own, so a connection that compares or indexes these columns must
        // have it registered, or SQLite reports an unknown collation.
        if (options.foldingCollation && (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text"))))
            def += QStringLiteral(" COLLATE ") + foldingCollationName();
        // No column in the two lists sets this, so there only a key added above is declared NOT
        // NULL; the other columns accept null, and code reading them has to expect it.
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        parts << def;
    }
    // Written as a table constraint so that one form serves both an added and a listed key. SQLite
    // wants constraints after all the columns, hence its place at the end.
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(SqlDialect::quoteIdentifier(key));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(SqlDialect::quoteIdentifier(table.name), parts.join(QStringLiteral(", ")));
}

// Creates the given tables, and their indexes if asked, in one transaction: either all of them are
// in the file afterwards or none of this run's additions are. Tables already present are skipped
// and their rows are not touched.
void ErpSchema::Create(const QString &file, const Options &options, const QList<ErpTable> &tables)
{
    DbCall([&] {
        SqliteBackend db(file, true);
        db.open();
        db.beginTransaction(DbBackend::TransactionMode::Immediate);
        try {
            // The order of the list does not matter, since the statements declare no foreign keys
            // between tables.
            for (const ErpTable &t : tables)
                db.execute(CreateTableSql(t, options));
            // Indexes come after all the tables because SQLite can only index a table that exists.
            // Only those of the given tables are created, so a partial list works. With the option
            // off, a later call to CreateIndexes with the same list adds the same indexes.
            if (options.indexes)
                for (const ErpIndex &i : indexesOf(tables))
                    db.execute(ErpSchema::CreateIndexSql(i));
            db.commit();
        } catch (...) {
            // Undoes the tables as well as the indexes of this run, so a failure on the last index
            // does not leave a file with half a schema. The error goes on to the caller.
            db.rollback();
            throw;
        }
    });
}
