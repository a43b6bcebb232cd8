// The grid's cell editor: the style it takes, its keys, the pick list with
// its type-ahead, the lookup list with several fields and its searches.
#include "GridFixture.h"

#include <QAbstractItemModel>

#include <gtest/gtest.h>

namespace {

using platform::db::DbValue;

class InplaceEditTest : public testsupport::GridFixture
{
protected:
    TColumn *column(const char *field) { return grid->ColumnByField(QString::fromLatin1(field)); }
};

TEST_F(InplaceEditTest, TheStyleFollowsTheColumnAndItsField)
{
    // Being read-only wins over a pick list, and cbsNone takes the list away from a lookup. A
    // lookup also depends on its key field: with ZONA read-only there is nothing a choice could
    // write to, so the style is plain.
    struct Case {
        const char *name;
        const char *field;
        std::function<void()> setUp;
        TEditStyle style;
    } cases[] = {
        {"plain text", "NOMBRE", [] {}, esSimple},
        {"a pick list", "NOMBRE", [&] { column("NOMBRE")->PickList = {QStringLiteral("A")}; }, esPickList},
        {"a read-only pick list column", "NOMBRE",
         [&] {
             column("NOMBRE")->PickList = {QStringLiteral("A")};
             column("NOMBRE")->ReadOnly = true;
         },
         esSimple},
        {"an ellipsis button", "NOMBRE", [&] { column("NOMBRE")->ButtonStyle = cbsEllipsis; }, esEllipsis},
        {"a lookup", "ZONA_DESC", [] {}, esDataList},
        {"a lookup without button", "ZONA_DESC", [&] { column("ZONA_DESC")->ButtonStyle = cbsNone; }, esSimple},
        {"a lookup of a read-only grid", "ZONA_DESC", [&] { grid->SetReadOnly(true); }, esSimple},
        {"a lookup whose key is read-only", "ZONA_DESC", [&] { ds->FieldByName(u"ZONA")->ReadOnly = true; },
         esSimple},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new TColumn that has only its field name clears the PickList, ButtonStyle
        // and ReadOnly set by the case before.
        for (const char *f : {"NOMBRE", "ZONA_DESC"}) {
            TColumn fresh;
            fresh.FieldName = QString::fromLatin1(f);
            *column(f) = fresh;
        }
        // These two flags belong to the grid and to the key field, not to a column, so the fresh
        // columns above do not reset them.
        grid->SetReadOnly(false);
        ds->FieldByName(u"ZONA")->ReadOnly = false;
        c.setUp();
        EXPECT_EQ(grid->EditStyleFor(col(c.field)), c.style);
    }
    // Besides the computed style, an editor really opened must take that style and show a button.
    grid->SetReadOnly(false);
    column("NOMBRE")->ReadOnly = false;
    column("NOMBRE")->PickList = {QStringLiteral("A")};
    goTo(0, col("NOMBRE"));
    ASSERT_TRUE(grid->ShowEditor());
    EXPECT_EQ(grid->InplaceEditor()->EditStyle(), esPickList);
    EXPECT_FALSE(grid->InplaceEditor()->ButtonRect().isEmpty());
}

TEST_F(InplaceEditTest, CtrlDelInAnOpenEditorDeletesTheRowNotAWord)
{
    goTo(1, col("NOMBRE"));
    TDBGridInplaceEditMV *e = editWith(QStringLiteral("Art 2"));
    ASSERT_NE(e, nullptr);
    // At the start of "Art 2" a plain line edit would answer Ctrl+Del by deleting the next word,
    // so a key not handled by the grid would show up as changed text and four rows.
    e->setCursorPosition(0);
    QTest::keyClick(e, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Confirmación | El registro será borrado, ¿confirma?")});
    // The fixture starts with four rows. Three are left, and the search that follows proves that
    // the current row was the one removed.
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_FALSE(ds->Locate(QStringLiteral("NOMBRE"), platform::db::DbValue(QStringLiteral("Art 2")), 0));
}

TEST_F(InplaceEditTest, TheEllipsisButtonAnswersCtrlEnterAndF7Only)
{
    int clicks = 0;
    grid->OnEditButtonClick = [&](TDBGridMv *) { ++clicks; };
    column("NOMBRE")->ButtonStyle = cbsEllipsis;
    goTo(0, col("NOMBRE"));
    // Sent to the grid with no editor open, F7 does two things: it opens the editor and counts as
    // a click on the button.
    key(Qt::Key_F7);
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(grid->EditorShown());
    TDBGridInplaceEditMV *e = grid->InplaceEditor();
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_F7);
    // Ctrl+Enter and F7 inside the editor add one click each to the first. Alt+Enter after them
    // must leave the count at 3.
    EXPECT_EQ(clicks, 3);
    QTest::keyClick(e, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(clicks, 3);
    // F7 on a column without the button shows nothing.
    grid->HideEditor();
    goTo(0, col("CODIGO"));
    key(Qt::Key_F7);
    EXPECT_EQ(clicks, 3);
    EXPECT_FALSE(grid->EditorShown());
}

TEST_F(InplaceEditTest, LeftAndRightLeaveTheEditorOnlyAtItsEnds)
{
    goTo(0, col("NOMBRE"));
    TDBGridInplaceEditMV *e = editWith(QStringLiteral("abc"));
    ASSERT_NE(e, nullptr);
    // From position 2 the Left key only moves the text cursor to 1. From position 0 there is
    // nothing further left in the text, so the grid moves to CODIGO and stores "abc" on the way.
    e->setCursorPosition(2);
    QTest::keyClick(e, Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex().column(), col("NOMBRE"));
    EXPECT_EQ(e->cursorPosition(), 1);
    e->setCursorPosition(0);
    QTest::keyClick(e, Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex().column(), col("CODIGO"));
    // The text went to the cell.
    EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("abc"));
}

TEST_F(InplaceEditTest, TypingALetterOpensThePickListAtTheFirstMatch)
{
    column("NOMBRE")->PickList = {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Bravo"),
                                  QStringLiteral("Charlie")};
    goTo(1, col("NOMBRE"));
    // The key goes to the grid while no editor is open, so this one letter has to open the editor,
    // drop the list and start the search.
    QTest::keyClick(grid, Qt::Key_B, Qt::ShiftModifier);
    TDBGridInplaceEditMV *e = grid->InplaceEditor();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->ListVisible());
    EXPECT_EQ(e->PickList()->currentItem()->text(), QStringLiteral("Beta"));
    // The second letter extends the search instead of starting another: "B" stops at Beta, the
    // first match, and "Br" moves on to Bravo.
    QTest::keyClicks(e, QStringLiteral("r"));
    EXPECT_EQ(e->PickList()->currentItem()->text(), QStringLiteral("Bravo"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Bravo"));
    EXPECT_EQ(e->text(), QStringLiteral("Bravo"));
}

TEST_F(InplaceEditTest, EnterOnAPickListWithoutSelectionLeavesTheField)
{
    column("NOMBRE")->PickList = {QStringLiteral("Alfa"), QStringLiteral("Beta")};
    goTo(2, col("NOMBRE"));
    ASSERT_TRUE(grid->ShowEditor());
    TDBGridInplaceEditMV *e = grid->InplaceEditor();
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(e->ListVisible());
    // "Art 3" is none of the items: nothing is selected.
    EXPECT_EQ(e->PickList()->currentItem(), nullptr);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Art 3"));
    // Esc closes without taking the item.
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    // Beta is selected before Esc, so the unchanged "Art 3" shows that closing the list discards a
    // selection and does not merely find none.
    e->PickList()->setCurrentRow(1);
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Art 3"));
}

TEST(PopupListbox, TypeAheadStartsAfreshAfterTwoSeconds)
{
    TPopupListbox list;
    list.addItems({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Bravo"),
                   QStringLiteral("Charlie")});
    qint64 now = 10000;
    // The list reads its time from this function, so the test sets the pauses exactly and never
    // has to wait.
    list.TickCount = [&] { return now; };
    struct Step {
        int afterMs;
        char key;
        const char *search;
        const char *selected;
    } steps[] = {
        {0, 'b', "b", "Beta"},    {1500, 'r', "br", "Bravo"}, {2000, 'a', "bra", "Bravo"},
        {2001, 'c', "c", "Charlie"}, {100, 'x', "cx", "Charlie"},
    };
    // The pauses add up on the clock: 10000, 11500, 13500, 15501, 15601. A pause of exactly 2000
    // still extends the search to "bra", while 2001 starts again with "c". "cx" matches nothing,
    // and the selection stays on Charlie.
    for (const Step &s : steps) {
        now += s.afterMs;
        list.KeyPress(QChar::fromLatin1(s.key));
        EXPECT_EQ(list.SearchText(), QString::fromLatin1(s.search)) << s.search;
        EXPECT_EQ(list.currentItem()->text(), QString::fromLatin1(s.selected)) << s.search;
    }
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    list.HandleKey(&back);
    // One Backspace empties the whole "cx" here, unlike TDBLookupListBoxMv, where it drops a
    // single character.
    EXPECT_TRUE(list.SearchText().isEmpty());
}

TEST_F(InplaceEditTest, ALookupListShowsThePickListFieldsAndSearchesTheResultField)
{
    // The name is in lower case while the field is DESCRIP, so finding the result field among the
    // list's fields must not depend on letter case.
    ds->FieldByName(u"ZONA_DESC")->LookupResultField = QStringLiteral("descrip");
    column("ZONA_DESC")->PickList = {QStringLiteral("CODIGO"), QStringLiteral("DESCRIP")};
    QStringList dropped;
    grid->OnBeforeLookupDropDown = [&](platform::db::TDataSet *d, const QString &f) {
        dropped.append(QStringLiteral("before %1 %2").arg(d == zonas.get()).arg(f));
    };
    grid->OnLookupDropDown = [&](platform::db::TDataSet *, const QString &f) { dropped.append(f); };
    goTo(0, col("ZONA_DESC"));
    ASSERT_TRUE(grid->ShowEditor());
    TDBGridInplaceEditMV *e = grid->InplaceEditor();
    EXPECT_EQ(e->text(), QStringLiteral("Norte"));
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(e->ListVisible());
    TPopupDataListMv *list = e->DataList();
    // Both handlers run once for each opening, the "before" one first. The 1 in its text is the
    // result of comparing the dataset received with zonas.
    EXPECT_EQ(dropped, (QStringList{QStringLiteral("before 1 descrip"), QStringLiteral("descrip")}));
    EXPECT_EQ(list->ListFields(), (QStringList{QStringLiteral("CODIGO"), QStringLiteral("DESCRIP")}));
    EXPECT_EQ(list->model()->columnCount(), 2);
    // The search field is DESCRIP, the second in the list, because it is the lookup's result
    // field; being listed first does not make CODIGO the one searched.
    EXPECT_EQ(list->ListFieldIndex, 1);
    EXPECT_EQ(list->KeyValue().toInt32(), 10);
    // Typed text searches the descriptions and shows in the cell.
    QTest::keyClicks(e, QStringLiteral("co"));
    EXPECT_EQ(e->text(), QStringLiteral("co"));
    // "co" passes over Centro and stops at Costa, whose code is 129.
    EXPECT_EQ(list->KeyValue().toInt32(), 129);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->ListVisible());
    // Choosing an item writes the code to the key field ZONA; the description in the cell follows
    // from it.
    EXPECT_EQ(ds->FieldByName(u"ZONA")->AsInteger(), 129);
    EXPECT_EQ(e->text(), QStringLiteral("Costa"));
}

TEST_F(InplaceEditTest, EachColumnOfALookupListShowsItsTextsWhole)
{
    column("ZONA_DESC")->PickList = {QStringLiteral("CODIGO"), QStringLiteral("DESCRIP")};
    // The code is an integer field: no size, no display width of its own.
    for (int displayWidth : {0, 3, 30}) {
        SCOPED_TRACE(displayWidth);
        zonas->FieldByName(u"DESCRIP")->DisplayWidth = displayWidth;
        goTo(0, col("ZONA_DESC"));
        ASSERT_TRUE(grid->ShowEditor());
        TDBGridInplaceEditMV *e = grid->InplaceEditor();
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(e->ListVisible());
        TPopupDataListMv *list = e->DataList();
        ASSERT_EQ(list->model()->columnCount(), 2);
        const QFontMetrics metrics(list->font());
        // Qt's item views leave the focus frame margin plus one pixel on each side of a text, so a
        // column exactly as wide as the text would still shorten it.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int c = 0; c < 2; ++c) {
            for (int r = 0; r < list->model()->rowCount(); ++r) {
                const QString text = list->model()->index(r, c).data().toString();
                EXPECT_GE(list->columnWidth(c), metrics.horizontalAdvance(text) + margins) << text.toStdString();
            }
        }
        EXPECT_GE(list->columnWidth(1), displayWidth * metrics.horizontalAdvance(u'a'));
        // Both columns must fit in the visible area together, so that no sideways scrolling is
        // needed to read the description.
        EXPECT_GE(list->viewport()->width(), list->columnWidth(0) + list->columnWidth(1));
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_FALSE(e->ListVisible());
        // The editor is closed so that the next round opens a new one and its list measures the
        // columns with the new display width.
        grid->HideEditor();
    }
}

TEST_F(InplaceEditTest, EscPutsBackTheTextAndDeleteEmptiesTheLookup)
{
    goTo(1, col("ZONA_DESC"));
    ASSERT_TRUE(grid->ShowEditor());
    TDBGridInplaceEditMV *e = grid->InplaceEditor();
    EXPECT_EQ(e->text(), QStringLiteral("Sur"));
    // The letter opens the list and replaces "Sur" in the cell, but ZONA is not written while the
    // list is open. That is why Esc can put the text back and the code is still 200.
    QTest::keyClicks(e, QStringLiteral("N"));
    ASSERT_TRUE(e->ListVisible());
    EXPECT_EQ(e->text(), QStringLiteral("N"));
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->text(), QStringLiteral("Sur"));
    EXPECT_EQ(ds->FieldByName(u"ZONA")->AsInteger(), 200);
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_TRUE(e->text().isEmpty());
    // Delete empties the key itself and not just the text shown, so the row is left without a
    // zone.
    EXPECT_TRUE(ds->FieldByName(u"ZONA")->IsNull());
}

TEST_F(InplaceEditTest, ANumericSearchDropsItsLastCharactersUntilSomethingMatches)
{
    struct Case {
        const char *typed;
        const char *search;
        // With "123", the 1 finds code 10 and 12 finds 125; no code begins with 123, so the 3 is
        // dropped and the key stays at 125. "205" falls back to "20" in the same way. A lone "9"
        // matches nothing, yet it stays as the search text.
        int key;
    } cases[] = {{"123", "12", 125}, {"129", "129", 129}, {"205", "20", 200}, {"9", "9", 200}, {"1", "1", 10}};
    for (const Case &c : cases) {
        // A new list for each case starts with an empty search, though all of them share the zonas
        // dataset.
        TDBLookupListBoxMv list;
        list.SetListSource(zonas.get(), QStringLiteral("CODIGO"), QStringLiteral("CODIGO"));
        for (const char *k = c.typed; *k; ++k)
            list.KeyPress(QChar::fromLatin1(*k));
        EXPECT_EQ(list.SearchText(), QString::fromLatin1(c.search)) << c.typed;
        EXPECT_EQ(list.KeyValue().toInt32(), c.key) << c.typed;
    }
    // Backspace drops a character, Esc empties, and no more than 32 are kept.
    TDBLookupListBoxMv list;
    list.SetListSource(zonas.get(), QStringLiteral("CODIGO"), QStringLiteral("DESCRIP"));
    // Over the text field DESCRIP the characters are kept even when nothing matches, so forty of
    // them reach the limit of 32.
    for (int i = 0; i < 40; ++i)
        list.KeyPress(u'z');
    EXPECT_EQ(list.SearchText().size(), 32);
    list.KeyPress(QChar(8));
    EXPECT_EQ(list.SearchText().size(), 31);
    list.KeyPress(QChar(27));
    EXPECT_TRUE(list.SearchText().isEmpty());
    EXPECT_EQ(TDBLookupListBoxMv::ScrollInterval(4), 140);
    EXPECT_EQ(TDBLookupListBoxMv::ScrollInterval(20), 0);
}

} // namespace

namespace {

TEST_F(InplaceEditTest, AReadOnlyPickListTakesValuesFromTheListOnly)
{
    grid->ReadOnlyPickList = true;
    column("NOMBRE")->PickList = {QStringLiteral("Alfa"), QStringLiteral("Beta")};
    goTo(0, col("NOMBRE"));
    ASSERT_TRUE(grid->ShowEditor());
    TDBGridInplaceEditMV *e = grid->InplaceEditor();
    // Placing the cursor also removes any selection. At position 0 Delete has the "A" of "Art 1"
    // to remove, while Backspace has nothing before it.
    e->setCursorPosition(0);
    QTest::keyClicks(e, QStringLiteral("zB."));
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("Art 1"));
    EXPECT_FALSE(e->ListVisible());
    // Five keys were sent but four beeps are expected, so the count is not simply one for each
    // key.
    EXPECT_EQ(beeps, 4);
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(e->ListVisible());
    // "Art 1" is not an item, so the list opens with nothing selected and the first Down goes to
    // Alfa, which Enter then stores.
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Alfa"));
}

} // namespace
