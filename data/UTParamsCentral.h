#pragma once
// The company's branch number, read on each call. Main thread only.
#include <QString>

#include <memory>

class TCB4DataBaseMV;
class TADODataSetMV;

class TParamsCentral
{
public:
    explicit TParamsCentral(TCB4DataBaseMV *aConnection);
    ~TParamsCentral();
    // 0 when the company has no branch; the query is left closed.
    qint32 GetNroSucursal();

private:
    std::unique_ptr<TADODataSetMV> FAdoQuery;
};
