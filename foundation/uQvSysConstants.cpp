/*
 * Turns the plain integers that carry an option through the on-demand callbacks back into
 * enumerators; the case numbers must follow the order of the enums.
 */
#include "uQvSysConstants.h"

TClientDataOption IntToClientDataOption(int value)
{
    switch (value) {
    case 1: return cdoServicesLocation;
    case 2: return cdoDictionaryConnection;
    case 3: return cdoCUConfig;
    case 4: return cdoExportOptions;
    default: return cdoBasic;
    }
}

// 1 and 2 must match IntToClientDataOption, because TSysInfoSrv passes the client enumerators for
// servers too.
TServerDataOption IntToServerDataOption(int value)
{
    switch (value) {
    case 1: return sdoServicesLocation;
    case 2: return sdoDictionaryConnection;
    default: return sdoBasic;
    }
}
