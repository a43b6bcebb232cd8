// The date and time edits: validation on leaving, fast completion, steps,
// hour counts, the range pair and the period combo that fills it.
#include "controls/UCWPeriod.h"

#include "InputFixture.h"

#include "platform/win/SystemClock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

using inputfixture::CaughtErrors;
using inputfixture::Host;
using platform::db::DbValue;

namespace {

// Today is Wednesday 14 February 2024 unless a test says otherwise.
struct FixedClock
{
    // Installs a source that answers 11:00 on the given day. The lambda copies the day because it
    // is called long after the constructor's argument has gone. The source is set through a static
    // call, so a second FixedClock replaces the first instead of stacking on it.
    explicit FixedClock(QDate today = QDate(2024, 2, 14))
    {
        platform::win::SystemClock::setSource([today] { return QDateTime(today, QTime(11, 0)); });
    }
    // An empty source takes the place of the lambda, so the fixed day does not stay installed for
    // the tests that run after this one.
    ~FixedClock() { platform::win::SystemClock::setSource({}); }
};

// A date edit and a plain line edit in one shown window. The plain edit is there to receive the
// focus, because losing the focus is what makes the date edit validate. A refusal keeps the focus
// in the date edit, so where the focus ended up tells the tests as much as the text does.
struct DateRig
{
    DateRig()
    {
        edit = host.add(new TDateMv);
        edit->setObjectName(QStringLiteral("txtFechaSalida"));
        other = host.add(new QLineEdit);
        host.show();
        // Starting outside the date edit makes a later setFocus() a real entry, which selects the
        // text and fixes the value Esc goes back to.
        other->setFocus();
    }
    // Replaces the whole text as a user would, key by key, so the mask sees each character.
    // Nothing is validated as a date until leave(), except what the edit does on the keystroke
    // itself, such as a fast completion.
    void type(const QString &keys)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    // This only asks for the focus to move. When the edit refuses its text the focus is back in it
    // after this call, so a test that relies on having left must check hasFocus().
    void leave() { other->setFocus(); }
    // Must stay declared before host: members are built in this order and destroyed in reverse, so
    // the day is already fixed when the constructor's body creates the edit, which takes today as
    // its first value.
    FixedClock clock;
    Host host;
    TDateMv *edit;
    QLineEdit *other;
};

// The text is compared before and after entry because the display form and the edit form are set
// separately; for a full date both give the same ten characters.
TEST(DateEdit, NewEditHoldsTodayWithTheEllipsisButton)
{
    DateRig rig;
    EXPECT_EQ(rig.edit->DateTime().toDate(), QDate(2024, 2, 14));
    EXPECT_EQ(rig.edit->text(), QStringLiteral("14/02/2024"));
    EXPECT_EQ(rig.edit->LinkStyle(), lsEllipsis);
    rig.edit->setFocus();
    EXPECT_EQ(rig.edit->EditMask(), QStringLiteral("00/00/0000;1; "));
    EXPECT_EQ(rig.edit->text(), QStringLiteral("14/02/2024"));
}

TEST(DateEdit, AResizeNeverMakesItLowerThanItsText)
{
    FixedClock clock;
    QWidget parent;
    parent.resize(300, 200);
    auto *edit = new TDateMv(&parent);
    edit->SetSpinButton(true);
    parent.show();
    // The button's parent is the panel that holds the spin buttons; its geometry is in the edit's
    // coordinates, which the distance and height checks below rely on.
    const QWidget *spin = edit->SpinDownButton()->parentWidget();
    // One edit goes through the cases in turn, so each case sets its own font, maximum and size
    // again and takes nothing over from the one before.
    const struct
    {
        const char *name;
        int pointSize; // 0: the application's font
        int width;
        int asked;
        int maximum; // 0: none
        bool raised;
    } cases[] = {
        {"high enough", 0, 120, 60, 0, false},
        {"too low", 0, 150, 5, 0, true},
        {"too low for a large font", 24, 130, 20, 0, true},
        // The maximum wins; the spin button still follows the width.
        {"too low, held lower by its maximum", 0, 200, 5, 10, true},
    };
    // Negative until the first case has measured the panel's distance from the right edge. The
    // later cases, with other widths, must show the same distance.
    int spinFromRight = -1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFont font = QApplication::font();
        if (c.pointSize)
            font.setPointSize(c.pointSize);
        edit->setFont(font);
        // QWIDGETSIZE_MAX is Qt's value for no limit, so a case without a maximum also lifts one
        // set earlier.
        edit->setMaximumHeight(c.maximum ? c.maximum : QWIDGETSIZE_MAX);
        edit->resize(c.width, c.asked);
        // Lets events posted by the font change and the resize be handled before anything is
        // measured.
        QApplication::processEvents();
        // The font's height, a quarter of the smaller font's, and the borders.
        const int own = QFontMetrics(font).height();
        // With a font 36 pixels high and an application font of 16, this gives 36 + 16 / 4 + 2 =
        // 42; with the application's own font it gives 16 + 4 + 2 = 22. The division is on
        // integers and drops the remainder, so the expected height must be worked out in just this
        // form.
        int minimum = own + std::min(own, QFontMetrics(QApplication::font()).height()) / 4 + 2;
        // A maximum below the needed height wins: with a maximum of 10 and 5 asked for, the edit
        // ends at 10, raised from 5 but still lower than its text needs.
        if (c.maximum)
            minimum = std::min(minimum, c.maximum);
        EXPECT_EQ(edit->height(), c.raised ? minimum : c.asked);
        EXPECT_EQ(edit->width(), c.width);
        if (spinFromRight < 0)
            spinFromRight = edit->width() - spin->geometry().left();
        EXPECT_EQ(edit->width() - spin->geometry().left(), spinFromRight);
        EXPECT_EQ(spin->height(), edit->height() - 2);
    }
}

TEST(DateEdit, LeavingValidatesTheTypedText)
{
    // A code of 0 means the text is accepted and shown holds the result. Otherwise params is what
    // the error carries, the kind of value and the text joined by "~", as in "fecha~31/02/2024".
    // The kind follows the edition: "fecha", "hora" or "fecha-hora".
    const struct
    {
        const char *name;
        TOpsEditionSet ops;
        const char *typed;
        int code;
        QString params;
        QString shown; // the text shown after leaving; for a refusal, the text kept when not the one told
    } cases[] = {
        {"valid date", oeDate, "05032024", 0, QString(), QStringLiteral("05/03/2024")},
        {"31 February", oeDate, "31022024", 1248, QStringLiteral("fecha~31/02/2024"), QString()},
        {"incomplete date", oeDate, "0503", 1248, QStringLiteral("fecha~05/03/"), QStringLiteral("05/03/    ")},
        // Each "/" ends its part; the message shows no unfilled places.
        {"one-digit parts typed with slashes", oeDate, "1/1/26", 0, QString(), QStringLiteral("01/01/2026")},
        {"a one-digit year", oeDate, "1/1/2", 1248, QStringLiteral("fecha~01/01/2"), QStringLiteral("01/01/2   ")},
        {"valid time", oeTime, "1730", 0, QString(), QStringLiteral("17:30")},
        {"hour 25", oeTime, "2500", 1248, QStringLiteral("hora~25:00"), QString()},
        {"date and time", oeDate | oeTime, "050320242359", 0, QString(), QStringLiteral("05/03/2024 23:59")},
        {"date and bad time", oeDate | oeTime, "050320242360", 1248, QStringLiteral("fecha-hora~05/03/2024 23:60"),
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaughtErrors errors;
        DateRig rig;
        // The edition decides which parts the edit takes, so it is set before typing: the same
        // kind of digits, "1730" or "05032024", is then laid out as a time or as a date.
        rig.edit->SetOpsEdition(c.ops);
        rig.type(QString::fromLatin1(c.typed));
        rig.leave();
        if (c.code == 0) {
            EXPECT_TRUE(errors.codes.isEmpty()) << errors.messages.join(u'|').toStdString();
            EXPECT_EQ(rig.edit->text(), c.shown);
        } else {
            // Comparing the whole list also proves that one refusal raises one error. It is an
            // ASSERT because first() on the next line needs a list that is not empty.
            ASSERT_EQ(errors.codes, QList<int>{c.code});
            EXPECT_EQ(errors.params.first(), c.params);
            EXPECT_TRUE(rig.edit->hasFocus());
            // The typed text stays to be mended.
            EXPECT_EQ(rig.edit->EditText(), c.shown.isEmpty() ? c.params.section(u'~', 1) : c.shown);
        }
    }
    // The table checks code and parameters; this last round checks once how they are put together
    // into the sentence the user reads.
    CaughtErrors errors;
    DateRig rig;
    rig.type(QStringLiteral("31022024"));
    rig.leave();
    EXPECT_EQ(errors.messages.value(0), QStringLiteral("La fecha 31/02/2024 ingresada es inválida. Use la forma dd/mm/aaaa."));
}

// A date typed the clerk's way over the one the edit holds: a separator ends
// the part typed before it and the next part is typed anew; two-digit years
// are of this century; what the edit cannot read is refused, never turned
// into another date.
TEST(DateEdit, ADateTypedWithSeparatorsOverAnotherIsTheTypedOne)
{
    // Traced from Home over 13/12/2026, "1/1/26" makes the day 01, the month 01 and the year 2026.
    // "12/3" over 01/02/2027 stops in the month, which becomes 03, and the year 2027 stays. In
    // "1//26" the second slash does not skip the month, so 26 lands there and 01/26/2027 is
    // refused.
    const struct
    {
        const char *name;
        TOpsEditionSet ops;
        QString held;     // the value on entry, as typed digits
        bool fromHome;    // Home first (else the whole text selected, as on entry)
        QString typed;
        QString shown;    // after leaving; empty: refused
        QString message = {};
    } cases[] = {
        {"day, month and short year from Home", oeDate, QStringLiteral("13122026"), true, QStringLiteral("1/1/26"),
         QStringLiteral("01/01/2026")},
        {"two-digit parts from Home", oeDate, QStringLiteral("13122026"), true, QStringLiteral("01/01/26"),
         QStringLiteral("01/01/2026")},
        {"the whole date with slashes from Home", oeDate, QStringLiteral("13122026"), true,
         QStringLiteral("05/03/2027"), QStringLiteral("05/03/2027")},
        {"digits only from Home", oeDate, QStringLiteral("13122026"), true, QStringLiteral("05032027"),
         QStringLiteral("05/03/2027")},
        {"a slash first keeps the day", oeDate, QStringLiteral("13122026"), true, QStringLiteral("/1/27"),
         QStringLiteral("13/01/2027")},
        {"short parts over the selected date", oeDate, QStringLiteral("13122026"), false, QStringLiteral("5/3/27"),
         QStringLiteral("05/03/2027")},
        {"a day with no month", oeDate, QStringLiteral("13122026"), true, QStringLiteral("5/"), QString(),
         QStringLiteral("La fecha 05//2026 ingresada es inválida. Use la forma dd/mm/aaaa.")},
        // Typing that ends inside a part: the part is what was typed ...
        {"a month left at one digit", oeDate, QStringLiteral("01022027"), true, QStringLiteral("12/3"),
         QStringLiteral("12/03/2027")},
        // ... and a text it cannot read is quoted as the field shows it.
        {"an empty part between two slashes", oeDate, QStringLiteral("01022027"), true, QStringLiteral("1//26"),
         QString(), QStringLiteral("La fecha 01/26/2027 ingresada es inválida. Use la forma dd/mm/aaaa.")},
        {"a three-digit year", oeDate, QStringLiteral("13122026"), true, QStringLiteral("1/1/202"), QString(),
         QStringLiteral("La fecha 01/01/202 ingresada es inválida. Use la forma dd/mm/aaaa.")},
        {"a time with a one-digit hour", oeTime, QStringLiteral("2359"), true, QStringLiteral("9:05"),
         QStringLiteral("09:05")},
        {"a time with a one-digit minute", oeTime, QStringLiteral("2359"), true, QStringLiteral("9:5"), QString(),
         QStringLiteral("La hora 09:5 ingresada es inválida. Use la forma hh:mm.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaughtErrors errors;
        DateRig rig;
        rig.edit->SetOpsEdition(c.ops);
        // The held value goes in by typing and leaving, not through the setter, so the second
        // visit begins from a value the edit accepted itself. The ASSERT below stops the case if
        // that preparation was refused.
        rig.type(c.held);
        rig.leave();
        ASSERT_TRUE(errors.codes.isEmpty());
        rig.edit->setFocus();
        rig.edit->selectAll();
        // Home drops the selection and puts the cursor on the first place, so the keys overwrite
        // part by part and what is not reached stays. Without it the first key replaces the whole
        // text, and no old part can fill a gap.
        if (c.fromHome)
            QTest::keyClick(rig.edit, Qt::Key_Home);
        QTest::keyClicks(rig.edit, c.typed);
        rig.leave();
        if (!c.shown.isEmpty()) {
            EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
            EXPECT_EQ(rig.edit->text(), c.shown);
            continue;
        }
        EXPECT_EQ(errors.messages, QStringList{c.message});
        EXPECT_TRUE(rig.edit->hasFocus());
        // The refused text is selected: what the clerk types next replaces it.
        EXPECT_EQ(rig.edit->selectedText(), rig.edit->EditText());
        // Typed with no selectAll() before it, so the result is right only if the refusal left its
        // text selected.
        QTest::keyClicks(rig.edit, c.ops == oeTime ? QStringLiteral("10:30") : QStringLiteral("01/01/2026"));
        rig.leave();
        // Still one message: the corrected text was accepted and leaving again added no second
        // error.
        EXPECT_EQ(errors.messages.size(), 1) << errors.messages.join(u'|').toStdString();
        EXPECT_EQ(rig.edit->text(), c.ops == oeTime ? QStringLiteral("10:30") : QStringLiteral("01/01/2026"));
    }
}

// A key the mask takes nowhere is refused with its message, never dropped.
TEST(DateEdit, AKeyTheDateCannotTakeIsRefused)
{
    // Refused with its message, the text and the date as they were, the whole
    // text selected: what the clerk types next replaces it.
    const struct
    {
        // The cases differ in where the key falls: at a place that takes digits only, after the
        // last place, or over a selection. The last kind matters because a selection must not be
        // erased before the key that replaces it has been accepted.
        const char *name;
        Qt::Key before; // Qt::Key_unknown: the selection below, or the whole text as entry leaves it
        int selStart, selLen;
        QString typed;
    } cases[] = {
        {"a letter", Qt::Key_Home, 0, 0, QStringLiteral("x")},
        {"a digit past the end", Qt::Key_End, 0, 0, QStringLiteral("1")},
        {"a letter over the whole text, as on entry", Qt::Key_unknown, 0, 0, QStringLiteral("x")},
        {"a letter over the month", Qt::Key_unknown, 3, 2, QStringLiteral("x")},
        {"a letter over the year", Qt::Key_unknown, 6, 4, QStringLiteral("a")},
        {"a space over the whole text, as on entry", Qt::Key_unknown, 0, 0, QStringLiteral(" ")},
        {"a space over the month", Qt::Key_unknown, 3, 2, QStringLiteral(" ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaughtErrors errors;
        DateRig rig;
        rig.edit->setFocus();
        // Three ways to set the scene: a key that moves the cursor, a selection of one part, or
        // nothing at all, which keeps the selection that entry made.
        if (c.before != Qt::Key_unknown)
            QTest::keyClick(rig.edit, c.before);
        else if (c.selLen > 0)
            rig.edit->setSelection(c.selStart, c.selLen);
        // If entry stopped selecting the text, the cases named "as on entry" would quietly test
        // something else; this ends them instead.
        if (c.before == Qt::Key_unknown) {
            ASSERT_FALSE(rig.edit->selectedText().isEmpty());
        }
        QTest::keyClicks(rig.edit, c.typed);
        EXPECT_EQ(errors.codes, QList<int>{1254});
        EXPECT_EQ(errors.messages, QStringList{QStringLiteral("El caracter ingresado es inválido.")});
        EXPECT_EQ(rig.edit->text(), QStringLiteral("14/02/2024"));
        EXPECT_EQ(rig.edit->selectedText(), rig.edit->text());
        // Leaving must add nothing to the list: the date was never touched, so the one 1254 from
        // the key remains the only error.
        rig.leave();
        EXPECT_EQ(errors.codes, QList<int>{1254});
        EXPECT_EQ(rig.edit->DateTime().toDate(), QDate(2024, 2, 14));
    }
}

// A space over the selected date is refused; the keys that erase still
// empty it, and leaving it empty leaves no date.
TEST(DateEdit, DeleteAndBackspaceStillEmptyTheSelectedDate)
{
    // Both keys act on a selection in the same way, so they share the expectations. EditText() is
    // compared with EmptyText(), not with an empty string, because while the edit is being edited
    // the mask's separators can remain in the text.
    for (const Qt::Key erase : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(erase == Qt::Key_Delete ? "Delete" : "Backspace");
        CaughtErrors errors;
        DateRig rig;
        rig.edit->setFocus();
        rig.edit->selectAll();
        QTest::keyClick(rig.edit, erase);
        EXPECT_EQ(rig.edit->EditText(), rig.edit->EmptyText());
        rig.leave();
        EXPECT_TRUE(errors.codes.isEmpty());
        EXPECT_TRUE(rig.edit->IsEmpty());
    }
}

TEST(DateEdit, EmptyTextLeavesANullDateAndOnErrorTakesTheFailure)
{
    CaughtErrors errors;
    DateRig rig;
    rig.edit->setFocus();
    rig.edit->selectAll();
    QTest::keyClick(rig.edit, Qt::Key_Delete);
    rig.leave();
    EXPECT_TRUE(errors.codes.isEmpty());
    EXPECT_TRUE(rig.edit->IsEmpty());
    EXPECT_EQ(rig.edit->DateTime().isNull(), true);

    QStringList seen;
    // With a handler set, the failed date goes to it as an identifier and the arguments, and no
    // error is raised: errors stays empty while seen receives "25082", "fecha" and the text.
    rig.edit->OnError = [&](TDateMv *, int ident, const QStringList &args) {
        seen << QString::number(ident) << args;
    };
    rig.type(QStringLiteral("31022024"));
    rig.leave();
    EXPECT_TRUE(errors.codes.isEmpty());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("25082"), QStringLiteral("fecha"), QStringLiteral("31/02/2024")}));
    EXPECT_TRUE(rig.edit->Error);

    // Still being edited after the refusal: the mask holds (a letter is
    // refused) and the next date typed is taken.
    ASSERT_TRUE(rig.edit->hasFocus());
    EXPECT_EQ(rig.edit->EditMask(), QStringLiteral("00/00/0000;1; "));
    EXPECT_EQ(rig.edit->text(), QStringLiteral("31/02/2024"));
    // Home drops the selection, so the letter meets a single place of the mask. Its refusal comes
    // as error 1254 in errors even though OnError is set, unlike the refusal of the date on
    // leaving.
    QTest::keyClick(rig.edit, Qt::Key_Home);
    QTest::keyClicks(rig.edit, QStringLiteral("x"));
    EXPECT_EQ(errors.codes, QList<int>{1254});
    EXPECT_EQ(rig.edit->text(), QStringLiteral("31/02/2024"));
    rig.edit->selectAll();
    QTest::keyClicks(rig.edit, QStringLiteral("05012026"));
    EXPECT_EQ(rig.edit->text(), QStringLiteral("05/01/2026"));
    // Forgets the first refusal, so that the check after leave() speaks of the second date alone.
    seen.clear();
    rig.leave();
    EXPECT_TRUE(seen.isEmpty()) << seen.join(u'|').toStdString();
    // Error is cleared by the successful exit, so it tells the state of the last validation and
    // not that a failure once happened.
    EXPECT_FALSE(rig.edit->Error);
    EXPECT_EQ(rig.edit->DateTime().toDate(), QDate(2026, 1, 5));
    EXPECT_FALSE(rig.edit->hasFocus());
}

TEST(DateEdit, RefusedCharacterRaises1254)
{
    CaughtErrors errors;
    DateRig rig;
    // The 0 is taken by the first place and the x is refused at the second. The error comes at the
    // keystroke, since the edit is not left in this test.
    rig.type(QStringLiteral("0x"));
    EXPECT_EQ(errors.codes, QList<int>{1254});
    EXPECT_EQ(errors.messages.value(0), QStringLiteral("El caracter ingresado es inválido."));
}

TEST(DateEdit, FastCompletionFromTwoDigits)
{
    // Keys before the two digits: a digit left waiting by Backspace, Esc or
    // a refused exit is no first half of the next pair.
    const auto keys = [](std::vector<Qt::Key> list) {
        // The list is captured by value: the returned function runs inside the loop, when the
        // parameter of keys no longer exists.
        return [list](DateRig &rig) {
            for (Qt::Key k : list)
                QTest::keyClick(rig.edit, k);
        };
    };
    const std::function<void(DateRig &)> none = [](DateRig &) {};
    // Two typed digits complete the date from the month and year in the edit. In February 2024, 45
    // is past the last day and gives 29, while 00 gives 1. For a period the digits are the month,
    // so 13 gives December, held as its first day.
    const struct
    {
        const char *name;
        std::function<void(DateRig &)> before;
        const char *typed;
        bool period;
        QDate expected;
    } cases[] = {
        {"clamped to the month's last day", none, "45", false, QDate(2024, 2, 29)},
        {"a day", none, "07", false, QDate(2024, 2, 7)},
        {"zero is the first", none, "00", false, QDate(2024, 2, 1)},
        {"a month clamped", none, "13", true, QDate(2024, 12, 1)},
        {"a month", none, "03", true, QDate(2024, 3, 1)},
        {"0 Backspace", keys({Qt::Key_0, Qt::Key_Backspace}), "21", false, QDate(2024, 2, 21)},
        {"0 Delete", keys({Qt::Key_0, Qt::Key_Left, Qt::Key_Delete}), "21", false, QDate(2024, 2, 21)},
        {"4 Esc", keys({Qt::Key_4, Qt::Key_Escape}), "15", false, QDate(2024, 2, 15)},
        {"0 refused on leaving",
         [](DateRig &rig) {
             QTest::keyClick(rig.edit, Qt::Key_0);
             rig.leave();
             // An ASSERT in a lambda returns from the lambda only, and the test goes on with the
             // digits; it also needs a lambda that returns nothing. The failure is still reported.
             ASSERT_TRUE(rig.edit->hasFocus());
             rig.edit->selectAll();
         },
         "21", false, QDate(2024, 2, 21)},
        {"0 refused, Esc, left and entered again",
         [](DateRig &rig) {
             QTest::keyClick(rig.edit, Qt::Key_0);
             rig.leave();
             QTest::keyClick(rig.edit, Qt::Key_Escape);
             rig.leave();
             // After Esc the entry's date is back, so this second exit succeeds where the first
             // was refused. Coming in again must start with no digit pending from the earlier
             // visit.
             ASSERT_FALSE(rig.edit->hasFocus());
             rig.edit->setFocus();
         },
         "21", false, QDate(2024, 2, 21)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaughtErrors errors;
        DateRig rig;
        rig.edit->SetFastComplete(true);
        if (c.period) {
            // The mask, the two forms and the period flag are set together and before entry, so
            // the edit opens with the month as its first part.
            rig.edit->SetMaskDate(QStringLiteral("00/0000"));
            rig.edit->SetEditDate(QStringLiteral("mm/yyyy"));
            rig.edit->SetDisplayDate(QStringLiteral("mm/yyyy"));
            rig.edit->SetEditPeriod(true);
        }
        rig.edit->setFocus(); // the whole text selected: the first digit empties it
        c.before(rig);
        QTest::keyClicks(rig.edit, QString::fromLatin1(c.typed));
        // Read while the edit still has the focus: the second digit alone sets the value, and the
        // exit below must leave it unchanged.
        EXPECT_EQ(rig.edit->DateTime().toDate(), c.expected);
        // Position 3 is just after the first separator, in "dd/" as in "mm/", so typing can go on
        // with the next part.
        EXPECT_EQ(rig.edit->cursorPosition(), 3);
        rig.leave();
        EXPECT_EQ(rig.edit->DateTime().toDate(), c.expected);
        EXPECT_FALSE(rig.edit->hasFocus());
    }
}

TEST(DateEdit, EscThenTypeAtOnce)
{
    // Whatever Esc undid, the entry's text comes back whole-selected, so the
    // next digits replace it (and may start a fast completion anew).
    const auto typed = [](const char *keys) {
        // Only the pointer is captured, which holds because the callers pass string literals.
        return [keys](DateRig &rig) { QTest::keyClicks(rig.edit, QString::fromLatin1(keys)); };
    };
    // A negative start stands for the whole text. From 14/02/2024 a step of the whole text gives
    // 15/02/2024, and one of the month at position 3, length 2, gives 14/03/2024.
    const auto step = [](int selStart, int selLen) {
        return [selStart, selLen](DateRig &rig) {
            if (selStart < 0)
                rig.edit->selectAll();
            else
                rig.edit->setSelection(selStart, selLen);
            rig.edit->SpinUp();
            // If the step had not moved the text, Esc would have nothing to undo and the case
            // would pass without testing it.
            ASSERT_NE(rig.edit->text(), QStringLiteral("14/02/2024"));
        };
    };
    const struct
    {
        const char *name;
        bool fast;
        std::function<void(DateRig &)> undone;
        const char *then;
        QDate expected;
    } cases[] = {
        {"plain typing", false, typed("0103"), "01032024", QDate(2024, 3, 1)},
        {"a pending digit", true, typed("4"), "01032024", QDate(2024, 3, 1)},
        {"a completed fast completion", true, typed("21"), "01032024", QDate(2024, 3, 1)},
        {"a completed fast completion, completed again", true, typed("21"), "05", QDate(2024, 2, 5)},
        {"a whole-text step", false, step(-1, 0), "01032024", QDate(2024, 3, 1)},
        {"a part step", false, step(3, 2), "01032024", QDate(2024, 3, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaughtErrors errors;
        DateRig rig;
        rig.edit->SetFastComplete(c.fast);
        rig.edit->setFocus();
        c.undone(rig);
        QTest::keyClick(rig.edit, Qt::Key_Escape);
        EXPECT_EQ(rig.edit->text(), QStringLiteral("14/02/2024"));
        EXPECT_EQ(rig.edit->selectedText(), rig.edit->text());
        // No selection is made first: the digits replace the text only because Esc left it
        // selected. With fast completion on, "05" after an undone "21" must give the 5th, with
        // nothing left of the first completion.
        QTest::keyClicks(rig.edit, QString::fromLatin1(c.then));
        EXPECT_TRUE(errors.codes.isEmpty()) << errors.messages.value(0).toStdString();
        rig.leave();
        EXPECT_EQ(rig.edit->DateTime().toDate(), c.expected);
        EXPECT_FALSE(rig.edit->hasFocus());
    }
}

// An action first commits the focused date or hour, and the window's way of
// committing takes the focus to a helper button and straight back: the clerk
// never left, and Esc still puts back the value of entry. A visit to another
// field ends the visit: what was typed is then the value.
TEST(DateEdit, AnActionsCommitLeavesTheTypedDateOrHourForEscToUndo)
{
    const struct
    {
        const char *name;
        bool date;
        QString typed;
        QString shown;
    } fields[] = {
        {"date", true, QStringLiteral("01012027"), QStringLiteral("01/01/2027")},
        {"hour", false, QStringLiteral("0930"), QStringLiteral("09:30")},
    };
    // Every road ends with the focus in the edit and the typed text in place, so text and focus
    // cannot tell them apart. The difference is which value Esc returns to, given by undoes.
    const struct
    {
        const char *name;
        std::function<void(QWidget *window, QLineEdit *edit, QWidget *helper, QWidget *other)> road;
        bool undoes;
    } roads[] = {
        {"an action's commit",
         [](QWidget *window, QLineEdit *, QWidget *, QWidget *) { EXPECT_TRUE(TQvExitCheck::CommitFocus(window)); },
         true},
        {"an action's commit by a trip to a helper button",
         [](QWidget *window, QLineEdit *edit, QWidget *helper, QWidget *) {
             EXPECT_TRUE(TQvExitCheck::CommitFocus(window));
             // The trip object lives to the end of the lambda, so it covers both the move to the
             // helper and the move back. It must be made before the focus leaves the edit, as the
             // exit itself has to be seen as part of the commit.
             const TQvExitCheck::TCommitTrip trip(edit);
             helper->setFocus(Qt::OtherFocusReason);
             ASSERT_TRUE(helper->hasFocus());
             edit->setFocus(Qt::OtherFocusReason);
         },
         true},
        {"another field and back",
         [](QWidget *, QLineEdit *edit, QWidget *, QWidget *other) {
             // The same two focus moves without a trip object, to an ordinary field: this is a
             // real exit, and the return is a new entry whose starting value is the typed one.
             other->setFocus(Qt::TabFocusReason);
             edit->setFocus(Qt::BacktabFocusReason);
         },
         false},
    };
    for (const auto &f : fields) {
        for (const auto &r : roads) {
            SCOPED_TRACE(std::string(f.name) + ", " + r.name);
            FixedClock clock;
            CaughtErrors errors;
            Host host;
            // Stays null for the hour field, and so also serves below as the test for whether
            // there is a date value to compare.
            TDateMv *date = nullptr;
            TMaskEditMv *hour = nullptr;
            QLineEdit *edit = nullptr;
            if (f.date) {
                edit = date = host.add(new TDateMv);
                // Set before the edit is entered, so that 05/03/2024 is the value of entry,
                // different both from today and from what is typed.
                date->SetDateTime(DbValue::fromDate(QDate(2024, 3, 5)));
            } else {
                edit = hour = host.add(new TMaskEditMv);
                hour->SetEditMask(QStringLiteral("!90:00;1;_"));
                hour->SetSeparatorEndsPart(true);
                hour->SetText(QStringLiteral("08:15"));
            }
            auto *helper = host.add(new QPushButton(QStringLiteral("BtnAuxiliar")));
            // With ClickFocus the Tab key passes the helper by; the trip above gives it the focus
            // from code.
            helper->setFocusPolicy(Qt::ClickFocus);
            auto *other = host.add(new QLineEdit);
            host.show();
            edit->setFocus(Qt::TabFocusReason);
            const QString entry = edit->text();
            edit->selectAll();
            QTest::keyClicks(edit, f.typed);
            ASSERT_EQ(edit->text(), f.shown);

            r.road(host.window.get(), edit, helper, other);
            ASSERT_TRUE(edit->hasFocus());
            EXPECT_EQ(edit->text(), f.shown);
            if (date) {
                // The typed date is already the edit's value here, and Esc below must still be
                // able to take it back: committing a value and forgetting the value of entry are
                // separate things.
                EXPECT_EQ(date->DateTime().toDate(), QDate(2027, 1, 1));
            }

            QTest::keyClick(edit, Qt::Key_Escape);
            EXPECT_EQ(edit->text(), r.undoes ? entry : f.shown);
            if (date) {
                EXPECT_EQ(date->DateTime().toDate(), r.undoes ? QDate(2024, 3, 5) : QDate(2027, 1, 1));
            }
            EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'|').toStdString();
        }
    }
}

// A month is held as the first day of that month, so "032024" gives 1 March 2024. Month 13 is
// refused with 1249 and wording for a period, where a full date has 1248.
TEST(DateEdit, MonthPeriods)
{
    const struct
    {
        const char *typed;
        int code;
        QDate expected;
    } cases[] = {{"032024", 0, QDate(2024, 3, 1)}, {"132024", 1249, QDate()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        CaughtErrors errors;
        DateRig rig;
        rig.edit->SetMaskDate(QStringLiteral("00/0000"));
        rig.edit->SetEditDate(QStringLiteral("mm/yyyy"));
        rig.edit->SetDisplayDate(QStringLiteral("mm/yyyy"));
        rig.edit->SetEditPeriod(true);
        rig.type(QString::fromLatin1(c.typed));
        rig.leave();
        if (c.code) {
            EXPECT_EQ(errors.codes, QList<int>{c.code});
            EXPECT_EQ(errors.params.value(0), QStringLiteral("período~13/2024"));
            EXPECT_EQ(errors.messages.value(0), QStringLiteral("El período 13/2024 ingresado es inválido. Use la forma mm/aaaa."));
        } else {
            EXPECT_EQ(rig.edit->DateTime().toDate(), c.expected);
        }
    }
}

// A step of one part does not carry into its neighbour: minutes 59 up would make 60 and is
// refused, and day 31 up comes back to 31. A step of the whole text moves by a day, or by a minute
// where there is a time, and carries: 05/03/2024 23:59 goes to 06/03/2024 00:00. A time alone
// wraps at midnight.
TEST(DateEdit, StepsOfTheSelectedPart)
{
    // value: an invalid one is an empty edit; typed: keys over the whole text
    // before the part is selected.
    const struct
    {
        const char *name;
        TOpsEditionSet ops;
        QDateTime value;
        int selStart, selLen; // -1: the whole text
        bool up;
        QString text;
        // Typed text not yet validated is what the step starts from, not the held value:
        // "10052024" over 14/02/2024 steps to 11/05/2024. A whole step needs a readable date, so
        // 31/02/2024 stays as typed, while a part step works on the part's number and takes
        // 31/04/2024 down to 30/04/2024.
        const char *typed = "";
    } cases[] = {
        {"day down", oeDate, {{2024, 3, 5}, {}}, 0, 2, false, QStringLiteral("04/03/2024")},
        {"day 31 up fails and comes back", oeDate, {{2024, 1, 31}, {}}, 0, 2, true, QStringLiteral("31/01/2024")},
        {"month up", oeDate, {{2024, 3, 5}, {}}, 3, 2, true, QStringLiteral("05/04/2024")},
        {"whole date up", oeDate, {{2024, 2, 29}, {}}, -1, 0, true, QStringLiteral("01/03/2024")},
        {"whole date down", oeDate, {{2024, 1, 1}, {}}, -1, 0, false, QStringLiteral("31/12/2023")},
        {"time wraps up", oeTime, {{1899, 12, 30}, {23, 59}}, -1, 0, true, QStringLiteral("00:00")},
        {"time wraps down", oeTime, {{1899, 12, 30}, {0, 0}}, -1, 0, false, QStringLiteral("23:59")},
        {"date-time past midnight up", oeDate | oeTime, {{2024, 3, 5}, {23, 59}}, -1, 0, true,
         QStringLiteral("06/03/2024 00:00")},
        {"date-time past midnight down", oeDate | oeTime, {{2024, 3, 6}, {0, 0}}, -1, 0, false,
         QStringLiteral("05/03/2024 23:59")},
        {"minutes 59 up makes 60: refused", oeTime, {{1899, 12, 30}, {10, 59}}, 3, 2, true, QStringLiteral("10:59")},
        {"minutes 00 down stays 00", oeTime, {{1899, 12, 30}, {10, 0}}, 3, 2, false, QStringLiteral("10:00")},
        {"typed date, whole up", oeDate, {{2024, 2, 14}, {}}, -1, 0, true, QStringLiteral("11/05/2024"), "10052024"},
        {"typed date-time, whole up", oeDate | oeTime, {{2024, 2, 14}, {23, 59}}, -1, 0, true,
         QStringLiteral("10/05/2024 10:31"), "100520241030"},
        {"typed date-time, date part down", oeDate | oeTime, {{2024, 2, 14}, {23, 59}}, 0, 10, false,
         QStringLiteral("09/05/2024 10:30"), "100520241030"},
        {"typed date-time, time part up", oeDate | oeTime, {{2024, 2, 14}, {23, 59}}, 11, 5, true,
         QStringLiteral("10/05/2024 10:31"), "100520241030"},
        {"typed into an empty edit, whole up", oeDate, {}, -1, 0, true, QStringLiteral("11/05/2024"), "10052024"},
        {"typed two-digit year, whole up", oeDate, {{2024, 2, 14}, {}}, -1, 0, true, QStringLiteral("11/05/2024"),
         "100524"},
        {"typed no date, whole up: kept as typed", oeDate, {{2024, 2, 14}, {}}, -1, 0, true,
         QStringLiteral("31/02/2024"), "31022024"},
        {"typed day 31 of April, day down: the part alone", oeDate, {{2024, 2, 14}, {}}, 0, 2, false,
         QStringLiteral("30/04/2024"), "31042024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CaughtErrors errors;
        DateRig rig;
        rig.edit->SetOpsEdition(c.ops);
        rig.edit->SetDateTime(c.value.isValid() ? DbValue::fromDateTime(c.value) : DbValue::null());
        rig.edit->setFocus();
        // The default is an empty string, whose first character is the terminator, so cases
        // without typed keys keep the value set above.
        if (*c.typed)
            rig.type(QString::fromLatin1(c.typed));
        if (c.selStart < 0)
            rig.edit->selectAll();
        else
            rig.edit->setSelection(c.selStart, c.selLen);
        c.up ? rig.edit->SpinUp() : rig.edit->SpinDown();
        EXPECT_EQ(rig.edit->text(), c.text);
        // A step that is refused puts the text back without raising an error.
        EXPECT_TRUE(errors.codes.isEmpty());
        // The stepped part stays selected, so that the next step moves the same part. The position
        // is not checked for the whole-text cases.
        if (c.selStart >= 0) {
            EXPECT_EQ(rig.edit->selectionStart(), c.selStart);
            EXPECT_EQ(rig.edit->selectedText().size(), c.selLen);
        }
    }
}

TEST(DateEdit, ArrowKeysAndTheSpinButtonStep)
{
    DateRig rig;
    rig.edit->SetSpinButton(true);
    // A new edit has the ellipsis button; turning the spin button on changes the link style back
    // to normal.
    EXPECT_EQ(rig.edit->LinkStyle(), lsNormal);
    rig.edit->SetDateTime(DbValue::fromDate(QDate(2024, 3, 5)));
    rig.edit->setFocus();
    rig.edit->setSelection(0, 2);
    QTest::keyClick(rig.edit, Qt::Key_Up);
    EXPECT_EQ(rig.edit->text(), QStringLiteral("06/03/2024"));
    rig.edit->SpinDownButton()->click();
    EXPECT_EQ(rig.edit->text(), QStringLiteral("05/03/2024"));
    rig.edit->setReadOnly(true);
    // Called directly and not through a key, so what is shown is that the step itself respects a
    // read-only edit.
    rig.edit->SpinUp();
    EXPECT_EQ(rig.edit->text(), QStringLiteral("05/03/2024"));
}

// With any time allowed, the value is a length and not an hour of the day: 25 hours are 25 * 60 *
// 60000 = 90000000 milliseconds and show as "25:00", not as "01:00". The hours take a third digit
// at 100, and 7:05 is still padded to "07:05".
TEST(DateEdit, HourCountsShowWhole)
{
    const struct
    {
        int hours, minutes;
        QString shown;
    } cases[] = {{25, 0, QStringLiteral("25:00")}, {100, 0, QStringLiteral("100:00")}, {7, 5, QStringLiteral("07:05")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hours);
        DateRig rig;
        rig.edit->SetOpsEdition(oeTime);
        rig.edit->SetAllowAnyTime(true);
        rig.edit->SetDateTime(DbValue::fromMSecs((c.hours * 60 + c.minutes) * 60000LL));
        EXPECT_EQ(rig.edit->text(), c.shown);
        rig.edit->setFocus(); // the edit form keeps the count and reads it back
        rig.leave();
        EXPECT_EQ(rig.edit->DateTime().toMSecs(), (c.hours * 60 + c.minutes) * 60000LL);
        EXPECT_EQ(rig.edit->text(), c.shown);
    }
}

// Each end runs its own check and the two differ when one date is missing: the start fails if it
// is empty while the end is set, but an empty end is accepted by both.
TEST(DateRange, OrderIsChecked)
{
    const struct
    {
        const char *name;
        QDate from, to;
        bool fromFails, toFails;
    } cases[] = {
        {"from after to", {2024, 5, 10}, {2024, 5, 9}, true, true},
        {"ordered", {2024, 5, 9}, {2024, 5, 10}, false, false},
        {"same day", {2024, 5, 9}, {2024, 5, 9}, false, false},
        {"from empty, to set: only the start's check fails", {}, {2024, 5, 9}, true, false},
        {"to empty", {2024, 5, 9}, {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock;
        Host host;
        auto *from = host.add(new TDateFromMv);
        auto *to = host.add(new TDateToMv);
        // The link is set in both directions, since either edit must reach the other to compare
        // the dates.
        from->SetDateToControl(to);
        to->SetDateFromControl(from);
        host.show();
        from->SetDateTime(c.from.isValid() ? DbValue::fromDate(c.from) : DbValue::null());
        to->SetDateTime(c.to.isValid() ? DbValue::fromDate(c.to) : DbValue::null());
        // Turns the outcome into a number, 0 when nothing is thrown, so both ends can be compared
        // in one line. The parameter is auto because the two edits are of different types, and the
        // cast to int keeps both returns of one type, as a deduced return type requires.
        auto code = [](auto *e) {
            try {
                e->ValidaRangos();
                return 0;
            } catch (const EQuarvControl &x) {
                EXPECT_EQ(x.message(), QStringLiteral("Rango de fechas inválido."));
                return int(x.ErrorCode);
            }
        };
        EXPECT_EQ(code(from), c.fromFails ? 1379 : 0);
        EXPECT_EQ(code(to), c.toFails ? 1379 : 0);
    }
}

// A period combo linked to a range pair, on Monday 15 January 2024. That day makes the previous
// month fall in another year and is the last day of the first half of the month.
struct PeriodRig
{
    explicit PeriodRig(const TFunctionPeriodSet &set) : clock(QDate(2024, 1, 15))
    {
        combo = host.add(new TPeriodMv);
        from = host.add(new TDateFromMv);
        to = host.add(new TDateToMv);
        from->SetDateToControl(to);
        to->SetDateFromControl(from);
        // The offered periods are set before the date edits are connected, so the combo already
        // has its list when it first meets them.
        combo->SetFunctionPeriodSet(set);
        combo->SetDateFromControl(from);
        combo->SetDateToControl(to);
        host.show();
    }
    void choose(const QString &name)
    {
        combo->setFocus();
        combo->setCurrentIndex(combo->findText(name));
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
        // signal is sent by hand to stand for that choice.
        combo->activated(combo->currentIndex());
    }
    FixedClock clock;
    Host host;
    TPeriodMv *combo;
    TDateFromMv *from;
    TDateToMv *to;
};

TEST(PeriodCombo, ChoosingAPeriodSetsBothDates)
{
    // For 15 January 2024, the current half month is the 1st to the 15th, the week runs from
    // Monday 15 to Sunday 21, and the previous month is the whole of December 2023.
    const struct
    {
        const char *period;
        QDate from, to;
    } cases[] = {
        {"Mes anterior", {2023, 12, 1}, {2023, 12, 31}},
        {"Quincena actual", {2024, 1, 1}, {2024, 1, 15}},
        {"Año actual", {2024, 1, 1}, {2024, 12, 31}},
        {"Semana actual", {2024, 1, 15}, {2024, 1, 21}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.period);
        PeriodRig rig(AllFunctionPeriods());
        int clicks = 0;
        rig.combo->OnClick = [&](TComboBoxMv *) { ++clicks; };
        rig.choose(QString::fromUtf8(c.period));
        EXPECT_EQ(rig.from->DateTime().toDate(), c.from);
        EXPECT_EQ(rig.to->DateTime().toDate(), c.to);
        // The combo writes into the linked edits, yet its own choice stays: dates that come from
        // the combo must not be taken for dates entered by the user.
        EXPECT_EQ(rig.combo->currentText(), QString::fromUtf8(c.period));
        EXPECT_EQ(clicks, 2); // once from the refresh, once for the choice
    }
}

TEST(PeriodCombo, LoadedComputesTheFirstPeriod)
{
    PeriodRig rig({fpMesActual, fpTrimestreAnterior});
    // Nothing has been chosen before this call, so Loaded() alone selects "Mes actual" and fills
    // both edits, from 1 to 31 January.
    rig.combo->Loaded();
    EXPECT_EQ(rig.combo->currentText(), QStringLiteral("Mes actual"));
    EXPECT_EQ(rig.from->DateTime().toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(rig.to->DateTime().toDate(), QDate(2024, 1, 31));
}

TEST(PeriodCombo, TypingIntoALinkedEditSwitchesToTheUsersPeriod)
{
    for (bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "user's period offered" : "not offered");
        // The user's period is left out of the list in one of the two rounds, to show that the
        // switch happens even when the combo has no entry to display for it.
        TFunctionPeriodSet set{fpMesAnterior, fpMesActual};
        if (offered)
            set.insert(fpDefUser);
        PeriodRig rig(set);
        rig.choose(QStringLiteral("Mes anterior"));
        ASSERT_EQ(rig.combo->currentText(), QStringLiteral("Mes anterior"));
        rig.to->setFocus();
        rig.to->selectAll();
        QTest::keyClicks(rig.to, QStringLiteral("20122023"));
        // Moving to the start edit is what commits the typed end date, and with it the change of
        // period.
        rig.from->setFocus();
        EXPECT_EQ(rig.to->DateTime().toDate(), QDate(2023, 12, 20));
        // Without an entry for it the combo shows no text, but PeriodType() still says that the
        // period is the user's. Code that needs the period must therefore ask for the type and not
        // read the text.
        EXPECT_EQ(rig.combo->currentText(), offered ? QStringLiteral("Definido por el usuario") : QString());
        EXPECT_EQ(rig.combo->PeriodType(), fpDefUser);
        // The combo's own range follows the edited end to 20 December, while its start remains the
        // 1st from the period chosen before.
        EXPECT_EQ(rig.combo->FechaHasta().toDate(), QDate(2023, 12, 20));
        EXPECT_EQ(rig.combo->FechaDesde().toDate(), QDate(2023, 12, 1));
    }
}

// Esc after a completion or a step puts the value on entry back through the
// setter: the period the typing made the user's comes back as it was.
TEST(PeriodCombo, EscBringsThePeriodBackWithTheDate)
{
    const struct
    {
        const char *name;
        std::function<void(TDateMv *)> change;
    } cases[] = {
        {"two digits completed", [](TDateMv *e) { QTest::keyClicks(e, QStringLiteral("45")); }},
        {"a step", [](TDateMv *e) { QTest::keyClick(e, Qt::Key_Up); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PeriodRig rig(AllFunctionPeriods());
        // Both features are turned on for both cases, so the two differ only in the keys that
        // change the date.
        rig.from->SetFastComplete(true);
        rig.from->SetSpinButton(true);
        rig.choose(QStringLiteral("Mes anterior"));
        rig.from->setFocus();
        rig.from->selectAll();
        c.change(rig.from);
        ASSERT_EQ(rig.combo->currentText(), QStringLiteral("Definido por el usuario"));
        // The change has already reached the combo before the edit is left. Without this check,
        // Esc could seem to restore a range that had not moved.
        ASSERT_NE(rig.combo->FechaDesde().toDate(), QDate(2023, 12, 1));
        QTest::keyClick(rig.from, Qt::Key_Escape);
        EXPECT_EQ(rig.from->DateTime().toDate(), QDate(2023, 12, 1));
        EXPECT_EQ(rig.from->text(), QStringLiteral("01/12/2023"));
        EXPECT_EQ(rig.combo->currentText(), QStringLiteral("Mes anterior"));
        EXPECT_EQ(rig.combo->FechaDesde().toDate(), QDate(2023, 12, 1));
        // The end date was not edited, but it is checked as well: bringing the period back must
        // give the whole of December again and not disturb the other edit.
        EXPECT_EQ(rig.combo->FechaHasta().toDate(), QDate(2023, 12, 31));
        EXPECT_EQ(rig.to->DateTime().toDate(), QDate(2023, 12, 31));
    }
}

} // namespace
