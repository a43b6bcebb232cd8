/*
 * Checks the error type that carries a code, a finished Spanish message and its raw parameters,
 * along with the two text helpers that build them and the integer max and min functions. One test
 * throws the exception and reads it back through the base class; the others run tables of cases
 * and print the row's name or operands on failure. The helpers are plain functions of their
 * arguments here, so the tests need no fixture and can run in any order.
 */
#include "foundation/UEQuarvControl.h"
#include "foundation/UGeneral.h"
#include "foundation/UKuvelException.h"

#include <gtest/gtest.h>

#include <limits>

TEST(EQuarvControl, CarriesCodeMessageAndParameters)
{
    try {
        throw EQuarvControl(qcOutOfRange,
                            FillQuarvText(QuarvTexts::OutOfRange, {QStringLiteral("12.50"), QStringLiteral("1.00"),
                                                                   QStringLiteral("10.00")}),
                            JoinMessageParameters({QStringLiteral("12.50"), QStringLiteral("1.00"),
                                                   QStringLiteral("10.00")}));
    } catch (const Exception &e) {
        // The catch is by reference to the base class, so the thrown object is not sliced and this
        // cast can find the derived type. A failed pointer cast gives null, and the ASSERT then
        // leaves the test before the pointer is read.
        const auto *control = dynamic_cast<const EQuarvControl *>(&e);
        ASSERT_NE(control, nullptr);
        // The number behind qcOutOfRange is written out, so renumbering the constant fails here.
        EXPECT_EQ(control->ErrorCode, 1247);
        EXPECT_EQ(control->MessageParameters, QStringLiteral("12.50~1.00~10.00"));
        EXPECT_EQ(e.message(), QStringLiteral("12.50 es un número inválido. El rango permitido es 1.00 a 10.00."));
        EXPECT_EQ(e.className(), QStringLiteral("EQuarvControl"));
        // Handlers show the control's own message.
        QString shown;
        TranslateExc(e, shown);
        EXPECT_EQ(shown, e.message());
    }
}

TEST(EQuarvControl, JoinsParametersWithTilde)
{
    struct Case
    {
        const char *name;
        QStringList values;
        QString expected;
    };
    // An empty value still takes its place between two tildes: 1, empty, 3 becomes "1~~3", so the
    // third parameter stays third.
    const Case cases[] = {
        {"none", {}, QString()},
        {"one", {QStringLiteral("fecha")}, QStringLiteral("fecha")},
        {"kind and value", {QStringLiteral("fecha"), QStringLiteral("31/02/2024")}, QStringLiteral("fecha~31/02/2024")},
        {"empty value kept in place", {QStringLiteral("1"), QString(), QStringLiteral("3")}, QStringLiteral("1~~3")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JoinMessageParameters(c.values), c.expected) << c.name;
}

TEST(EQuarvControl, FillsNumberedTexts)
{
    struct Case
    {
        const char *name;
        QString pattern;
        QStringList values;
        QString expected;
    };
    // Values go into the specifiers from left to right, whatever the specifier's form. With only
    // "11.00" given, the first one is filled and the second stays as the literal "%.*f". A value
    // that is itself "%s" comes out unchanged, and "%%" becomes a single percent sign.
    const Case cases[] = {
        {"minimum", QuarvTexts::BelowMinimum, {QStringLiteral("0.50"), QStringLiteral("1.00")},
         QStringLiteral("0.50 es un número invalido. El valor mínimo permitido es 1.00.")},
        {"date", QuarvTexts::InvalidDateTime, {QStringLiteral("fecha"), QStringLiteral("31/02/2024")},
         QStringLiteral("La fecha 31/02/2024 ingresada es inválida.")},
        {"period range", QuarvTexts::InvalidPeriodRange, {QStringLiteral("01/2024"), QStringLiteral("12/2023")},
         QStringLiteral("El rango (01/2024 - 12/2023) es inválido.")},
        {"value holding a specifier is not filled again", QuarvTexts::NotNumeric, {QStringLiteral("%s")},
         QStringLiteral("El valor ingresado %s no es de tipo númerico")},
        {"missing values leave the specifier", QuarvTexts::AboveMaximum, {QStringLiteral("11.00")},
         QStringLiteral("11.00 es un número invalido. El valor máximo permitido es %.*f.")},
        {"percent sign", QStringLiteral("%s%% hecho"), {QStringLiteral("50")}, QStringLiteral("50% hecho")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FillQuarvText(c.pattern, c.values), c.expected) << c.name;
}

TEST(UGeneral, MaxAndMinInteger)
{
    constexpr qint32 lo = std::numeric_limits<qint32>::min();
    constexpr qint32 hi = std::numeric_limits<qint32>::max();
    struct Case
    {
        qint32 a, b, max, min;
    };
    // The last row uses both ends of the 32-bit range, where a comparison made by subtracting
    // would overflow.
    const Case cases[] = {{3, 7, 7, 3}, {7, 3, 7, 3}, {-5, 2, 2, -5}, {4, 4, 4, 4}, {lo, hi, hi, lo}};
    for (const Case &c : cases) {
        EXPECT_EQ(MaxInteger(c.a, c.b), c.max) << c.a << "," << c.b;
        EXPECT_EQ(MinInteger(c.a, c.b), c.min) << c.a << "," << c.b;
    }
}
