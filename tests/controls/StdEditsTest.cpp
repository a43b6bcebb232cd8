// The standard edit's auto-advance and text drag and drop, the memo's drop,
// and the spin edit's format, bounds, sign, typing limit and stepping.
#include "ControlPromptsFixture.h"

#include "controls/UCWStdMv.h"
#include "controls/uCWSpinMV.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Puts two edits and a memo into one shown, active window, so that focus changes, key clicks and
// mouse clicks reach real widgets. Each test gets a new set. The controls are made with new and
// never deleted here: the layout makes them children of window, which deletes them when the
// fixture goes.
class EditsTest : public testsupport::ControlPromptsFixture
{
protected:
    EditsTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(edit);
        layout->addWidget(memo);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        // A constructor cannot use the ASSERT macros, so a window that never becomes active is
        // reported but the test body still runs, and later focus failures may only follow from
        // this one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The point of a character position in a line edit.
    static QPoint pointAt(QLineEdit *e, int position)
    {
        // Moving the caret drops the selection, and the drop tests need it intact, so caret and
        // selection are noted first and put back afterwards. The selection start means nothing
        // without a selection, hence the separate flag.
        const int saved = e->cursorPosition();
        const bool had = e->hasSelectedText();
        const int start = e->selectionStart();
        const int length = int(e->selectedText().size());
        e->setCursorPosition(position);
        // The caret has to be moved to the position first, because the query only gives the
        // rectangle of the current caret. The result is in the edit's own coordinates, which is
        // what DragDrop and the mouse events take.
        const QPoint p = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(1, 0);
        if (had)
            e->setSelection(start, length);
        else
            e->setCursorPosition(saved);
        return p;
    }

    QWidget window;
    TEditMv *other = new TEditMv;
    TEditMv *edit = new TEditMv;
    TMemoMv *memo = new TMemoMv;
};

TEST_F(EditsTest, ReachingTheMaximumLengthFiresBeforeTheTextChange)
{
    QStringList events;
    edit->SetMaxLength(5);
    edit->OnReachLen = [&](TEditMv *) { events.append(QStringLiteral("reach:") + edit->text()); };
    QObject::connect(edit, &QLineEdit::textChanged, [&](const QString &t) { events.append(QStringLiteral("change:") + t); });
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abcde"));
    // Five keys give six events, and mid(3) drops the changes for "a", "ab" and "abc". What
    // remains pins the order at the fifth key: the edit already holds "abcde" when OnReachLen
    // runs, but textChanged has not been sent yet.
    EXPECT_EQ(events.mid(3), (QStringList{QStringLiteral("change:abcd"), QStringLiteral("reach:abcde"),
                                          QStringLiteral("change:abcde")}));
}

TEST_F(EditsTest, AnEditEnteredWithTextAdvancesOnlyAfterItWasEmptied)
{
    int reached = 0;
    edit->SetMaxLength(3);
    edit->setText(QStringLiteral("ab"));
    edit->OnReachLen = [&](TEditMv *) { ++reached; };
    // The focus goes through the other edit so that this one is entered while it already holds
    // "ab".
    other->setFocus();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("c"));
    // The "c" fills the edit to its maximum of 3, yet nothing fires, because the text was there on
    // entry. Once cleared, the same edit fires a single time for "xyz".
    EXPECT_EQ(reached, 0);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    EXPECT_EQ(reached, 1);
    // Without a maximum length nothing is watched.
    TEditMv free;
    free.OnReachLen = [&](TEditMv *) { ++reached; };
    free.setText(QStringLiteral("abc"));
    EXPECT_EQ(reached, 1);
}

struct DropCase {
    const char *name;
    const char *source;
    int selStart, selLength;
    const char *target;
    // Zero means no limit: the rows with 0 take all five characters of "world" into "ab".
    int maxLength;
    int dropAt;
    bool ctrl;
    const char *sourceAfter;
    const char *targetAfter;
};

TEST_F(EditsTest, DroppingTextFromAnotherEditMovesOrCopiesWithinTheMaximumLength)
{
    // In the third row "abc" has room for two more characters under a maximum of 5, so only "12"
    // goes in at position 3, and only those two leave the source, which keeps "345". What did not
    // fit must never be lost from the source.
    const DropCase cases[] = {
        {"plain drag moves", "hello world", 6, 5, "ab", 0, 1, false, "hello ", "aworldb"},
        {"Ctrl drag copies", "hello world", 6, 5, "ab", 0, 2, true, "hello world", "abworld"},
        {"only what fits is taken", "12345", 0, 5, "abc", 5, 3, false, "345", "abc12"},
        {"a full edit takes nothing", "12345", 0, 5, "abcde", 5, 0, false, "12345", "abcde"},
    };
    for (const DropCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The modifier is set on the source edit, not on the target, and no real key is held. It
        // is written for each row, so the Ctrl of the second row does not carry over to the third.
        other->ShiftState = c.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        other->setText(QString::fromUtf8(c.source));
        other->setSelection(c.selStart, c.selLength);
        edit->SetMaxLength(c.maxLength);
        edit->setText(QString::fromUtf8(c.target));
        // Character positions depend on the text shown, so the point is worked out only after the
        // target text is set.
        const QPoint p = pointAt(edit, c.dropAt);
        edit->DragDrop(other, p.x(), p.y());
        EXPECT_EQ(other->text(), QString::fromUtf8(c.sourceAfter));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.targetAfter));
        if (c.maxLength > 0) {
            EXPECT_LE(edit->text().size(), c.maxLength);
        }
    }
}

TEST_F(EditsTest, DroppingTextWithinItsOwnEditLandsWhereItWasDropped)
{
    // The drop position counts in the text before the move. In the first row "abc" leaves the
    // front, so position 8 becomes 8 - 3 = 5 in "defghi" and gives "defgh" + "abc" + "i". A drop
    // before the selection needs no such shift. A drop inside the selection or at its end changes
    // nothing.
    struct Case {
        const char *name;
        int selStart, selLength, dropAt;
        const char *after;
    } cases[] = {
        {"after the selection", 0, 3, 8, "defghabci"},
        {"before the selection", 6, 3, 1, "aghibcdef"},
        {"on the selection itself", 2, 3, 3, "abcdefghi"},
        {"right after the selection", 2, 3, 5, "abcdefghi"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The nine characters fill the edit completely. The move must still work, since the text
        // taken out makes the room for the text put in.
        edit->SetMaxLength(9);
        edit->setText(QStringLiteral("abcdefghi"));
        const QPoint p = pointAt(edit, c.dropAt);
        edit->setSelection(c.selStart, c.selLength);
        edit->DragDrop(edit, p.x(), p.y());
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
    }
}

TEST_F(EditsTest, AReadOnlySourceKeepsItsTextAndAMemoTakesEverything)
{
    other->setText(QStringLiteral("moved"));
    other->selectAll();
    // This drop has no Ctrl and would normally move the text, but a read-only source cannot give
    // it up, so the result is a copy.
    other->setReadOnly(true);
    memo->setPlainText(QStringLiteral("0123456789"));
    // The point 0, 0 is the top left corner of the memo, so the text lands before the first digit.
    memo->DragDrop(other, 0, 0);
    EXPECT_EQ(other->text(), QStringLiteral("moved"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("moved0123456789"));
    EXPECT_TRUE(edit->AcceptsDropFrom(memo));
    edit->setReadOnly(true);
    EXPECT_FALSE(edit->AcceptsDropFrom(memo));
    EXPECT_FALSE(edit->AcceptsDropFrom(&window));
}

TEST_F(EditsTest, AClickOnTheSelectionWithoutADragPlacesTheCaret)
{
    edit->setText(QStringLiteral("abcdefgh"));
    edit->setSelection(1, 5);
    // Position 3 lies inside the selection, which runs from 1 to 6. The press therefore only arms
    // a drag, and the selection stays until the release shows that no drag took place.
    const QPoint p = pointAt(edit, 3);
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_TRUE(edit->IniDrag);
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_FALSE(edit->IniDrag);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(EditsTest, APressOnTheSelectionStartsADragOnlyWithAPlainCursorAndAVisibleText)
{
    const struct
    {
        const char *name;
        // The lambdas have different types, some with captures and some without, so std::function
        // is needed to hold them in one array.
        std::function<void()> setUp;
        bool drags;
    } cases[] = {
        {"plain", [] {}, true},
        {"the program's hourglass", [&] { edit->setCursor(Qt::WaitCursor); }, false},
        {"an arrow set by the program", [&] { edit->setCursor(Qt::ArrowCursor); }, true},
        {"a password", [&] { edit->setEchoMode(QLineEdit::Password); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same edit serves all rows, so cursor, echo mode and drag flag are reset first. This
        // must come before setUp, or it would undo what the row has just set.
        edit->unsetCursor();
        edit->setEchoMode(QLineEdit::Normal);
        edit->IniDrag = false;
        c.setUp();
        edit->setText(QStringLiteral("secreto"));
        edit->setSelection(1, 4);
        const QPoint p = pointAt(edit, 2);
        QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_EQ(edit->IniDrag, c.drags);
        // The release ends the press of this row, so the next one does not start with the button
        // still down.
        QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, p);
    }
    // The program's cursor stays whatever the mouse passes over.
    edit->setEchoMode(QLineEdit::Normal);
    edit->setCursor(Qt::WaitCursor);
    edit->setSelection(1, 4);
    QTest::mouseMove(edit, pointAt(edit, 2));
    EXPECT_EQ(edit->cursor().shape(), Qt::WaitCursor);
    // Position 6 is beyond the selection, which ends at 5, so the two moves cover a point on the
    // selected text and one off it.
    QTest::mouseMove(edit, pointAt(edit, 6));
    EXPECT_EQ(edit->cursor().shape(), Qt::WaitCursor);
}

// --- spin edit ---------------------------------------------------------------------------------

class SpinTest : public testsupport::ControlPromptsFixture
{
protected:
    SpinTest()
    {
        spin->resize(120, 24);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(spin);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        spin->setFocus();
    }
    // Replaces the text, places the caret and types the keys there. A negative caret means the end
    // of the text. Nothing is selected when typing starts, so keys insert and do not replace.
    void type(const QString &text, const QString &keys, int caret = -1)
    {
        spin->setText(text);
        spin->setCursorPosition(caret < 0 ? int(text.size()) : caret);
        QTest::keyClicks(spin, keys);
    }

    QWidget window;
    TSpinEditMV *spin = new TSpinEditMV;
};

TEST_F(SpinTest, TheValueIsShownWithItsDecimals)
{
    EXPECT_EQ(spin->text(), QStringLiteral("0.00"));
    // The third row rounds a small negative value to zero, which must show without a minus sign.
    struct Case {
        int decimals;
        double value;
        const char *text;
    } cases[] = {{0, 12.4, "12"}, {3, 1.5, "1.500"}, {2, -0.001, "0.00"}, {1, 7, "7.0"}};
    for (const Case &c : cases) {
        spin->SetDecimals(c.decimals);
        spin->SetValue(c.value);
        EXPECT_EQ(spin->text(), QString::fromUtf8(c.text)) << c.decimals << " " << c.value;
    }
    spin->SetDecimals(2);
    spin->setText(QStringLiteral("1.5"));
    // Changing the decimals formats anew what the edit holds at that moment, so the "1.5" set as
    // plain text becomes "1.500".
    spin->SetDecimals(3);
    EXPECT_EQ(spin->text(), QStringLiteral("1.500"));
}

TEST_F(SpinTest, BoundsHoldOnlyWhenMinimumAndMaximumDiffer)
{
    // The last row shows that equal bounds are no bounds at all, even when they are not zero: with
    // 5 and 5 the value -3 is kept and not raised to 5.
    struct Case {
        const char *name;
        double min, max, value;
        const char *text;
        double read;
    } cases[] = {
        {"above the maximum", 0, 100, 250, "100.00", 100},
        {"below the minimum", 10, 100, 3, "10.00", 10},
        {"equal bounds: unbounded", 0, 0, 250, "250.00", 250},
        {"equal bounds below zero", 5, 5, -3, "-3.00", -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        spin->SetMinValue(c.min);
        spin->SetMaxValue(c.max);
        spin->SetValue(c.value);
        EXPECT_EQ(spin->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(spin->Value(), c.read);
    }
    // A typed text out of range reads within the bounds, and leaving the edit shows it so.
    spin->SetMinValue(0);
    spin->SetMaxValue(100);
    spin->setText(QStringLiteral("500"));
    // The bound is applied when the value is read, so 500 gives 100. A text that is no number
    // reads as 0.
    EXPECT_EQ(spin->Value(), 100);
    spin->setText(QStringLiteral("abc"));
    EXPECT_EQ(spin->Value(), 0);
}

TEST_F(SpinTest, TheSignKeyTogglesTheSignOnly)
{
    // A sign already in the text is removed wherever it stands and whichever sign key is pressed,
    // so "1-2" becomes "12" and "+5" with a minus becomes "5". Only a text without a sign gets the
    // typed one, in front.
    struct Case {
        const char *before;
        const char *key;
        const char *after;
    } cases[] = {{"12", "-", "-12"}, {"-12", "+", "12"}, {"1-2", "-", "12"}, {"+5", "-", "5"}, {"5", "+", "+5"}};
    for (const Case &c : cases) {
        type(QString::fromUtf8(c.before), QString::fromUtf8(c.key), 0);
        EXPECT_EQ(spin->text(), QString::fromUtf8(c.after)) << c.before << " " << c.key;
        // The key is pressed with the caret at 0, so this shows that the toggle moves the caret to
        // the end.
        EXPECT_EQ(spin->cursorPosition(), spin->text().size());
    }
    // With the whole text selected the sign is typed as any character.
    spin->setText(QStringLiteral("12"));
    // With a full selection the minus replaces "12" instead of turning it into "-12", so a
    // negative number can be typed over the old one.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("-"));
    EXPECT_EQ(spin->text(), QStringLiteral("-"));
}

TEST_F(SpinTest, DigitsStopAtTheLengthOfTheMaximum)
{
    spin->SetMinValue(0);
    spin->SetMaxValue(100);
    // The limit is the length of the maximum as it is shown: "100.00" has six characters, so a
    // seventh is refused, while "10.00" has five and may grow to "10.005".
    type(QStringLiteral("100.00"), QStringLiteral("5"));
    EXPECT_EQ(spin->text(), QStringLiteral("100.00"));
    type(QStringLiteral("10.00"), QStringLiteral("5"));
    EXPECT_EQ(spin->text(), QStringLiteral("10.005"));
    spin->setText(QStringLiteral("100.00"));
    // Typing over a selected character keeps the length at six, so it is allowed. Only the length
    // is checked here, not the value, which is why "900.00" stands above a maximum of 100.
    spin->setSelection(0, 1);
    QTest::keyClicks(spin, QStringLiteral("9"));
    EXPECT_EQ(spin->text(), QStringLiteral("900.00"));
    spin->SetDecimals(0);
    // Without decimals the maximum shows as "100", so the limit falls to three characters.
    type(QStringLiteral("100"), QStringLiteral("1"));
    EXPECT_EQ(spin->text(), QStringLiteral("100"));
    // Equal bounds: no limit.
    spin->SetMaxValue(0);
    type(QStringLiteral("100"), QStringLiteral("1"));
    EXPECT_EQ(spin->text(), QStringLiteral("1001"));
    // A digit refused for its length is dropped silently, unlike the refused characters of the
    // next test.
    EXPECT_EQ(beeps, 0);
}

TEST_F(SpinTest, RefusedCharactersBeep)
{
    type(QStringLiteral("1"), QStringLiteral("a"));
    EXPECT_EQ(spin->text(), QStringLiteral("1"));
    EXPECT_EQ(beeps, 1);
    spin->SetEditorEnabled(false);
    type(QStringLiteral("1"), QStringLiteral("2"));
    QTest::keyClick(spin, Qt::Key_Backspace);
    EXPECT_EQ(spin->text(), QStringLiteral("1"));
    // One beep came from the letter, and two more come from the digit and the Backspace, both
    // refused while the editor is disabled.
    EXPECT_EQ(beeps, 3);
    // Nor pasted or cut.
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(spin, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("1"));
    spin->SetEditorEnabled(true);
    // The text is still selected from before the refused shortcuts, so the paste replaces the "1"
    // and leaves "7", not "17".
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("7"));
    // Tab (9) is let through, carriage return (13) is not.
    EXPECT_TRUE(spin->AcceptsChar(QChar(9)));
    EXPECT_FALSE(spin->AcceptsChar(QChar(13)));
}

TEST_F(SpinTest, ArrowsAndButtonsStepAndAReadOnlyEditOnlyBeeps)
{
    QStringList clicks;
    spin->SetIncrement(0.5);
    spin->SetMinValue(0);
    spin->SetMaxValue(1);
    spin->OnUpClick = [&](TSpinEditMV *) { clicks.append(QStringLiteral("up")); };
    spin->OnDownClick = [&](TSpinEditMV *) { clicks.append(QStringLiteral("down")); };
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    // Two steps of 0.5 already reach the maximum of 1. The third leaves the text at "1.00" but
    // still calls OnUpClick, which is why three ups are expected.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->text(), QStringLiteral("1.00"));
    spin->Button()->DownButton()->click();
    EXPECT_EQ(spin->text(), QStringLiteral("0.50"));
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("up"), QStringLiteral("up"), QStringLiteral("up"),
                                   QStringLiteral("down")}));
    spin->setReadOnly(true);
    QTest::keyClick(spin, Qt::Key_Up);
    spin->StepDown();
    EXPECT_EQ(spin->text(), QStringLiteral("0.50"));
    // The key and the direct StepDown call each beep once. Neither changes the text or calls a
    // click handler, so the list stays at four entries.
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(clicks.size(), 4);
}

} // namespace
