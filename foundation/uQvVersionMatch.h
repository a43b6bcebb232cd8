#pragma once
// The older entry point to version comparison: depths as numbers 1 to 4 or as
// TNivelNumeroHF.
#include "uQvVersionUtils.h"

enum TNivelNumeroHF { tnnCero, tnnUno, tnnDos, tnnTres };

class TQvVersionUtils
{
public:
    TQvVersionUtils() = delete;
    static bool Equal(const QString &VersionA, const QString &VersionB, int nDeep);
    static QString VersionFormat(const QString &sVersion, int nDeep);
    static bool IsGreater(const QString &sSupposedlyHigherVersion, const QString &sMinorVersion);
    static bool IsGreaterOrEqual(const QString &sSupposedlyHigherVersion, const QString &sMinorVersion);
    static int CompareVersions(const QString &Version1, const QString &Version2);
    static bool SonVersionesDeBaseDeDatosCompatibles(const QString &versionA, const QString &versionB);
    static QString ObtenerNumeroVersionANivelX(const QString &version, TNivelNumeroHF aCualNivel);
    static QString ObtenerNumeroVersionANivelXSinSeparadores(const QString &version, TNivelNumeroHF aCualNivel);
    static QString VersionFromHotfix(const QString &HotFixNumber);
    static QString VersionToHotfix(const QString &HotFixNumber);
    // Each group times 1000 to the power of the groups after it; 64 bits wide
    // so that four-group versions do not wrap.
    static quint64 ConvertirNroVersion(const QString &sNroVersion);

    static TDeep NtoDeep(int nDeep);
    static TDeep NivelNumHFToDeep(TNivelNumeroHF n);
};
