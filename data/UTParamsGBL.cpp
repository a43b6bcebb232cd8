/*
 * Looks up currency ids with a short query run on each call. Each class owns one dataset, bound to
 * a database name in its constructor, and passes it to firstId, which replaces the SQL and opens
 * it again. A new call on the same object therefore drops the rows of the previous one.
 */
#include "UTParamsGBL.h"

#include "uControlesMirva.h"

using platform::db::DbValue;

namespace {

DbValue firstId(TADODataSetMV &ds, const QString &sql)
{
    // The dataset may still be open from the previous call, so it is closed before its SQL is
    // replaced.
    ds.Close();
    ds.SetCommandText(sql);
    ds.Open();
    // Without rows there is no record to read. If several match, the first is taken, and the
    // queries set no order.
    if (ds.RecordCount() <= 0)
        return DbValue::null();
    return ds.FieldByName(u"ID_MONEDA")->Value();
}

} // namespace

TParamsGBL::TParamsGBL(const QString &DatabaseName) : FDataSet(std::make_unique<TADODataSetMV>())
{
    FDataSet->SetdatabaseName(DatabaseName);
}

TParamsGBL::~TParamsGBL() = default;

DbValue TParamsGBL::GetMonedaExtranjera()
{
    // Both conditions must hold: the currency is the habitual alternative one in PARAMETRO_GBL and
    // its type is the foreign accounting one. If either fails, the result is null.
    return firstId(*FDataSet, QStringLiteral(" SELECT ID_MONEDA  FROM MONEDA       JOIN PARAMETRO_GBL ON ID_MONEDA = "
                                             "ID_MONEDA_ALTERNATIVA_HABITUAL  WHERE TIPO_MONEDA = ")
                                  + QStringLiteral("'Extranjera contable'"));
}

TMonedaGBL::TMonedaGBL(const QString &DatabaseName) : FDataSet(std::make_unique<TADODataSetMV>())
{
    FDataSet->SetdatabaseName(DatabaseName);
}

TMonedaGBL::~TMonedaGBL() = default;

DbValue TMonedaGBL::GetMonedaCorriente()
{
    return firstId(*FDataSet, QStringLiteral(" SELECT ID_MONEDA  FROM MONEDA       WHERE TIPO_MONEDA = ")
                                  + QStringLiteral("'Corriente'"));
}
