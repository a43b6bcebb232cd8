/*
 * Calls the OnCreate handler, when one is set, at creation.
 */
#include "uDmAncestroInicial.h"

TDmAncestroInicial::TDmAncestroInicial(QObject *AOwner) : TDataModule(AOwner)
{
    SetOldCreateOrder(false);
}

void TDmAncestroInicial::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}
