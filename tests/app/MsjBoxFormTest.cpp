/*
 * Drives the modal message form and checks its captions, layout, countdown and answers.
 * ScopedModalRunner takes the place of the modal loop: its callback receives the dialog, clicks,
 * types or ticks the fake clock, and returns the code that ends the showing. State that holds only
 * while the box is up, such as visible buttons and the dimming form, is copied out inside the
 * callback and compared afterwards. The form is reached again through Instance() after a showing,
 * so captions and countdown must not leak from one showing into the next.
 */
#include "AppTestSupport.h"

#include "app/MessageCountdown.h"
#include "app/ufrmMsjBox.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using apptest::captions;
using apptest::FakeTicks;
using apptest::ScopedModalRunner;

namespace {

// The cast is to a reference, so a dialog of another type throws std::bad_cast instead of giving a
// null pointer.
TfrmMsjBox &box(QDialog &d)
{
    return dynamic_cast<TfrmMsjBox &>(d);
}

} // namespace

// The plain numbers are flag sums: 36 is MB_ICONQUESTION (32) plus MB_YESNO (4), and 48 is the
// warning icon with MB_OK, which is 0. Flags without an icon show the warning image, retry/cancel
// defaults to Cancel, and a set the form does not know falls back to a single Aceptar.
TEST(TfrmMsjBox, ButtonSetsIconsAndDefaults)
{
    struct Case
    {
        const char *name;
        quint32 flags;
        QStringList captions;
        QString defaultCaption;
        int image;
    } cases[] = {
        {"ok", MB_OK, {u"&Aceptar"_s}, u"&Aceptar"_s, TfrmMsjBox::imgWarning},
        {"ok cancel, error", MB_OKCANCEL | MB_ICONERROR, {u"&Aceptar"_s, u"&Cancelar"_s}, u"&Aceptar"_s, TfrmMsjBox::imgError},
        {"yes no cancel", MB_YESNOCANCEL, {u"&Si"_s, u"&No"_s, u"&Cancelar"_s}, u"&Si"_s, TfrmMsjBox::imgWarning},
        {"yes no, question (36)", 36, {u"&Si"_s, u"&No"_s}, u"&Si"_s, TfrmMsjBox::imgQuestion},
        {"retry cancel", MB_RETRYCANCEL, {u"&Reintentar"_s, u"&Cancelar"_s}, u"&Cancelar"_s, TfrmMsjBox::imgWarning},
        {"warning (48)", 48, {u"&Aceptar"_s}, u"&Aceptar"_s, TfrmMsjBox::imgWarning},
        {"information", MB_ICONINFORMATION, {u"&Aceptar"_s}, u"&Aceptar"_s, TfrmMsjBox::imgInformation},
        {"abort retry ignore has no set here", MB_ABORTRETRYIGNORE, {u"&Aceptar"_s}, u"&Aceptar"_s,
         TfrmMsjBox::imgWarning},
        {"yes no, second default", MB_YESNO | MB_DEFBUTTON2, {u"&Si"_s, u"&No"_s}, u"&No"_s, TfrmMsjBox::imgWarning},
    };
    for (const Case &c : cases) {
        QStringList seen;
        QString seenDefault;
        int seenImage = -1;
        bool dimmed = false;
        {
            ScopedModalRunner runner([&](QDialog &d) {
                TfrmMsjBox &b = box(d);
                seen = captions(b.VisibleButtons());
                seenDefault = b.DefaultButton()->text();
                seenImage = b.ImageIndex();
                dimmed = b.DimmingForm()->isVisible();
                return IDOK;
            });
            TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("Mensaje"), QStringLiteral("Título"), c.flags, 0);
        }
        EXPECT_EQ(seen, c.captions) << c.name;
        EXPECT_EQ(seenDefault, c.defaultCaption) << c.name;
        EXPECT_EQ(seenImage, c.image) << c.name;
        EXPECT_TRUE(dimmed) << c.name;
        // The dimming form must go away with the box, or it would stay over the application.
        EXPECT_FALSE(TfrmMsjBox::Instance()->DimmingForm()->isVisible()) << c.name;
    }
}

TEST(TfrmMsjBox, EachButtonAnswersItsCodeAndEscAnswersCancel)
{
    struct Case
    {
        quint32 flags;
        QList<int> answers;
    } cases[] = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    };
    for (const Case &c : cases) {
        // A showing ends with one answer, so the box is shown again for each button, indexed from
        // left to right.
        for (int i = 0; i < c.answers.size(); ++i) {
            ScopedModalRunner runner([&](QDialog &d) {
                box(d).VisibleButtons().at(i)->click();
                return d.result();
            });
            EXPECT_EQ(TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("¿Sigue?"), QString(), c.flags, 0),
                      c.answers.at(i))
                << c.flags << " button " << i;
        }
        // Esc answers IDCANCEL even for MB_OK and MB_YESNO, which have no Cancel button, so
        // callers must expect a code outside the set they asked for.
        ScopedModalRunner runner([](QDialog &d) {
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        EXPECT_EQ(TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("¿Sigue?"), QString(), c.flags, 0), IDCANCEL)
            << c.flags;
    }
}

TEST(TfrmMsjBox, ButtonsStandRightAlignedOneStepApart)
{
    QList<int> lefts;
    int panelWidth = 0;
    ScopedModalRunner runner([&](QDialog &d) {
        for (QPushButton *b : box(d).VisibleButtons())
            lefts << b->x();
        panelWidth = box(d).pnlButton->width();
        return IDYES;
    });
    TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("x"), QString(), MB_YESNOCANCEL, 0);
    // The buttons step by 108 pixels and the last one starts 108 from the panel's right edge: on a
    // panel 502 wide they would stand at 178, 286 and 394.
    EXPECT_EQ(lefts, (QList<int>{panelWidth - 324, panelWidth - 216, panelWidth - 108}));
}

TEST(TfrmMsjBox, HeightGrowsWithTheText)
{
    // Measured with the box's own font and label, as the box measures.
    ScopedModalRunner probe([](QDialog &) { return IDOK; });
    TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("x"), QString(), MB_OK, 0);
    TfrmMsjBox *b = TfrmMsjBox::Instance();
    const QFontMetrics fm(b->font());
    const int th = fm.height();
    const int labelWidth = b->lblMensaje->width();
    QString fourWidths;
    // Words are added until the text is at least four and a half label widths long. The extra half
    // keeps it clear of an exact multiple, where a pixel of rounding could change the line count.
    // The expected height is then seven lines plus 187: with a line height of 16, 112 + 187 = 299,
    // against 203 for one line.
    while (fm.horizontalAdvance(fourWidths) < 4 * labelWidth + labelWidth / 2)
        fourWidths += QStringLiteral("palabra ");

    struct Case
    {
        const char *name;
        QString text;
        int height;
    } cases[] = {
        {"one line", u"Corto"_s, th + 187},
        {"four label widths: n = 5", fourWidths, 7 * th + 187},
    };
    for (const Case &c : cases) {
        int height = 0;
        ScopedModalRunner runner([&](QDialog &d) {
            height = d.height();
            return IDOK;
        });
        TfrmMsjBox::RadMessageBox(nullptr, c.text, QString(), MB_OK, 0);
        EXPECT_EQ(height, c.height) << c.name;
    }
}

// The first tick shows the full count and does not yet lower it, so a timeout of 3 takes four
// ticks: (3), (2), (1), (0). The box closes on the tick that shows (0). Before the first tick the
// caption already ends in three spaces.
TEST(TfrmMsjBox, CountdownShowsTheSecondsAndClosesWithTheDefaultAnswer)
{
    FakeTicks ticks;
    QStringList shown;
    int result = -1;
    {
        ScopedModalRunner runner([&](QDialog &d) {
            QPushButton *counted = box(d).DefaultButton();
            shown << counted->text();
            // A result of 0 means the box is still open, as the button codes are nonzero. The
            // limit of four ends the loop even if the box fails to close.
            for (int i = 0; i < 4 && d.result() == 0; ++i) {
                ticks.Tick();
                shown << counted->text();
            }
            return d.result();
        });
        result = TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("Se cierra solo"), QString(), MB_OK, 3);
    }
    EXPECT_EQ(ticks.LastInterval(), 1000);
    EXPECT_EQ(shown, (QStringList{u"&Aceptar   "_s, u"&Aceptar (3)"_s, u"&Aceptar (2)"_s, u"&Aceptar (1)"_s, u"&Aceptar (0)"_s}));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ticks.Running(), 0);
}

// In these cases the default button declines, so the count may run on it and give its answer. A
// timeout of 2 closes on the third tick; the loop allows one more.
TEST(TfrmMsjBox, RunningOutOfTimeNeverChoosesForTheUser)
{
    struct Case
    {
        const char *name;
        quint32 flags;
        QString counted;
        int answer;
    } cases[] = {
        {"retry cancel counts on cancel", MB_RETRYCANCEL, u"&Cancelar"_s, IDCANCEL},
        {"yes no with no by default", MB_YESNO | MB_DEFBUTTON2, u"&No"_s, IDNO},
        {"yes no cancel with cancel by default", MB_YESNOCANCEL | MB_DEFBUTTON3, u"&Cancelar"_s, IDCANCEL},
    };
    for (const Case &c : cases) {
        FakeTicks ticks;
        QStringList afterFirstTick;
        ScopedModalRunner runner([&](QDialog &d) {
            ticks.Tick();
            afterFirstTick = captions(box(d).VisibleButtons());
            for (int i = 0; i < 3 && d.result() == 0; ++i)
                ticks.Tick();
            return d.result();
        });
        EXPECT_EQ(TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("¿Reintenta?"), QString(), c.flags, 2), c.answer)
            << c.name;
        EXPECT_TRUE(afterFirstTick.contains(c.counted + QStringLiteral(" (2)"))) << c.name << afterFirstTick.join(u',').toStdString();
        // Just one caption may carry a number, so the other buttons keep their plain text.
        EXPECT_EQ(afterFirstTick.filter(QStringLiteral("(")).size(), 1) << c.name;
    }
}

// Here the default is Sí, so the timeout of 2 is ignored and no countdown is made. Five ticks are
// more than the three that would close a counting box.
TEST(TfrmMsjBox, NoCountdownOnABoxWhoseDefaultStartsAnAction)
{
    for (quint32 flags : {MB_YESNO, MB_YESNOCANCEL, MB_YESNO | MB_ICONQUESTION}) {
        FakeTicks ticks;
        bool counted = true;
        QStringList captionsAfter;
        ScopedModalRunner runner([&](QDialog &d) {
            counted = box(d).Countdown() != nullptr;
            for (int i = 0; i < 5; ++i)
                ticks.Tick();
            captionsAfter = captions(box(d).VisibleButtons());
            // An untouched box is answered with No here. Had the ticks pressed the default, its
            // IDYES would come back and fail the comparison.
            return d.result() == 0 ? IDNO : d.result();
        });
        EXPECT_EQ(TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("¿Borra?"), QString(), flags, 2), IDNO) << flags;
        EXPECT_FALSE(counted) << flags;
        EXPECT_EQ(captionsAfter.filter(QStringLiteral("(")).size(), 0) << flags;
    }
}

TEST(TfrmMsjBox, AnAnswerBeforeTheEndStopsTheCountdown)
{
    FakeTicks ticks;
    {
        ScopedModalRunner runner([&](QDialog &d) {
            // With a timeout of 10 this tick turns the default caption into "&No (10)", and the
            // click then presses that same button. The answer has to stop the clock and restore
            // the caption, which the second showing below checks.
            ticks.Tick();
            box(d).VisibleButtons().at(1)->click();
            return d.result();
        });
        EXPECT_EQ(TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("¿Sigue?"), QString(), MB_YESNO | MB_DEFBUTTON2, 10),
                  IDNO);
    }
    EXPECT_EQ(ticks.Running(), 0);

    // The next showing starts with clean captions and no count.
    QStringList next;
    ScopedModalRunner runner([&](QDialog &d) {
        next = captions(box(d).VisibleButtons());
        EXPECT_EQ(box(d).Countdown(), nullptr);
        return IDYES;
    });
    TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("¿Sigue?"), QString(), MB_YESNO, 0);
    EXPECT_EQ(next, (QStringList{u"&Si"_s, u"&No"_s}));
}

// The list is laid out from the right, so Uno takes the rightmost place and Tres the leftmost. The
// click on index 0 therefore answers 103, the code of the last entry.
TEST(TfrmMsjBox, CallerButtonsStandFromTheRightAndAreFreedAfterwards)
{
    const QList<TBotonMsj> list = {
        {QStringLiteral("Uno"), 101, 0},
        {QStringLiteral("Dos"), 102, 0},
        {QStringLiteral("Tres"), 103, 0},
    };
    QStringList seen;
    int image = -1;
    int panelWidth = 0;
    QList<int> lefts;
    // A QPointer turns null when its object is destroyed, so the check at the end proves that the
    // buttons were deleted by the time the call returned.
    QList<QPointer<QPushButton>> made;
    ScopedModalRunner runner([&](QDialog &d) {
        TfrmMsjBox &b = box(d);
        const QList<QPushButton *> buttons = b.VisibleButtons();
        seen = captions(buttons);
        for (QPushButton *p : buttons) {
            lefts << p->x();
            made << p;
        }
        panelWidth = b.pnlButton->width();
        image = b.ImageIndex();
        buttons.at(0)->click();
        return d.result();
    });
    EXPECT_EQ(TfrmMsjBox::MensajePersonalizado(QStringLiteral("Elija"), QString(), list, TfrmMsjBox::imgInformation),
              103);
    EXPECT_EQ(seen, (QStringList{u"Tres"_s, u"Dos"_s, u"Uno"_s}));
    EXPECT_EQ(lefts, (QList<int>{panelWidth - 324, panelWidth - 216, panelWidth - 108}));
    EXPECT_EQ(image, TfrmMsjBox::imgInformation);
    for (const auto &p : made)
        EXPECT_TRUE(p.isNull());
}

// The function returns only a new top-left corner; the size is kept. Past the right edge x becomes
// 1024 - 502 = 522, and past the bottom y becomes 768 - 187 = 581. Negative positions become 0.
TEST(TfrmMsjBox, StaysInsideTheScreen)
{
    const QRect screen(0, 0, 1024, 768);
    struct Case
    {
        const char *name;
        QRect box;
        QPoint expected;
    } cases[] = {
        {"inside", QRect(100, 100, 502, 187), QPoint(100, 100)},
        {"past the left and top", QRect(-40, -5, 502, 187), QPoint(0, 0)},
        {"past the right", QRect(700, 100, 502, 187), QPoint(522, 100)},
        {"past the bottom", QRect(100, 700, 502, 187), QPoint(100, 581)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TfrmMsjBox::MantenerEnPantalla(c.box, screen), c.expected) << c.name;
}

// The key is the letter after the ampersand in the caption, such as S for "&Si".
TEST(TfrmMsjBox, AltKeysAnswerLikeTheirButtons)
{
    struct Case
    {
        const char *name;
        quint32 flags;
        Qt::Key key;
        int answer;
    } cases[] = {
        {"Alt+N on yes no", MB_YESNO, Qt::Key_N, IDNO},
        {"Alt+S on yes no cancel", MB_YESNOCANCEL, Qt::Key_S, IDYES},
        {"Alt+R on retry cancel", MB_RETRYCANCEL, Qt::Key_R, IDRETRY},
        {"Alt+C on ok cancel", MB_OKCANCEL, Qt::Key_C, IDCANCEL},
    };
    for (const Case &c : cases) {
        ScopedModalRunner runner([&](QDialog &d) {
            d.show();
            d.activateWindow();
            // Mnemonics reach only an active window, so the key must wait for activation. The
            // codes -1 and -2 match no expected answer: they fail the case and tell which of the
            // two waits ran out.
            if (!QTest::qWaitForWindowActive(&d))
                return -1;
            QTest::keyClick(&d, c.key, Qt::AltModifier);
            // A mnemonic presses its button with a short animation before the click.
            if (!QTest::qWaitFor([&d] { return d.result() != 0; }, 2000))
                return -2;
            d.hide();
            return d.result();
        });
        EXPECT_EQ(TfrmMsjBox::RadMessageBox(nullptr, QStringLiteral("¿Sigue?"), QString(), c.flags, 0), c.answer)
            << c.name;
    }
}
