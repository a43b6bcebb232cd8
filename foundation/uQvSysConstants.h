#pragma once
// Options and kinds of the system-information service's requests.

enum TClientDataOption { cdoBasic, cdoServicesLocation, cdoDictionaryConnection, cdoCUConfig, cdoExportOptions };
enum TServerDataOption { sdoBasic, sdoServicesLocation, sdoDictionaryConnection };
// Which product family's installations a list covers, as the service counts them.
enum TEnumTypeSystem { etsPelno, etsMirva, etsBoth };

// 1..4 to the matching option; anything else is cdoBasic.
TClientDataOption IntToClientDataOption(int value);
// 1 and 2 to the matching option; anything else is sdoBasic.
TServerDataOption IntToServerDataOption(int value);
