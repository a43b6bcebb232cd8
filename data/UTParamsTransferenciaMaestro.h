#pragma once
// Transfer parameters per master table, read on each call. Main thread only.
#include <QString>

#include <memory>

class TCB4DataBaseMV;
class TADODataSetMV;

class TParamsTransferenciaMaestro
{
public:
    explicit TParamsTransferenciaMaestro(TCB4DataBaseMV *aConnection);
    ~TParamsTransferenciaMaestro();
    // False when the master has no row; the query is left closed.
    bool GetAdmSucursal(const QString &Maestro);

private:
    std::unique_ptr<TADODataSetMV> FAdoQuery;
};
