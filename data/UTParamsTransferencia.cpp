/*
 * Runs one query in the constructor and keeps the dataset open as long as the object lives, so the
 * getter reads the row fetched then and does not query again.
 */
#include "UTParamsTransferencia.h"

#include "uControlesMirva.h"

TParamsTransferencia::TParamsTransferencia(TCB4DataBaseMV *aConnection)
    : FAdoQuery(std::make_unique<TADODataSetMV>())
{
    FAdoQuery->SetDatabase(aConnection);
    FAdoQuery->SetCommandText(QStringLiteral(" SELECT RELACIONA_NUEVOS_REGISTROS  FROM CTA_PARAMETRO_TRANSFERENCIA  "));
    // The connection and the SQL must both be set before opening.
    FAdoQuery->Open();
    if (!FAdoQuery->IsEmpty())
        FAdoQuery->First();
}

TParamsTransferencia::~TParamsTransferencia() = default;

QString TParamsTransferencia::GetRelacionaNuevosRegistro() const
{
    return FAdoQuery->FieldByName(u"RELACIONA_NUEVOS_REGISTROS")->AsString();
}
