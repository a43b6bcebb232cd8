/*
 * Decides whether text in a legacy table's column is compared ignoring case and accents, or
 * exactly. The knowledge is one fixed list built in table(): an entry pairs a table code with its
 * exact columns, and a column it does not name is insensitive. IsCaseInsensitiveField folds the
 * two names it is given, walks the list to the matching code and then searches that entry's
 * exceptions. CaseInsensitiveTables hands out the same list for reading. The list is const and
 * builds itself on first use, so neither function needs a set-up call.
 */
#include "uVarCharType.h"

#include <QStringList>

#include <vector>

namespace {

// Legacy table codes and, for each, the columns that compare exactly (case and
// accents count); every other column of a listed table compares without them.
// Looked up in this order.
const std::vector<TExactColumns> &table()
{
    // Write codes and columns in capitals: the lookup folds the caller's names to upper case and
    // then compares exactly, so an entry in lower case would never match. Keep one entry per code,
    // because the search stops at the first match and would not reach a second. To make a column
    // exact, add it to its table's entry; to make it insensitive, remove it. Removing a whole
    // entry has the opposite effect, since the columns of an unlisted table are reported as not
    // insensitive.
    static const std::vector<TExactColumns> t = {
        {"CFA01", {"FILLER", "AR_CARTERA", "AR_CTA_ACR", "AR_CTA_DEU", "AR_DOC_ACR", "AR_DOC_DEU",
                "AR_GASTOS", "AR_INGRESO", "CHE_CLIENT", "CHE_PROVEE", "COD_MODELO", "D_CLIENTE",
                "D_PROVEEDO", "D_TARJETA", "DE_CARTERA", "DE_CRE_ACR", "DE_CRE_DEU", "DE_CTA_ACR",
                "DE_CTA_DEU", "DE_CUPONES", "DE_DEPOSIT", "DE_DOC_ACR", "DE_DOC_DEU", "DE_EMISION",
                "DE_GASTOS", "DE_INGRESO", "DESCRIPCIO", "DISPO", "FILTROS", "H_CLIENTE", "H_PROVEEDO",
                "H_TARJETA", "ORIGEN_DIS", "TITULO_REP"}},
        {"CFA10", {"FILLER", "AR_CARTERA", "AR_CTA_ACR", "AR_CTA_DEU", "AR_DOC_ACR", "AR_DOC_DEU",
                "AR_GASTOS", "AR_INGRESO", "CHE_CLIENT", "CHE_PROVEE", "D_CLIENTE", "D_PROVEEDO",
                "DE_CARTERA", "DE_CRE_ACR", "DE_CRE_DEU", "DE_CTA_ACR", "DE_CTA_DEU", "DE_CUPONES",
                "DE_DEPOSIT", "DE_DOC_ACR", "DE_DOC_DEU", "DE_EMISION", "DE_GASTOS", "DE_INGRESO", "DISPO",
                "H_CLIENTE", "H_PROVEEDO", "ORIGEN_DIS", "TITULO_REP"}},
        {"CPA01", {"COD_PROVEE", "PROVINCIA", "COD_DEPOSI", "COD_SECTOR", "COD_GASTO", "CODCOM_FON",
                "COD_RUBRO", "CTO_PRO", "TASIEN_DEB", "TASIEN_CRE", "TASIEN_FAC"}},
        {"CPA20", {"PROVINCIA", "TCOMP_IN_C", "COD_RUBRO", "CTO_PRO"}},
        {"CPA21", {"T_COMP", "TIPO_ASIEN"}},
        {"CPA35", {"FILLER", "AUTORIZO", "COD_COMPRA", "COD_PROVEE", "HORA_AUTOR", "INC_II", "INC_IVA",
                "LEYENDA_1", "LEYENDA_2", "LEYENDA_3", "LEYENDA_4", "LEYENDA_5", "N_ORDEN_CO", "OBSERVACIO",
                "COD_CLASIF", "HORA_INGRESO"}},
        {"CPA41", {"N_ORDEN_CO"}},
        {"CPA45", {"COD_CONCEP", "COD_COSTO"}},
        {"CPA70", {"COD_GASTO", "TIPO_ASIEN", "TASIEN_DEB", "TASIEN_CRE"}},
        {"CTA16", {"CLIENTE", "N_COMP_REC", "N_COM_RECH", "N_COMP_SAL", "N_CUIT", "PROVEEDOR", "T_COMP_REC",
                "T_COM_RECH", "T_COMP_SAL", "ULT_N_COMP", "ULT_T_COMP", "RAZON_EMIS"}},
        {"CTA18", {"COD_TARJET", "N_AUTORIZA", "N_COMP_DEP", "N_COMP_REC", "N_DOC", "N_SOCIO", "T_COMP_DEP",
                "T_COMP_REC", "T_DOC", "T_COMP_SAL", "N_COMP_SAL"}},
        {"GVA05", {"COD_ZONA"}},
        {"GVA14", {"COD_CLIENT", "COD_PROVIN", "COD_TRANSP", "COD_VENDED", "COD_ZONA", "ENV_PROV",
                "GRUPO_EMPR", "ZONA_ENVIO", "COD_RUBRO", "CTO_CLI"}},
        {"GVA15", {"IDENT_COMP", "TIPO_ASIEN"}},
        {"GVA19", {"COD_CLIENT", "COD_PROVIN", "COD_TRANSP", "COD_VENDED", "COD_ZONA", "ENV_PROV",
                "GRUPO_EMPR", "ZONA_ENVIO", "COD_RUBRO", "CTO_CLI"}},
        {"GVA38", {"COD_PROVIN", "N_COMP", "T_COMP", "COD_RUBRO", "CTO_CLI"}},
        {"GVA39", {"N_COTIZ"}},
        {"GVA45", {"COD_MODELO", "N_COMP", "T_COMP"}},
        {"GVA51", {"FILLER", "AGRART_FAC", "AGRART_PED", "BONIFIC", "BONIF_ARTI", "BONIF_DEF", "CANTIDAD",
                "CITI_EDITA", "CITI_OPERA", "CITI_TIPO", "COD_PERFIL", "COMP_REFER", "COND_DEF",
                "COND_VENTA", "COT_REF", "CRITER_B_A", "D_CLIENTE", "D_COND_VEN", "D_DEPOSITO", "D_LEY1",
                "D_LEY2", "D_LEY3", "D_LEY4", "D_LEY5", "D_MONEDA", "D_TIPO_ASI", "D_TRANSPOR", "D_VENDEDOR",
                "DEF_LISTA", "DEPOSITO", "DESCRIPCIO", "DESC_AD", "DESC_DEPO", "DOCUMENTOS", "F_CODOP_D",
                "F_CODOP_DV", "F_CODOP_H", "F_CODOP_HV", "F_CONCEPTO", "F_CON_DESC", "F_CTA_D", "F_CTA_H",
                "F_LEYEN_D", "F_LEYEN_DV", "F_LEYEN_H", "F_LEYEN_HV", "FACT_PED", "FACT_RAPID", "FECHA",
                "FIJAPRECOT", "FIJA_COTMO", "LEYENDAS", "LIMITE_CRE", "LISTA_PREC", "MONEDA", "PRECIO",
                "REF_DEF", "REFE_COTI", "REM_SINPRE", "RES_DEP_FC", "RES_PRE_FC", "T_HOJA_CF", "TALFAC_PED",
                "TAL_FACTUR", "TAL_PEDIDO", "TAL_REMITO", "TIPO_ASIEN", "TRANSPORTE", "UNIDAD_VEN",
                "VALIDA_PED", "VENDEDOR", "EDITA_CUOT", "BONIF_PIE", "FLETE_PIE", "INTER_PIE", "CONTROL_D",
                "MANT_DE_AD", "LIMI_SENIA", "RES_PRE_SE", "PLAN_PED", "RES_DISTRI", "UNIDAD_HAB",
                "MOD_CLAFAC", "CLAS_H_FAC", "SIEMP_CLAF", "CONTR_CLAF", "MOD_CLAPED", "CLAS_H_PED",
                "SIEMP_CLAP", "CONTR_CLAP", "SKIN_FAC", "SKIN_PED", "GENERA_ASIENTO", "ASIENTO_MODELO",
                "PARAM_CONTA_CLIENTE_OCASIONAL", "EDITA_CUENTA_CN_ASIENTO"}},
        {"IVA01", {"COD_CLIE", "COD_PROVIN", "COSTO_CL_1", "COSTO_CL_2", "MOD_ING_CO"}},
        {"IVA02", {"COD_PROV", "COD_PROVIN", "COSTO_PR_1", "COSTO_PR_2", "MOD_ING_CO"}},
        {"IVA03", {"T_COMP"}},
        {"IVA17", {"MOD_ING_CO"}},
        {"SBA02", {"COD_COMP"}},
        {"SBA04", {"COD_COMP", "N_COMP", "C_COMP_ORI", "N_COMP_ORI"}},
        {"SBA05", {"COD_COMP", "N_COMP"}},
        {"SBA07", {"COD_COMP", "N_COMP", "COD_CLASIF"}},
        {"SBA08", {"COD_COMP", "N_COMP", "COD_CLIENT", "COD_PROVEE"}},
        {"SBA14", {"CLIENTE", "N_COMP_REC", "N_COMP_RCH", "N_COMP_SAL", "N_CUIT", "PROVEEDOR", "T_COMP_REC",
                "T_COMP_RCH", "T_COMP_SAL", "ULT_N_COMP", "ULT_T_COMP"}},
        {"SBA15", {"N_COMP_EMI", "N_COMP_PAS", "N_COMP_RCH", "PROVEEDOR", "T_COMP_EMI", "T_COMP_PAS",
                "T_COMP_RCH", "ULT_N_COMP", "ULT_T_COMP"}},
        {"SBA17", {"CLIENTE", "N_COMP_REC", "N_COMP_RCH", "N_COMP_SAL", "PROVEEDOR", "T_COMP_REC",
                "T_COMP_RCH", "T_COMP_SAL", "ULT_N_COMP", "ULT_T_COMP"}},
        {"SBA18", {"N_COMP_EMI", "N_COMP_PAS", "N_COMP_RCH", "PROVEEDOR", "T_COMP_EMI", "T_COMP_PAS",
                "T_COMP_RCH", "ULT_N_COMP", "ULT_T_COMP"}},
        {"SBA20", {"N_COMP_DEP", "N_COMP_REC", "T_COMP_DEP", "T_COMP_REC", "T_DOC", "T_COMP_SAL", "N_COMP_SAL"}},
        {"SBA22", {"COD_TARJET"}},
        {"SBA23", {"CLIENTE", "N_COMP", "T_COMP"}},
        {"SBA24", {"N_AUTORIZA", "N_COMP_DEP", "N_COMP_REC", "N_SOCIO", "T_COMP_DEP", "T_COMP_REC", "T_DOC",
                "TELEFONO", "TERM_ID", "LOTE", "HORA_REC"}},
        {"SBA27", {"N_COMP_ORI", "N_COMP_REV", "T_COMP_ORI", "T_COMP_REV"}},
        {"SBA32", {"COD_CENTRO"}},
        {"SBA33", {"COD_CENTRO", "COD_COMP", "N_COMP"}},
        {"SBA41", {"COD_PER"}},
        {"SBA43", {"FILLER"}},
        {"STA11", {"COD_ARTICU", "COD_DEP", "CTO_COMPRA", "CTO_VENTAS", "ESCALA_1", "ESCALA_2", "MOD_DESCAR",
                "UNIDAD_MED", "BASE", "VALOR1", "VALOR2", "COD_PLANTI", "COD_TIPOB"}},
        {"STA22", {"COD_SUCURS"}},
        {"TRA02", {"COD_DEP", "COD_SECTOR"}},
        {"TRA22", {"COD_COMP", "MON_CTA", "N_TYP", "TIPO", "TIPO_ASOC"}},
        {"TRA32", {"FILLER", "COD_BANCO", "NOM_BANCO"}},
        {"TRA46", {"CLAVE", "COD_COMP", "COD_MOZO", "COD_MAPA"}},
        {"TRA47", {"COD_COMP", "COD_REPART"}},
        {"TRA60", {"COD_MONEDA"}},
        {"CTA37", {"FILLER", "COD_CLIENT", "RAZON_SOCI"}},
        {"CTA38", {"FILLER", "COD_PROVEE", "NOM_PROVEE"}},
        {"GVA81", {"COD_CLASIF"}},
        {"STA87", {"FILLER", "COD_ARTGEN", "UNIDAD_MED", "ID_FOLDER"}},
        {"CPA121", {"N_ORDEN_CO"}},
        {"CPA95", {"COD_PROVEE", "COD_CLASIF", "LEYEN_CF"}},
        {"GVA141", {"COD_IMPUES", "MODELO", "PROVINCIA"}},
        {"STA102", {"NCOMP_IN_S", "TCOMP_IN_S"}},
        {"CPA128", {"FILLER", "COD_PERFIL", "DESCRIPCIO", "COMP_CONCE", "COD_CONCEP", "CTR_TASIEN",
                "COMP_SECTO", "COD_SECTOR", "CTR_F_EMIS", "CTR_F_CONT", "CTR_CONDIC", "COND_DEF",
                "CTR_CUOTAS", "COMP_BONIF", "COMP_BONAR", "COMP_PREC", "COMP_DEPOS", "DEPOSITO",
                "COMP_DOCEL", "COMP_LISTA", "COMP_OBS", "LEYENDA", "DIFE_COMP", "VERIF_DESV", "COMP_MONED",
                "COMP_COTIZ", "MONEDA_DEF", "COMP_OPERA", "COMP_TIPO", "COMP_NUMPA", "REF_OC_FCR",
                "REC_MAS_OC", "TIPEA_ART", "DUPLICA", "CTR_FC_DIF", "CTR_FS_DIF", "PRECIO_FAC", "COMP_CLACO",
                "CLAS_H_FAC", "SIEMPR_CLA", "CONTR_CLAS", "IVA_IMPUES", "UNIDAD_COM", "UNIDAD_HAB",
                "OBSERVACIO", "D_TCOMPFON", "GENERA_ASIENTO", "ASIENTO_MODELO",
                "PARAM_CONTA_PROVEEDOR_OCASIONAL"}},
        {"TRA125", {"TIPO_FECHA"}},
    };
    return t;
}

} // namespace


// Gives callers the full list, for instance to go through the listed codes, without a copy. They
// see the very data that IsCaseInsensitiveField uses, so the two cannot disagree.
const std::vector<TExactColumns> &CaseInsensitiveTables() { return table(); }

// Two different cases give false: a column named as exact, and a table that is not listed. For
// example, "gva05" with "cod_zona" gives false because COD_ZONA is an exception of GVA05; "GVA05"
// with another column gives true; a code outside the list gives false for whatever column. Column
// names are not checked for existence, and neither is their type, so a misspelt or numeric column
// of a listed table also gives true. Ask only about real text columns.
bool IsCaseInsensitiveField(const QString &TableName, const QString &FieldName)
{
    // The table code is folded to capitals but not trimmed, so it has to arrive without padding.
    const QString tableName = TableName.toUpper();
    // The field name is trimmed as well as folded: " cod_zona " is found as COD_ZONA.
    const QString fieldName = FieldName.trimmed().toUpper();
    for (const TExactColumns &t : table()) {
        // A plain linear search, so the order of the entries does not change the answer as long as
        // the codes are unique.
        if (tableName != QLatin1String(t.table))
            continue;
        for (const char *column : t.exactColumns)
            if (fieldName == QLatin1String(column))
                return false;
        // The table is listed and the column is not one of its exceptions. Returning here ends the
        // search at the first matching code.
        return true;
    }
    // An unlisted table is treated as comparing exactly, so a new table keeps strict comparison
    // until it gets an entry.
    return false;
}
