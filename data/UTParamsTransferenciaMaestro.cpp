#include "UTParamsTransferenciaMaestro.h"

#include "uControlesMirva.h"

#include "platform/db/SqlDialect.h"

TParamsTransferenciaMaestro::TParamsTransferenciaMaestro(TCB4DataBaseMV *aConnection)
    : FAdoQuery(std::make_unique<TADODataSetMV>())
{
    FAdoQuery->SetDatabase(aConnection);
}

TParamsTransferenciaMaestro::~TParamsTransferenciaMaestro() = default;

bool TParamsTransferenciaMaestro::GetAdmSucursal(const QString &Maestro)
{
    FAdoQuery->Close();
    FAdoQuery->SetCommandText(
        QStringLiteral(" SELECT ADM_SUCURSAL  FROM CTA_PARAMETRO_TRANSFERENCIA_MAESTRO  WHERE MAESTRO = ")
        + platform::db::SqlDialect::quoteString(Maestro));
    struct Closer
    {
        TADODataSetMV &q;
        ~Closer() { q.Close(); }
    } closer{*FAdoQuery};
    FAdoQuery->Open();
    if (FAdoQuery->IsEmpty())
        return false;
    return FAdoQuery->FieldByName(u"ADM_SUCURSAL")->AsBoolean();
}
