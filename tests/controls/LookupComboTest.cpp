// The lookup combo over a carrier list: its search, keys, list placement and
// events, and the field it writes in a SQLite file.
#include "controls/UCWDBCombos.h"

#include "InputFixture.h"

#include "platform/ui/ApplicationShell.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScreen>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace platform::db;
using inputfixture::Host;
using inputfixture::TripDb;

namespace {

// A combo over the carrier list with a plain edit below it, in a shown window. The members are
// built in the order declared, so the database is open before the constructor's body runs, and
// they go in reverse: the window takes its widgets with it while the data sources still exist.
// Keep db above host.
struct LookupRig
{
    explicit LookupRig(const QString &listField, bool bound)
    {
        // The layout gives the widget to the window, which deletes it; cbo and other are plain
        // pointers that own nothing.
        cbo = host.add(new TDBLookupComboBoxMv);
        cbo->setObjectName(QStringLiteral("DBLookupTransporte"));
        // Bound, the combo starts on trip 1 with key 27 and writes to that record's field.
        // Unbound, it starts with no key and the tests read the key from the control alone.
        if (bound) {
            cbo->SetDataSource(&db.tripSource);
            cbo->SetDataField(QStringLiteral("COD_TRANSP"));
        }
        cbo->SetListSource(&db.carrierSource);
        cbo->SetKeyField(QStringLiteral("COD_TRANSP"));
        cbo->SetListField(listField);
        // Added after the combo, so it is the next stop for Tab and shows whether the focus left.
        other = host.add(new QLineEdit);
        // The window is shown and made active first, because a widget gets the keyboard focus only
        // in an active window.
        host.show();
        cbo->setFocus();
    }
    // The key as a QVariant, so that the tables can write a plain number, or QVariant() for no
    // key.
    QVariant key() const { return toQVariant(cbo->KeyValue()); }
    TripDb db;
    Host host;
    TDBLookupComboBoxMv *cbo;
    QLineEdit *other;
};

// Every carrier name begins with an a once case is ignored, so the rows' order by id decides: "A"
// and "AB" stop at ABACO (15), while "abe" passes it and reaches abeto (27). The ellipsis style
// asks for the whole value, so there "AB" finds nothing.
TEST(LookupCombo, TextSearchFindsTheFirstRowBeginningWithTheTypedText)
{
    const struct
    {
        const char *name;
        TLinkStyle style;
        const char *typed;
        QVariant key;
    } cases[] = {
        {"A: first prefix match ignoring case", lsNormal, "A", 15},
        {"AB: still ABACO", lsNormal, "AB", 15},
        {"abe: abeto", lsNormal, "abe", 27},
        {"al: ALFA", lsNormal, "al", 150},
        {"x: no row, no key", lsNormal, "x", QVariant()},
        {"ellipsis, prefix only: no row", lsEllipsis, "AB", QVariant()},
        {"ellipsis, whole value ignoring case", lsEllipsis, "ABETO", 27},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, since the key and the text left by one search would change the
        // next.
        LookupRig rig(QStringLiteral("NOMBRE"), false);
        rig.cbo->SetLinkStyle(c.style);
        QTest::keyClicks(rig.cbo, QString::fromLatin1(c.typed));
        EXPECT_EQ(rig.key(), c.key);
        EXPECT_EQ(rig.cbo->text(), QString::fromLatin1(c.typed)); // the typed text stays while searching
        // Typing opens the list in the normal style; in the ellipsis style the search runs with no
        // list shown.
        EXPECT_EQ(rig.cbo->ListVisible(), c.style == lsNormal);
    }
}

// The digits are compared as the beginning of the number's text: "1" begins both 15 and 150 and
// the first row wins, while "150" leaves just the last one. When nothing matches, digits are
// dropped from the end until a row does, as 29 becomes 2 and finds 27.
TEST(LookupCombo, NumericSearchMatchesLeadingDigitsAndLeavesTheKeyWhenNothingMatches)
{
    const struct
    {
        const char *typed;
        QVariant key;
    } cases[] = {
        {"1", 15},
        {"15", 15},
        {"150", 150},
        {"29", 27}, // no row begins with 29: shortened to 2
        {"9", QVariant()}, // no row begins with 9: the key stays as it was
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        LookupRig rig(QStringLiteral("COD_TRANSP"), false);
        QTest::keyClicks(rig.cbo, QString::fromLatin1(c.typed));
        EXPECT_EQ(rig.key(), c.key);
    }
    // "9" after a key was chosen keeps that key.
    LookupRig rig(QStringLiteral("COD_TRANSP"), false);
    // A key other than none is needed here: in the table above, a search that cleared the key and
    // one that left it alone would look the same.
    rig.cbo->SetKeyValue(DbValue(27));
    QTest::keyClick(rig.cbo, Qt::Key_9);
    EXPECT_EQ(rig.key(), QVariant(27));
}

// The limit is tested from both sides: 32 characters are still searched, the 33rd is taken into
// the box but starts no search.
TEST(LookupCombo, SearchCoversAtMost32Characters)
{
    LookupRig rig(QStringLiteral("NOMBRE"), false);
    // In this style no list opens, so every key goes straight to the edit.
    rig.cbo->SetLinkStyle(lsEllipsis);
    rig.cbo->SetKeyValue(DbValue(15));
    // 31 letters z and one a make exactly 32 characters, the longest text that is still searched.
    QTest::keyClicks(rig.cbo, QString(31, u'z') + QStringLiteral("a"));
    EXPECT_EQ(rig.cbo->SearchText().size(), 32);
    // Four letters and 28 blanks fill the 32 characters, so the next key makes 33.
    rig.cbo->setText(QStringLiteral("ABET") + QString(28, u' '));
    // The caret goes to the end with nothing selected; over a selection the O would replace text
    // and the length would not reach 33.
    rig.cbo->end(false);
    QTest::keyClick(rig.cbo, Qt::Key_O); // typed, but no search past 32 characters
    EXPECT_EQ(rig.cbo->text().size(), 33);
    EXPECT_EQ(rig.cbo->SearchText(), QString());
    // The key set at the start is still there: neither the failed search of 32 characters nor the
    // unsearched 33rd touched it.
    EXPECT_EQ(rig.key(), QVariant(15));
}

// Enter keeps what the search found. Esc restores the key from before the typing, or null on a
// record being added. Each block has its own rig, so no search state passes between them.
TEST(LookupCombo, EnterAcceptsAndEscPutsTheOldKeyBack)
{
    {
        SCOPED_TRACE("Enter with the list shown accepts the row found");
        LookupRig rig(QStringLiteral("NOMBRE"), false);
        QTest::keyClicks(rig.cbo, QStringLiteral("al"));
        QTest::keyClick(rig.cbo, Qt::Key_Return);
        EXPECT_FALSE(rig.cbo->ListVisible());
        EXPECT_EQ(rig.key(), QVariant(150));
        // Accepting replaces the typed letters with the row's own spelling: "al" becomes ALFA.
        EXPECT_EQ(rig.cbo->text(), QStringLiteral("ALFA"));
    }
    {
        SCOPED_TRACE("Esc with the list shown, browsing: the old key comes back");
        LookupRig rig(QStringLiteral("NOMBRE"), true); // the trip holds carrier 27
        EXPECT_EQ(rig.cbo->text(), QStringLiteral("abeto"));
        // The letter is searched alone and not after the text shown: "a" finds ABACO (15), whereas
        // "abetoa" would begin no row.
        QTest::keyClick(rig.cbo, Qt::Key_A);
        EXPECT_EQ(rig.key(), QVariant(15));
        QTest::keyClick(rig.cbo, Qt::Key_Escape);
        EXPECT_FALSE(rig.cbo->ListVisible());
        EXPECT_EQ(rig.key(), QVariant(27));
        EXPECT_EQ(rig.cbo->text(), QStringLiteral("abeto"));
    }
    {
        SCOPED_TRACE("Esc with the list shown on a new record writes null");
        LookupRig rig(QStringLiteral("NOMBRE"), true);
        // The dataset is now on a record being added, whose carrier was never set, so there is no
        // old key to go back to.
        rig.db.trips->Append();
        QTest::keyClick(rig.cbo, Qt::Key_A);
        // The search writes to the field while the user is still typing, before anything is
        // accepted. That is why Esc has to undo it in the record as well as in the box.
        EXPECT_EQ(rig.db.trips->FieldByName(u"COD_TRANSP")->AsInteger(), 15);
        QTest::keyClick(rig.cbo, Qt::Key_Escape);
        EXPECT_TRUE(rig.db.trips->FieldByName(u"COD_TRANSP")->IsNull());
        EXPECT_EQ(rig.cbo->text(), QString());
    }
    {
        SCOPED_TRACE("Esc while searching with the list hidden puts the old key back");
        LookupRig rig(QStringLiteral("NOMBRE"), false);
        rig.cbo->SetLinkStyle(lsEllipsis);
        rig.cbo->SetKeyValue(DbValue(27));
        // The whole name is needed for a match in this style; "alfa" equals ALFA when case is
        // ignored.
        QTest::keyClicks(rig.cbo, QStringLiteral("alfa"));
        EXPECT_EQ(rig.key(), QVariant(150));
        
        QTest::keyClick(rig.cbo, Qt::Key_Escape);
        EXPECT_EQ(rig.key(), QVariant(27));
    }
}

// Once open, the list has the keyboard, so it must pass letters on to the combo. The second letter
// is sent to the list and has to join the first one.
TEST(LookupCombo, KeysTypedIntoTheOpenListReachTheSearch)
{
    LookupRig rig(QStringLiteral("NOMBRE"), false);
    QTest::keyClick(rig.cbo, Qt::Key_A);
    ASSERT_TRUE(rig.cbo->ListVisible());
    QTest::keyClick(rig.cbo->PopupList(), Qt::Key_L);
    // "al" and not "l": the search goes on from the text already in the box, which moves the key
    // from 15 to 150.
    EXPECT_EQ(rig.cbo->text(), QStringLiteral("al"));
    EXPECT_EQ(rig.key(), QVariant(150));
    QTest::keyClick(rig.cbo->PopupList(), Qt::Key_Return);
    EXPECT_FALSE(rig.cbo->ListVisible());
    EXPECT_EQ(rig.cbo->text(), QStringLiteral("ALFA"));
}

// Letters are typed; <Key>, <S-Key>, <C-Key> and <A-Key> (with Shift, Ctrl,
// Alt) are editing keys; <Btn> is a click on the list's button, <Menu> the
// context menu's paste.
void play(TDBLookupComboBoxMv *c, const QString &steps)
{
    // The key names that can stand between < and >. A name that is not here looks up as key code 0
    // and would press nothing useful, so a new step needs its entry. V and Z are here for use with
    // Ctrl.
    static const QHash<QString, Qt::Key> named = {
        {QStringLiteral("Home"), Qt::Key_Home},   {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Left"), Qt::Key_Left},   {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("BS"), Qt::Key_Backspace}, {QStringLiteral("Del"), Qt::Key_Delete},
        {QStringLiteral("Ins"), Qt::Key_Insert},  {QStringLiteral("V"), Qt::Key_V},
        {QStringLiteral("Z"), Qt::Key_Z},
    };
    // The receiver is chosen again at every step, because a step can open or close the list. In
    // "al<Home>f" the a goes to the edit and opens the list, and the remaining keys go to the
    // list.
    for (int i = 0; i < steps.size(); ++i) {
        // An open list takes the keyboard; it hands the edit its keys.
        QWidget *to = c->ListVisible() ? static_cast<QWidget *>(c->PopupList()) : c;
        if (steps[i] != u'<') {
            inputfixture::typeText(to, QString(steps[i]));
            continue;
        }
        // For "<S-Home>" the name is what lies between the signs, "S-Home", and i moves to the
        // closing sign so that the loop goes on after it. Each < therefore needs its >, and a <
        // cannot be typed as text.
        const int end = steps.indexOf(u'>', i);
        QString name = steps.mid(i + 1, end - i - 1);
        i = end;
        if (name == QStringLiteral("Btn")) {
            // The click goes to the combo itself even with the list open, 4 pixels in from its
            // right edge, where the button is.
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->width() - 4, c->height() / 2));
            continue;
        }
        // The paste runs on the edit, whose context menu it is, whether or not the list is open.
        if (name == QStringLiteral("Menu")) {
            inputfixture::pasteFromMenu(c);
            continue;
        }
        // Stays empty for a plain name such as Home; a two-character prefix sets one modifier, so
        // combinations like Ctrl+Shift cannot be written.
        Qt::KeyboardModifiers modifiers;
        if (name.startsWith(QStringLiteral("S-")))
            modifiers = Qt::ShiftModifier;
        else if (name.startsWith(QStringLiteral("C-")))
            modifiers = Qt::ControlModifier;
        else if (name.startsWith(QStringLiteral("A-")))
            modifiers = Qt::AltModifier;
        // The prefix is cut off before the lookup: "C-BS" becomes BS with Ctrl held.
        if (modifiers)
            name = name.mid(2);
        QTest::keyClick(to, named.value(name), modifiers);
    }
}

// Tab reaches the open list and not the combo, so the list has to do three things with it: close,
// accept its row and let the focus go on to the next widget of the window.
TEST(LookupCombo, TabLeavesAcceptingTheListsRow)
{
    LookupRig rig(QStringLiteral("NOMBRE"), true);
    QTest::keyClicks(rig.cbo, QStringLiteral("al"));
    ASSERT_TRUE(rig.cbo->ListVisible());
    QTest::keyClick(rig.cbo->PopupList(), Qt::Key_Tab);
    EXPECT_FALSE(rig.cbo->ListVisible());
    EXPECT_TRUE(rig.other->hasFocus());
    EXPECT_EQ(rig.db.trips->FieldByName(u"COD_TRANSP")->AsInteger(), 150);
    EXPECT_EQ(rig.cbo->text(), QStringLiteral("ALFA"));
}

// Typing that begins no row is neither taken nor dropped on the way out:
// leaving, or an action's commit, refuses it once with the text as typed and
// the record as the search left it, and Esc then goes back to before the
// typing. Typing that ends on a row (a shorter numeric prefix, a Backspace
// back into a row's beginning, a row picked in the list) is taken.
TEST(LookupCombo, LeavingRefusesTypingThatBeginsNoRow)
{
    using Steps = std::function<void(TDBLookupComboBoxMv *)>;
    // Makes a step that types a text and then, if one is given, presses one more key.
    // Qt::Key_unknown stands for no further key. The text is kept as a pointer, so it must be a
    // literal.
    const auto typed = [](const char *text, Qt::Key then = Qt::Key_unknown) {
        return Steps([text, then](TDBLookupComboBoxMv *c) {
            QTest::keyClicks(c, QString::fromLatin1(text));
            if (then == Qt::Key_Down)
                QTest::keyClick(c->PopupList(), then); // the key the open list gets
            else if (then != Qt::Key_unknown)
                QTest::keyClick(c, then);
        });
    };
    // Some cases traced: "abx" finds 15 with "a" and "ab", then nothing, so the record keeps 15
    // and leaving is refused. "alx" with a Backspace is "al" again and gives 150. After "x" the
    // list still stands on the trip's row, 27, so Down goes to the next one, 150. "16" is
    // shortened to "1" and gives 15. A text or key set by the program ends the typing, so nothing
    // is refused.
    const struct
    {
        const char *name;
        const char *listField;
        Steps steps;
        bool refused;
        QVariant key; // in the record afterwards (the trip holds 27, "abeto")
        const char *shown;
    } cases[] = {
        {"no row begins with it", "NOMBRE", typed("x"), true, 27, "x"},
        {"a row's beginning, then a letter no row goes on with", "NOMBRE", typed("abx"), true, 15, "abx"},
        {"Backspace back into a row's beginning", "NOMBRE", typed("alx", Qt::Key_Backspace), false, 150, "ALFA"},
        {"Backspace to nothing", "NOMBRE", typed("x", Qt::Key_Backspace), false, QVariant(), ""},
        {"a row picked in the list after it", "NOMBRE", typed("x", Qt::Key_Down), false, 150, "ALFA"},
        {"a text the program put in after it", "NOMBRE",
         [typed](TDBLookupComboBoxMv *c) {
             typed("x")(c);
             c->setText(QString());
         },
         false, 27, "abeto"},
        {"the box cleared by the program after it", "NOMBRE",
         [typed](TDBLookupComboBoxMv *c) {
             typed("x")(c);
             c->clear();
         },
         false, 27, "abeto"},
        {"a key the program chose after it", "NOMBRE",
         [typed](TDBLookupComboBoxMv *c) {
             typed("x")(c);
             c->SetKeyValue(DbValue(150));
         },
         false, 150, "ALFA"},
        {"numeric: a shorter prefix begins a row", "COD_TRANSP", typed("16"), false, 15, "15"},
        {"numeric: nothing begins it", "COD_TRANSP", typed("9"), true, 27, "9"},
    };
    const QString message = QStringLiteral("El texto ingresado no corresponde a ningún elemento de la lista.");
    // Both ways out must judge the typing alike: Tab, which moves the focus, and a commit, which
    // checks the control and leaves the focus where it is.
    for (const bool byCommit : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byCommit ? ", an action's commit" : ", Tab"));
            LookupRig rig(QString::fromLatin1(c.listField), true);
            // Installed before the steps and taken down before the rig goes. A refusal is raised
            // while a key event is handled, so it reaches the application's handler instead of the
            // test.
            inputfixture::CaughtErrors errors;
            c.steps(rig.cbo);
            if (byCommit) {
                // The window's keys take the open list first, then commit.
                platform::ui::AcceptListEvent accept;
                // sendEvent returns when the event has been handled, so the list is already closed
                // when the commit asks.
                QCoreApplication::sendEvent(rig.cbo, &accept);
                // The commit tells its caller by its result that the control refused, so that the
                // action can stop.
                EXPECT_EQ(TQvExitCheck::CommitFocus(rig.host.window.get()), !c.refused);
            } else {
                QTest::keyClick(rig.cbo, Qt::Key_Tab);
            }
            EXPECT_FALSE(rig.cbo->ListVisible());
            // One message at most: closing the list and leaving must not each report the same
            // text.
            EXPECT_EQ(errors.messages, c.refused ? QStringList{message} : QStringList());
            // Where a refusal leaves the focus is the message box's doing, on the desktop.
            if (!c.refused) {
                // An accepted commit stays in the combo; an accepted Tab has moved on.
                EXPECT_EQ(rig.cbo->hasFocus(), byCommit);
            }
            // Read from the record and not from the control, to show what leaving would save. For
            // "abx" this is 15, the last row the search found, and not the trip's 27.
            EXPECT_EQ(toQVariant(rig.db.trips->FieldByName(u"COD_TRANSP")->Value()), c.key);
            EXPECT_EQ(rig.cbo->text(), QString::fromLatin1(c.shown));
            if (!c.refused)
                continue;
            // The refused text is left wholly selected, so the next letter typed replaces it.
            EXPECT_EQ(rig.cbo->selectedText(), QString::fromLatin1(c.shown));
            QTest::keyClick(rig.cbo, Qt::Key_Escape);
            // 27 comes back even where the search had already put another key in the record, as 15
            // for "abx".
            EXPECT_EQ(rig.key(), QVariant(27));
            EXPECT_EQ(rig.cbo->text(), QLatin1String(c.listField) == QLatin1String("NOMBRE") ? QStringLiteral("abeto")
                                                                                            : QStringLiteral("27"));
            // Esc ended the refused typing, so a second commit passes and no second message
            // appears.
            EXPECT_TRUE(TQvExitCheck::CommitFocus(rig.host.window.get()));
            EXPECT_EQ(errors.messages.size(), 1);
        }
    }
}

// A key typed or taken back away from the end of the box (after Home or an
// arrow, or over a selection) searches the text the box shows after it: the
// key taken on leaving, or the refusal, is that text's, whatever the text
// typed at the end would have found.
TEST(LookupCombo, TheSearchReadsTheTextAsTheBoxShowsItWhereverTheCaretIs)
{
    // The type has a name because one row of the table picks between two Case values at run time.
    struct Case
    {
        const char *name;
        const char *listField;
        int maxLength; // 0: the box's own
        // Written in the notation that play() reads.
        const char *steps;
        const char *box; // as typed, before leaving
        bool refused;
        QVariant key; // in the record after Tab (the trip holds 27, "abeto")
    };
    // Qt binds Alt+Backspace to undo on some platforms and not on others, so the expected result
    // is chosen from the bindings in force where the test runs.
    const bool altBackspaceUndoes =
        QKeySequence::keyBindings(QKeySequence::Undo).contains(QKeySequence(Qt::ALT | Qt::Key_Backspace));
    // Some cases traced: "al<Home>f" has found 150 with "al", then shows "fal", which begins no
    // row, so the record keeps 150 and leaving is refused. "axlf" with the caret moved two to the
    // left loses its x and becomes "alf". In "alxa" the x is selected and the f replaces it,
    // giving "alfa". "2<Home>9" shows "92"; neither 92 nor 9 begins a row, so the 27 stays.
    const Case cases[] = {
        {"typed at the start begins a row", "NOMBRE", 0, "lf<Home>a", "alf", false, 150},
        {"typed at the start begins none, though the text typed at the end would", "NOMBRE", 0, "al<Home>f", "fal",
         true, 150},
        {"typed in the middle", "NOMBRE", 0, "af<Left>l", "alf", false, 150},
        {"typed over a selection in the middle", "NOMBRE", 0, "alxa<Home><Right><Right><S-Right>f", "alfa", false,
         150},
        {"Backspace in the middle leaves a row's beginning", "NOMBRE", 0, "axlf<Left><Left><BS>", "alf", false, 150},
        {"Backspace in the middle leaves none", "NOMBRE", 0, "alx<Left><BS>", "ax", true, 150},
        {"Backspace over a selection in the middle", "NOMBRE", 0, "alxxf<Left><S-Left><S-Left><BS>", "alf", false,
         150},
        {"Backspace at the start takes nothing back", "NOMBRE", 0, "x<Home><BS>", "x", true, 27},
        {"Backspace over the whole text empties the box", "NOMBRE", 0, "al<S-Home><BS>", "", false, QVariant()},
        {"Delete in the middle", "NOMBRE", 0, "alxf<Left><Left><Del>", "alf", false, 150},
        {"Ctrl+Backspace takes back the word before the caret", "NOMBRE", 0, "xx alf<Home><Right><Right><Right><C-BS>",
         "alf", false, 150},
        // An undo of the typing where the platform's keys say so, else a Backspace.
        altBackspaceUndoes ? Case{"Alt+Backspace undoes", "NOMBRE", 0, "axlf<Left><Left><A-BS>", "abeto", false, 27}
                           : Case{"Alt+Backspace in the middle", "NOMBRE", 0, "axlf<Left><Left><A-BS>", "alf", false, 150},
        {"a character past Latin-1", "NOMBRE", 0, "al€", "al€", true, 150},
        {"numeric: typed at the start", "COD_TRANSP", 0, "5<Home>1", "15", false, 15},
        {"numeric: typed at the start, no shorter text begins a row", "COD_TRANSP", 0, "2<Home>9", "92", true, 27},
        {"a full box takes no character in the middle", "NOMBRE", 3, "abe<Left>t", "abe", false, 27},
        {"a full box takes one over a selection in the middle", "NOMBRE", 3, "axf<Home><Right><S-Right>l", "alf",
         false, 150},
        // The clipboard holds "l".
        {"pasted by Ctrl+V in the middle", "NOMBRE", 0, "af<Left><C-V>", "alf", false, 150},
        {"pasted from the menu at the start begins none", "NOMBRE", 0, "al<Home><Menu>", "lal", true, 150},
    };
    const QString message = QStringLiteral("El texto ingresado no corresponde a ningún elemento de la lista.");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LookupRig rig(QString::fromLatin1(c.listField), true);
        // Zero leaves the limit alone. With 3, "abe" fills the box, and another character can
        // enter just by replacing a selected one.
        if (c.maxLength)
            rig.cbo->setMaxLength(c.maxLength);
        // The clipboard is shared by the whole process and other tests put other texts in it, so
        // it is set anew for each case.
        QGuiApplication::clipboard()->setText(QStringLiteral("l"));
        inputfixture::CaughtErrors errors;
        // Read as UTF-8, since one case types a euro sign.
        play(rig.cbo, QString::fromUtf8(c.steps));
        EXPECT_EQ(rig.cbo->text(), QString::fromUtf8(c.box));
        // Tab goes to whichever of the two has the keyboard at this point, as the steps did.
        QTest::keyClick(rig.cbo->ListVisible() ? static_cast<QWidget *>(rig.cbo->PopupList()) : rig.cbo, Qt::Key_Tab);
        EXPECT_EQ(errors.messages, c.refused ? QStringList{message} : QStringList());
        EXPECT_EQ(toQVariant(rig.db.trips->FieldByName(u"COD_TRANSP")->Value()), c.key);
        if (!c.refused)
            continue;
        // Refusing changes nothing in the box, so the user sees what was typed, "fal" for
        // instance, and not the name of the row in the record.
        EXPECT_EQ(rig.cbo->text(), QString::fromUtf8(c.box));
        // Esc still goes back to before the typing.
        QTest::keyClick(rig.cbo, Qt::Key_Escape);
        // The key from before the first letter, although "fal" had left 150 in the record.
        EXPECT_EQ(rig.key(), QVariant(27));
        EXPECT_TRUE(TQvExitCheck::CommitFocus(rig.host.window.get()));
        EXPECT_EQ(errors.messages.size(), 1);
    }
}

// Blanks the program put in with no key show nothing, and the box is empty:
// Backspace, wherever the caret is in them, takes nothing back and opens no
// list; leaving takes no key and refuses nothing; letters typed or pasted
// anywhere in them search those letters, the list opened by its button or not.
TEST(LookupCombo, BlanksWithNoKeyAreAnEmptyBox)
{
    // Blanks around the letters do not count in these searches: "ab" typed after the first of
    // three blanks makes " ab  " and still finds ABACO, and "al" pasted there finds ALFA. A blank
    // typed opens the list but finds no row, and undoing a letter takes back the key it found too.
    const struct
    {
        const char *name;
        const char *steps;
        bool list; // open before leaving
        QVariant key;
        const char *shown; // after leaving, blanks aside
    } cases[] = {
        {"nothing typed", "", false, QVariant(), ""},
        {"Backspace at the end", "<End><BS>", false, QVariant(), ""},
        {"Backspace at the start", "<Home><BS>", false, QVariant(), ""},
        {"Backspace twice in the middle", "<Home><Right><Right><BS><BS>", false, QVariant(), ""},
        {"Ctrl+Backspace at the end", "<End><C-BS>", false, QVariant(), ""},
        {"a blank typed", "<End> ", true, QVariant(), ""},
        {"letters typed at the end", "<End>al", true, 150, "ALFA"},
        {"letters typed in the middle", "<Home><Right>ab", true, 15, "ABACO"},
        {"the list's button, Backspace in the middle", "<Home><Right><Btn><BS>", true, QVariant(), ""},
        {"the list's button, letters typed in the middle", "<Home><Right><Btn>al", true, 150, "ALFA"},
        {"numeric: the list's button, digits typed in the middle", "<Home><Right><Btn>27", true, 27, "27"},
        // The clipboard holds "al".
        {"Ctrl+V in the middle", "<Home><Right><C-V>", true, 150, "ALFA"},
        {"Shift+Insert at the start", "<Home><S-Ins>", true, 150, "ALFA"},
        {"the menu's paste in the middle", "<Home><Right><Menu>", true, 150, "ALFA"},
        {"the list's button, Ctrl+V in the middle", "<Home><Right><Btn><C-V>", true, 150, "ALFA"},
        {"Ctrl+V over one blank selected", "<Home><Right><S-Right><C-V>", true, 150, "ALFA"},
        // Undone back to the blanks: the key the typing found goes with it.
        {"a letter typed, Ctrl+Z", "<End>a<C-Z>", true, QVariant(), ""},
        {"Ctrl+V, Ctrl+Z", "<Home><Right><C-V><C-Z>", true, QVariant(), ""},
        {"Ctrl+V, Ctrl+Z, a letter typed, Ctrl+Z", "<Home><Right><C-V><C-Z>a<C-Z>", true, QVariant(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name selects the list field, so a case for digits must have a name beginning
        // with "numeric".
        const bool numeric = QByteArray(c.name).startsWith("numeric");
        LookupRig rig(numeric ? QStringLiteral("COD_TRANSP") : QStringLiteral("NOMBRE"), false);
        // The key goes first and the blanks after it, because setting a key also changes the text
        // shown.
        rig.cbo->SetKeyValue(DbValue::null());
        rig.cbo->setText(QStringLiteral("   "));
        QGuiApplication::clipboard()->setText(QStringLiteral("al"));
        inputfixture::CaughtErrors errors;
        play(rig.cbo, QString::fromLatin1(c.steps));
        // Checked before Tab, which closes the list.
        EXPECT_EQ(rig.cbo->ListVisible(), c.list);
        QTest::keyClick(rig.cbo->ListVisible() ? static_cast<QWidget *>(rig.cbo->PopupList()) : rig.cbo, Qt::Key_Tab);
        EXPECT_EQ(errors.messages, QStringList());
        // The focus has moved on, so leaving was not refused.
        EXPECT_TRUE(rig.other->hasFocus());
        EXPECT_EQ(rig.key(), c.key);
        // Trimmed because the program's blanks may still be in the box when no key was taken.
        EXPECT_EQ(rig.cbo->text().trimmed(), QString::fromLatin1(c.shown));
    }
}

// Edits that are not a typed character: each searches the text it leaves, so the
// key taken on leaving is the one the box shows, never the one from before the edit.
TEST(LookupCombo, EditsThatAreNotTypedSearchTheTextTheyLeave)
{
    using Edit = std::function<void(TDBLookupComboBoxMv *)>;
    // Builds an edit from key presses sent straight to the combo, even while its list is open.
    // Only the presses are sent, with no releases.
    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
        // The keys are copied into a vector because the storage behind an initializer list ends
        // with the call, long before the edit is run.
        return Edit([ks = std::vector(list)](TDBLookupComboBoxMv *c) {
            for (const auto &[k, m] : ks) {
                // A plain letter carries its lower-case text, as a keyboard would send it. With
                // Ctrl the text stays empty, so the key is read as a command and not as a
                // character.
                const bool letter = k >= Qt::Key_A && k <= Qt::Key_Z && m == Qt::NoModifier;
                QKeyEvent press(QEvent::KeyPress, k, m, letter ? QString(QChar(k)).toLower() : QString());
                QCoreApplication::sendEvent(c, &press);
            }
        });
    };
    const auto ctrlV = keys({{Qt::Key_V, Qt::ControlModifier}});
    const Edit shiftIns = [](TDBLookupComboBoxMv *c) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
        QCoreApplication::sendEvent(c, &press);
    };
    // Run before a paste or a cut, so that it acts on the whole text shown and does not join its
    // own text to abeto.
    const auto selectAll = keys({{Qt::Key_A, Qt::ControlModifier}});
    const Edit menuPaste = [](TDBLookupComboBoxMv *c) { c->paste(); }; // what the context menu's paste runs
    // A drop of the clipboard's text near the left edge. Over abeto, "ABA" is expected to find
    // ABACO, so the dropped text is searched on its own: put into the old text, it would begin no
    // row.
    const Edit drop = [](TDBLookupComboBoxMv *c) {
        QMimeData data;
        data.setText(QGuiApplication::clipboard()->text());
        QDropEvent e(QPointF(1, c->height() / 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Called through QObject, where event() is public; the edit declares it protected. The
        // call is direct, so the data on the stack outlives it.
        static_cast<QObject *>(c)->event(&e);
    };
    // Runs two edits one after the other; calls can be nested, as in select all, paste, undo.
    const auto then = [](Edit a, Edit b) { return Edit([a, b](TDBLookupComboBoxMv *c) { a(c); b(c); }); };
    // The cut traced: from abeto, End and three times Shift+Left select "eto", Ctrl+X leaves "ab",
    // and that finds ABACO (15). Undo goes back to the text before the typing or paste, and the
    // key follows it, 27 with abeto or none with the empty box.
    const struct
    {
        const char *name;
        bool empty; // else the trip's carrier, 27 "abeto"
        const char *clip;
        Edit edit;
        QVariant key;
        const char *shown; // after leaving
    } cases[] = {
        {"Ctrl+V into the empty box", true, "al", ctrlV, 150, "ALFA"},
        {"Ctrl+V over the key's text", false, "al", then(selectAll, ctrlV), 150, "ALFA"},
        {"Shift+Insert into the empty box", true, "ABA", shiftIns, 15, "ABACO"},
        {"Shift+Insert over the key's text", false, "al", then(selectAll, shiftIns), 150, "ALFA"},
        {"the menu's paste into the empty box", true, "al", menuPaste, 150, "ALFA"},
        {"the menu's paste over the key's text", false, "ABA", then(selectAll, menuPaste), 15, "ABACO"},
        {"a drop on the empty box", true, "al", drop, 150, "ALFA"},
        {"a drop on the key's text", false, "ABA", drop, 15, "ABACO"},
        // Leaving refuses it: the text stays as pasted.
        {"a pasted text no row begins with: the key stays", false, "xyz", then(selectAll, ctrlV), 27, "xyz"},
        {"a pasted text no row begins with, empty box: none", true, "xyz", ctrlV, QVariant(), "xyz"},
        {"Ctrl+X of the whole text: no key", false, "", then(selectAll, keys({{Qt::Key_X, Qt::ControlModifier}})),
         QVariant(), ""},
        {"Ctrl+X of the end leaves ab", false, "",
         keys({{Qt::Key_End, {}}, {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier},
               {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_X, Qt::ControlModifier}}),
         15, "ABACO"},
        {"typed then Ctrl+Z: the key from before the typing", false, "",
         keys({{Qt::Key_A, {}}, {Qt::Key_L, {}}, {Qt::Key_Z, Qt::ControlModifier}}), 27, "abeto"},
        {"typed into the empty box then Ctrl+Z: none", true, "",
         keys({{Qt::Key_A, {}}, {Qt::Key_L, {}}, {Qt::Key_Z, Qt::ControlModifier}}), QVariant(), ""},
        {"pasted then Ctrl+Z: the key from before the paste", false, "al",
         then(then(selectAll, ctrlV), keys({{Qt::Key_Z, Qt::ControlModifier}})), 27, "abeto"},
    };
    // Each edit is judged twice: when Tab moves the focus away, and when the list alone is told to
    // accept, with the focus still in the combo.
    for (const bool byWindowKey : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byWindowKey ? ", left by a window's key" : ", left by Tab"));
            LookupRig rig(QStringLiteral("NOMBRE"), true);
            // Delete writes null to the trip's field and empties the box, so the edit starts from
            // no key.
            if (c.empty)
                QTest::keyClick(rig.cbo, Qt::Key_Delete);
            // Set before the edit runs, since the paste and the drop read the clipboard at that
            // moment.
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clip));
            c.edit(rig.cbo);
            if (byWindowKey) {
                // F10 and the window's other keys accept the open list first.
                platform::ui::AcceptListEvent accept;
                QCoreApplication::sendEvent(rig.cbo, &accept);
            } else {
                QTest::keyClick(rig.cbo, Qt::Key_Tab);
            }
            EXPECT_FALSE(rig.cbo->ListVisible());
            EXPECT_EQ(rig.key(), c.key);
            // The control's key and the record's field must agree; a key found but not written
            // would show here.
            EXPECT_EQ(toQVariant(rig.db.trips->FieldByName(u"COD_TRANSP")->Value()), c.key);
            EXPECT_EQ(rig.cbo->text(), QString::fromLatin1(c.shown));
        }
    }
}

// With the list closed, Down and Up move the key itself one row at a time in the list's order, 15
// then 27. Alt+Down opens the list, and pressed again closes it, without moving the key.
TEST(LookupCombo, ArrowsStepTheListAndAltDownDropsIt)
{
    LookupRig rig(QStringLiteral("NOMBRE"), false);
    QTest::keyClick(rig.cbo, Qt::Key_Down); // no key: the first row
    EXPECT_EQ(rig.key(), QVariant(15));
    QTest::keyClick(rig.cbo, Qt::Key_Down);
    EXPECT_EQ(rig.key(), QVariant(27));
    QTest::keyClick(rig.cbo, Qt::Key_Up);
    EXPECT_EQ(rig.key(), QVariant(15));
    EXPECT_EQ(rig.cbo->text(), QStringLiteral("ABACO"));
    QTest::keyClick(rig.cbo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(rig.cbo->ListVisible());
    // Sent to the combo although the list is open: the same key must close what it opened.
    QTest::keyClick(rig.cbo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(rig.cbo->ListVisible());
    EXPECT_EQ(rig.key(), QVariant(15));
}

TEST(LookupCombo, ClickOnAListRowChoosesIt)
{
    LookupRig rig(QStringLiteral("NOMBRE"), true);
    // Opened by the program and not by typing, so the key is still 27 and the click alone accounts
    // for the change.
    rig.cbo->DropDown();
    ASSERT_TRUE(rig.cbo->ListVisible());
    TPopupDataListMV *list = rig.cbo->PopupList();
    // Row 2 is the third carrier, ALFA. The header turns the first position on the screen into the
    // model's column, which may differ, and the rectangle is in the viewport's coordinates, so the
    // click goes to the viewport.
    const QRect row2 = list->visualRect(list->model()->index(2, list->horizontalHeader()->logicalIndex(0)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_FALSE(rig.cbo->ListVisible());
    EXPECT_EQ(rig.db.trips->FieldByName(u"COD_TRANSP")->AsInteger(), 150);
    EXPECT_EQ(rig.cbo->text(), QStringLiteral("ALFA"));
}

// Delete clears the field in both styles. F7 fires the button's event, while Enter and leaving the
// control both fire the lookup's, and read-only silences all three.
TEST(LookupCombo, DeleteWritesNullAndF7AndEnterFireTheEllipsisEvents)
{
    for (TLinkStyle style : {lsNormal, lsEllipsis}) {
        SCOPED_TRACE(style == lsNormal ? "normal" : "ellipsis");
        LookupRig rig(QStringLiteral("NOMBRE"), true);
        rig.cbo->SetLinkStyle(style);
        QTest::keyClick(rig.cbo, Qt::Key_Delete);
        EXPECT_TRUE(rig.db.trips->FieldByName(u"COD_TRANSP")->IsNull());
        // The dataset is in edit state: the null is in the record but has not been posted to the
        // file.
        EXPECT_EQ(rig.db.trips->State(), dsEdit);
        EXPECT_EQ(rig.cbo->text(), QString());
    }
    LookupRig rig(QStringLiteral("NOMBRE"), false);
    rig.cbo->SetLinkStyle(lsEllipsis);
    QStringList fired;
    rig.cbo->OnButtonClick = [&](TDBLookupComboBoxMv *) { fired << QStringLiteral("button"); };
    rig.cbo->OnKeyPressLookup = [&](TDBLookupComboBoxMv *) { fired << QStringLiteral("lookup"); };
    QTest::keyClick(rig.cbo, Qt::Key_F7);
    QTest::keyClick(rig.cbo, Qt::Key_Return);
    // Moving the focus away fires the lookup a second time, after the one from Enter.
    rig.other->setFocus();
    EXPECT_EQ(fired, (QStringList{QStringLiteral("button"), QStringLiteral("lookup"), QStringLiteral("lookup")}));
    fired.clear();
    // The focus has to come back first, or the later move to the other edit would not count as
    // leaving the combo.
    rig.cbo->setFocus();
    rig.cbo->SetReadOnly(true);
    QTest::keyClick(rig.cbo, Qt::Key_F7);
    QTest::keyClick(rig.cbo, Qt::Key_Return);
    rig.other->setFocus();
    EXPECT_EQ(fired, QStringList());
}

// Follows a chosen key both ways: from the combo through the field into the file, and from the
// record back to the combo as the dataset moves.
TEST(LookupCombo, ChosenKeyIsWrittenToTheFieldAndFollowsTheRecord)
{
    LookupRig rig(QStringLiteral("NOMBRE"), true);
    EXPECT_EQ(rig.cbo->text(), QStringLiteral("abeto"));
    QTest::keyClicks(rig.cbo, QStringLiteral("al"));
    QTest::keyClick(rig.cbo, Qt::Key_Return);
    // Enter changed just the record in memory; the file has the new carrier after the post.
    rig.db.trips->Post();
    // Read over a second connection opened on the file, so the dataset's own copy of the record
    // cannot hide a failed write.
    EXPECT_EQ(rig.db.stored(QStringLiteral("SELECT COD_TRANSP FROM VIAJE WHERE ID_VIAJE = 1")).toInt32(), 150);
    rig.db.trips->Next(); // a trip without carrier
    EXPECT_EQ(rig.cbo->text(), QString());
    EXPECT_TRUE(rig.cbo->KeyValue().isEmptyOrNull());
    // Back on trip 1 the combo must show the posted carrier, 150, and not the 27 it opened with.
    rig.db.trips->First();
    EXPECT_EQ(rig.cbo->text(), QStringLiteral("ALFA"));
    EXPECT_EQ(rig.key(), QVariant(150));
}

// Records the events in the order they fire. The order is part of what is tested: the event with
// the texts, or the offer of a typed text, comes before the plain acceptance.
TEST(LookupCombo, AcceptanceEventsOfferTheTypedTextWhenTheListIsEmpty)
{
    LookupRig rig(QStringLiteral("NOMBRE"), false);
    QStringList fired;
    rig.cbo->OnKeyValueAccepted = [&](TDBLookupControlMV *) { fired << QStringLiteral("accepted"); };
    rig.cbo->OnKeyValueAcceptedEx = [&](TDBLookupControlMV *, const QString &o, const QString &n) {
        fired << QStringLiteral("ex %1>%2").arg(o, n);
    };
    // The handler refers to this variable, so changing it later changes the answer without setting
    // the handler again.
    bool veto = false;
    rig.cbo->OnNewKeyValue = [&](TDBLookupControlMV *, const QString &t, bool &accept) {
        fired << QStringLiteral("new ") + t;
        accept = !veto;
    };
    rig.cbo->SetKeyValue(DbValue(27));
    // Nothing was typed, so no new text is offered. Both texts read abeto although the box had no
    // key before, so a handler cannot learn the earlier text from the first one.
    EXPECT_EQ(fired, (QStringList{QStringLiteral("ex abeto>abeto"), QStringLiteral("accepted")}));

    // A text typed over an empty list is offered when the key then changes.
    fired.clear();
    rig.cbo->SetLinkStyle(lsEllipsis);
    // No carrier has this code, so the filter empties the list while keeping it open.
    rig.db.carriers->SetFilter(QStringLiteral("COD_TRANSP = 999"));
    rig.db.carriers->SetFilteredValue(true);
    ASSERT_TRUE(rig.db.carriers->IsEmpty());
    QTest::keyClicks(rig.cbo, QStringLiteral("Nuevo"));
    // From here the handler turns the offered text down.
    veto = true;
    rig.cbo->SetKeyValue(DbValue(15));
    // With the text turned down, the event with the old and new texts does not fire, but the plain
    // acceptance still does.
    EXPECT_EQ(fired, (QStringList{QStringLiteral("new Nuevo"), QStringLiteral("accepted")}));
}

// The placement is worked out by a static function from numbers alone, so no window is needed. The
// control is 145 by 22: at y 100 the list starts at 122. At y 500 it would end at 500 + 22 + 120 =
// 642, past 600, so it goes above, at 500 - 120 = 380. At y 458 it ends at exactly 600 and still
// fits.
TEST(LookupCombo, ListPlacement)
{
    const QRect work(0, 0, 800, 600);
    const struct
    {
        const char *name;
        // The control's top left corner on the screen.
        QPoint p;
        QSize list;
        TDropdownPosition pos;
        // Right aligned, the right edges meet: 300 + 145 - 245 = 200. Centred, half the difference
        // in width is taken off: 300 - 101 / 2 = 250 in whole numbers.
        TDropDownAlign align;
        // The lower limit is given apart from the work area: with 570 the list that just fitted at
        // 600 goes above, to 458 - 120 = 338. A list asked to be above is not held back at the top
        // and may start at -20.
        int screenHeight;
        // Bounds the list sideways. QRect's right edge is one less than left plus width, so a list
        // of 145 ends at 799 when it starts at 654. One wider than the area starts at its left
        // edge.
        QRect work;
        QPoint expected;
    } cases[] = {
        {"below", {100, 100}, {145, 120}, dpDown, daLeft, 600, work, {100, 122}},
        {"above near the bottom", {100, 500}, {145, 120}, dpDown, daLeft, 600, work, {100, 380}},
        {"fits exactly at the bottom", {100, 458}, {145, 120}, dpDown, daLeft, 600, work, {100, 480}},
        {"task bar lowers the limit", {100, 458}, {145, 120}, dpDown, daLeft, 570, work, {100, 338}},
        {"always above", {100, 100}, {145, 120}, dpUp, daLeft, 600, work, {100, -20}},
        {"right aligned", {300, 100}, {245, 120}, dpDown, daRight, 600, work, {200, 122}},
        {"centred", {300, 100}, {246, 120}, dpDown, daCenter, 600, work, {250, 122}},
        {"past the right edge", {700, 100}, {145, 120}, dpDown, daLeft, 600, work, {654, 122}},
        {"wider than the work area", {10, 100}, {900, 120}, dpDown, daLeft, 600, work, {0, 122}},
        {"left of a work area not at 0", {90, 100}, {145, 120}, dpDown, daLeft, 600, QRect(100, 0, 800, 600),
         {101, 122}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TDBLookupComboBoxMv::DropDownPlace(c.p, QSize(145, 22), c.list, c.pos, c.align, c.screenHeight,
                                                     c.work),
                  c.expected);
    }
}

TEST(LookupCombo, ListOpensAboveNearTheScreensBottom)
{
    LookupRig rig(QStringLiteral("NOMBRE"), false);
    const QRect screen = rig.cbo->screen()->geometry();
    // The window's top is about 60 pixels from the bottom of the screen, too little room for the
    // list below the combo.
    rig.host.window->move(20, screen.bottom() - 60);
    // Lets the move take effect before the combo's place on the screen is read.
    QApplication::processEvents();
    rig.cbo->DropDown();
    const QPoint top = rig.cbo->mapToGlobal(QPoint(0, 0));
    // QRect's bottom is the last line inside it, so one more is the first line below the list, and
    // that must be the combo's top: no gap and no overlap.
    EXPECT_EQ(rig.cbo->PopupList()->geometry().bottom() + 1, top.y());
    rig.cbo->CloseUp(false, false);
    // Moved back up, the same combo must now open downwards, so the side is chosen at each opening
    // and not remembered.
    rig.host.window->move(20, 20);
    QApplication::processEvents();
    rig.cbo->DropDown();
    EXPECT_EQ(rig.cbo->PopupList()->geometry().top(), rig.cbo->mapToGlobal(QPoint(0, rig.cbo->height())).y());
}

// A narrow combo must not make its list narrow: each column has to hold its longest text, and the
// list has to hold its columns.
TEST(LookupCombo, TheListShowsItsTextsWholeWhateverTheControlsWidth)
{
    LookupRig rig(QStringLiteral("NOMBRE;COD_TRANSP"), false);
    // Much wider than the 70 pixels the combo gets, and longer than the other names, so it decides
    // the column's width.
    const QString longName = QStringLiteral("Transportes Rápidos del Sur S.R.L.");
    rig.db.carriers->Append();
    rig.db.carriers->FieldByName(u"ID_TRANSP")->SetAsInteger(4);
    rig.db.carriers->FieldByName(u"COD_TRANSP")->SetAsInteger(31);
    rig.db.carriers->FieldByName(u"NOMBRE")->SetAsString(longName);
    rig.db.carriers->Post();
    rig.cbo->setFixedWidth(70);
    rig.cbo->DropDown();
    TPopupDataListMV *list = rig.cbo->PopupList();
    ASSERT_TRUE(rig.cbo->ListVisible());
    // Measured in the list's own font, the one its cells are drawn with.
    const QFontMetrics fm(list->font());
    int shown = 0;
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        // The model may have columns that the list does not show; their width says nothing.
        if (list->isColumnHidden(c))
            continue;
        ++shown;
        int widest = 0;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            widest = qMax(widest, fm.horizontalAdvance(list->model()->index(r, c).data().toString()));
        // Strictly greater, because a cell needs some room around its text or the end would be
        // cut.
        EXPECT_GT(list->columnWidth(c), widest) << "column " << c;
    }
    // Both list fields are visible. Without this count the loop would also pass with every column
    // hidden.
    EXPECT_EQ(shown, 2);
    // The columns together fit the visible area, so nothing has to be scrolled sideways.
    EXPECT_GE(list->viewport()->width(), list->horizontalHeader()->length());
    EXPECT_GT(list->width(), fm.horizontalAdvance(longName));
}

TEST(LookupCombo, HeightFollowsTheFontWhateverIsAsked)
{
    LookupRig rig(QStringLiteral("NOMBRE"), false);
    const int h = rig.cbo->height();
    // Asks for another height on purpose: the width may change, the height may not.
    rig.cbo->resize(200, 80);
    EXPECT_EQ(rig.cbo->height(), h);
    // The font's line height plus 8 pixels.
    EXPECT_EQ(h, QFontMetrics(rig.cbo->font()).height() + 8);
}

// An unknown list field raises when it is set, and the list stays inactive. The message carries
// the control's object name and not the name of the missing field.
TEST(LookupCombo, MissingListFieldRaisesWithTheControlsName)
{
    TripDb db;
    // Declared after the database, so it is destroyed first, while its list source still exists.
    TDBLookupComboBoxMv cbo;
    cbo.setObjectName(QStringLiteral("DBLookupTransporte"));
    cbo.SetListSource(&db.carrierSource);
    cbo.SetKeyField(QStringLiteral("COD_TRANSP"));
    try {
        cbo.SetListField(QStringLiteral("NOEXISTE"));
        // Reached when the call does not raise; it fails the test instead of letting it end
        // quietly.
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Field 'DBLookupTransporte' not found"));
    }
    EXPECT_FALSE(cbo.ListActive());
}

TEST(LookupCombo, MisuseOfTheSourcesRaises)
{
    TripDb db;
    // Runs a call and returns the text of what it raised. A call that raises nothing gives a null
    // string, which differs from the expected message and so fails the check.
    auto message = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    TDBLookupComboBoxMv cbo;
    // The data side is complete before the list is set, so the control can already tell that both
    // lead to the same dataset.
    cbo.SetDataSource(&db.tripSource);
    cbo.SetDataField(QStringLiteral("COD_TRANSP"));
    cbo.SetKeyField(QStringLiteral("COD_TRANSP"));
    // The list over the very dataset that receives the key.
    EXPECT_EQ(message([&] { cbo.SetListSource(&db.tripSource); }), QStringLiteral("Circular datalinks are not allowed"));
}

// Bound to a lookup field, the combo takes its list, key and shown text from the field's
// definition and needs no list settings of its own.
TEST(LookupCombo, LookupFieldSuppliesTheList)
{
    TripDb db;
    // The fields are replaced while the dataset is closed and take effect when it is opened again.
    db.trips->Close();
    db.trips->ClearFields();
    for (const char *n : {"ID_VIAJE", "COD_TRANSP"})
        db.trips->AddField(QString::fromLatin1(n), ftInteger);
    // No column of the trip table has this name. Its value is found through the key: trip 1 holds
    // COD_TRANSP 27, the carrier with that code is abeto, and NOMBRE is the result.
    TField *name = db.trips->AddField(QStringLiteral("TRANSPORTE"), ftString, 30, fkLookup);
    name->LookupDataSet = db.carriers.get();
    name->KeyFields = QStringLiteral("COD_TRANSP");
    name->LookupKeyFields = QStringLiteral("COD_TRANSP");
    name->LookupResultField = QStringLiteral("NOMBRE");
    db.trips->Open();
    Host host;
    auto *cbo = host.add(new TDBLookupComboBoxMv);
    cbo->SetDataSource(&db.tripSource);
    cbo->SetDataField(QStringLiteral("TRANSPORTE"));
    host.show();
    // The combo's own list properties stay unset even though it has a list, so code that reads
    // them learns nothing about the field's list.
    EXPECT_EQ(cbo->ListSource(), nullptr);
    EXPECT_EQ(cbo->KeyField(), QString());
    try {
        // Refused, because a key field set here would compete with the one the lookup field names.
        cbo->SetKeyField(QStringLiteral("ID_TRANSP"));
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Property already defined by lookup field"));
    }
    EXPECT_EQ(cbo->text(), QStringLiteral("abeto"));
    cbo->setFocus();
    QTest::keyClicks(cbo, QStringLiteral("alf"));
    QTest::keyClick(cbo, Qt::Key_Return);
    // The choice goes into the trip's key field, 150 for ALFA, and the lookup field's text follows
    // from it.
    EXPECT_EQ(db.trips->FieldByName(u"COD_TRANSP")->AsInteger(), 150);
}

// Finding the row of a key must not depend on how the list is ordered or on its cursor. Each list
// goes through the same round: show, drop down, follow the record, meet an unknown key, and
// search.
TEST(LookupCombo, KeyIsShownWhateverTheListsIndexAndCursor)
{
    // The list as the main window has it (a query), and as a table in each
    // cursor kind, ordered by the key, by another field, or not at all.
    const struct
    {
        const char *name;
        bool table;
        TCursorType cursor;
        const char *index;
    } cases[] = {
        {"query", false, ctDynamic, ""},
        {"dynamic table by name", true, ctDynamic, "NOMBRE"},
        {"dynamic table by key", true, ctDynamic, "COD_TRANSP"},
        {"dynamic table by name and key", true, ctDynamic, "NOMBRE;COD_TRANSP"},
        {"dynamic table without index", true, ctDynamic, ""},
        {"static table by name", true, ctStatic, "NOMBRE"},
        {"keyset table by key", true, ctKeyset, "COD_TRANSP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TripDb db;
        // Declared before the window, so the combo goes before the table it lists, and after the
        // database, whose connection the table uses.
        TCB4TableMV table;
        TDataSource tableSource;
        TDataSet *list = db.carriers.get();
        if (c.table) {
            table.SetdatabaseName(db.conn.DatabaseName());
            table.SetTableName(QStringLiteral("TRANSP"));
            table.CursorType = c.cursor;
            // The order and the cursor kind are set before the table is opened.
            table.SetIndexName(QString::fromLatin1(c.index));
            table.Open();
            tableSource.SetDataSet(&table);
            list = &table;
        }
        Host host;
        auto *cbo = host.add(new TDBLookupComboBoxMv);
        cbo->SetDataSource(&db.tripSource); // the trip holds carrier 27
        cbo->SetDataField(QStringLiteral("COD_TRANSP"));
        cbo->SetListSource(c.table ? &tableSource : &db.carrierSource);
        cbo->SetKeyField(QStringLiteral("COD_TRANSP"));
        // Two fields for the list; the box shows the first one, the name.
        cbo->SetListField(QStringLiteral("NOMBRE;COD_TRANSP"));
        host.show();
        EXPECT_EQ(cbo->text(), QStringLiteral("abeto"));
        // The dropped list holds every carrier, the trip's highlighted.
        cbo->setFocus();
        QTest::keyClick(cbo, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(cbo->PopupList()->RowCount(), 3);
        // The open list has a key of its own, which must already stand on the trip's carrier.
        EXPECT_EQ(toQVariant(cbo->PopupList()->KeyValue()), QVariant(27));
        QTest::keyClick(cbo, Qt::Key_Escape);
        EXPECT_EQ(cbo->text(), QStringLiteral("abeto"));

        // Another record's carrier, then a key the list does not hold.
        db.trips->Next();
        // A field takes a new value once its record is in edit state. The change is made in the
        // dataset, not in the combo, which has to notice it.
        db.trips->Edit();
        db.trips->FieldByName(u"COD_TRANSP")->SetValue(DbValue(150));
        EXPECT_EQ(cbo->text(), QStringLiteral("ALFA"));
        cbo->SetKeyValue(DbValue(15));
        EXPECT_EQ(cbo->text(), QStringLiteral("ABACO"));
        // No carrier has 99: the box goes empty, yet the list must stay active for the next
        // search.
        cbo->SetKeyValue(DbValue(99));
        EXPECT_EQ(cbo->text(), QString());
        EXPECT_TRUE(cbo->ListActive());

        // Locating the key leaves the user's order alone, and the list usable.
        if (c.table && c.cursor != ctKeyset) {
            // A locate that switched the index to reach the key faster would leave the user's list
            // sorted another way.
            EXPECT_EQ(table.IndexName(), QString::fromLatin1(c.index));
        }
        // Typed straight after the unknown key, so the search must work from a list that had no
        // current match.
        QTest::keyClicks(cbo, QStringLiteral("AL"));
        QTest::keyClick(cbo, Qt::Key_Return);
        EXPECT_EQ(db.trips->FieldByName(u"COD_TRANSP")->AsInteger(), 150);
        EXPECT_EQ(cbo->text(), QStringLiteral("ALFA"));
        // None of the searches closed the list's dataset, which other controls may share.
        EXPECT_TRUE(list->Active());
    }
}

} // namespace

