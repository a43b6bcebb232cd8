// The touch list views over a small memory dataset: taps, keys, the
// selection in both modes, the queries, the filter and the cards' sizes.
#include "app/uSelectableCardListView.h"

#include "data/uControlesMirva.h"
#include "platform/db/DataSet.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Drives a touch card list bound to a four-record memory table and checks what its ticks, key
// value, focus, events, sums, filter and sizes come to. The fixture builds table, data source,
// window and list anew for each test; a test acts through taps, key presses or the list's own
// methods and reads the outcome back from the list and from the recorded events. Steps within a
// test build on one another, so their order matters. The last test does without the fixture and
// binds a list to an empty table.
struct Row
{
    const char *id;
    const char *nombre;
    double importe;
};

// The ids follow the record order, so record index 2 has the key 003. Expectations below rest on
// these values: Beta and Bravo share the B, Beta and Delta share "ta", and the amounts add up to
// 36.75. Changing or moving a row changes those results.
const Row kRows[] = {{"001", "Alfa", 10.5}, {"002", "Beta", 20}, {"003", "Bravo", 5}, {"004", "Delta", 1.25}};

class ListFixture : public ::testing::Test
{
protected:
    // Order counts here: the fields exist before Open, the rows are in before the list is bound,
    // and the list knows its shown, key and search fields before SetDatabinding builds the cards.
    void SetUp() override
    {
        table.AddField(QStringLiteral("id"), ftString, 10);
        table.AddField(QStringLiteral("nombre"), ftString, 30);
        table.AddField(QStringLiteral("importe"), ftFloat);
        table.Open();
        for (const Row &r : kRows)
            append(r);
        // Appending leaves the table on the last row added, so it is taken back to the first
        // before the list sees it.
        table.First();
        source.SetDataSet(&table);
        window.resize(900, 700);
        list = TSelectableItemListView::Create<TSelectableCardListView>(&window);
        list->SetParent(&window);
        list->Fields({QStringLiteral("nombre")});
        list->SetkeyField(QStringLiteral("id"));
        list->SetSearchField(QStringLiteral("nombre"));
        list->SetDatabinding(&source);
        // Writes each report as the key plus a sign, so 001+ is a tick on 001 and 001- its
        // removal; the string list keeps them in the order they came.
        list->SetOnItemSelectedEx([this](const QString &key, bool selected) {
            events << QStringLiteral("%1%2").arg(key, selected ? QStringLiteral("+") : QStringLiteral("-"));
        });
        window.show();
        // A fatal failure here keeps the test body from running. The taps need the cards laid out
        // in a window that is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Adds one record and posts it. It also serves with the list already bound, where a test grows
    // the table to five records under it.
    void append(const Row &r)
    {
        table.Append();
        table.FieldByName(u"id")->SetAsString(QString::fromLatin1(r.id));
        table.FieldByName(u"nombre")->SetAsString(QString::fromLatin1(r.nombre));
        table.FieldByName(u"importe")->SetAsFloat(r.importe);
        table.Post();
    }

    // Clicks the middle of a record's card. visualRect answers in viewport coordinates, so the
    // click has to go to the viewport and not to the grid itself.
    void tap(int record)
    {
        QAbstractItemView *grid = list->InnerControl();
        const QRect r = grid->visualRect(grid->model()->index(record, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    // Sends the press straight to the inner grid, whichever widget has the focus, and returns once
    // it was handled. A hand-made event carries only the text it is given, so letters and digits
    // pass theirs besides the key code.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(list->InnerControl(), &press);
    }

    QStringList ticks() const { return list->GetCheckedItems(); }

    // Members are destroyed in reverse order, so the table and the source outlast the window and
    // the list bound to them.
    TCustomMemDataMv table;
    TDataSource source;
    QWidget window;
    std::shared_ptr<TSelectableCardListView> list;
    QStringList events;
};

// A tap on another card moves the tick and reports only the new one: A then B gives 001+ and 002+,
// with no 001-. A tap on the ticked card takes the tick off, reports the minus and leaves KeyValue
// empty, as "B twice" shows.
TEST_F(ListFixture, TapsInSingleSelection)
{
    const struct
    {
        const char *name;
        QList<int> taps;
        QStringList ticked;
        QString keyValue;
        QStringList events;
    } cases[] = {
        {"one tap", {0}, {QStringLiteral("001")}, QStringLiteral("001"), {QStringLiteral("001+")}},
        {"A then B", {0, 1}, {QStringLiteral("002")}, QStringLiteral("002"), {QStringLiteral("001+"), QStringLiteral("002+")}},
        {"B twice", {1, 1}, {}, QString(), {QStringLiteral("002+"), QStringLiteral("002-")}},
        {"A, B, A", {0, 1, 0}, {QStringLiteral("001")}, QStringLiteral("001"),
         {QStringLiteral("001+"), QStringLiteral("002+"), QStringLiteral("001+")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        list->SetDatabinding(&source);
        list->DeselectAll();
        // Cleared after the reset, so that anything the reset reports is not counted with the taps
        // of the case.
        events.clear();
        for (int t : c.taps)
            tap(t);
        EXPECT_EQ(ticks(), c.ticked);
        EXPECT_EQ(list->KeyValue(), c.keyValue);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(ListFixture, MultipleSelectionAndTheSelectingVeto)
{
    list->SetMultiSelect(true);
    EXPECT_TRUE(list->Items()[0].Visible) << "the check row shows at once";
    // Record 0 is ticked, record 1 is ticked, then record 0 is unticked, which leaves only 002.
    for (int t : {0, 1, 0})
        tap(t);
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("002")});
    EXPECT_EQ(list->SelectedKeyList(), QStringList{QStringLiteral("002")});
    // The last index and KeyValue follow the last card tapped even though that tap took its tick
    // off: the tick is on 002, yet these answer 0 and 001. In single selection the same untick
    // empties KeyValue.
    EXPECT_EQ(list->LastSelectedItemRecordIndex(), 0);
    EXPECT_EQ(list->KeyValue(), QStringLiteral("001"));
    EXPECT_TRUE(list->IsSelectedItem(QStringLiteral("002")));

    // A rebuild keeps the ticks through the keys.
    list->SetDatabinding(&source);
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("002")});

    events.clear();
    // The handler runs before the tick changes and can refuse it through accept; a refused tap
    // leaves the ticks as they were and raises no selected event.
    list->SetOnSelectingItem([](const QString &, bool, bool &accept) { accept = false; });
    tap(3);
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("002")});
    EXPECT_TRUE(events.isEmpty());

    // An empty handler lifts the veto, without which SelectAll could not be expected to tick all
    // four.
    list->SetOnSelectingItem({});
    list->SelectAll();
    EXPECT_EQ(ticks().size(), 4);
    list->DeselectAll();
    EXPECT_TRUE(ticks().isEmpty());
    EXPECT_TRUE(list->SelectedKeyList().isEmpty());
}

TEST_F(ListFixture, KeyboardSelectsTheFocusedRecordAndSearches)
{
    list->SetFocusedRecordIndex(0);
    key(Qt::Key_Down);
    EXPECT_TRUE(ticks().isEmpty()) << "Down alone only moves";
    // Read back instead of assumed, because where Down lands depends on how the cards are laid
    // out.
    const int before = list->FocusedRecordIndex();
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ticks(), QStringList{list->KeyText(before)}) << "Shift with an arrow selects the record it left";

    // After a keyboard selection a letter first goes back to the first record.
    list->SetFocusedRecordIndex(3);
    // Record 3 is the last one, so a search going forward from it could not meet Beta or Bravo.
    // Finding Beta at 1 shows that the B started again from the first record.
    key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("004")});
    key(Qt::Key_B, Qt::NoModifier, QStringLiteral("B"));
    EXPECT_EQ(list->FocusedRecordIndex(), 1);
    // The letters add up: the r extends the B to "Br", which passes over Beta and stops at Bravo,
    // although it was typed in lower case.
    key(Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
    EXPECT_EQ(list->FocusedRecordIndex(), 2) << "Br finds Bravo";

    // Keypad digits go back to the first record; the main row's digits do not.
    const struct
    {
        const char *name;
        Qt::KeyboardModifiers mods;
        int focused;
    } digits[] = {{"main row 5", Qt::NoModifier, 3}, {"keypad 5", Qt::KeypadModifier, 0}};
    // No name begins with 5, so the search itself has nothing to move to. Index 0 after the keypad
    // digit therefore comes from going back to the first record, and index 3 after the main row's
    // digit from staying put.
    for (const auto &d : digits) {
        SCOPED_TRACE(d.name);
        list->SetFocusedRecordIndex(3);
        key(Qt::Key_Return);
        key(Qt::Key_5, d.mods, QStringLiteral("5"));
        EXPECT_EQ(list->FocusedRecordIndex(), d.focused);
    }
}

TEST_F(ListFixture, CollectSumsAndFilters)
{
    // Ticks Beta and leaves the other three never touched, which the checked and unchecked cases
    // below depend on.
    tap(1);
    const struct
    {
        const char *name;
        QStringList fields;
        QVariantList values;
        TRecordType type;
        QStringList keys;
    } collect[] = {
        {"all of a name", {QStringLiteral("nombre")}, {QStringLiteral("Beta")}, rtAll, {QStringLiteral("002")}},
        {"checked only", {QStringLiteral("nombre")}, {QStringLiteral("Beta")}, rtChecked, {QStringLiteral("002")}},
        {"unchecked excludes it", {QStringLiteral("nombre")}, {QStringLiteral("Beta")}, rtUnChecked, {}},
        {"never ticked counts as unchecked", {QStringLiteral("importe")}, {5.0}, rtUnChecked, {QStringLiteral("003")}},
        {"every position compared", {QStringLiteral("nombre"), QStringLiteral("importe")},
         {QStringLiteral("Alfa"), 99.0}, rtAll, {}},
    };
    // A record is collected only when each field equals the value at the same position and its
    // tick suits the type. Alfa with 99.0 finds nothing, because the name matches but the amount
    // is 10.5.
    for (const auto &c : collect)
        EXPECT_EQ(list->Collect(c.fields, c.values, c.type), c.keys) << c.name;

    // 10.5 + 20 + 5 + 1.25 makes 36.75 over all records; with true only the ticked Beta counts,
    // hence 20.
    EXPECT_DOUBLE_EQ(list->GetFieldSum(QStringLiteral("importe"), false).toDouble(), 36.75);
    EXPECT_DOUBLE_EQ(list->GetFieldSum(QStringLiteral("importe"), true).toDouble(), 20.0);
    list->DeselectAll();
    // With nothing ticked the sum is a real 0.0, whereas a field value without a selection is an
    // invalid QVariant. Callers have to tell the two apart.
    EXPECT_EQ(list->GetFieldSum(QStringLiteral("importe"), true), QVariant(0.0));
    EXPECT_EQ(list->GetFieldValue(QStringLiteral("nombre"), false), QVariant()) << "no selection";

    // Lists the keys of the rows not hidden. The cast is needed because isRowHidden belongs to
    // QListView and not to the QAbstractItemView that InnerControl is used as elsewhere.
    auto visible = [&] {
        QStringList out;
        for (int r = 0; r < list->RecordCount(); ++r)
            if (!static_cast<QListView *>(list->InnerControl())->isRowHidden(r))
                out << list->KeyText(r);
        return out;
    };
    const QStringList all{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003"), QStringLiteral("004")};
    list->SetFilter(QStringLiteral("ta"));
    EXPECT_EQ(visible(), all) << "no filter fields hide nothing";
    list->SetFilterFields({QStringLiteral("nombre")});
    const struct
    {
        QString value;
        QStringList shown;
    } filters[] = {{QStringLiteral("ta"), {QStringLiteral("002"), QStringLiteral("004")}},
                   {QStringLiteral("BR"), {QStringLiteral("003")}},
                   {QString(), all}};
    // The text is looked for anywhere in the field and without regard to case: "ta" keeps Beta and
    // Delta, "BR" keeps Bravo. A null text brings all four back.
    for (const auto &f : filters) {
        list->SetFilter(f.value);
        EXPECT_EQ(visible(), f.shown) << f.value.toStdString();
    }
    EXPECT_EQ(list->RecordCount(), 4) << "filtered records still count";
}

TEST_F(ListFixture, KeysNavigationAndCheckStates)
{
    // True does not mean that the record has a tick: one never touched answers true, while one
    // ticked and then unticked answers false further down.
    EXPECT_TRUE(list->FocusedRecordIsChecked()) << "never ticked";
    list->GotoNext();
    list->GotoPrevious();
    EXPECT_TRUE(ticks().isEmpty()) << "no selection, nowhere to go";
    // GotoNext and GotoPrevious move on from the selected record, so one has to be selected first.
    // From record 0 the next step ticks 002 and takes the focus along to index 1.
    list->SelectFirstItem(false);
    list->GotoNext();
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("002")});
    EXPECT_EQ(list->FocusedRecordIndex(), 1);
    list->GotoPrevious();
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("001")});
    list->SelectLastItem();
    EXPECT_EQ(list->KeyValue(), QStringLiteral("004"));
    EXPECT_EQ(list->GetFieldValue(QStringLiteral("nombre"), false), QVariant(QStringLiteral("Delta")));
    // SelectLastItem had ticked record 3, so this tap takes the tick off again.
    tap(3);
    list->SetFocusedRecordIndex(3);
    EXPECT_FALSE(list->FocusedRecordIsChecked());
    EXPECT_TRUE(list->FocusRecord(QStringLiteral("002")));
    // An unknown key answers false and leaves the focus where the call before put it.
    EXPECT_FALSE(list->FocusRecord(QStringLiteral("999")));
    EXPECT_EQ(list->FocusedRecordIndex(), 1);

    // A key held by two records: the later one ends selected and focused.
    append({"002", "Beta bis", 0});
    // The appended record has index 4 and shares its key with record 1. Ticks are told by key, so
    // 002 is listed once, while the selected and focused index is 4.
    list->SetKeyValue(QStringLiteral("002"));
    EXPECT_EQ(ticks(), QStringList{QStringLiteral("002")});
    EXPECT_EQ(list->SelectedItemRecordIndex(), 4);
    EXPECT_EQ(list->FocusedRecordIndex(), 4);
    EXPECT_FALSE(list->CheckFirstItemIfUnique());
}

// DrawCell hands back the card's background and font colours. The font follows the background's
// brightness: black on the light orange of a tick, white on the dark grey of a plain card, and
// white again once an outside style makes the tick dark.
TEST_F(ListFixture, TickColoursAndTheirContrast)
{
    tap(0);
    QColor brush, font;
    list->DrawCell(0, brush, font);
    EXPECT_EQ(brush, QColor(254, 150, 82));
    EXPECT_EQ(font, QColor(Qt::black));
    list->DrawCell(1, brush, font);
    EXPECT_EQ(brush, QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(font, QColor(Qt::white));
    auto external = std::make_shared<TGridStyle>();
    external->Color = QColor(10, 20, 30);
    list->SetStyleSelection(external);
    list->DrawCell(0, brush, font);
    EXPECT_EQ(brush, QColor(10, 20, 30));
    EXPECT_EQ(font, QColor(Qt::white));
}

TEST_F(ListFixture, SettingsHeldPerViewAndAsSet)
{
    list->SetUseVisualIdSearch(false);
    list->SetDatabinding(&source);
    EXPECT_FALSE(list->UseVisualIdSearch());
    EXPECT_FALSE(list->Items()[1].Visible) << "a rebuild keeps row numbers hidden";
    list->SetUseVisualIdSearch(true);
    EXPECT_TRUE(list->Items()[1].Visible);
    // Record index 2 shows "3", as row numbers count from 1. Item 1 is the row number and item 0
    // the check row.
    EXPECT_EQ(list->ItemText(2, 1), QStringLiteral("3"));

    // Each view keeps its own letter-bar handler.
    auto other = TSelectableItemListView::Create<TSelectableCardListView>(&window);
    other->SetParent(&window);
    other->Fields({QStringLiteral("nombre")});
    other->SetkeyField(QStringLiteral("id"));
    other->SetDatabinding(&source);
    QStringList heard;
    list->SetAlphaNumericSearchField(QStringLiteral("nombre"));
    other->SetAlphaNumericSearchField(QStringLiteral("nombre"));
    // Setting done to true tells the view that the letter was dealt with; the other view's handler
    // leaves it alone, so that view goes on to search by itself.
    list->SetOnSelectAlphaNumericScrollbarItem([&](const QString &t, bool &done) { heard << QStringLiteral("list ") + t; done = true; });
    other->SetOnSelectAlphaNumericScrollbarItem([&](const QString &t, bool &) { heard << QStringLiteral("other ") + t; });
    list->AlphaNumericScrollbar()->SetOnItemClick([&](const QString &t) { list->IncrementalSearch(t, true); });
    // Three item separations down the bar is the fourth letter, D. Only the handler of the view
    // whose bar was touched may hear it.
    other->AlphaNumericScrollbar()->SelectAt(3 * other->AlphaNumericScrollbar()->ItemSeparation());
    EXPECT_EQ(heard, QStringList{QStringLiteral("other D")});
    EXPECT_EQ(other->FocusedRecordIndex(), 3) << "not handled: the first record beginning with D";

    list->SetItemCellHeight(QStringLiteral("nombre"), 44);
    list->SetItemCellHeight(QStringLiteral("nombre"), 80);
    EXPECT_EQ(list->GetItemCellHeight(list->GetItemIndex(QStringLiteral("nombre"))), 44) << "the first height holds";
}

TEST_F(ListFixture, CardHeightsAndBestFit)
{
    // 6 + 60 + 2 + 32 makes 100: a single row takes the height that two rows share when the row
    // number is shown, 30 each.
    EXPECT_EQ(list->CardHeight(), 2 * 3 + 60 + 2 * 1 + 32) << "one row shown";
    // A width of zero falls back to 200 instead of giving cards with no width.
    list->SetCardWidth(0);
    EXPECT_EQ(list->CardWidth(), 200);
    list->SetUseVisualIdSearch(true);
    EXPECT_EQ(list->CardHeight(), 2 * 3 + 2 * 30 + 2 + 32) << "two rows of the default height";
    list->SetUseVisualIdSearch(false);

    QWidget holder;
    const struct
    {
        const char *name;
        int records;
        int gridWidth;
        int maxRows;
        int height;
    } cases[] = {
        {"3 companies, 2 a line, 2 lines", 3, 500, 5, 2 * 100 + 7},
        {"at most one line", 3, 500, 1, 100 + 7},
        {"grid narrower than a card", 3, 150, 5, 7},
        {"no records: one card", 0, 500, 5, 100 + 7},
    };
    // Cards are 200 wide and 100 high. A grid of 500 fits 2 a line, so 3 records need 2 lines: 2 *
    // 100 plus the extra 7 is 207. A grid of 150 fits none, which leaves just the 7.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TCustomMemDataMv companies;
        companies.AddField(QStringLiteral("id"), ftString, 4);
        companies.AddField(QStringLiteral("desc"), ftString, 50);
        companies.Open();
        for (int i = 0; i < c.records; ++i) {
            companies.Append();
            companies.FieldByName(u"id")->SetAsString(QString::number(i));
            companies.FieldByName(u"desc")->SetAsString(QStringLiteral("Empresa %1").arg(i));
            companies.Post();
        }
        TDataSource ds;
        ds.SetDataSet(&companies);
        // Declared after the table and the source, so this pointer lets go of the view before they
        // are destroyed.
        auto cards = TSelectableItemListView::Create<TSelectableCardListView>(&holder);
        cards->Fields({QStringLiteral("desc")});
        cards->SetkeyField(QStringLiteral("id"));
        cards->SetDatabinding(&ds);
        cards->SetCardWidth(200);
        // The number of cards a line is worked out from the inner control's width, so it is set
        // before the fit is asked for.
        cards->InnerControl()->resize(c.gridWidth, 300);
        cards->ApplyHeightBestFit(&holder, c.maxRows, 7);
        EXPECT_EQ(holder.height(), c.height);
        EXPECT_EQ(cards->CheckFirstItemIfUnique(), c.records == 1);
    }
}

TEST_F(ListFixture, CardWidthFollowsTheLongestTextUpTo1000)
{
    // The width is measured while the cards are built, so a change of column, text or font shows
    // only after the next SetDatabinding.
    list->SetTextWidthColumn(QStringLiteral("nombre"));
    list->SetDatabinding(&source);
    const int measured = list->CardWidth();
    EXPECT_GT(measured, 70);
    EXPECT_LT(measured, 1000);
    table.Last();
    table.Edit();
    // Thirty letters fill the field's full size. At 80 pixels a W is far wider than the 34 that
    // would already take the text past 1000, so the limit decides the width.
    table.FieldByName(u"nombre")->SetAsString(QString(30, QLatin1Char('W')));
    table.Post();
    QFont big(QStringLiteral("Segoe UI"));
    big.setPixelSize(80);
    list->SetContentFont(big);
    list->SetDatabinding(&source);
    EXPECT_EQ(list->CardWidth(), 1000);
    // RecNo counts from 1. The edit left the table on its last record, and the rebuild brought it
    // back to the first.
    EXPECT_EQ(table.RecNo(), 1) << "back on the first record";
}

// With no records, selecting by index, selecting the first, moving on and clearing must all do
// nothing: the counter stays at 0 and the key value empty.
TEST(EmptyListView, TapsKeysAndSelectionsChangeNothing)
{
    TCustomMemDataMv table;
    table.AddField(QStringLiteral("id"), ftString, 4);
    table.Open();
    TDataSource source;
    source.SetDataSet(&table);
    QWidget window;
    auto list = TSelectableItemListView::Create<TSelectableCardListView>(&window);
    list->SetParent(&window);
    list->Fields({QStringLiteral("id")});
    list->SetkeyField(QStringLiteral("id"));
    list->SetDatabinding(&source);
    int selected = 0;
    list->SetOnItemSelected([&](IItemGrid *) { ++selected; });
    list->SelectRecord(0);
    list->SelectFirstItem(true);
    list->DeselectAll();
    list->GotoNext();
    EXPECT_FALSE(list->CheckFirstItemIfUnique());
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(list->KeyValue(), QString());
    EXPECT_TRUE(list->IsFocused() == false);
}

} // namespace
