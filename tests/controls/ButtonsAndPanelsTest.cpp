// The speed button's frames and caption layout, the disabled glyph strip,
// the gradient panel's bands and the lookup editors.
#include "ControlPromptsFixture.h"

#include "controls/UCWSpeedButtonMv.h"
#include "controls/UQvControlStylers.h"
#include "controls/UQvStyler.h"
#include "controls/uBitmapHelper.h"
#include "controls/uGradientPanel.h"
#include "controls/uQvButtonEdit.h"
#include "controls/uQvLookupComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using B = TSpeedButtonMv;

// Adds a way to put the mouse over a button without moving the real pointer, so hover results do
// not depend on where the pointer happens to be.
class SpeedButtonTest : public testsupport::ControlPromptsFixture
{
protected:
    void enter(TSpeedButtonMv &b)
    {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // sendEvent delivers at once, so the button knows about the mouse when the helper returns.
        QCoreApplication::sendEvent(&b, &e);
    }
};

// Not being flat outweighs the rest: even a pressed button then leaves its frame to the platform.
// Among flat buttons, pressed and down look sunken, focused looks raised, and an opaque one is
// sunken and filled even when idle. The mouse raises the frame only if there is a glyph; over a
// bare caption nothing changes.
TEST_F(SpeedButtonTest, TheFrameFollowsPressedFocusedDownAndTheMouse)
{
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::red);
    struct Case {
        const char *name;
        bool flat, transparent, pressed, focused, down, mouse, hasGlyph;
        // The edge and a flag for filling the inside, which is expected to be true only in the
        // opaque case.
        B::TFrame frame;
    } cases[] = {
        {"not flat: the platform's", false, true, true, false, false, false, false, {B::edPlatform, false}},
        {"pressed, mouse away", true, true, true, false, false, false, false, {B::edSunkenInner, false}},
        {"opaque: sunken and filled", true, false, false, false, false, false, false, {B::edSunkenInner, true}},
        {"focused: hot", true, true, false, true, false, false, false, {B::edRaisedOuter, false}},
        {"down", true, true, false, false, true, false, false, {B::edSunkenInner, false}},
        {"mouse over a glyph: hot", true, true, false, false, false, true, true, {B::edRaisedOuter, false}},
        {"mouse over a caption only", true, true, false, false, false, true, false, {B::edPlatform, false}},
        {"idle", true, true, false, false, false, false, true, {B::edPlatform, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each case, so that no state is carried over from the row before.
        TSpeedButtonMv b;
        b.SetFlat(c.flat);
        b.Transparent = c.transparent;
        // Needed for the down cases, because Qt ignores setChecked on a button that is not
        // checkable.
        b.setCheckable(true);
        b.setChecked(c.down);
        b.SetFocusedMV(c.focused);
        b.SetPressedMV(c.pressed);
        if (c.hasGlyph)
            b.SetGlyph(glyph);
        if (c.mouse)
            enter(b);
        EXPECT_EQ(b.FrameToDraw(), c.frame);
    }
    // The two border flags choose which of the two sunken and raised edges is used. With these
    // settings the expected edges are edSunkenOuter and edRaisedInner, where the table above got
    // edSunkenInner and edRaisedOuter.
    TSpeedButtonMv b;
    b.SetFlat(true);
    b.SunkenBorderOuter = false;
    b.RaisedBorderOuter = true;
    b.SetPressedMV(true);
    EXPECT_EQ(b.FrameToDraw().Edge, B::edSunkenOuter);
    // Released before the focused flag is set, so that the raised edge is checked with focus
    // alone.
    b.SetPressedMV(false);
    b.SetFocusedMV(true);
    EXPECT_EQ(b.FrameToDraw().Edge, B::edRaisedInner);
}

// Pressed and focused are not independent: setting pressed drops focused, and releasing does not
// bring it back by itself.
TEST_F(SpeedButtonTest, PressingClearsFocusedAndClearingFocusedEndsTheHotLook)
{
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::blue);
    TSpeedButtonMv b;
    b.SetFlat(true);
    b.SetGlyph(glyph);
    b.SetFocusedMV(true);
    b.SetPressedMV(true);
    EXPECT_FALSE(b.FocusedMV());
    b.SetPressedMV(false);
    // From here the button has two reasons to look hot, the mouse over its glyph and the focused
    // flag.
    enter(b);
    b.SetFocusedMV(true);
    EXPECT_EQ(b.FrameToDraw().Edge, B::edRaisedOuter);
    b.SetFocusedMV(false);
    // No leave event was sent. Clearing focused also makes the button forget the mouse; otherwise
    // the glyph would keep the raised frame.
    EXPECT_FALSE(b.MouseInControl());
    EXPECT_EQ(b.FrameToDraw().Edge, B::edPlatform);
}

// A margin of -1 centres the text: (98 - 40) / 2 = 29 and (22 - 12) / 2 = 5, each added to the
// paint area's origin of 1. Any other margin here is kept from the side the layout names, while
// the other direction stays centred. Right to left turns a left layout into a right one, so x
// becomes 1 + 98 - 4 - 40 = 55.
TEST_F(SpeedButtonTest, TheCaptionIsLaidOutByMarginAndLayout)
{
    const QRect paint(1, 1, 98, 22);
    const QSize text(40, 12);
    struct Case {
        const char *name;
        B::TButtonLayout layout;
        int margin;
        bool rtl;
        QRect bounds;
    } cases[] = {
        {"centred", B::blGlyphLeft, -1, false, QRect(1 + 29, 1 + 5, 40, 12)},
        {"4 from the left", B::blGlyphLeft, 4, false, QRect(5, 6, 40, 12)},
        {"4 from the right", B::blGlyphRight, 4, false, QRect(1 + 98 - 4 - 40, 6, 40, 12)},
        {"right to left swaps", B::blGlyphLeft, 4, true, QRect(1 + 98 - 4 - 40, 6, 40, 12)},
        {"4 from the top", B::blGlyphTop, 4, false, QRect(1 + 29, 5, 40, 12)},
        {"4 from the bottom", B::blGlyphBottom, 4, false, QRect(30, 1 + 22 - 4 - 12, 40, 12)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(B::LayoutCaption(paint, text, c.layout, c.margin, c.rtl), c.bounds) << c.name;
}

TEST_F(SpeedButtonTest, TheStylerGivesAOneImageGlyphItsGreyImage)
{
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(QColor(200, 40, 40));
    // One fully transparent pixel, to see that greying keeps the transparency and does not paint a
    // grey dot.
    glyph.setPixel(3, 3, qRgba(0, 0, 0, 0));
    QImage strip = glyph;
    // Works in place and doubles the width: the original stays on the left and its grey copy is
    // added on the right. That is why the grey pixels below are read at 16 plus their old x.
    TBitmapHelper::MergeDisabledImage(strip);
    ASSERT_EQ(strip.size(), QSize(32, 16));
    EXPECT_EQ(strip.pixel(5, 5), glyph.pixel(5, 5));
    const QRgb grey = strip.pixel(16 + 5, 5);
    // qGray weighs red, green and blue as 11, 16 and 5 parts of 32, so (200, 40, 40) becomes 3040
    // / 32 = 95 in each channel.
    EXPECT_EQ(qRed(grey), qGray(glyph.pixel(5, 5)));
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qAlpha(strip.pixel(16 + 3, 3)), 0);

    TQvStyler styler;
    TSpeedButtonMv one, two;
    one.SetGlyph(glyph);
    two.SetGlyph(strip);
    // Declares that the strip already holds both images, so the styler has nothing to add; the
    // width must stay 32.
    two.SetNumGlyphs(2);
    styler.SetStyle(&one);
    styler.SetStyle(&two);
    EXPECT_EQ(one.NumGlyphs(), 2);
    EXPECT_EQ(one.Glyph().size(), QSize(32, 16));
    EXPECT_EQ(two.Glyph().size(), QSize(32, 16));
    // Styling again leaves the strip alone.
    styler.SetStyle(&one);
    // Merging a second time would have made the strip 64 wide, so styling has to be repeatable.
    EXPECT_EQ(one.Glyph().size(), QSize(32, 16));
}

// --- gradient panel ------------------------------------------------------------------------------

class GradientPanelTest : public testsupport::LogFixture
{
};

// The colours are 255 steps apart, and 300 pixels cannot be shared out in steps of one, so the
// bands are 2 wide: 150 that cover the panel and a closing one. Band 75 starts at 150 and has 255
// * 75 / 150 = 127.5, cut to 127.
TEST_F(GradientPanelTest, BandsFromBlackToWhiteAcross300Pixels)
{
    TGradientPanel panel;
    panel.setFrameShape(QFrame::NoFrame);
    panel.resize(300, 40);
    panel.Horizontal = true;
    panel.Percent = 100;
    panel.SetColor1(Qt::black);
    panel.SetColor2(Qt::white);
    const auto bands = panel.Bands();
    ASSERT_EQ(bands.size(), 151);
    EXPECT_EQ(bands.first().Rect, QRect(0, 0, 2, 40));
    EXPECT_EQ(bands.first().Color, QColor(0, 0, 0));
    EXPECT_EQ(bands.at(75).Rect, QRect(150, 0, 2, 40));
    EXPECT_EQ(bands.at(75).Color, QColor(127, 127, 127));
    EXPECT_EQ(bands.at(149).Rect, QRect(298, 0, 2, 40));
    // The closing band has no area. It carries the exact end colour, which the last visible band
    // does not quite reach.
    EXPECT_TRUE(bands.last().Rect.isEmpty());
    EXPECT_EQ(bands.last().Color, QColor(255, 255, 255));
}

// The counts include the empty closing band. At 50 percent the bands start at row 50 of 101, which
// makes 51 rows and 52 bands. With the one pixel box, 98 of the 100 columns are left inside, which
// makes 99 bands, each 99 high.
TEST_F(GradientPanelTest, TheAreaFollowsPercentBevelAndDirection)
{
    struct Case {
        const char *name;
        bool horizontal;
        int percent;
        QFrame::Shape shape;
        QRect first;
        int count;
    } cases[] = {
        // 255 steps over a length of at most 255: bands of one pixel.
        {"percent 0 starts one pixel in", false, 0, QFrame::NoFrame, QRect(0, 1, 100, 1), 101},
        {"half the height keeps the background", false, 50, QFrame::NoFrame, QRect(0, 50, 100, 1), 52},
        {"a frame is the bevel", true, 100, QFrame::Box, QRect(1, 1, 1, 99), 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGradientPanel panel;
        panel.setFrameShape(c.shape);
        panel.setLineWidth(1);
        panel.resize(100, 101);
        panel.Horizontal = c.horizontal;
        panel.Percent = c.percent;
        panel.SetColor1(QColor(0, 0, 255));
        panel.SetColor2(QColor(0, 0, 0));
        const auto bands = panel.Bands();
        // Stops here when there are no bands, because first() may not be called on an empty list.
        ASSERT_FALSE(bands.isEmpty());
        EXPECT_EQ(bands.first().Rect, c.first);
        EXPECT_EQ(bands.size(), c.count);
        EXPECT_EQ(bands.first().Color, QColor(0, 0, 255));
    }
}

TEST_F(GradientPanelTest, EqualColoursOrNoLengthPaintThePlainPanel)
{
    TGradientPanel panel;
    panel.setFrameShape(QFrame::NoFrame);
    panel.resize(200, 30);
    panel.Percent = 100;
    panel.SetColor1(QColor(0xF7, 0xF7, 0xF7));
    panel.SetColor2(QColor(0xF7, 0xF7, 0xF7));
    // With no difference between the colours there are no steps to draw, so the list is empty and
    // the panel shows its own window colour instead of the colour that was set.
    EXPECT_TRUE(panel.Bands().isEmpty());
    const QImage shot = panel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 15), panel.palette().color(QPalette::Window));

    // The colours differ now, which leaves the height of 0 as the only reason for an empty list.
    panel.SetColor2(Qt::black);
    panel.resize(200, 0);
    EXPECT_TRUE(panel.Bands().isEmpty());

    // The styler paints both colours alike, so a styled framed panel is plain.
    TQvStyler styler;
    TGradientPanel styled;
    styled.setFrameShape(QFrame::Panel);
    styled.SetColor1(Qt::red);
    styler.SetStyle(&styled);
    EXPECT_EQ(styled.Color1(), styled.Color2());
}

TEST_F(GradientPanelTest, ANavigationBarsLookGivesItsHeaderColoursAndPaintsAtOnce)
{
    TGradientPanel panel;
    panel.setFrameShape(QFrame::NoFrame);
    panel.Horizontal = true;
    panel.Percent = 100;
    panel.resize(100, 20);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const TdxNavBarViewInfo look{QColor(0x10, 0x20, 0x30), QColor(0xE0, 0xD0, 0xC0)};
    panel.SetNavBarViewInfo(&look);
    // The same address comes back, so the panel refers to the caller's structure, which must stay
    // alive for as long as the panel may read it.
    EXPECT_EQ(panel.NavBarViewInfo(), &look);
    EXPECT_EQ(panel.Color1(), look.HeaderBackColor);
    EXPECT_EQ(panel.Color2(), look.HeaderBackColor2);
    const QImage shot = panel.grab().toImage();
    // Column 0 belongs to the first band, which has the start colour unchanged.
    EXPECT_EQ(shot.pixelColor(0, 10), look.HeaderBackColor);
}

// --- lookup editors --------------------------------------------------------------------------------

class LookupEditorsTest : public testsupport::ControlPromptsFixture
{
protected:
    // The layout makes the three editors children of the window, which then deletes them; that is
    // why the members are plain pointers. The wait uses EXPECT because an ASSERT returns from the
    // function, which a constructor does not allow.
    LookupEditorsTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(button);
        layout->addWidget(combo);
        window.show();
        // Focus changes reach the editors only in an active window, and the tests below depend on
        // them.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QLineEdit *first = new QLineEdit;
    TQvButtonEdit *button = new TQvButtonEdit;
    TQvLookupComboBox *combo = new TQvLookupComboBox;
};

// BeforeExit is called when its own editor receives the focus, with that editor as argument.
// Moving from the plain edit to the button edit and on to the combo therefore gives both names; a
// call on leaving would give only the first.
TEST_F(LookupEditorsTest, EnteringFiresBeforeExitAndArrowsDoNothing)
{
    QStringList events;
    button->BeforeExit = [&](QWidget *w) { events.append(QString::fromLatin1(w->metaObject()->className())); };
    combo->BeforeExit = [&](QWidget *w) { events.append(QString::fromLatin1(w->metaObject()->className())); };
    combo->addItems({QStringLiteral("uno"), QStringLiteral("dos")});
    combo->setCurrentIndex(0);
    // Starting from the plain edit makes the step to the button edit a true focus change.
    first->setFocus();
    button->setFocus();
    combo->setFocus();
    EXPECT_EQ(events, (QStringList{QStringLiteral("TQvButtonEdit"), QStringLiteral("TQvLookupComboBox")}));
    QTest::keyClick(combo, Qt::Key_Down);
    // An ordinary Qt combo would have moved on to "dos".
    EXPECT_EQ(combo->currentIndex(), 0);
    button->setText(QStringLiteral("12"));
    // Placed between the two digits, so that a move in either direction would show.
    button->setCursorPosition(1);
    QTest::keyClick(button, Qt::Key_Down);
    QTest::keyClick(button, Qt::Key_Up);
    EXPECT_EQ(button->cursorPosition(), 1);
    EXPECT_EQ(button->text(), QStringLiteral("12"));
}

// The combo passes the request on through OnPopup and leaves it to the handler to offer something.
// Its own item list must stay hidden, even for F4, which opens an ordinary Qt combo.
TEST_F(LookupEditorsTest, TheListNeverOpensItsPopupEventDoes)
{
    int popups = 0, clicks = 0;
    combo->OnPopup = [&](TQvLookupComboBox *) { ++popups; };
    button->OnButtonClick = [&](TQvButtonEdit *) { ++clicks; };
    combo->addItems({QStringLiteral("uno"), QStringLiteral("dos")});
    combo->setFocus();
    // Up and Down open nothing, whatever the modifier.
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(combo, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(popups, 0);
    QTest::keyClick(combo, Qt::Key_F4);
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(combo->view()->isVisible());
    // Triggers the action inside the edit, which has the same effect as clicking it.
    button->Button()->trigger();
    EXPECT_EQ(clicks, 1);
    // Typed text is never completed from the items.
    combo->lineEdit()->clear();
    // Qt's default completion in an editable combo would offer "dos" for this letter, and the text
    // would no longer be what the user typed.
    QTest::keyClicks(combo, QStringLiteral("d"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("d"));
    EXPECT_EQ(TQvEditProperties::Description(QStringLiteral("TQvLookupComboBoxProperties")),
              QStringLiteral("QvLookupCombo|LookupComboBox para FormLookup"));
    EXPECT_EQ(TQvEditProperties::Description(QStringLiteral("TQvButtonEditProperties")),
              QStringLiteral("QvButtonEdit|ButtonEdit para FormLookup"));
}

} // namespace
