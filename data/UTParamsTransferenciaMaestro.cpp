/*
 * Answers one yes/no question per master with a fresh query on each call. The constructor just
 * binds the dataset to the connection; nothing is read until GetAdmSucursal is called.
 */
#include "UTParamsTransferenciaMaestro.h"

#include "uControlesMirva.h"
#include "uReadFirstRow.h"

#include "platform/db/SqlDialect.h"

TParamsTransferenciaMaestro::TParamsTransferenciaMaestro(TCB4DataBaseMV *aConnection)
    : FAdoQuery(std::make_unique<TADODataSetMV>())
{
    FAdoQuery->SetDatabase(aConnection);
}

TParamsTransferenciaMaestro::~TParamsTransferenciaMaestro() = default;

bool TParamsTransferenciaMaestro::GetAdmSucursal(const QString &Maestro)
{
    // Maestro is joined into the SQL text, so quoteString must turn it into a literal first. The
    // false argument is the answer for a master without a row, and the lambda reads the column
    // when there is one.
    return ReadFirstRow(*FAdoQuery,
                        QStringLiteral(" SELECT ADM_SUCURSAL  FROM CTA_PARAMETRO_TRANSFERENCIA_MAESTRO  WHERE MAESTRO = ")
                            + platform::db::SqlDialect::quoteString(Maestro),
                        false, [](TADODataSetMV &q) { return q.FieldByName(u"ADM_SUCURSAL")->AsBoolean(); });
}
