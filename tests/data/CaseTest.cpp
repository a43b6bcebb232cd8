/*
 * Checks how text is folded, compared and matched by prefix under Spanish rules, how variant
 * values are compared, and which table columns ignore case. The comparisons build on the folding
 * tested first: accents and case are dropped, but ñ stays a letter of its own. Most tests run a
 * table of inputs in a loop and print the input on failure, so a wrong row can be told from the
 * others.
 */
#include "DataTestSupport.h"
#include "data/uCase.h"
#include "data/uVarCharType.h"
#include "platform/db/TextFold.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform::db;

TEST(Case, NormalizeFoldsAccentsAndCase)
{
    // Inputs and results are read as UTF-8, since letters such as Ÿ and ƒ lie outside Latin-1.
    // Letters without a base letter are lowercased at most: Ñ gives ñ, and Æ gives æ and not "ae".
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"Ñandú", "ñandu"},
        {"ÆTHER", "æther"},
        {"ÀÁÂÃÄÅ Ç ÈÉÊË ÌÍÎÏ Ð ÒÓÔÕÖØ ÙÚÛÜ Ý", "aaaaaa c eeee iiii d oooooo uuuu y"},
        {"ÿŸ Šš Žž ƒ", "yy ss zz f"},
        {"÷þ", "÷þ"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCase::NormalizeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // The folding table: letter by letter, one base letter each.
    int count = 0;
    const auto *table = accentFoldTable(&count);
    std::map<char16_t, int> perBase;
    // Counts how many accented letters lead to each base letter, so a missing or misdirected entry
    // changes a number. The six for a are the accented forms in the text above, from À to Å.
    for (int i = 0; i < count; ++i)
        ++perBase[table[i].second];
    EXPECT_EQ(perBase, (std::map<char16_t, int>{{u'a', 6}, {u'c', 1}, {u'd', 1}, {u'e', 4}, {u'f', 1}, {u'i', 4},
                                                {u'o', 6}, {u'u', 4}, {u'y', 2}, {u's', 1}, {u'z', 1}}));
}

TEST(Case, CompareText)
{
    EXPECT_EQ(TCase::CompareText(QStringLiteral("CAMIÓN Ñandú"), QStringLiteral("camion ñandu"), true), 0);
    EXPECT_NE(TCase::CompareText(QStringLiteral("CAMIÓN Ñandú"), QStringLiteral("camion ñandu"), false), 0);
    // Even with folding on, ñ and n are different letters.
    EXPECT_NE(TCase::CompareText(QStringLiteral("ñandu"), QStringLiteral("nandu"), true), 0);
    // Spanish order: ñ after n, before o.
    EXPECT_LT(TCase::CompareText(QStringLiteral("nube"), QStringLiteral("Ñandú"), true), 0);
    EXPECT_LT(TCase::CompareText(QStringLiteral("ñandu"), QStringLiteral("oso"), true), 0);

    // Two texts, the two flags and the expected sign. "ABC" equals "ABCDEF" under every
    // combination, because the comparison stops at the length of the first text.
    struct Prefix
    {
        const char *a;
        const char *b;
        bool field;
        bool search;
        int sign;
    } prefixes[] = {
        {"ABC", "ABCDEF", false, false, 0},
        {"ABC", "ABCDEF", true, false, 0},
        {"ABC", "ABCDEF", true, true, 0},
        {"ABC", "ABCDEF", false, true, 0},
        {"Abc", "abc", true, false, -1}, // equal folded, then by exact code units
        {"Abc", "abc", true, true, 0},
        {"Abc", "abc", false, true, 0},
        {"Abc", "abc", false, false, -1},
        {"abd", "ABC", true, false, 1},
    };
    for (const Prefix &p : prefixes) {
        const int r = TCase::CompareText(QString::fromUtf8(p.a), QString::fromUtf8(p.b), p.field, p.search);
        // Reduces the result to -1, 0 or 1, as just its sign matters: 5 gives 1 - 0 = 1 and -5
        // gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), p.sign) << p.a << " " << p.b << " " << p.field << p.search;
    }
}

TEST(Case, StartsWithText)
{
    EXPECT_TRUE(TCase::StartsWithText(QStringLiteral("abc"), QString(), false));
    // An empty prefix matches in the plain form above, but finds nothing in this search form.
    EXPECT_FALSE(TCase::StartsWithText(QStringLiteral("abc"), QString(), true, true));
    EXPECT_TRUE(TCase::StartsWithText(QStringLiteral("Ácido"), QStringLiteral("ac"), true));
    EXPECT_FALSE(TCase::StartsWithText(QStringLiteral("Ácido"), QStringLiteral("ac"), false));
    EXPECT_TRUE(TCase::StartsWithText(QStringLiteral("Ácido"), QStringLiteral("ac"), true, true));
    EXPECT_FALSE(TCase::StartsWithText(QStringLiteral("Ácido"), QStringLiteral("ac"), true, false));
    EXPECT_TRUE(TCase::StartsWithText(QStringLiteral("Ácido"), QStringLiteral("Ác"), true, false));
    // Accents are ignored only when both flags are set. Either one alone, as here and two lines
    // up, asks for the exact letters.
    EXPECT_FALSE(TCase::StartsWithText(QStringLiteral("Ácido"), QStringLiteral("ac"), false, true));
}

TEST(Case, CompareValues)
{
    // A number against text is compared as numbers, so 10 is above 9. Two texts go letter by
    // letter, so "10" comes before "9".
    EXPECT_GT(TCase::Compare(DbValue(10), DbValue(QStringLiteral("9")), false), 0);
    EXPECT_LT(TCase::Compare(DbValue(QStringLiteral("10")), DbValue(QStringLiteral("9")), false), 0);
    EXPECT_EQ(TCase::Compare(DbValue(QStringLiteral("Árbol")), DbValue(QStringLiteral("ARBOL")), true), 0);
    // Text that is not a number counts as 0 here.
    EXPECT_EQ(TCase::CompareNumber(DbValue(QStringLiteral("no es número")), DbValue(0), 3), 0);
    EXPECT_EQ(TCase::CompareNumber(DbValue(2.5), DbValue(QStringLiteral("2.5")), 5), 0);
    // The last argument picks the numeric type used. Under 20 both powers fit and the smaller
    // gives -1; under 2, on the next line, 2^40 does not fit.
    EXPECT_EQ(TCase::CompareNumber(DbValue(qint64(1) << 40), DbValue(qint64(1) << 41), 20), -1);
    EXPECT_EQ(TCase::CompareNumber(DbValue(qint64(1) << 40), DbValue(1), 2), 1); // overflow of the type: 1
    EXPECT_EQ(TCase::CompareNumber(DbValue(3), DbValue::null(), 3), 1);
}

TEST(Case, CaseInsensitiveColumns)
{
    // In a listed table every column ignores case except its exact ones. The table name is matched
    // in any case but not trimmed, while the field name is trimmed too. Tables outside the list
    // never ignore case.
    struct Case
    {
        const char *table;
        const char *field;
        bool insensitive;
    } cases[] = {
        {"gva14", "DESCRIPCIO", true},  {"GVA14", "COD_CLIENT", false}, {"Gva14", " cod_client ", false},
        {"gva14", " descripcio ", true}, {"gva12", "COD_CLIENT", false}, {"gva12", "DESCRIPCIO", false},
        {"gva14;gva12", "DESCRIPCIO", false}, {" gva14", "DESCRIPCIO", false}, {"TRA125", "TIPO_FECHA", false},
        {"CPA128", "PARAM_CONTA_PROVEEDOR_OCASIONAL", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsCaseInsensitiveField(QString::fromLatin1(c.table), QString::fromLatin1(c.field)), c.insensitive)
            << c.table << "." << c.field;

    // Number of exact columns for each table.
    const std::map<std::string, int> expected = {
        {"CFA01", 34}, {"CFA10", 29}, {"CPA01", 11}, {"CPA20", 4}, {"CPA21", 2}, {"CPA35", 16}, {"CPA41", 
        1}, {"CPA45", 2}, {"CPA70", 4}, {"CTA16", 12}, {"CTA18", 11}, {"GVA05", 1}, {"GVA14", 10}, 
        {"GVA15", 2}, {"GVA19", 10}, {"GVA38", 5}, {"GVA39", 1}, {"GVA45", 3}, {"GVA51", 96}, {"IVA01", 5}, 
        {"IVA02", 5}, {"IVA03", 1}, {"IVA17", 1}, {"SBA02", 1}, {"SBA04", 4}, {"SBA05", 2}, {"SBA07", 3}, 
        {"SBA08", 4}, {"SBA14", 11}, {"SBA15", 9}, {"SBA17", 10}, {"SBA18", 9}, {"SBA20", 7}, {"SBA22", 1}, 
        {"SBA23", 3}, {"SBA24", 11}, {"SBA27", 4}, {"SBA32", 1}, {"SBA33", 3}, {"SBA41", 1}, {"SBA43", 1}, 
        {"STA11", 13}, {"STA22", 1}, {"TRA02", 2}, {"TRA22", 5}, {"TRA32", 3}, {"TRA46", 4}, {"TRA47", 2}, 
        {"TRA60", 1}, {"CTA37", 3}, {"CTA38", 3}, {"GVA81", 1}, {"STA87", 4}, {"CPA121", 1}, {"CPA95", 3}, 
        {"GVA141", 3}, {"STA102", 2}, {"CPA128", 49}, {"TRA125", 1}
    };
    std::map<std::string, int> actual;
    int entries = 0;
    for (const TExactColumns &t : CaseInsensitiveTables()) {
        actual[t.table] = int(t.exactColumns.size());
        entries += int(t.exactColumns.size());
    }
    EXPECT_EQ(actual, expected);
    // The map holds one entry per name, so a table listed twice would overwrite itself there. The
    // size of the list shows the repetition.
    EXPECT_EQ(CaseInsensitiveTables().size(), 59u);
    EXPECT_EQ(entries, 452);
}
