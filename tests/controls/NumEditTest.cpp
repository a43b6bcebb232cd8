// The numeric edit: its formats, the keys it lets in, the sign, Esc, the
// bounds on leaving and the button.
#include "controls/UCWNumEdit.h"

#include "InputFixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using inputfixture::CaughtErrors;
using inputfixture::Host;

namespace {

// Sets a numeric edit beside a plain line edit in one shown window, so a test can enter the edit
// with num->setFocus() and leave it with other->setFocus().
struct NumRig
{
    NumRig()
    {
        num = host.add(new TNumEditMv);
        num->setObjectName(QStringLiteral("txtImporte"));
        other = host.add(new QLineEdit);
        host.show();
        // Focus starts outside the numeric edit, so a later num->setFocus() is a real entry and
        // its entry handling runs.
        other->setFocus();
    }
    Host host;
    TNumEditMv *num;
    QLineEdit *other;
};

// A control nobody has set up shows 0 rather than an empty text, while both formats are empty and
// the maximum length is 0.
TEST(NumEdit, NewControl)
{
    TNumEditMv num;
    EXPECT_EQ(num.text(), QStringLiteral("0"));
    EXPECT_EQ(num.MaxLength(), 0);
    EXPECT_EQ(num.EditFormatMV(), QString());
    EXPECT_EQ(num.DisplayFormat(), QString());
    EXPECT_EQ(num.LinkStyle(), lsEllipsis);
    EXPECT_EQ(num.Value(), 0.0);
}

TEST(NumEdit, EditFormatFromDecimalsAndSeparator)
{
    // The maximum does not count the commas: from 0 with two decimals it becomes 12, which is nine
    // integer digits, the point and two decimals, although ###,###,##0.00 is 14 characters long.
    // The last row adds up the same way, 15 + 1 + 4 = 20. With a maximum of 3 and two decimals one
    // integer digit still remains, and the maximum stays 3.
    const struct
    {
        int maxLength, decimals;
        bool separator;
        QString format;
        int maxAfter;
    } cases[] = {
        {0, 2, true, QStringLiteral("###,###,##0.00"), 12},
        {0, 2, false, QStringLiteral("########0.00"), 12},
        {12, 0, true, QStringLiteral("####,###,###"), 12},
        {12, 0, false, QStringLiteral("##########"), 12},
        {3, 2, false, QStringLiteral("0.00"), 3},
        {20, 4, true, QStringLiteral("###,###,###,###,##0.0000"), 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        TNumEditMv num;
        num.SetMaxLength(c.maxLength);
        if (c.separator)
            num.SetSeparator(true);
        num.SetDecimalPlaces(c.decimals);
        // In the row with neither decimals nor separator, the separator goes on and off again.
        // This ends at the wanted setting but passes through another one, so the row also checks
        // that taking the separator away leaves a format without commas.
        if (c.decimals == 0 && !c.separator) {
            num.SetSeparator(true);
            num.SetSeparator(false);
        }
        EXPECT_EQ(num.EditFormatMV(), c.format);
        EXPECT_EQ(num.MaxLength(), c.maxAfter);
    }
}

TEST(NumEdit, KeysTheEditFormatLetIn)
{
    // The set-up below gives a maximum of 12 characters. That is why the row with nine digits
    // still takes two more: 11 characters fit, although the format shows only nine integer places.
    // In the selection row ".5" is selected in "1.5", so the typed point replaces the old one and
    // "1." remains. A minus over a fully selected text replaces it instead of toggling a sign.
    const struct
    {
        const char *name;
        const char *before;
        int selStart, selLen; // cursor at the end when selLen is 0
        const char *typed;
        QString after;
    } cases[] = {
        {"two decimals", "12", 2, 0, ".34", QStringLiteral("12.34")},
        {"third decimal refused", "12.34", 5, 0, "5", QStringLiteral("12.34")},
        {"comma refused", "12", 2, 0, ",", QStringLiteral("12")},
        {"letters refused", "12", 2, 0, "a", QStringLiteral("12")},
        {"second separator refused", "1.5", 3, 0, ".", QStringLiteral("1.5")},
        {"separator over a selection holding it", "1.5", 1, 2, ".", QStringLiteral("1.")},
        {"integer part full", "123456789", 9, 0, "12", QStringLiteral("12345678912")},
        {"minus toggles", "123", 3, 0, "-", QStringLiteral("-123")},
        {"minus twice", "123", 3, 0, "--", QStringLiteral("123")},
        {"plus", "123", 3, 0, "+", QStringLiteral("+123")},
        {"minus over the whole text", "123", 0, 3, "-", QStringLiteral("-")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NumRig rig;
        rig.num->SetSeparator(true);
        rig.num->SetDecimalPlaces(2); // ###,###,##0.00
        // The text is set after the entry, so nothing the edit does on receiving focus can alter
        // the starting text. The cursor or selection comes last because setText() resets both.
        rig.num->setFocus();
        rig.num->setText(QString::fromLatin1(c.before));
        if (c.selLen)
            rig.num->setSelection(c.selStart, c.selLen);
        else
            rig.num->setCursorPosition(c.selStart);
        QTest::keyClicks(rig.num, QString::fromLatin1(c.typed));
        EXPECT_EQ(rig.num->text(), c.after);
        // The sign goes in at the front, so the cursor has to move with the text: at 3 in "123",
        // it must be at 4 in "-123". The selection row is left out, since there the minus is typed
        // as an ordinary character.
        if (QByteArray(c.typed).startsWith('-') && c.selLen == 0) {
            EXPECT_EQ(rig.num->cursorPosition(), rig.num->text().size());
        }
    }
}

// The handler sees a key before or regardless of its refusal, so "a" is in seen but not in the
// text. The 0 of a new control gives way to the first digit typed after entry, hence "12" and not
// "012".
TEST(NumEdit, RefusedKeysStillReachOnKeyPress)
{
    NumRig rig;
    QString seen;
    rig.num->OnKeyPress = [&](TNumEditMv *, QChar k) { seen += k; };
    rig.num->setFocus();
    QTest::keyClicks(rig.num, QStringLiteral("1a2"));
    EXPECT_EQ(seen, QStringLiteral("1a2"));
    EXPECT_EQ(rig.num->text(), QStringLiteral("12"));
}

// Two readers differ by one capital: text() is Qt's and returns what is shown, Text() drops the
// commas and turns an empty edit into "0".
TEST(NumEdit, TextReadsWithoutGroupSeparators)
{
    TNumEditMv num;
    num.setText(QString());
    EXPECT_EQ(num.Text(), QStringLiteral("0"));
    num.setText(QStringLiteral("1,234.50"));
    EXPECT_EQ(num.Text(), QStringLiteral("1234.50"));
    num.SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    num.SetValue(1234.5);
    EXPECT_EQ(num.text(), QStringLiteral("1,234.50"));
    // A format made of # alone has no compulsory digit, so zero is shown as an empty text.
    num.SetDisplayFormat(QStringLiteral("##########"));
    num.SetValue(0);
    EXPECT_EQ(num.text(), QString());
    // Without decimals -0.004 rounds to zero, and it must then look like zero: empty, with no
    // minus left over.
    num.SetValue(-0.004);
    EXPECT_EQ(num.text(), QString());
}

TEST(NumEdit, DisplayFormatsWithSectionsLiteralsAndTheMasksRounding)
{
    // The part after the semicolon formats negative numbers and brings its own sign, a minus or
    // parentheses. The last three rows fix the rounding: 1.005 and 2.675 are stored in binary
    // slightly below their written value, so rounding the stored number would give 1.00 and 2.67.
    // The control must round the decimal value, with halves going away from zero.
    const struct
    {
        const char *format;
        double value;
        const char *shown;
    } cases[] = {
        {"#,##0.00;-#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00;-#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        {"$ #,##0.00", 1234.5, "$ 1,234.50"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"0.00", -2.675, "-2.68"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        TNumEditMv num;
        num.SetDisplayFormat(QString::fromLatin1(c.format));
        num.SetValue(c.value);
        EXPECT_EQ(num.text(), QString::fromLatin1(c.shown));
    }
}

TEST(NumEdit, EscBringsBackTheValueOfEntry)
{
    NumRig rig;
    rig.num->SetSeparator(true);
    rig.num->SetDecimalPlaces(2);
    rig.num->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    // The value is set before the entry because Esc returns to the value the edit had when it
    // received focus.
    rig.num->SetValue(1234.5);
    rig.num->setFocus();
    EXPECT_EQ(rig.num->text(), QStringLiteral("1,234.50"));
    // Typing 77 replaces the text of entry; Esc must undo this in the value as well as in the
    // text, and without leaving the edit.
    QTest::keyClicks(rig.num, QStringLiteral("77"));
    QTest::keyClick(rig.num, Qt::Key_Escape);
    EXPECT_EQ(rig.num->Value(), 1234.5);
    EXPECT_EQ(rig.num->text(), QStringLiteral("1,234.50"));
    EXPECT_TRUE(rig.num->hasFocus());
}

TEST(NumEdit, BoundsAreCheckedOnLeaving)
{
    // The pair of switches picks the error: 1245 for the minimum alone, 1246 for the maximum
    // alone, 1247 when both are on, whichever bound is broken. The parameters are the typed number
    // and the bounds in force, joined by ~, so 5 against 10 to 20 gives 5~10~20. Code 0 stands for
    // no error, and an empty message for one that is not compared.
    const struct
    {
        const char *name;
        bool checkMin, checkMax;
        const char *typed;
        int code;
        QString params;
        QString message;
    } cases[] = {
        {"below the minimum", true, false, "5", 1245, QStringLiteral("5~10"),
         QStringLiteral("5 es un número invalido. El valor mínimo permitido es 10.")},
        {"within", true, false, "15", 0, QString(), QString()},
        {"below the range", true, true, "5", 1247, QStringLiteral("5~10~20"),
         QStringLiteral("5 es un número inválido. El rango permitido es 10 a 20.")},
        {"above the range", true, true, "25", 1247, QStringLiteral("25~10~20"), QString()},
        {"above the maximum", false, true, "25", 1246, QStringLiteral("25~20"),
         QStringLiteral("25 es un número invalido. El valor máximo permitido es 20.")},
        {"bounds without checks", false, false, "25", 0, QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaughtErrors errors;
        NumRig rig;
        // The value is still 0 here, below the minimum, when the checks are switched on. That must
        // raise nothing, as the list compared below holds one error at most.
        rig.num->SetMinValue(10);
        rig.num->SetMaxValue(20);
        rig.num->SetCheckMinRange(c.checkMin);
        rig.num->SetCheckMaxRange(c.checkMax);
        rig.num->setFocus();
        QTest::keyClicks(rig.num, QString::fromLatin1(c.typed));
        rig.other->setFocus();
        if (c.code == 0) {
            EXPECT_TRUE(errors.codes.isEmpty());
            EXPECT_EQ(rig.num->Value(), QString::fromLatin1(c.typed).toDouble());
            continue;
        }
        // Comparing the whole list also proves that giving the focus back does not report the
        // error a second time. It is an ASSERT because first() below needs a list that is not
        // empty.
        ASSERT_EQ(errors.codes, QList<int>{c.code});
        EXPECT_EQ(errors.params.first(), c.params);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(errors.messages.first(), c.message);
        }
        EXPECT_TRUE(rig.num->hasFocus());
        EXPECT_EQ(rig.num->text(), QString::fromLatin1(c.typed)); // the typed text stays to be mended
        EXPECT_EQ(rig.num->Value(), 0.0); // the refused number was never taken
    }
}

TEST(NumEdit, RefusedValueIsNotKeptBehindTheText)
{
    TNumEditMv num;
    num.SetMinValue(10);
    num.SetCheckMinRange(true);
    num.SetValue(15);
    // Set from code, a value out of bounds throws to the caller, and the old 15 must survive in
    // both the value and the text.
    EXPECT_THROW(num.SetValue(5), EQuarvControl);
    EXPECT_EQ(num.Value(), 15.0);
    EXPECT_EQ(num.text(), QStringLiteral("15"));
}

TEST(NumEdit, PasteThatIsNotANumberIsRefused)
{
    // A paste is taken whole or not at all. "3.5" after "12" makes 123.5, while the 13 digits
    // would make 15 characters, above the maximum of 12, and are refused rather than cut.
    const struct
    {
        const char *clip;
        QString after;
    } cases[] = {{"abc", QStringLiteral("12")}, {"3.5", QStringLiteral("123.5")}, {"1-2", QStringLiteral("12")},
                 {"1234567890123", QStringLiteral("12")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clip);
        NumRig rig;
        rig.num->SetDecimalPlaces(2);
        rig.num->setFocus();
        rig.num->setText(QStringLiteral("12"));
        rig.num->end(false);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clip));
        QTest::keyClick(rig.num, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(rig.num->text(), c.after);
    }
}

TEST(NumEdit, CtrlEnterRunsTheButtonUnlessReadOnly)
{
    NumRig rig;
    int clicks = 0;
    rig.num->OnButtonClick = [&](TNumEditMv *) { ++clicks; };
    rig.num->setFocus();
    QTest::keyClick(rig.num, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    // Read-only blocks the button as well as typing, so the count stays at 1.
    rig.num->setReadOnly(true);
    QTest::keyClick(rig.num, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(rig.num, Qt::Key_Return);
    EXPECT_EQ(rig.num->text(), QStringLiteral("0"));
}

// The sign is put in front of the text instead of at the cursor, which is not how QLineEdit
// inserts a key, so read-only has to be honoured on that path too. Leaving afterwards checks that
// the value did not change behind the text.
TEST(NumEdit, AReadOnlyEditTakesNoSign)
{
    NumRig rig;
    rig.num->SetValue(123);
    rig.num->setReadOnly(true);
    rig.num->setFocus();
    rig.num->end(false);
    QTest::keyClick(rig.num, Qt::Key_Minus);
    EXPECT_EQ(rig.num->text(), QStringLiteral("123"));
    rig.other->setFocus();
    EXPECT_EQ(rig.num->Value(), 123.0);
}

} // namespace
