/*
 * Fetches the next payment-order number as text, through a second connection opened with the main
 * one's connection string for this call alone.
 */
#include "UTParamsCompras.h"

#include "uControlesMirva.h"

#include <memory>

QString TParamsCompras::GetProximoNumeroOP() const
{
    QString result;
    auto own = std::make_unique<TCB4DataBaseMV>();
    own->SetConnectionString(tblParam()->Database()->ConnectionString());
    own->Open();
    auto ds = std::make_unique<TADODataSetMV>();
    ds->SetDatabase(own.get());
    ds->SetCommandText(QStringLiteral(
        "SELECT PROXIMO_TEXTO FROM PROXIMO_NUMERO WHERE TABLA = 'CPA10' AND CAMPO = 'N_ORD_PAGO'"));
    ds->Open();
    if (ds->RecordCount() > 0)
        result = ds->FieldByName(u"PROXIMO_TEXTO")->AsString();
    // The dataset uses the connection, so it must go first.
    ds.reset();
    return result;
}
