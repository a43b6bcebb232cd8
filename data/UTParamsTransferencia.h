#pragma once
// Transfer parameters, read once when the record is made. Main thread only.
#include <QString>

#include <memory>

class TCB4DataBaseMV;
class TADODataSetMV;

class TParamsTransferencia
{
public:
    explicit TParamsTransferencia(TCB4DataBaseMV *aConnection);
    ~TParamsTransferencia();
    // Empty when the table has no row.
    QString GetRelacionaNuevosRegistro() const;

private:
    std::unique_ptr<TADODataSetMV> FAdoQuery;
};
