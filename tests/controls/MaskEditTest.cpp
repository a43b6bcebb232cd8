// The mask edit: the translation of the suite's masks, what the user can
// type, the caret at the first blank, Esc, validation and the button.
#include "controls/UCWMaskEdit.h"

#include "InputFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

using inputfixture::Host;

namespace {

// Each row is checked twice: the mask goes through TranslateEditMask, then untranslated into a
// real edit whose empty text is compared. The digit codes trade places, because in a Qt mask 9
// demands a digit and 0 merely permits one, the reverse of the suite's codes. So "00/00/0000;1; "
// comes out as "99/99/9999; ", with the third field as Qt's blank character.
TEST(MaskTranslation, SuiteMasksBecomeQtMasks)
{
    const struct
    {
        const char *mask;
        // A leading "!" is dropped, a "_" inside the mask becomes a space, and a mask without
        // fields gets "_" as its blank. The empty mask stays empty, with no ";_" added.
        QString qt;
        // Follows the second field: 0 turns it off, while 1 or no field leaves it on.
        bool saveLiterals;
        // The text of an edit with nothing filled in: literals in place and a space for each
        // blank, whatever blank character the mask names. The literals appear even when they are
        // not saved, so "0000-00000000;0;_" gives four spaces, the hyphen and eight spaces.
        QString empty;
    } cases[] = {
        {"99999999999", QStringLiteral("00000000000;_"), true, QStringLiteral("           ")},
        {"00/00/0000;1; ", QStringLiteral("99/99/9999; "), true, QStringLiteral("  /  /    ")},
        {"!99/99/9999;1;_", QStringLiteral("00/00/0000;_"), true, QStringLiteral("  /  /    ")},
        {"00:00;1; ", QStringLiteral("99:99; "), true, QStringLiteral("  :  ")},
        {"0000-00000000;0;_", QStringLiteral("9999-99999999;_"), false, QStringLiteral("    -        ")},
        {">LL<ll", QStringLiteral(">AA<aa;_"), true, QStringLiteral("    ")},
        {"AaCc#", QStringLiteral("NnXx#;_"), true, QStringLiteral("     ")},
        {"\\Nro 00", QStringLiteral("\\Nro 99;_"), true, QStringLiteral("Nro   ")},
        {"(000) 0_0", QStringLiteral("(999) 9 9;_"), true, QStringLiteral("(   )    ")},
        {"", QString(), true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        const TQtEditMask m = TranslateEditMask(QString::fromLatin1(c.mask));
        EXPECT_EQ(m.InputMask, c.qt);
        EXPECT_EQ(m.SaveLiterals, c.saveLiterals);
        TMaskEditMv e;
        e.SetEditMask(QString::fromLatin1(c.mask));
        EXPECT_EQ(e.EmptyMaskText(), c.empty);
    }
}

// Keys are sent one by one, so each is accepted or refused by itself. With "20a1b" in the
// eleven-digit mask, "a" and "b" leave no gap: the text is "201" followed by eight spaces for the
// unfilled places. For the mask that does not save literals, Text() returns the twelve digits
// without the hyphen.
TEST(MaskEdit, TypingFollowsTheMaskAndTheTextKeepsWhatTheMaskSaves)
{
    const struct
    {
        const char *name;
        const char *mask;
        const char *typed;
        QString text;
    } cases[] = {
        {"CUIT digits", "99999999999", "20123456786", QStringLiteral("20123456786")},
        {"letters refused in a digit mask", "99999999999", "20a1b", QStringLiteral("201        ")},
        {"date with literals", "00/00/0000;1; ", "05032024", QStringLiteral("05/03/2024")},
        {"literals not saved", "0000-00000000;0;_", "000112345678", QStringLiteral("000112345678")},
        {"upper case", ">LLL", "abc", QStringLiteral("ABC")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto *e = host.add(new TMaskEditMv);
        e->SetEditMask(QString::fromLatin1(c.mask));
        host.show();
        e->setFocus();
        // Drops any selection that taking the focus made and starts the typing at the first place.
        e->home(false);
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->Text(), c.text);
    }
}

// A mask edit that counts its refusals (a beep on the screen).
class CountingMaskEdit : public TMaskEditMv
{
public:
    // Starts at zero with each new edit, so a count belongs to one row and one road.
    int refusals = 0;

protected:
    // The base is not called, so a refusal is counted here and nothing else happens. The test can
    // then tell one refusal per key from one per paste.
    void RefuseKey() override { ++refusals; }
};

// The ways a text can reach the edit. Typed and Drop bring their own text; the other four read it
// from the clipboard.
enum class Road { Typed, CtrlV, ShiftInsert, Menu, Drop, PasteCall };

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a road is added. The return after it covers a value outside the enum.
const char *roadName(Road road)
{
    switch (road) {
    case Road::Typed: return "typed";
    case Road::CtrlV: return "Ctrl+V";
    case Road::ShiftInsert: return "Shift+Insert";
    case Road::Menu: return "the context menu's paste";
    case Road::Drop: return "a drop";
    case Road::PasteCall: return "paste()";
    }
    return "";
}

// Puts a text into the edit by one road, as the clerk or a caller would.
void putBy(Road road, QLineEdit *e, const QString &text)
{
    // Typing leaves the clipboard alone and delivers the text as separate keys, so a text can be
    // taken or refused in part.
    if (road == Road::Typed) {
        QTest::keyClicks(e, text);
        return;
    }
    if (road == Road::Drop) {
        // Lives on the stack: the event holds only a pointer to it, and the direct call to event()
        // returns before it goes out of scope.
        QMimeData data;
        data.setText(text);
        QDropEvent drop(QPointF(2, e->height() / 2), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        // Straight to the control: the application routes drops through its drag manager only.
        static_cast<QObject *>(e)->event(&drop);
        return;
    }
    // Must come before the switch, since all the roads below paste whatever the clipboard holds at
    // that moment.
    QGuiApplication::clipboard()->setText(text);
    switch (road) {
    case Road::CtrlV: QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier); break;
    case Road::ShiftInsert: QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier); break;
    case Road::PasteCall: e->paste(); break;
    case Road::Menu: inputfixture::pasteFromMenu(e); break;
    // Reached by Typed and Drop in name only, as both have returned above.
    default: break;
    }
}

// Each pair of row and road gets a new host and edit, so no selection, modified flag or count
// carries over. For a text that is taken, the selected places are blanked first and the literals
// stay: "7" over all of "21:23" shows "7_:__", and "4" over its minutes shows "21:4_".
TEST(MaskEdit, WhatTheMaskCannotTakeOverASelectionLeavesItByEveryRoad)
{
    // A refused text leaves the selected text where it was, by every road;
    // a taken one replaces the selection.
    const struct
    {
        const char *name;
        const char *mask;
        QString text;
        int selStart, selLen; // selLen 0: the whole text, as entry leaves it
        QString put;
        QString shown;
        QString selected; // empty: taken
    } cases[] = {
        {"letters over the whole date, all places optional", "!99/99/9999;1;_", QStringLiteral("11/12/2026"), 0, 0,
         QStringLiteral("abc"), QStringLiteral("11/12/2026"), QStringLiteral("11/12/2026")},
        {"letters over the whole date", "00/00/0000;1; ", QStringLiteral("11/12/2026"), 0, 0, QStringLiteral("abc"),
         QStringLiteral("11/12/2026"), QStringLiteral("11/12/2026")},
        {"letters over the whole hour", "!90:00;1;_", QStringLiteral("21:23"), 0, 0, QStringLiteral("ab"),
         QStringLiteral("21:23"), QStringLiteral("21:23")},
        {"letters over the minutes", "!90:00;1;_", QStringLiteral("21:23"), 3, 2, QStringLiteral("ab"),
         QStringLiteral("21:23"), QStringLiteral("23")},
        {"a space over the whole date", "00/00/0000;1; ", QStringLiteral("11/12/2026"), 0, 0, QStringLiteral(" "),
         QStringLiteral("11/12/2026"), QStringLiteral("11/12/2026")},
        {"a space over the minutes", "!90:00;1;_", QStringLiteral("21:23"), 3, 2, QStringLiteral(" "),
         QStringLiteral("21:23"), QStringLiteral("23")},
        {"a sign over the whole CUIT", "99999999999", QStringLiteral("20123456786"), 0, 0, QStringLiteral("-"),
         QStringLiteral("20123456786"), QStringLiteral("20123456786")},
        {"a digit over the minutes", "!90:00;1;_", QStringLiteral("21:23"), 3, 2, QStringLiteral("4"),
         QStringLiteral("21:4_"), QString()},
        {"a digit over the whole hour", "!90:00;1;_", QStringLiteral("21:23"), 0, 0, QStringLiteral("7"),
         QStringLiteral("7_:__"), QString()},
        {"day and month over the whole date", "!99/99/9999;1;_", QStringLiteral("11/12/2026"), 0, 0,
         QStringLiteral("1012"), QStringLiteral("10/12/____"), QString()},
    };
    for (const auto &c : cases) {
        // A drop replaces the whole text and checks it whole (see the drop
        // tests): only its refusals belong here.
        const bool refused = !c.selected.isEmpty();
        for (const Road road : {Road::Typed, Road::CtrlV, Road::ShiftInsert, Road::Menu, Road::Drop, Road::PasteCall}) {
            if (road == Road::Drop && !refused)
                continue;
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(roadName(road));
            Host host;
            auto *e = host.add(new CountingMaskEdit);
            e->SetEditMask(QString::fromLatin1(c.mask));
            e->SetText(c.text);
            host.show();
            e->setFocus();
            // With a length of 0 nothing is selected here: the row relies on the focus having
            // selected the whole text, and the later check of selectedText() would fail if it had
            // not.
            if (c.selLen > 0)
                e->setSelection(c.selStart, c.selLen);
            // Read after SetText and the focus change, so the comparison below covers only what
            // the road itself did.
            const bool modified = e->isModified();
            putBy(road, e, c.put);
            QCoreApplication::processEvents();
            // displayText() shows the mask's blank characters, which is why the expected strings
            // contain "_".
            EXPECT_EQ(e->displayText(), c.shown);
            EXPECT_EQ(e->selectedText(), c.selected);
            if (refused) {
                EXPECT_EQ(e->selectionStart(), c.selLen > 0 ? c.selStart : 0);
                EXPECT_EQ(e->isModified(), modified);
                // Once per key typed, once for a paste (a drop beeps by itself).
                if (road != Road::Drop) {
                    // Typing "abc" must count 3 refusals, while pasting the same text must count
                    // 1.
                    EXPECT_EQ(e->refusals, road == Road::Typed ? int(c.put.size()) : 1);
                }
            } else {
                EXPECT_EQ(e->refusals, 0);
            }
        }
    }
}

// A blank counts against validation only where the mask demands a character. An edit left entirely
// empty under a mask of optional digits therefore passes.
TEST(MaskEdit, ValidationRefusesARequiredBlank)
{
    TMaskEditMv e;
    e.SetEditMask(QStringLiteral("00/00/0000;1; "));
    // The two trailing spaces stand for the last two digits of the year, both required by the
    // mask, so ValidateEdit must throw.
    e.SetText(QStringLiteral("05/03/20  "));
    EXPECT_THROW(e.ValidateEdit(), EDBEditError);
    e.SetText(QStringLiteral("05/03/2024"));
    EXPECT_NO_THROW(e.ValidateEdit());
    TMaskEditMv optional;
    optional.SetEditMask(QStringLiteral("99999999999"));
    EXPECT_NO_THROW(optional.ValidateEdit());
}

// After "05" the text is "05/  /    ". Index 2 is the literal, so the first place that can be
// typed into is index 3, and a click far to the right must give that position rather than the end
// of the text.
TEST(MaskEdit, ClickInTheEmptyTailPutsTheCaretOnTheFirstBlank)
{
    Host host;
    auto *e = host.add(new TMaskEditMv);
    e->SetEditMask(QStringLiteral("00/00/0000;1; "));
    host.show();
    e->setFocus();
    e->home(false);
    QTest::keyClicks(e, QStringLiteral("05"));
    e->deselect();
    const QRect r = e->rect();
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    EXPECT_EQ(e->cursorPosition(), 3); // past the literal "/"
}

// A separator closes the part being typed, and a part typed short ends up as a number with a
// leading zero, keeping no old digits. "1:2" over "08:45" gives "01:02", not a mix with the 8 or
// the 45. "12:" over "13:20" leaves the minutes blank, and "0930" needs no separator at all.
TEST(MaskEdit, AnHourTypedInPartsIsReadPartByPart)
{
    // From the start of the hour held, no selection (Home, or a click).
    const struct
    {
        const char *typed;
        QString held, left; // the text held, and after leaving the edit
    } cases[] = {
        {"1:2", QStringLiteral("08:45"), QStringLiteral("01:02")},
        {"9:30", QStringLiteral("10:30"), QStringLiteral("09:30")},
        {"23:5", QStringLiteral("09:30"), QStringLiteral("23:05")},
        {"12:", QStringLiteral("13:20"), QStringLiteral("12:  ")},
        {"0930", QStringLiteral("08:45"), QStringLiteral("09:30")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Host host;
        auto *e = host.add(new TMaskEditMv);
        auto *other = host.add(new QLineEdit);
        e->SetEditMask(QStringLiteral("!90:00;1;_"));
        // The reading by parts is a setting of the edit, switched on in this test alone.
        e->SetSeparatorEndsPart(true);
        e->SetText(c.held);
        host.show();
        e->setFocus();
        e->home(false);
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        // Moving the focus away is what leaves the edit. The text is compared only after that,
        // since the last part, such as the 5 of "23:5", has no separator behind it to close it.
        other->setFocus();
        EXPECT_EQ(e->Text(), c.left);
    }
}

// A click on a character puts the caret before it. A click past the text goes to the first blank
// place, or selects everything when there is none. The keys typed afterwards prove the result:
// "12:  " gets its caret at 3 and "30" makes "12:30", while a full "10:30" is replaced whole by
// "1145".
TEST(MaskEdit, AClickOnTheTextPutsTheCaretWhereItLandsAndPastItWhereTypingHasAPlace)
{
    // Shares its value with kAll without a clash: this one is compared with before, the other with
    // caret.
    constexpr int kPastTheEnd = -1; // a click to the right of the text
    constexpr int kAll = -1;        // the whole text selected, to be typed over
    const struct
    {
        const char *name;
        QString held;
        bool focused; // the edit had the focus before the click
        int before;   // the click lands before this character
        int caret;    // where the click leaves the caret
        QString typed, left;
    } cases[] = {
        {"entering on the minutes", QStringLiteral("08:15"), false, 3, 3, QStringLiteral("30"), QStringLiteral("08:30")},
        {"entering on the last digit", QStringLiteral("08:15"), false, 4, 4, QStringLiteral("9"), QStringLiteral("08:19")},
        {"entering past a full hour", QStringLiteral("10:30"), false, kPastTheEnd, kAll, QStringLiteral("1145"),
         QStringLiteral("11:45")},
        {"past a full hour, already in it", QStringLiteral("10:30"), true, kPastTheEnd, kAll, QStringLiteral("1145"),
         QStringLiteral("11:45")},
        {"past the hour, minutes blank", QStringLiteral("12:  "), false, kPastTheEnd, 3, QStringLiteral("30"),
         QStringLiteral("12:30")},
        {"past the minutes, hour blank", QStringLiteral("  :30"), false, kPastTheEnd, 0, QStringLiteral("09"),
         QStringLiteral("09:30")},
        {"past an empty hour, already in it", QStringLiteral("  :  "), true, kPastTheEnd, 0, QStringLiteral("0745"),
         QStringLiteral("07:45")},
    };
    // A second click within the double-click time is the same click: a word
    // means nothing in a mask.
    for (const bool twice : {false, true})
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (twice ? ", clicked twice" : ""));
        Host host;
        auto *other = host.add(new QLineEdit);
        auto *e = host.add(new TMaskEditMv);
        e->SetEditMask(QStringLiteral("!90:00;1;_"));
        e->SetText(c.held);
        host.show();
        (c.focused ? static_cast<QWidget *>(e) : other)->setFocus();
        e->deselect();
        // The caret is placed only to measure from. For a click past the end, position 0 will do,
        // as just the height of the line is needed.
        e->setCursorPosition(c.before == kPastTheEnd ? 0 : c.before);
        // Asking the edit where it draws the caret spares the test any knowledge of margins or
        // character widths.
        const QRect caret = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // One pixel to the right of the caret is still the left part of the character, so the
        // click resolves to the position before it.
        const QPoint at = c.before == kPastTheEnd ? QPoint(e->rect().right() - 4, caret.center().y()) : caret.center() + QPoint(1, 0);
        if (twice) {
            // As the window system gives it: the second press comes, then
            // the double click, then the release.
            QTest::mouseClick(e, Qt::LeftButton, {}, at);
            QTest::mousePress(e, Qt::LeftButton, {}, at);
            QMouseEvent second(QEvent::MouseButtonDblClick, at, e->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(e, &second);
            QTest::mouseRelease(e, Qt::LeftButton, {}, at);
        } else
            QTest::mouseClick(e, Qt::LeftButton, {}, at);
        // Without the focus the keys below would prove nothing, so a failure here ends the whole
        // test, remaining rows included.
        ASSERT_TRUE(e->hasFocus());
        if (c.caret == kAll) {
            EXPECT_EQ(e->selectedText(), e->text());
        } else {
            EXPECT_FALSE(e->hasSelectedText());
            EXPECT_EQ(e->cursorPosition(), c.caret);
        }
        QTest::keyClicks(e, c.typed);
        EXPECT_EQ(e->Text(), c.left);
    }
}

// Every row runs from four starting states and must end the same. In "12:34" a click at boundary 2
// falls beside the colon, so the caret moves on to 3 and "0" gives "12:04". Boundary 4 has no
// literal beside it, so the caret stays there and "0" gives "12:30".
TEST(MaskEdit, AClickOnTheTextPutsTheCaretInOnePlaceWhateverTheCaretWas)
{
    // The click lands on the right half of the character before Boundary.
    enum Before { Entering, AtHome, AtTheEnd, AllSelected };
    const struct
    {
        const char *mask;
        QString held;
        int boundary;
        int caret;    // beside a literal: on the place past it
        QString left; // after a "0" typed
    } cases[] = {
        {"!90:00;1;_", QStringLiteral("12:34"), 2, 3, QStringLiteral("12:04")},
        {"!90:00;1;_", QStringLiteral("12:34"), 4, 4, QStringLiteral("12:30")},
        {"!99/99/9999;1;_", QStringLiteral("14/12/2026"), 2, 3, QStringLiteral("14/02/2026")},
        {"!99/99/9999;1;_", QStringLiteral("14/12/2026"), 5, 6, QStringLiteral("14/12/0026")},
    };
    for (const auto &c : cases)
    for (const Before before : {Entering, AtHome, AtTheEnd, AllSelected}) {
        SCOPED_TRACE(c.held.toStdString() + " before " + std::to_string(c.boundary) + ", before the click: "
                     + std::to_string(before));
        Host host;
        auto *other = host.add(new QLineEdit);
        auto *e = host.add(new TMaskEditMv);
        e->SetEditMask(QString::fromLatin1(c.mask));
        e->SetText(c.held);
        host.show();
        // With the caret at 0, its rectangle gives the left edge of the text, from which the click
        // is measured.
        e->setCursorPosition(0);
        const QRect start = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The width of the characters before the boundary leads to the boundary itself; two pixels
        // less lands on the character to its left.
        const QPoint at(start.center().x() + e->fontMetrics().horizontalAdvance(c.held.left(c.boundary)) - 2,
                        start.center().y());
        // The focus is put elsewhere, so the click itself has to bring it in. In the other states
        // the edit already has it.
        if (before == Entering) {
            other->setFocus();
        } else {
            e->setFocus();
            if (before == AllSelected)
                e->selectAll();
            else
                QTest::keyClick(e, before == AtHome ? Qt::Key_Home : Qt::Key_End);
        }
        QTest::mouseClick(e, Qt::LeftButton, {}, at);
        ASSERT_TRUE(e->hasFocus());
        EXPECT_FALSE(e->hasSelectedText());
        EXPECT_EQ(e->cursorPosition(), c.caret);
        QTest::keyClicks(e, QStringLiteral("0"));
        EXPECT_EQ(e->Text(), c.left);
    }
}

// Typing "33" at the start overwrites the first two digits, and Esc restores the number held when
// the edit was entered. Ctrl+Enter then depends on state: it does nothing without a button, clicks
// once with the ellipsis style, and is ignored again when the edit is read-only.
TEST(MaskEdit, EscPutsBackTheTextOfEntryAndCtrlEnterRunsTheButton)
{
    Host host;
    auto *e = host.add(new TMaskEditMv);
    auto *other = host.add(new QLineEdit);
    e->SetEditMask(QStringLiteral("99999999999"));
    e->SetText(QStringLiteral("20123456786"));
    int clicks = 0;
    // Captures the counter by reference, so it must not be called once the test body has ended.
    e->OnButtonClick = [&](TCustomMaskEditMv *) { ++clicks; };
    host.show();
    e->setFocus();
    e->home(false);
    QTest::keyClicks(e, QStringLiteral("33"));
    EXPECT_EQ(e->Text(), QStringLiteral("33123456786"));
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(e->Text(), QStringLiteral("20123456786"));

    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 0); // no button in the normal style
    e->SetLinkStyle(lsEllipsis);
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    e->setReadOnly(true);
    int keyDowns = 0;
    // Only Return is counted, because QTest also sends a press of the Control key itself for the
    // modifier.
    e->OnKeyDown = [&](TCustomMaskEditMv *, QKeyEvent *k) { keyDowns += k->key() == Qt::Key_Return; };
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    // Read-only stops the button but not the key event: OnKeyDown still sees the Return.
    EXPECT_EQ(keyDowns, 1);
    other->setFocus();
}

} // namespace
