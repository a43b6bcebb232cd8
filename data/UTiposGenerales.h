#pragma once
// Enumerations shared by the parameter records and their callers.
#include "foundation/UInternacionalizacion.h" // TLegislacion

// Where the restaurant groups the items ordered outside the menu.
enum TAgrupaFueraMenu { tpSoloComanda, tpSoloFactura, tpComandaFactura, tpNinguna };

// Days since 30/12/1899, the time of day as the fraction.
using TDateTime = double;
