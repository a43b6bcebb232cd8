#pragma once
// The accounting currencies: the foreign one (TParamsGBL) and the local one
// (TMonedaGBL), read on each call; the dataset stays open after a call.
// Main thread only.
#include "platform/db/DbValue.h"

#include <QString>

#include <memory>

class TADODataSetMV;

class TParamsGBL
{
public:
    explicit TParamsGBL(const QString &DatabaseName);
    ~TParamsGBL();
    // ID_MONEDA of the foreign accounting currency; null when there is none.
    platform::db::DbValue GetMonedaExtranjera();

private:
    std::unique_ptr<TADODataSetMV> FDataSet;
};

class TMonedaGBL
{
public:
    explicit TMonedaGBL(const QString &DatabaseName);
    ~TMonedaGBL();
    // ID_MONEDA of the local currency; null when there is none.
    platform::db::DbValue GetMonedaCorriente();

private:
    std::unique_ptr<TADODataSetMV> FDataSet;
};
