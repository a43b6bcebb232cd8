/*
 * Pins down how dotted version texts are compared, padded, cut and turned into numbers, and how a
 * file version gets its commercial name. A TDeep level says how many groups count, and groups are
 * weighed as numbers, so 16.10 is above 16.9. The calls are static and depend only on their
 * arguments, except for the file versions read from disk at the end. Malformed groups are treated
 * differently from call to call, so the odd rows matter as much as the plain ones.
 */
#include "foundation/Exceptions.h"
#include "foundation/uCommercialName.h"
#include "foundation/uQvVersionMatch.h"
#include "platform/win/ExeInfo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

TEST(VersionCompare, Equal)
{
    struct Case {
        const char *a;
        const char *b;
        TDeep level;
        bool equal;
    };
    // Leading zeros do not count and a missing group is 0, but a group that is empty or not a
    // number equals nothing, not even itself. The number 4294967297 is 2^32 + 1 and would wrap to
    // 1 in 32 bits, making it equal to 16.1. At the centena level the third group counts by
    // hundreds: 050 and 099 match, 150 does not.
    const Case cases[] = {
        {"16.1", "16.01", tdSegundoGrupo, true},
        {"16.1", "16.1.0", tdTercerGrupo, true},
        {"16.1", "16.1.1", tdTercerGrupo, false},
        {"16.1.0.4058", "16.1.0.4059", tdTercerGrupo, true},
        {"16.1.0.4058", "16.1.0.4059", tdCuartoGrupo, false},
        {"16.x", "16.x", tdSegundoGrupo, false},
        {"16..1", "16.0.1", tdTercerGrupo, false},
        {" 16 . 2", "16.2", tdSegundoGrupo, true},
        {"16.99999999999", "16.99999999999", tdSegundoGrupo, true},
        {"16.4294967297", "16.1", tdSegundoGrupo, false},
        {"16.01.050", "16.01.099", tdCentenaTercerGrupo, true},
        {"16.01.050", "16.01.150", tdCentenaTercerGrupo, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQvVersionCompare::Equal(s(c.a), s(c.b), c.level), c.equal) << c.a << " / " << c.b;
}

TEST(VersionCompare, GreaterAndOrder)
{
    struct Case {
        const char *high;
        const char *low;
        TDeep level;
        bool greater;
        bool greaterOrEqual;
    };
    // The names high and low are only positions: in the 16.1.9 row the first is the smaller,
    // though as text "9" sorts after "10". In the last row only the first group counts, so 16.2
    // and 16.1.5 are level: not greater, but greater or equal.
    const Case cases[] = {
        {"16.1.0.10", "16.1.0.9", tdCuartoGrupo, true, true},
        {"16.10", "16.9", tdCuartoGrupo, true, true},
        {"16.1.0.4058", "16.1.0.4058", tdCuartoGrupo, false, true},
        {"16.1.9", "16.1.10", tdTercerGrupo, false, false},
        {"16.1.1000", "16.1.999", tdTercerGrupo, true, true},
        {"16.1.0.99999", "16.1.0.10000", tdCuartoGrupo, true, true},
        {"17", "16.99", tdPrimerGrupo, true, true},
        {"16.2", "16.1.5", tdPrimerGrupo, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TQvVersionCompare::Greater(s(c.high), s(c.low), c.level), c.greater) << c.high << " > " << c.low;
        EXPECT_EQ(TQvVersionCompare::GreaterOrEqual(s(c.high), s(c.low), c.level), c.greaterOrEqual)
            << c.high << " >= " << c.low;
    }
    EXPECT_EQ(TQvVersionUtils::CompareVersions(s("16.1.0.10"), s("16.1.0.9")), 1);
    // This comparison takes no level, and groups missing on one side count as zero.
    EXPECT_EQ(TQvVersionUtils::CompareVersions(s("16.1"), s("16.1.0.0")), 0);
    EXPECT_EQ(TQvVersionUtils::CompareVersions(s("15.9"), s("16")), -1);
}

TEST(VersionCompare, CentenaLevelRefusedWhereItHasNoMeaning)
{
    // Gives the message of what f throws, or an empty text if it throws nothing, so a call that
    // should refuse but does not fails the comparison.
    const auto message = [](auto f) {
        try {
            f();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    };
    const QString expected = s("Función incompatible con Level = tdCentenaTercerGrupo");
    EXPECT_EQ(message([] { TQvVersionCompare::Greater(s("1"), s("2"), tdCentenaTercerGrupo); }), expected);
    EXPECT_EQ(message([] { TQvVersionFormat::VersionFormat(s("1"), tdCentenaTercerGrupo); }), expected);
    // One refused level in the set is enough, even beside a valid one.
    EXPECT_EQ(message([] { TQvVersionFormat::CompleteWithZerosAtLevel(s("1"), {tdPrimerGrupo, tdCentenaTercerGrupo}, true); }),
              expected);
    // This overload takes the level as a plain number; 5 and 0 lie just outside the four groups.
    EXPECT_EQ(message([] { TQvVersionUtils::Equal(s("1"), s("1"), 5); }),
              s("Error en NtoDeep, valor recibido incorrecto (5)"));
    EXPECT_EQ(message([] { TQvVersionUtils::Equal(s("1"), s("1"), 0); }),
              s("Error en NtoDeep, valor recibido incorrecto (0)"));
}

TEST(VersionFormat, Texts)
{
    // Groups are padded to 3, 3, 3 and 4 digits. Padding never cuts: 1234 in a three-digit group
    // stays whole below.
    EXPECT_EQ(TQvVersionFormat::VersionFormat(s("16.1.0.4058"), tdCuartoGrupo), s("016.001.000.4058"));
    EXPECT_EQ(TQvVersionFormat::VersionFormat(s("16.1"), tdCuartoGrupo), s("016.001.000.0000"));
    // Here an empty group becomes 000, although the comparison above does not take it as zero.
    EXPECT_EQ(TQvVersionFormat::VersionFormat(s("16..1"), tdTercerGrupo), s("016.000.001"));
    EXPECT_EQ(TQvVersionFormat::VersionFormat(s("16.1234"), tdSegundoGrupo), s("016.1234"));
    // With true, the missing fourth group is added as 000 even though its level is not in the set.
    // With false, as in the next check, missing groups stay missing even when their levels are
    // listed.
    EXPECT_EQ(TQvVersionFormat::CompleteWithZerosAtLevel(s("16.1.0"), {tdSegundoGrupo, tdTercerGrupo}, true),
              s("16.01.000.000"));
    EXPECT_EQ(TQvVersionFormat::CompleteWithZerosAtLevel(s("16.1"), {tdSegundoGrupo, tdTercerGrupo, tdCuartoGrupo}, false),
              s("16.01"));
    EXPECT_EQ(TQvVersionFormat::CompleteWithZerosHotfixNumberFromSequencialNumber(s("16.01.000"), 58), s("16.01.000.0058"));
    // A version shorter than the level keeps a dot at its end, while GetLevelFromVersion gives an
    // empty text for the missing group.
    EXPECT_EQ(TQvVersionFormat::GetVersionAtLevel(s("16.1"), tdTercerGrupo), s("16.1."));
    EXPECT_EQ(TQvVersionFormat::GetVersionAtLevel(s("16.1.0.4058"), tdSegundoGrupo), s("16.1"));
    EXPECT_EQ(TQvVersionFormat::GetLevelFromVersion(s("16.1"), tdTercerGrupo), QString());
    EXPECT_EQ(TQvVersionFormat::GetLevelFromVersion(s("16.1.0.4058"), tdCuartoGrupo), s("4058"));
    EXPECT_EQ(TQvVersionFormat::FixVersionFromLongFormat(s("016.001.000.4058")), s("16.01.000.4058"));
    EXPECT_EQ(TQvVersionFormat::FixVersionFromLongFormat(s("016.001.000")), s("16.01.000"));
    // The digits are split from the right after trimming: 000, then 01, and 16 is what remains.
    EXPECT_EQ(TQvVersionFormat::VersionFromTableVersionMirva(s(" 1601000 ")), s("16.01.000"));
    EXPECT_EQ(TQvVersionFormat::VersionFromTableVersionMirva(s("  ")), QString());
    EXPECT_EQ(TQvVersionFormat::VersionFromHotfix(s("16.01.000 - 12")), s("16.01.000"));
    EXPECT_EQ(TQvVersionFormat::VersionToHotfix(s("16.01.000 - 12")), s("12"));
    // Without a dash there is no hotfix part to take, and the whole text comes back.
    EXPECT_EQ(TQvVersionFormat::VersionToHotfix(s("16.01.000")), s("16.01.000"));
    EXPECT_EQ(TQvVersionUtils::ObtenerNumeroVersionANivelXSinSeparadores(s("16.01.000.12"), tnnDos), s("1601000"));
}

TEST(VersionFormat, NumberOfAVersionDoesNotWrap)
{
    // The groups are joined in steps of a thousand: 16 * 1000000 + 1 * 1000 + 0.
    EXPECT_EQ(TQvVersionUtils::ConvertirNroVersion(s("16.1.0")), 16001000u);
    // A fourth group multiplies the former number by 1000 and adds 4058. The result is above 2^32,
    // so it needs 64 bits.
    EXPECT_EQ(TQvVersionUtils::ConvertirNroVersion(s("16.1.0.4058")), 16001004058ull);
    // A group that is not a number throws here, whereas Equal just answers false.
    EXPECT_THROW(TQvVersionUtils::ConvertirNroVersion(s("16.x")), EConvertError);
}

TEST(CommercialName, NameAndFileVersion)
{
    EXPECT_EQ(TCommercialName::GetFromFileVersion(s("14.11.0.1")), s("M15 (14.11.0.1)"));
    // A version without a commercial name comes back unchanged, and so does a text that is no
    // version at all.
    EXPECT_EQ(TCommercialName::GetFromFileVersion(s("14.12.0.1")), s("14.12.0.1"));
    EXPECT_EQ(TCommercialName::GetFromFileVersion(s("16.1.0.4058")), s("16.1.0.4058"));
    EXPECT_EQ(TCommercialName::GetFromFileVersion(s("garbage")), s("garbage"));

    testsupport::TempDir tmp;
    EXPECT_EQ(TCommercialName::GetFileVersion(tmp.file(s("missing.exe"))), s("File not found"));
    testsupport::writeAll(tmp.file(s("plain.dll")), "x");
    // A file that exists but has no version gives an empty text, which keeps it apart from the
    // "File not found" of a missing one.
    EXPECT_EQ(TCommercialName::GetFileVersion(tmp.file(s("plain.dll"))), QString());
    const QString own = TCommercialName::GetFileVersion(platform::win::ExeInfo::programPath());
    EXPECT_EQ(own.split(QLatin1Char('.')).size(), 4);
    EXPECT_TRUE(own.startsWith(QString::fromLatin1(GENCOT_VERSION))) << own.toStdString();
}

} // namespace
