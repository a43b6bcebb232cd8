// The touch keyboard: keys typing into the focused line edit, its pages and
// shift, its proportional layout and its events.
#include "app/ShapeMv.h"
#include "app/uGraphics.h"
#include "app/uQvTouchKeyboard.h"
#include "app/uframeBaseKeyboard.h"
#include "app/ufrmTouchKeyboard.h"

#include "foundation/Exceptions.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with a line edit that has the focus and the keyboard over it.
class KeyboardWindow : public ::testing::Test
{
protected:
    // The order matters: the window must be exposed and active before the line edit can really
    // hold the focus, and the edit must hold it before keys are touched, because they type into
    // the focused edit.
    void SetUp() override
    {
        window.resize(1000, 700);
        edit = new QLineEdit(&window);
        edit->setGeometry(10, 10, 300, 30);
        keyboard = std::make_unique<TQvTouchKeyboard>(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        edit->setFocus();
        // Activation arrives through the event loop, so the focus is waited for, up to two
        // seconds, instead of being read straight after setFocus.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
        keyboard->Show(kt_AlfaNum, QRect(0, 0, 1000, 650));
    }

    // Asked for again at each use, because showing another keyboard type changes the current
    // frame; a stored pointer could name the old one.
    TframeBaseKeyboard *frame() const { return keyboard->Form()->CurrentFrame(); }
    // Clicks the middle of the named key. The ASSERT leaves only this helper when the name is
    // unknown: the failure is recorded and the calling test carries on with its next line.
    void touch(const char *name)
    {
        TShapeMv *key = frame()->Key(QString::fromLatin1(name));
        ASSERT_NE(key, nullptr) << name;
        QTest::mouseClick(key, Qt::LeftButton, Qt::NoModifier, key->rect().center());
    }

    // Declared before the keyboard so that it is destroyed after it, since members go in reverse
    // order. The line edit is a child of the window and is deleted by it.
    QWidget window;
    QLineEdit *edit = nullptr;
    std::unique_ptr<TQvTouchKeyboard> keyboard;
};

// Each case is a sequence of touches and the text it must leave. In the arrow case, a and c are
// typed, the cursor steps left between them and b goes in there, giving "abc". In the symbol case
// the Q, Nn and V keys give "-", "[" and "#", and the same V key types "v" once the letters are
// back.
TEST_F(KeyboardWindow, KeysTypeIntoTheFocusedEditAndNeverTakeTheFocus)
{
    const struct
    {
        const char *name;
        std::vector<const char *> keys;
        QString typed;
    } cases[] = {
        {"letters in lower case", {"shpH", "shpO", "shpL", "shpA"}, QStringLiteral("hola")},
        {"shift stays on until touched again", {"shpLeftShift", "shpQ", "shpW", "shpRightShift", "shpE"},
         QStringLiteral("QWe")},
        {"digits and the point", {"Shape1", "Shape10", "ShapeMv16"}, QStringLiteral("10.")},
        {"space and backspace", {"shpA", "shpSpace", "shpB", "shpBackspace"}, QStringLiteral("a ")},
        {"the symbol page and back", {"shpAlfaNumericLeft", "shpQ", "shpNn", "shpV", "shpAlfaNumericLeft", "shpV"},
         QStringLiteral("-[#v")},
        {"enie", {"shpNn"}, QStringLiteral("ñ")},
        {"arrows move the cursor", {"shpA", "shpC", "shpLeft", "shpB"}, QStringLiteral("abc")},
        {"keys that type nothing", {"shpUp", "shpDown", "shpEnter"}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        edit->clear();
        for (const char *k : c.keys)
            touch(k);
        EXPECT_EQ(edit->text(), c.typed);
        EXPECT_TRUE(edit->hasFocus());
        // The cases share one keyboard, so one that ended shifted or on the symbol page would
        // change what the next one types.
        if (frame()->ShiftState())
            touch("shpLeftShift");
        if (frame()->KeyboardType() != kt_AlfaNum)
            touch("shpAlfaNumericLeft");
    }
}

// The page key's caption tells where it leads: "ABC" while the symbols are shown, "?123" while the
// letters are. The digit 5 is still there on the symbol page.
TEST_F(KeyboardWindow, PageKeyShowsSymbolsAndShiftColoursTheShiftKeys)
{
    TShapeMv *page = frame()->Key(QStringLiteral("shpAlfaNumericLeft"));
    touch("shpAlfaNumericLeft");
    EXPECT_EQ(page->Caption(), QStringLiteral("ABC"));
    EXPECT_EQ(frame()->Key(QStringLiteral("shpQ"))->Caption(), QStringLiteral("-"));
    EXPECT_EQ(frame()->Key(QStringLiteral("shpNn"))->Caption(), QStringLiteral("["));
    EXPECT_EQ(frame()->Key(QStringLiteral("shpM"))->Caption(), QStringLiteral("^"));
    EXPECT_EQ(frame()->Key(QStringLiteral("Shape5"))->Caption(), QStringLiteral("5"));
    touch("shpAlfaNumericLeft");
    EXPECT_EQ(page->Caption(), QStringLiteral("?123"));
    EXPECT_EQ(frame()->Key(QStringLiteral("shpQ"))->Caption(), QStringLiteral("Q"));

    TShapeMv *shift = frame()->Key(QStringLiteral("shpRightShift"));
    touch("shpLeftShift");
    // The left key was touched but the right one is examined, because both show the same shift
    // state. The pressed colour changes too, so the key does not flash back while held.
    EXPECT_EQ(shift->ColorNormal(), 128u);
    EXPECT_EQ(shift->ColorPressed(), 128u);
    touch("shpLeftShift");
    // The page key is never coloured by shift and so serves as the reference for the normal
    // colour.
    EXPECT_EQ(shift->ColorNormal(), page->ColorNormal());
}

TEST_F(KeyboardWindow, HideKeyHidesAndTellsOnce)
{
    int closed = 0;
    keyboard->SetOnCloseKeyboard([&] { ++closed; });
    ASSERT_TRUE(keyboard->Visible());
    touch("shpHide");
    EXPECT_FALSE(keyboard->Visible());
    EXPECT_EQ(closed, 1);
}

// The 5 is removed by the backspace, so 7, 0, point and 2 remain as "70.2".
TEST_F(KeyboardWindow, NumericPadTypesDigits)
{
    keyboard->Show(kt_Num, QRect(0, 0, 1000, 650));
    ASSERT_EQ(frame()->objectName(), QStringLiteral("frameNumericKeyboard"));
    edit->clear();
    for (const char *k : {"shp7", "shp0", "shpPoint", "shp5", "shpBackspace", "shp2"})
        touch(k);
    EXPECT_EQ(edit->text(), QStringLiteral("70.2"));
    // The letter keyboard would be 700 wide in this same rectangle; the numeric pad stays at 402.
    EXPECT_EQ(frame()->width(), 402);
}

// The frame takes 70 % of the right edge but at least 581. So 1000 gives 700, 600 would give 420
// and is raised to 581, 830 gives exactly 581 and 1500 gives 1050.
TEST(TouchKeyboardLayout, WidensProportionallyButNeverBelowTheDesign)
{
    QWidget window;
    window.resize(1600, 900);
    TQvTouchKeyboard keyboard(&window);
    const struct
    {
        const char *name;
        int right;
        int width;
    } cases[] = {
        {"right edge 1000 gives 700", 1000, 700},
        {"narrow container keeps the design", 600, 581},
        {"exactly the design", 830, 581},
        {"wide screen", 1500, 1050},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same keyboard is shown for every case and has to shrink from 700 to 581 before it
        // grows to 1050, so sizes must be worked out from the design and not from the previous
        // layout.
        keyboard.Show(kt_AlfaNum, QRect(0, 0, c.right, 800));
        TframeBaseKeyboard *frame = keyboard.Form()->CurrentFrame();
        EXPECT_EQ(frame->width(), c.width);
        TShapeMv *backspace = frame->Key(QStringLiteral("shpBackspace"));
        // Positions and widths scale by frame width over 581 and lose their fraction. At 700 the
        // key starts at 569 (569.88) and is 125 wide (125.30).
        EXPECT_EQ(backspace->x(), int(c.width * 473.0 / 581));
        EXPECT_EQ(backspace->width(), int(c.width * 104.0 / 581));
        EXPECT_EQ(backspace->y(), 4) << "tops stay as designed";
        EXPECT_EQ(frame->Key(QStringLiteral("shpSpace"))->height(), 42);
        // The keyboard lies along the bottom of the rectangle and is centred in it.
        EXPECT_EQ(keyboard.Form()->geometry().bottom() + 1, 800 - 5);
        // Half the difference between form and frame; abs keeps the expected offset positive even
        // when the frame is the wider one.
        EXPECT_EQ(keyboard.Form()->grpContainer->x(), std::abs(keyboard.Form()->width() - c.width) / 2);
    }
}

// The right edge of the space key stays at 280 and only its left edge moves: 96 with the cancel
// key, 143 with the accept key.
TEST(TouchKeyboardLayout, AcceptAndCancelKeysTakeRoomFromTheSpaceKey)
{
    TframeAlphaKeyboard frame;
    TShapeMv *space = frame.Key(QStringLiteral("shpSpace"));
    frame.SetShowCancelAction(true);
    // The frame is never shown, so isVisible would be false for every key. isVisibleTo asks
    // whether the key would appear if the frame did.
    EXPECT_TRUE(frame.Key(QStringLiteral("shpCancel"))->isVisibleTo(&frame));
    EXPECT_EQ(space->x(), 96);
    EXPECT_EQ(space->x() + space->width(), 238 + 42);
    // Cancel is taken away first so that the accept key's effect is measured alone.
    frame.SetShowCancelAction(false);
    frame.SetShowAcceptAction(true);
    EXPECT_EQ(frame.Key(QStringLiteral("shpAlfaNumericLeft"))->width(), 42);
    EXPECT_EQ(space->x(), 143);
    EXPECT_EQ(space->x() + space->width(), 280);
    int accepted = 0;
    frame.OnAcceptAction = [&] { ++accepted; };
    // Calls the key handler directly, since no window is on screen to be clicked.
    frame.KeyPressed(frame.Key(QStringLiteral("shpAccept")));
    EXPECT_EQ(accepted, 1);
}

TEST(TouchKeyboard, NeedsAParent)
{
    try {
        TQvTouchKeyboard keyboard(nullptr);
        // Reached only if the constructor returned normally, which is already the failure.
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parent not assigned"));
    }
}

// LightenUp multiplies each channel: 117 times 0.5 is 58.5, rounded to the even 58, and 117 times
// 1.2 is 140, or 0x8C. LightenColor instead moves each channel a percentage of the way to 255, so
// even black brightens: 60 % of 255 is 153, or 0x99.
TEST(TouchColours, ContrastLightenAndKeyCaps)
{
    EXPECT_EQ(TGraphics::GetColorContrast(0x5296FEu), 0u);
    EXPECT_EQ(TGraphics::GetColorContrast(0x333333u), 0xFFFFFFu);
    EXPECT_EQ(TGraphics::LightenUp(0x757575u, -0.5), 0x3A3A3Au) << "58 each, ties to even";
    EXPECT_EQ(TGraphics::LightenUp(0x757575u, 0.2), 0x8C8C8Cu);
    EXPECT_EQ(TGraphics::LightenUp(0xF0F0F0u, 0.5), 0xFFFFFFu) << "clamped at 255";
    EXPECT_EQ(TShapeMv::LightenColor(0, 60), 0x999999u);
    EXPECT_EQ(TShapeMv::LightenColor(0x102030u, 150), 0xFFFFFFu) << "capped at 100 %";
    TShapeMv key;
    EXPECT_EQ(key.ColorNormal(), TShapeMv::clBtnFace);
    EXPECT_EQ(key.ColorDisable(), 0xFFFFFFu);
    // Without this policy a touch could take the focus from the edit being typed into.
    EXPECT_EQ(key.focusPolicy(), Qt::NoFocus);
}

} // namespace
