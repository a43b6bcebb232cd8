// The quick finder: the typing delay, Enter, the forced choice of a single
// result, the highlight with accents and Ñ, the columns' order and captions,
// the keys of the edit and the grid, the focus given back, and two finders
// on one window.
#include "ControlPromptsFixture.h"

#include "controls/uQuickFinder.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace platform::db;

// Fills in the name and type alone; the other members of ColumnDef keep their defaults.
ColumnDef col(const char *name, DbType type)
{
    ColumnDef c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    return c;
}

// Customers; finds the rows whose name or CUIT holds the text.
class FakeProvider : public IQuickFinder
{
public:
    // Builds a new store on each call, so one result never shares rows with an earlier one. Names
    // match without regard to case or accents, CUIT numbers by plain substring: "jose" finds rows
    // 1 to 3, "josef" row 2 alone and "30-4444" row 4 alone.
    RecordsetPtr Find(const QString &Text) override
    {
        // Counted before the early return, so a search that yields no recordset is recorded too.
        ++finds;
        texts << Text;
        if (noRecordset)
            return nullptr;
        auto store = std::make_shared<RowStore>(QList<ColumnDef>{
            col("A", DbType::Int32), col("B", DbType::String), col("C", DbType::String), col("D", DbType::String)});
        for (const auto &[id, name, cuit] : rows)
            if (TQuickFinder::AccentInsensitivePos(Text, name) > 0 || cuit.contains(Text))
                store->appendFetched({DbValue(id), DbValue(name), DbValue(cuit), DbValue(QStringLiteral("x"))});
        return Recordset::over(store);
    }
    // Returns the current value of the member, so a test can change fields between two searches.
    TQuickFinderFields GetFields() override { return fields; }

    // The three names beginning with Jose differ in accent and case, and their order matters: the
    // second record of a search for "jose" has key 2.
    QList<std::tuple<int, QString, QString>> rows = {
        {1, QStringLiteral("José Pérez"), QStringLiteral("20-11111111-1")},
        {2, QStringLiteral("JOSEFINA SA"), QStringLiteral("30-22222222-2")},
        {3, QStringLiteral("Josema SRL"), QStringLiteral("30-33333333-3")},
        {4, QStringLiteral("Ñandú SA"), QStringLiteral("30-44444444-4")},
    };
    // A is the key column that AfterFind reports. In the display list "B=Razon_social" gives a
    // column a caption; D is not listed, which makes it the column that stays hidden.
    TQuickFinderFields fields{QStringLiteral("A"), {QStringLiteral("B")},
                              {QStringLiteral("B=Razon_social"), QStringLiteral("A"), QStringLiteral("C=CUIT")}};
    int finds = 0;
    QStringList texts;
    bool noRecordset = false;
};

// Each test gets a new window with three stops for the focus: a field before the finder, the
// finder, and a field after it. The window is 640 by 400 and the finder stands at 200, 10; the
// expected positions of the result panel are derived from these numbers.
class QuickFinderTest : public testsupport::ControlPromptsFixture
{
protected:
    QuickFinderTest()
    {
        window.resize(640, 400);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("txtOtro"));
        other->setGeometry(10, 10, 120, 22);
        finder = new TQuickFinder(&window);
        finder->setObjectName(QStringLiteral("qfClientes"));
        finder->move(200, 10);
        finder->SetFinder(&provider);
        // Records the key and, at the same moment, whether the queued event of the test has run
        // already. The two lists grow together.
        finder->AfterFind = [this](const DbValue &key) {
            keys << key.toInt32();
            pendingSeen << pendingRan;
        };
        after = new QLineEdit(&window);
        after->setGeometry(400, 10, 120, 22);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus needs an active window, so the tests depend on this wait. It is an EXPECT
        // because ASSERT cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Makes this field the last control used outside the finder, the one that Esc or a choice
        // returns to.
        other->setFocus();
        QApplication::processEvents();
    }
    QLineEdit *edit() const { return finder->Editor(); }
    // Types into the finder's edit and runs the search at once with Enter.
    void search(const QString &text)
    {
        // The focus comes first because entering the edit takes the prompt away; clear() then
        // removes the text of an earlier search.
        finder->Editor()->SetFocus();
        edit()->clear();
        // The characters travel as event text without a key code, so Ñ and accented letters arrive
        // unchanged.
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Typing has started the delay timer. Stopping it leaves Enter as the one cause of a
        // search, which the counts of calls rely on.
        finder->Timer()->stop();
        QTest::keyClick(edit(), Qt::Key_Return);
        QApplication::processEvents();
    }
    // Walks the header by visual position and translates to the model's column, so the result
    // lists the captions from left to right as a user sees them, not in the order of the
    // recordset.
    QString visibleColumns() const
    {
        QStringList out;
        QHeaderView *h = finder->Grid()->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!h->isSectionHidden(c))
                out << finder->Grid()->model()->headerData(c, Qt::Horizontal).toString();
        }
        return out.join(u',');
    }

    QWidget window;
    QLineEdit *other = nullptr;
    QLineEdit *after = nullptr;
    FakeProvider provider;
    TQuickFinder *finder = nullptr;
    QList<int> keys;
    QList<bool> pendingSeen;
    // Set by a zero timer in the test of the grid's Enter key, to show whether events were
    // processed before AfterFind was called.
    bool pendingRan = false;
};

TEST_F(QuickFinderTest, TheEditStretchesAndTheIconStaysAtTheRightEdgeAtAnyWidth)
{
    // The widths go up and then down, so both growing and shrinking are tried. At 160 the edit
    // covers 2 to 131 (130 wide) and the icon 137 to 155; QRect::right() is the last pixel inside,
    // hence the odd-looking offsets.
    for (int w : {160, 320, 200}) {
        SCOPED_TRACE(w);
        finder->resize(w, finder->height());
        EXPECT_EQ(finder->Editor()->geometry().left(), 2);
        EXPECT_EQ(finder->Editor()->width(), w - 30);
        EXPECT_EQ(finder->Image()->geometry().left(), finder->Editor()->geometry().right() + 6);
        EXPECT_EQ(finder->Image()->geometry().right(), w - 5);
    }
}

TEST_F(QuickFinderTest, TheHighlightIgnoresCaseAndAccentsOfEveryLetter)
{
    // Accents are ignored on vowels, but Ñ is a letter of its own: "ñ" finds Ñ, and "n" does not
    // find ñ. All occurrences are marked, as in "C[a]s[a]", and the marked parts keep the spelling
    // of the text, not that of the search.
    struct Case {
        const char *search;
        const char *text;
        const char *parts; // highlighted parts in brackets
    } cases[] = {
        {"jose", "José Pérez", "[José] Pérez"},
        {"jose", "JOSE", "[JOSE]"},
        {"JOSÉ", "jose luis", "[jose] luis"},
        {"a", "Casa", "C[a]s[a]"},
        {"ñ", "Ñandú", "[Ñ]andú"},
        {"Ñ", "caña", "ca[ñ]a"},
        {"á", "ÁRBOL", "[Á]RBOL"},
        {"n", "ñu", "ñu"},
        {"xyz", "José", "José"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search + std::string(" in ") + c.text);
        QString shown;
        // The parts come back in order and cover the whole text, so joining them must rebuild it,
        // with brackets around the highlighted ones.
        for (const auto &[part, lit] : TQuickFinderGrid::HighlightParts(QString::fromUtf8(c.search),
                                                                        QString::fromUtf8(c.text)))
            shown += lit ? u'[' + part + u']' : part;
        EXPECT_EQ(shown, QString::fromUtf8(c.parts));
    }
    // Positions count from 1 and 0 means not found: the P of "José Perez" is the sixth character.
    // The accent may be on either side.
    EXPECT_EQ(TQuickFinder::AccentInsensitivePos(QStringLiteral("pérez"), QStringLiteral("José Perez")), 6);
    EXPECT_EQ(TQuickFinder::AccentInsensitivePos(QStringLiteral("q"), QStringLiteral("José")), 0);
}

TEST_F(QuickFinderTest, CaptionsAreCapitalizedOnEveryLetter)
{
    // Underscores become blanks, the first letter is a capital and the rest small. "NÚMERO" shows
    // that lowering must reach accented letters too, and an empty name must pass through without a
    // first letter being read.
    struct Case {
        const char *name, *caption;
    } cases[] = {{"RAZON_SOCIAL", "Razon social"}, {"NÚMERO", "Número"}, {"cuit", "Cuit"}, {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(TQuickFinder::CapitalizeLabel(QString::fromUtf8(c.name)), QString::fromUtf8(c.caption)) << c.name;
}

TEST_F(QuickFinderTest, LabelledColumnsComeFirstAndOthersAreHidden)
{
    // A stands between the two labelled fields on purpose: it has no caption of its own and so
    // moves behind Gamma. D is in the recordset but not in this list, and does not appear.
    provider.fields.DisplayFields = {QStringLiteral("B=Beta"), QStringLiteral("A"), QStringLiteral("C=Gamma")};
    search(QStringLiteral("jose"));
    EXPECT_EQ(visibleColumns(), QStringLiteral("Beta,Gamma,A"));
    EXPECT_TRUE(finder->Grid()->showGrid());
    EXPECT_TRUE(finder->Grid()->horizontalHeader()->isVisible());
    // One column: no column lines.
    provider.fields.DisplayFields = {QStringLiteral("b=RAZON_SOCIAL")};
    // The lower-case "b" still finds column B, and the caption is tidied in the same way as by
    // CapitalizeLabel().
    search(QStringLiteral("jose"));
    EXPECT_EQ(visibleColumns(), QStringLiteral("Razon social"));
    EXPECT_FALSE(finder->Grid()->showGrid());
    // Fields that cannot be used find nothing.
    provider.fields.KeyField.clear();
    const int before = provider.finds;
    // With no key field there would be nothing to report for a chosen row, so the provider must
    // not even be asked.
    search(QStringLiteral("jose"));
    EXPECT_EQ(provider.finds, before);
}

TEST_F(QuickFinderTest, OneSearchAfterTheKeysRest)
{
    EXPECT_EQ(finder->Delay(), 250);
    finder->Editor()->SetFocus();
    EXPECT_EQ(edit()->text(), QString());
    QTest::keyClicks(edit(), QStringLiteral("jo"));
    EXPECT_TRUE(finder->Timer()->isActive());
    EXPECT_EQ(provider.finds, 0);
    // The limit is far above the 250 ms delay to leave room for a slow machine; the wait ends as
    // soon as the search has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return provider.finds > 0; }, 3000));
    // One entry, with both letters: the second key restarted the wait, and "j" was never searched
    // by itself.
    EXPECT_EQ(provider.texts, QStringList{QStringLiteral("jo")});
    EXPECT_TRUE(finder->ShowingResults());
    EXPECT_EQ(finder->State(), qfsShowingGrid);
    // Esc's release never starts the timer.
    finder->Editor()->SetFocus();
    // keyClick() sends a press and a release, so the release reaches the finder as well.
    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_FALSE(finder->Timer()->isActive());
    // Blanks only: no search.
    finder->Editor()->SetFocus();
    edit()->clear();
    QTest::keyClicks(edit(), QStringLiteral("   "));
    // Called directly, without waiting for the timer, so it is the search itself that must turn
    // down a text of blanks.
    finder->Search();
    EXPECT_EQ(provider.finds, 1);
    // A delay set on the window is kept.
    finder->SetDelay(500);
    EXPECT_EQ(finder->Delay(), 500);
    EXPECT_THROW(finder->SetDelay(-1), std::out_of_range);
}

// Esc in the edit goes back to the control the clerk came from, which shows
// the prompt again; with no such control the edit keeps the focus, empty,
// and what is typed next is searched.
TEST_F(QuickFinderTest, EscGoesBackOrLeavesTheEditReadyForTyping)
{
    // The order of the rows matters: the second one hides both fields, and the loop shows just the
    // first of them again.
    const struct
    {
        const char *name;
        bool recorded;
    } cases[] = {
        {"Esc back to the recorded control", true},
        {"Esc with no recorded control, then type", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        other->show();
        other->setFocus();
        QApplication::processEvents();
        if (!c.recorded) {
            // No control to go back to.
            after->hide();
            other->hide();
        }
        // The counters are cleared so that the last check sees the searches of this row alone.
        provider.finds = 0;
        provider.texts.clear();
        QTest::mouseClick(edit(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), edit());
        QTest::keyClicks(edit(), QStringLiteral("jo"));
        QTest::keyClick(edit(), Qt::Key_Escape);
        // The second Esc goes to whichever widget has the focus by then, as a clerk's second press
        // would. In the first row that may already be the other field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (c.recorded) {
            EXPECT_EQ(QApplication::focusWidget(), other);
            EXPECT_EQ(edit()->text(), QStringLiteral("Buscar..."));
            continue;
        }
        ASSERT_EQ(QApplication::focusWidget(), edit());
        EXPECT_EQ(edit()->text(), QString());
        QTest::keyClicks(edit(), QStringLiteral("jos"));
        EXPECT_EQ(edit()->text(), QStringLiteral("jos"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return provider.finds > 0; }, 3000));
        // The "jo" typed before Esc must be missing here: Esc has to drop the pending search along
        // with the text.
        EXPECT_EQ(provider.texts, QStringList{QStringLiteral("jos")});
    }
}

// Keys, then a click on another field before they rest: the prompt comes
// back and nothing is searched (the prompt least of all); the field clicked
// keeps the focus and the keys typed next.
TEST_F(QuickFinderTest, LeavingBeforeTheKeysRestSearchesNothing)
{
    // A real click is used rather than SetFocus(), so the finder sees the same mouse and focus
    // events as in use.
    QTest::mouseClick(edit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), edit());
    QTest::keyClicks(edit(), QStringLiteral("jo"));
    ASSERT_TRUE(finder->Timer()->isActive());
    QTest::mouseClick(after, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(edit()->text(), QStringLiteral("Buscar..."));
    // Waits 150 ms beyond the delay; a timer left running when the edit lost the focus would have
    // searched by then.
    QTest::qWait(finder->Delay() + 150);
    EXPECT_EQ(provider.finds, 0) << provider.texts.join(u'|').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_EQ(after->text(), QStringLiteral("abc"));
    EXPECT_EQ(edit()->text(), QStringLiteral("Buscar..."));
    // A click on the icon over the prompt searches nothing either.
    finder->IconClick();
    EXPECT_EQ(provider.finds, 0);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

TEST_F(QuickFinderTest, EnterSearchesAtOnceAndWithoutRecordsetMovesOn)
{
    // One row matches, and it is still listed and not chosen, because this test sets no
    // ForceSelectFieldName.
    search(QStringLiteral("Ñandú"));
    EXPECT_EQ(provider.finds, 1);
    EXPECT_TRUE(finder->ShowingResults());
    EXPECT_EQ(QApplication::focusWidget(), finder->Grid());
    // Nothing found: the not-found style and the focus in the edit.
    search(QStringLiteral("zzz"));
    EXPECT_FALSE(finder->ShowingResults());
    EXPECT_EQ(finder->State(), qfsNotFound);
    EXPECT_EQ(QApplication::focusWidget(), edit());
    // No recordset at all: the focus moves on as with Tab.
    FakeProvider none;
    none.noRecordset = true;
    TQuickFinder second(&window);
    second.move(200, 60);
    second.show();
    second.SetFinder(&none);
    // Fixes the next stop after the second finder's edit, so the test knows where the focus has to
    // land.
    QWidget::setTabOrder(second.Editor(), after);
    second.Editor()->SetFocus();
    QTest::keyClicks(second.Editor(), QStringLiteral("abc"));
    QTest::keyClick(second.Editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), after);
}

TEST_F(QuickFinderTest, ASingleExactResultIsTakenAtOnce)
{
    finder->ForceSelectFieldName = QStringLiteral("C");
    // Both texts find row 4 alone. The first equals its whole CUIT and is taken; the second is
    // just a part of it, so the list is shown and the choice is left to the user.
    struct Case {
        const char *typed;
        bool taken;
    } cases[] = {{"30-44444444-4", true}, {"30-4444", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        keys.clear();
        search(QString::fromLatin1(c.typed));
        EXPECT_EQ(keys, c.taken ? QList<int>{4} : QList<int>{});
        EXPECT_EQ(finder->ShowingResults(), !c.taken);
        if (c.taken) {
            // Taking a result automatically keeps the focus in the edit, unlike a choice made in
            // the grid, which sends it back to the earlier control.
            EXPECT_EQ(QApplication::focusWidget(), edit());
        }
    }
    // Only an exact match is taken: letter case counts.
    finder->ForceSelectFieldName = QStringLiteral("B");
    keys.clear();
    // The search ignores case and finds "Ñandú SA", but the comparison that forces the choice does
    // not, so the row is listed.
    search(QStringLiteral("ñandú sa"));
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_TRUE(finder->ShowingResults());
}

TEST_F(QuickFinderTest, KeysMoveBetweenTheEditAndTheGridAndTheChoiceReturnsTheFocus)
{
    finder->Editor()->SetFocus();
    QTest::keyClicks(edit(), QStringLiteral("jose"));
    // Stopped before the direct call to Search(), so the timer cannot run the same search again in
    // the middle of the test.
    finder->Timer()->stop();
    finder->Search();
    ASSERT_TRUE(finder->ShowingResults());
    // Down from the edit: the grid, on the second record.
    finder->Editor()->SetFocus();
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), finder->Grid());
    // The results open on the first record, so the one press of Down both moves the focus and
    // steps to the second.
    EXPECT_EQ(finder->MainDataSet()->RecNo(), 2);
    // A letter typed in the grid goes on in the edit.
    QTest::keyClick(finder->Grid(), Qt::Key_F);
    EXPECT_EQ(QApplication::focusWidget(), edit());
    // The key that moved the focus must not be lost: its "f" is added to "jose" rather than
    // replacing it.
    EXPECT_EQ(edit()->text(), QStringLiteral("josef"));
    finder->Timer()->stop();
    // "josef" leaves JOSEFINA SA as the one result, the row that the Enter below will choose.
    finder->Search();
    // Tab and Shift+Tab lead out of the grid, to the edit, typing nothing.
    for (const auto &[key, mods] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::NoModifier)},
                                    std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        QTest::keyClick(edit(), Qt::Key_Down);
        ASSERT_EQ(QApplication::focusWidget(), finder->Grid());
        // The grid must take these keys itself: as plain focus keys they could go to another
        // control, and passed on like a letter they would put a character in the edit.
        QTest::keyClick(finder->Grid(), key, mods);
        EXPECT_EQ(QApplication::focusWidget(), edit());
        EXPECT_EQ(edit()->text(), QStringLiteral("josef"));
    }
    // Esc in the grid: back to the edit, results hidden.
    QTest::keyClick(finder->Grid(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), edit());
    EXPECT_FALSE(finder->ShowingResults());
    // Enter in the grid: the key is reported, with no pending event run inside, and the
    // focus goes back to the control that had it.
    finder->Search();
    ASSERT_TRUE(finder->ShowingResults());
    pendingRan = false;
    // This event is ready to run as soon as events are processed. If the choice did that before
    // calling AfterFind, pendingSeen would hold true.
    QTimer::singleShot(0, [this] { pendingRan = true; });
    QTest::keyClick(finder->Grid(), Qt::Key_Return);
    EXPECT_EQ(keys, QList<int>{2});
    EXPECT_EQ(pendingSeen, QList<bool>{false});
    // The focus has been in the edit and the grid many times since, yet it returns to the field
    // used before the finder: the finder's own parts are not remembered as the last control.
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(finder->LastActiveControl(), other);
    EXPECT_EQ(edit()->text(), QStringLiteral("Buscar..."));
    EXPECT_EQ(finder->SelectedKey().toInt32(), 2);
}

TEST_F(QuickFinderTest, TheDetailedChoiceIsAOneRecordCopy)
{
    // The recordset is examined after the choice has closed the results, so it has to stand by
    // itself.
    RecordsetPtr chosen;
    finder->AfterFindEx = [&](const RecordsetPtr &rs) { chosen = rs; };
    search(QStringLiteral("jose"));
    QTest::keyClick(finder->Grid(), Qt::Key_Down);
    EXPECT_EQ(finder->MainDataSet()->RecNo(), 2);
    QTest::keyClick(finder->Grid(), Qt::Key_Return);
    ASSERT_TRUE(chosen);
    // The search found three rows, but the recordset handed over holds the chosen one alone.
    EXPECT_EQ(chosen->recordCount(), 1);
    chosen->moveFirst();
    EXPECT_EQ(chosen->value(u"A").toInt32(), 2);
    EXPECT_EQ(chosen->value(u"B").toString(), QStringLiteral("JOSEFINA SA"));
    // AfterFind is called as well; setting AfterFindEx does not replace it.
    EXPECT_EQ(keys, QList<int>{2});
}

TEST_F(QuickFinderTest, TwoFindersOnOneWindowBothFollowTheFocus)
{
    TQuickFinder second(&window);
    second.move(200, 60);
    second.show();
    // Counted separately, as one finder taking the window's focus changes for itself would leave
    // the other at 0.
    int exits = 0, secondExits = 0;
    finder->OnExit = [&](QObject *) { ++exits; };
    second.OnExit = [&](QObject *) { ++secondExits; };
    // One move of the focus, from one outside field to another, must reach both finders exactly
    // once.
    after->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(finder->LastActiveControl(), after);
    EXPECT_EQ(second.LastActiveControl(), after);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(secondExits, 1);
    // The parts of a finder count as inside for both.
    second.Editor()->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(finder->LastActiveControl(), after);
    EXPECT_EQ(second.LastActiveControl(), after);
}

} // namespace

namespace {

TEST_F(QuickFinderTest, TheResultPanelIsPlacedByTheLayout)
{
    // The panel starts under the finder and its height follows from the window: 32 + 367 = 399,
    // one pixel above the bottom edge, and 36 + 343 = 48 + 331 = 379 for the main and menu types.
    // The left edge 198 is the finder's 200 less 2. A width of -2 marks the right-aligned panels,
    // which are checked against limits instead of one number.
    struct Case {
        const char *name;
        TQuickFinderType type;
        TQuickFinderPosition position;
        int left, top, width, height; // width -1: as wide as the columns want; left -1: from the right
    } cases[] = {
        {"secondary, default", qftSecondaryFinder, qfpDefault, 0, 32, 360, 367},
        {"secondary, left", qftSecondaryFinder, qfpLeft, 0, 32, 357, 367},
        {"secondary, centre left", qftSecondaryFinder, qfpCenterLeft, 0, 32, 520, 367},
        {"secondary, centre right", qftSecondaryFinder, qfpCenterRight, 40, 32, 600, 367},
        {"secondary, right", qftSecondaryFinder, qfpRight, 198, 32, -1, 367},
        {"main", qftMainFinder, qfpDefault, -1, 36, -2, 343},
        {"menu", qftMenuFinder, qfpDefault, -1, 48, -2, 331},
        {"menu vexa", qftMenuVexaFinder, qfpDefault, 198, 32, -1, 367},
    };
    // The numbers in the table hold for this size, so a window forced to another one stops the
    // test here.
    ASSERT_EQ(window.size(), QSize(640, 400));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        finder->SetQuickFinderType(c.type);
        finder->QuickFinderPosition = c.position;
        // The type and the position are set first, because the panel is placed when the results
        // are shown.
        search(QStringLiteral("jose"));
        ASSERT_TRUE(finder->Panel()->isVisible());
        const QRect r = finder->Panel()->geometry();
        EXPECT_EQ(r.top(), c.top);
        EXPECT_EQ(r.height(), c.height);
        if (c.width >= 0) {
            EXPECT_EQ(r.width(), c.width);
        } else if (c.width == -1) {
            EXPECT_LE(r.width(), 640 - c.left);
        } else {
            // Right-aligned: at least from the box to the right edge, at most three quarters of the window.
            EXPECT_GE(r.width(), 640 - 200 + 2);
            EXPECT_LE(r.width(), 480);
        }
        // A right-aligned panel has its left edge worked out from its own width, since that
        // depends on the columns; the menu type stops one pixel short of the window's edge.
        if (c.left >= 0)
            EXPECT_EQ(r.left(), c.left);
        else
            EXPECT_EQ(r.left(), 640 - r.width() - (c.type == qftMenuFinder ? 1 : 0));
    }
}

TEST_F(QuickFinderTest, TheResultPanelFollowsItsAnchorsWhenTheOwnerIsResized)
{
    struct Case {
        const char *name;
        TQuickFinderType type;
        bool movesRight, growsDown; // anchored right (not left); anchored top and bottom
    } cases[] = {
        // First, while the panel has the anchors it was created with: the secondary layout keeps them.
        {"secondary: left, top", qftSecondaryFinder, false, false},
        {"main: top, right, bottom", qftMainFinder, true, true},
        {"menu: top, right, bottom", qftMenuFinder, true, true},
        {"menu vexa: left, top, bottom", qftMenuVexaFinder, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Goes back to the starting size before the search, so that the panel is placed for 640 by
        // 400 and not for the size the previous row ended with.
        window.resize(640, 400);
        finder->SetQuickFinderType(c.type);
        search(QStringLiteral("jose"));
        ASSERT_TRUE(finder->Panel()->isVisible());
        const QRect before = finder->Panel()->geometry();
        // The window grows by 120 and 80, the amounts looked for below: an edge anchored right
        // moves by 120, and one anchored top and bottom makes the panel 80 higher.
        window.resize(760, 480);
        QApplication::processEvents();
        // A local rectangle that hides the fixture's field of the same name.
        const QRect after = finder->Panel()->geometry();
        EXPECT_EQ(after.left(), before.left() + (c.movesRight ? 120 : 0));
        EXPECT_EQ(after.top(), before.top());
        EXPECT_EQ(after.width(), before.width());
        EXPECT_EQ(after.height(), before.height() + (c.growsDown ? 80 : 0));
        EXPECT_EQ(finder->Grid()->geometry(), finder->Panel()->contentsRect()) << "the grid fills the panel";
        // Shrunk below the panel and grown back: the panel comes back as it was.
        window.resize(200, 60);
        QApplication::processEvents();
        window.resize(760, 480);
        QApplication::processEvents();
        EXPECT_EQ(finder->Panel()->geometry(), after);
    }
    window.resize(640, 400);
}

TEST_F(QuickFinderTest, TheColumnsOfARightAlignedPanelFillItsWidth)
{
    struct Case {
        const char *name;
        TQuickFinderType type;
        QStringList display;
    } cases[] = {
        {"main, a hidden field last", qftMainFinder,
         {QStringLiteral("B=Razon_social"), QStringLiteral("A"), QStringLiteral("C=CUIT")}},
        {"main, every field shown, a number last", qftMainFinder,
         {QStringLiteral("B=Razon_social"), QStringLiteral("C=CUIT"), QStringLiteral("D=Nota"),
          QStringLiteral("A=Codigo")}},
        {"menu, every field shown, a number last", qftMenuFinder,
         {QStringLiteral("B=Razon_social"), QStringLiteral("C=CUIT"), QStringLiteral("D=Nota"),
          QStringLiteral("A=Codigo")}},
    };
    // The width of a scroll bar depends on the platform's style, so it is asked for and not
    // written as a number.
    const int arrow = finder->Grid()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        provider.fields.DisplayFields = c.display;
        finder->SetQuickFinderType(c.type);
        search(QStringLiteral("jose"));
        ASSERT_TRUE(finder->Panel()->isVisible());
        QHeaderView *h = finder->Grid()->horizontalHeader();
        // The viewport and not the grid is measured, as it leaves out the frame and a vertical
        // scroll bar.
        const int viewport = finder->Grid()->viewport()->width();
        // From the first column's left edge to the last shown one's right edge.
        EXPECT_LE(h->length(), viewport) << "the last column stays in view";
        // The columns may fall short by the width of a scroll bar and 6 pixels, but no more.
        EXPECT_GE(h->length(), viewport - arrow - 6) << "the columns fill the panel";
        EXPECT_EQ(finder->Grid()->horizontalScrollBar()->maximum(), 0);

        // The same search again places the panel and its columns the same way.
        const QRect panel = finder->Panel()->geometry();
        const int length = h->length();
        // Widths stretched to fill the panel must not become the starting point of the next
        // layout, or the panel would change with each search.
        search(QStringLiteral("jose"));
        EXPECT_EQ(finder->Panel()->geometry(), panel);
        EXPECT_EQ(h->length(), length);
    }
}

TEST_F(QuickFinderTest, TheIconSearchesOrClearsByTheState)
{
    finder->Editor()->SetFocus();
    QTest::keyClicks(finder->Editor(), QStringLiteral("jose"));
    // Leaves the icon as the one cause of the search, so the count of 1 belongs to the click.
    finder->Timer()->stop();
    QTest::mouseClick(finder->Image(), Qt::LeftButton);
    EXPECT_EQ(provider.finds, 1);
    EXPECT_EQ(finder->State(), qfsShowingGrid);
    // The same icon now clears, because the grid is showing: the text is emptied, the results are
    // hidden, and the count of searches stays at 1.
    QTest::mouseClick(finder->Image(), Qt::LeftButton);
    EXPECT_EQ(finder->Editor()->text(), QString());
    EXPECT_FALSE(finder->ShowingResults());
    EXPECT_EQ(finder->State(), qfsNormal);
    EXPECT_EQ(provider.finds, 1);
}

} // namespace
