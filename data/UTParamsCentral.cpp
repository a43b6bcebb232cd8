/*
 * Reads the branch number with a query object that lives as long as its owner and runs on the
 * connection given to the constructor, passing 0 to ReadFirstRow as the default.
 */
#include "UTParamsCentral.h"

#include "uControlesMirva.h"
#include "uReadFirstRow.h"

TParamsCentral::TParamsCentral(TCB4DataBaseMV *aConnection) : FAdoQuery(std::make_unique<TADODataSetMV>())
{
    FAdoQuery->SetDatabase(aConnection);
}

TParamsCentral::~TParamsCentral() = default;

qint32 TParamsCentral::GetNroSucursal()
{
    return ReadFirstRow(
        *FAdoQuery,
        QStringLiteral(
            " SELECT nro_sucursal  FROM sucursal    JOIN empresa on (sucursal.id_sucursal = empresa.id_sucursal) "),
        qint32(0), [](TADODataSetMV &q) { return q.FieldByName(u"nro_sucursal")->AsInteger(); });
}
