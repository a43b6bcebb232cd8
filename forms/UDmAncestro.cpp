/*
 * Runs the creation handler that relabels a data module for its legislation, and forwards
 * notifications to the handlers that windows assign. Each Do method tests its handler first,
 * because calling an empty std::function throws.
 */
#include "UDmAncestro.h"

#include "app/uInicializacion.h"
#include "foundation/UInternacionalizacion.h"
#include "platform/win/Installation.h"

TDmAncestro::TDmAncestro(QObject *AOwner) : TDmAncestroInicial(AOwner)
{
    SetOldCreateOrder(true);
    // A descendant that assigns its own OnCreate replaces this handler, so it must call
    // DataModuleCreate itself to keep the relabelling.
    OnCreate = [this](QObject *Sender) { DataModuleCreate(Sender); };
}

void TDmAncestro::Loaded()
{
    TDmAncestroInicial::Loaded();
    SetOldCreateOrder(false);
}

void TDmAncestro::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TDmAncestro::DataModuleCreate(QObject *)
{
    // Without the Inicializacion object, the legislation is derived from the installation's code
    // instead.
    const TLegislacion legislacion =
        Inicializacion ? Inicializacion->Legislacion()
                       : TInicializacion::LegislacionDeCodigo(platform::win::Installation::legislationCode());
    Internacionalizacion().Internacionalizar(this, legislacion);
}

void TDmAncestro::DoCambioValores()
{
    if (OnCambioValores)
        OnCambioValores();
}

void TDmAncestro::DoCambioFieldProperties()
{
    if (OnCambioFieldProperties)
        OnCambioFieldProperties();
}

void TDmAncestro::DoPrint()
{
    if (OnPrint)
        OnPrint();
}

void TDmAncestro::DoPreparePrint()
{
    if (OnPreparePrint)
        OnPreparePrint();
}

bool TDmAncestro::DoInitPrint()
{
    // A handler that leaves the flag untouched refuses the print.
    bool ok = false;
    if (OnInitPrint)
        OnInitPrint(ok);
    return ok;
}

void TDmAncestro::DoReset()
{
    if (OnReset)
        OnReset();
}

void TDmAncestro::DoCambioCabecera()
{
    if (OnCambioCabecera)
        OnCambioCabecera();
}
