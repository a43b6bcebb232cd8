#pragma once
// Stock parameters of the company (table STA16).
#include "UTParamsTabla.h"

class TParamsStock : public TParamsTabla
{
public:
    explicit TParamsStock(const QString &DatabaseName) : TParamsTabla(QStringLiteral("STA16"), DatabaseName) {}
    void Refrescar() { Reabrir(); }

    QString GetTomaDeInventario() const { return Texto("TIPO_INV"); }
};
