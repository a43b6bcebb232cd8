#include "UTParamsCentral.h"

#include "uControlesMirva.h"

TParamsCentral::TParamsCentral(TCB4DataBaseMV *aConnection) : FAdoQuery(std::make_unique<TADODataSetMV>())
{
    FAdoQuery->SetDatabase(aConnection);
}

TParamsCentral::~TParamsCentral() = default;

qint32 TParamsCentral::GetNroSucursal()
{
    FAdoQuery->Close();
    FAdoQuery->SetCommandText(QStringLiteral(
        " SELECT nro_sucursal  FROM sucursal    JOIN empresa on (sucursal.id_sucursal = empresa.id_sucursal) "));
    struct Closer
    {
        TADODataSetMV &q;
        ~Closer() { q.Close(); }
    } closer{*FAdoQuery};
    FAdoQuery->Open();
    if (FAdoQuery->IsEmpty())
        return 0;
    return FAdoQuery->FieldByName(u"nro_sucursal")->AsInteger();
}
