#pragma once
// Dotted version numbers of the suite (16.1.0.4058 as a file version,
// 16.01.000 as a data version): formatting and comparison to a depth.
// No state; callable from any thread.
#include <QList>
#include <QString>

enum TDeep { tdPrimerGrupo, tdSegundoGrupo, tdTercerGrupo, tdCuartoGrupo, tdCentenaTercerGrupo };

class TQvVersionCompare
{
public:
    TQvVersionCompare() = delete;
    // Groups compare as numbers; a missing group counts as 0; a group that is
    // not a number makes the versions unequal.
    static bool Equal(const QString &VersionA, const QString &VersionB, TDeep Level);
    static bool Greater(const QString &SupposedlyHigherVersion, const QString &MinorVersion, TDeep Level);
    static bool GreaterOrEqual(const QString &SupposedlyHigherVersion, const QString &MinorVersion, TDeep Level);
    // -1, 0 or 1 over all four groups.
    static int Compare(const QString &Version1, const QString &Version2, TDeep Level);
};

class TQvVersionFormat
{
public:
    TQvVersionFormat() = delete;
    static QString VersionFormat(const QString &Version, TDeep Level);
    static QString CompleteWithZerosAtLevel(const QString &Version, const QList<TDeep> &Levels,
                                            bool CompleteNullPositions);
    static QString CompleteWithZerosHotfixNumberFromSequencialNumber(const QString &VersionNumber,
                                                                     int SequencialNumber);
    static QString GetVersionAtLevel(const QString &Version, TDeep Level);
    static QString GetLevelFromVersion(const QString &AVersion, TDeep Level);
    static QString FixVersionFromLongFormat(const QString &AVersion);
    static QString VersionFromTableVersionMirva(const QString &ATableVersion);
    static QString VersionFromHotfix(const QString &HotFixNumberSecuence);
    static QString VersionToHotfix(const QString &HotFixNumberSecuence);
};
