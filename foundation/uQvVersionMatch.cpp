/*
 * Translates the older ways of naming a depth into TDeep and hands the work to TQvVersionCompare
 * and TQvVersionFormat. Depths given as numbers pass through NtoDeep and those given as
 * TNivelNumeroHF through NivelNumHFToDeep, and both throw on a value they do not know. Only
 * ConvertirNroVersion computes a result of its own.
 */
#include "uQvVersionMatch.h"

#include "Exceptions.h"

#include <QStringList>

TDeep TQvVersionUtils::NtoDeep(int nDeep)
{
    // The enum counts from zero, so 3 becomes tdTercerGrupo. The upper limit also keeps 5 from
    // turning into tdCentenaTercerGrupo, which most of the functions called with a depth refuse.
    if (nDeep < 1 || nDeep > 4)
        throw Exception(QStringLiteral("Error en NtoDeep, valor recibido incorrecto (%1)").arg(nDeep));
    return static_cast<TDeep>(nDeep - 1);
}

TDeep TQvVersionUtils::NivelNumHFToDeep(TNivelNumeroHF n)
{
    switch (n) {
    case tnnCero:
        return tdPrimerGrupo;
    case tnnUno:
        return tdSegundoGrupo;
    case tnnDos:
        return tdTercerGrupo;
    case tnnTres:
        return tdCuartoGrupo;
    }
    // Reached only by a number cast to the enum from outside its four values.
    throw Exception(QStringLiteral("Error en NivelNumHFToDeep, N desconocido"));
}

bool TQvVersionUtils::Equal(const QString &VersionA, const QString &VersionB, int nDeep)
{
    return TQvVersionCompare::Equal(VersionA, VersionB, NtoDeep(nDeep));
}

QString TQvVersionUtils::VersionFormat(const QString &sVersion, int nDeep)
{
    return TQvVersionFormat::VersionFormat(sVersion, NtoDeep(nDeep));
}

bool TQvVersionUtils::IsGreater(const QString &sSupposedlyHigherVersion, const QString &sMinorVersion)
{
    return TQvVersionCompare::Greater(sSupposedlyHigherVersion, sMinorVersion, tdCuartoGrupo);
}

bool TQvVersionUtils::IsGreaterOrEqual(const QString &sSupposedlyHigherVersion, const QString &sMinorVersion)
{
    return TQvVersionCompare::GreaterOrEqual(sSupposedlyHigherVersion, sMinorVersion, tdCuartoGrupo);
}

int TQvVersionUtils::CompareVersions(const QString &Version1, const QString &Version2)
{
    return TQvVersionCompare::Compare(Version1, Version2, tdCuartoGrupo);
}

// Compatible means equal up to the hundreds of the third group: 16.1.123 and 16.1.199 match,
// 16.1.200 does not.
bool TQvVersionUtils::SonVersionesDeBaseDeDatosCompatibles(const QString &versionA, const QString &versionB)
{
    return TQvVersionCompare::Equal(versionA, versionB, tdCentenaTercerGrupo);
}

QString TQvVersionUtils::ObtenerNumeroVersionANivelX(const QString &version, TNivelNumeroHF aCualNivel)
{
    return TQvVersionFormat::GetVersionAtLevel(version, NivelNumHFToDeep(aCualNivel));
}

// Groups keep the digits they came with: 16.01.000 at tnnDos gives 1601000, but 16.1.0 gives 1610.
QString TQvVersionUtils::ObtenerNumeroVersionANivelXSinSeparadores(const QString &version, TNivelNumeroHF aCualNivel)
{
    return ObtenerNumeroVersionANivelX(version, aCualNivel).remove(QLatin1Char('.'));
}

QString TQvVersionUtils::VersionFromHotfix(const QString &HotFixNumber)
{
    return TQvVersionFormat::VersionFromHotfix(HotFixNumber);
}

QString TQvVersionUtils::VersionToHotfix(const QString &HotFixNumber)
{
    return TQvVersionFormat::VersionToHotfix(HotFixNumber);
}

// 16.1.2 runs through 16, 16001 and 16001002. The number of groups sets the scale, 16.1 being
// 16001 and 16.1.0 being 16001000, so compare only results of versions with equally many groups.
// An empty text or an empty group throws.
quint64 TQvVersionUtils::ConvertirNroVersion(const QString &sNroVersion)
{
    const QStringList groups = sNroVersion.split(QLatin1Char('.'));
    quint64 total = 0;
    for (const QString &g : groups) {
        bool ok = false;
        const quint64 v = g.trimmed().toULongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(g));
        total = total * 1000 + v;
    }
    return total;
}
