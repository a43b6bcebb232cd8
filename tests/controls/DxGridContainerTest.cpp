// The grouping grid's container: the summary menu's states, the summaries it
// puts into group rows, group footers and the grid footer (values and format
// texts), grouping, and the tool bar's deletion.
#include "ControlPromptsFixture.h"

#include "controls/UDxDbGridContainerToolbarQv.h"
#include "controls/UdxDBGRidMV.h"
#include "controls/URadPureThemeStyler.h"
#include "data/uControlesMirva.h"
#include "foundation/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace platform::db;
using C = TDxDbGridContainerQv;

// Sales by zone: ZONA (text), IMPORTE (float "#,##0.00"), CANT (integer),
// FECHA (date), NOTA (text).
class DxGridContainerTest : public testsupport::ControlPromptsFixture
{
protected:
    // Fills the dataset first, then builds the grid over it inside the container. The four records
    // are the basis of the expected numbers below: IMPORTE adds up to 1,750.00 and CANT to 10,
    // with two records in each zone.
    DxGridContainerTest()
    {
        ds->AddField(QStringLiteral("ZONA"), ftString, 20);
        // This format reappears in the summary formats, as in "Sum #,##0.00". CANT has none, so
        // its sums show the container's default format.
        ds->AddField(QStringLiteral("IMPORTE"), ftFloat)->DisplayFormat = QStringLiteral("#,##0.00");
        ds->AddField(QStringLiteral("CANT"), ftInteger);
        ds->AddField(QStringLiteral("FECHA"), ftDate);
        ds->AddField(QStringLiteral("NOTA"), ftString, 20);
        ds->Open();
        add(u"Norte", 1500.5, 3, QDate(2024, 3, 1));
        add(u"Sur", 200, 1, QDate(2024, 2, 10));
        add(u"Norte", 99.5, 2, QDate(2024, 1, 5));
        add(u"Sur", -50, 4, QDate(2024, 4, 20));
        ds->First();

        container = new TDxDbGridContainerToolbarQv;
        container->setObjectName(QStringLiteral("gcVentas"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(container);
        grid = new TdxDBGrid;
        grid->setObjectName(QStringLiteral("grdVentas"));
        grid->SetDataSet(ds.get());
        for (const char *f : {"ZONA", "IMPORTE", "CANT", "FECHA", "NOTA"})
            grid->AddColumn(QString::fromLatin1(f), QString::fromLatin1(f).toLower());
        // The dot in the caption is deliberate test data: in a number format a dot is the decimal
        // separator, so the group-row summaries have to quote it as Imp'.' total.
        grid->ColumnByFieldName(QStringLiteral("IMPORTE"))->Caption = QStringLiteral("Imp. total");
        container->InsertControl(grid);
        window.resize(700, 360);
        window.show();
        // Later tests click at pixel positions, which need a window that is laid out and on
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Appends and posts one record. NOTA is left null, which is why its count in the grid footer
    // is 0 while the count of IMPORTE is 4.
    void add(const char16_t *zona, double importe, int cant, const QDate &fecha)
    {
        ds->Append();
        ds->FieldByName(u"ZONA")->SetAsString(QString::fromUtf16(zona));
        ds->FieldByName(u"IMPORTE")->SetAsFloat(importe);
        ds->FieldByName(u"CANT")->SetAsInteger(cant);
        ds->FieldByName(u"FECHA")->SetValue(DbValue::fromDate(fecha));
        ds->Post();
    }
    TdxDBGridColumn *col(const char *field) const { return grid->ColumnByFieldName(QString::fromLatin1(field)); }
    // Types into the focused cell: the first key opens its editor, the others go to it.
    void typeInCell(const QString &text)
    {
        // The first character goes to the view because no editor exists until a key opens one. The
        // assertion stops this helper alone, not the test that called it.
        QTest::keyClicks(grid->View(), text.left(1));
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        QTest::keyClicks(grid->InplaceEditor(), text.mid(1));
    }
    // Right-clicks a column's header and picks a sub-item (position 0 to 6).
    void choose(const char *field, C::TSummaryPlace place, int position)
    {
        // The right click must come first, since it ties the menu items to the clicked column. The
        // item is then triggered directly. Positions 0 to 4 are sum, minimum, maximum, average and
        // count, 5 is the separator and 6 is "Ninguno". Choosing a ticked kind again switches it
        // off.
        rightClickHeader(field);
        container->SubItem(place, position)->trigger();
    }
    void rightClickHeader(const char *field)
    {
        QHeaderView *h = grid->View()->header();
        // Header sections run one ahead of the column indexes, hence c + 1 below. In the group
        // panel each box starts 116 pixels after the previous one, from 8, and the click falls 10
        // pixels inside it: x is 18 for the first group and 134 for the second.
        const int c = col(field)->Index();
        // A grouped column's header stands in the group panel.
        if (const int g = col(field)->GroupIndex(); g >= 0)
            QTest::mouseClick(grid->GroupPanel(), Qt::RightButton, {}, QPoint(8 + g * 116 + 10, 16));
        else
            QTest::mouseClick(h->viewport(), Qt::RightButton, {}, QPoint(h->sectionViewportPosition(c + 1) + 5, 5));
        // Closes the popup that the click opened, so that it does not take the mouse and key
        // events that follow.
        if (QMenu *m = grid->PopupMenu)
            m->hide();
    }
    // Ticks of a sub-menu: five kinds then "Ninguno", plus the top item's tick and enabled state.
    QString menuState(C::TSummaryPlace place) const
    {
        // Builds a text such as ".....x 111111 - on": only "Ninguno" ticked, six items enabled,
        // the top item unticked but enabled.
        QString out;
        // Position 5 is left out because it is the separator, so the sixth character stands for
        // position 6.
        for (int p : {0, 1, 2, 3, 4, 6})
            out += container->SubItem(place, p)->isChecked() ? u'x' : u'.';
        out += u' ';
        for (int p : {0, 1, 2, 3, 4, 6})
            out += container->SubItem(place, p)->isEnabled() ? u'1' : u'0';
        out += container->TopItem(place)->isChecked() ? QStringLiteral(" ticked") : QStringLiteral(" -");
        out += container->TopItem(place)->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off");
        return out;
    }

    QWidget window;
    std::unique_ptr<TCustomMemDataMv> ds = std::make_unique<TCustomMemDataMv>();
    TDxDbGridContainerToolbarQv *container = nullptr;
    TdxDBGrid *grid = nullptr;
};

// Inserting the grid is what gives it the separator, the group panel and the hourglass option; the
// fixture sets none of them. A container takes one grid of the right class, and each refusal has
// its own message.
TEST_F(DxGridContainerTest, TheGridGetsTheSummaryLookAndASecondGridIsRefused)
{
    EXPECT_EQ(container->Grid(), grid);
    EXPECT_EQ(grid->SummarySeparator, QStringLiteral(" "));
    EXPECT_TRUE(grid->ShowGroupPanel);
    EXPECT_TRUE(grid->Options & egoShowHourGlass);
    EXPECT_EQ(TdxDBGrid::GroupPanelPrompt(),
              QStringLiteral(" Arrastre hasta aquí un título de columna para agrupar los elementos por ese criterio."));
    // This grid and the foreign tree below live on the stack, which works because a refused
    // control is not taken over by the container.
    TdxDBGrid second;
    try {
        container->InsertControl(&second);
        FAIL() << "accepted a second grid";
    } catch (const Exception &e) {
        // The text names the toolbar class, while the refusal of a foreign control below names the
        // base container class.
        EXPECT_EQ(e.message(), QStringLiteral("No puede haber más de una grilla en un TDxDbGridContainerToolbarQv"));
    }
    QTreeWidget foreign;
    try {
        container->InsertControl(&foreign);
        FAIL() << "accepted a foreign grid";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Lo siento, el componente TDxDbGridContainerQv sólo funciona con grillas TDxDBGrid"));
    }
    // The menu's items by name, captions in order.
    QStringList captions;
    for (QAction *a : container->PMnuSummary()->actions())
        captions << a->objectName() + u'=' + a->text();
    EXPECT_EQ(captions.join(u','), QStringLiteral("bnnana1=Cabecera Grupo,PRO=Pie Grupo,PieReporte1=Pie Grilla"));
    // One sub-menu checked item by item. The separator has a name but no caption, and its place
    // between count and "Ninguno" is what makes the latter position 6.
    QStringList sub;
    for (QAction *a : container->TopItem(C::spGroupFooter)->menu()->actions())
        sub << a->objectName() + (a->isSeparator() ? QString() : u'=' + a->text());
    EXPECT_EQ(sub.join(u','),
              QStringLiteral("Suma2=Suma,Minimo2=Mínimo,Maximo2=Máximo,Promedio2=Promedio,Conteo2=Conteo,MenuItem11,"
                             "Ninguno2=Ninguno"));
}

// The styler goes through the whole form, yet the grid inside the container must end up without a
// frame, while a grid placed directly on the window gets a box.
TEST_F(DxGridContainerTest, TheThemeLeavesTheGridFrameToItsContainer)
{
    TRadPureThemeStyler theme;
    theme.SetStyleToForm(&window);
    EXPECT_EQ(grid->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(grid->GroupPanel()->palette().color(QPalette::Window), QColor(0xF7, 0xF7, 0xF7));
    EXPECT_EQ(grid->GroupPanel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Outside a container the grid keeps a frame.
    TdxDBGrid loose(&window);
    // Applied a second time because the loose grid joined the window after the first pass.
    theme.SetStyleToForm(&window);
    EXPECT_EQ(loose.frameShape(), QFrame::Box);
}

// The cases share one fixture and build on each other: the grouping and the required date set up
// by the fourth stay in force for those after it, and the last one empties the dataset. They
// cannot be reordered or run alone.
TEST_F(DxGridContainerTest, TheMenuStatesFollowTheColumnTheRowsAndTheGrouping)
{
    // Minimum and maximum of a date are offered in group rows and group footers only when the
    // field is required; the grid footer offers them either way. The fourth case sets the flag
    // back to true.
    ds->FieldByName(u"FECHA")->Required = false;
    struct Case {
        const char *name;
        std::function<void()> setUp;
        const char *field;
        // Expected states in the form menuState returns. A number offers each kind, a text just
        // the count. The two group menus are off until something is grouped, and a column that is
        // itself grouped keeps only its group-row menu.
        const char *groupRow, *groupFooter, *gridFooter;
    } cases[] = {
        {"numeric, ungrouped", [] {}, "IMPORTE", ".....x 111111 - off", ".....x 111111 - off", ".....x 111111 - on"},
        {"text column", [] {}, "NOTA", ".....x 000011 - off", ".....x 000011 - off", ".....x 000011 - on"},
        {"date, not required", [] {}, "FECHA", ".....x 000011 - off", ".....x 000011 - off", ".....x 011011 - on"},
        {"date, required, grouped by zone",
         [&] {
             ds->FieldByName(u"FECHA")->Required = true;
             grid->AddGroupColumn(col("ZONA"));
         },
         "FECHA", ".....x 011011 - on", ".....x 011011 - on", ".....x 011011 - on"},
        {"the grouped column itself", [] {}, "ZONA", ".....x 000011 - on", ".....x 000011 - off",
         ".....x 000011 - off"},
        {"an empty dataset",
         [&] {
             // With no records left just "Ninguno" stays enabled, even for a numeric column.
             while (!ds->IsEmpty())
                 ds->Delete();
         },
         "IMPORTE", ".....x 000001 - on", ".....x 000001 - on", ".....x 000001 - on"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        rightClickHeader(c.field);
        EXPECT_EQ(grid->PopupMenu, container->PMnuSummary());
        EXPECT_EQ(menuState(C::spGroupRow), QString::fromUtf8(c.groupRow));
        EXPECT_EQ(menuState(C::spGroupFooter), QString::fromUtf8(c.groupFooter));
        EXPECT_EQ(menuState(C::spGridFooter), QString::fromUtf8(c.gridFooter));
        // The sub-item carries the index of the clicked column in its data, so a stale value here
        // would send a chosen summary to another column.
        EXPECT_EQ(container->SubItem(C::spGridFooter, 0)->data().toInt(), col(c.field)->Index());
    }
    // A right click on the rows gives the grid's other menu.
    QMenu other;
    container->PMnuGrilla = &other;
    QTest::mouseClick(grid->View()->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    other.hide();
    EXPECT_EQ(grid->PopupMenu, &other);
}

// A footer format is a short label followed by the column's display format. The count has an
// integer format of its own, so IMPORTE shows 4 and not 4.00.
TEST_F(DxGridContainerTest, TheGridFooterSummariesAndTheirFormats)
{
    struct Case {
        const char *field;
        int position;
        // CANT has no display format and gets a default with separate parts for positive and
        // negative sums; 3 + 1 + 2 + 4 shows as "Sum 10". The average of IMPORTE is 1,750 / 4 =
        // 437.50.
        const char *format;
        const char *text;
    } cases[] = {
        {"IMPORTE", 0, "Sum #,##0.00", "Sum 1,750.00"},
        {"IMPORTE", 1, "Mín #,##0.00", "Mín -50.00"},
        {"IMPORTE", 2, "Máx #,##0.00", "Máx 1,500.50"},
        {"IMPORTE", 3, "Prom #,##0.00", "Prom 437.50"},
        {"IMPORTE", 4, "Cant  ########0", "Cant  4"},
        {"CANT", 0, "Sum #########.##;Sum  -#########.##", "Sum 10"},
        {"NOTA", 4, "Cant  ########0", "Cant  0"},
    };
    // The footer holds one summary per column, so each IMPORTE case replaces the one before. After
    // the loop IMPORTE has a count, CANT a sum and NOTA a count, which the steps below take away.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.position));
        choose(c.field, C::spGridFooter, c.position);
        TdxDBGridColumn *column = col(c.field);
        EXPECT_EQ(column->SummaryFooterField, QString::fromLatin1(c.field));
        EXPECT_EQ(column->SummaryFooterType, C::KindAt(c.position));
        EXPECT_EQ(column->SummaryFooterFormat, QString::fromUtf8(c.format));
        EXPECT_EQ(grid->FooterText(column), QString::fromUtf8(c.text));
        EXPECT_TRUE(grid->ShowFooter);
        // A total needs the records that are not yet on screen too, so choosing a summary must
        // also turn on the loading of all records.
        EXPECT_TRUE(grid->Options & egoLoadAllRecords);
    }
    // Choosing the ticked item again takes it away; the footer goes with the last summary.
    choose("IMPORTE", C::spGridFooter, 4);
    EXPECT_EQ(col("IMPORTE")->SummaryFooterType, cstNone);
    // CANT and NOTA still have summaries, so the footer has to stay.
    EXPECT_TRUE(grid->ShowFooter);
    // "Ninguno" removes the sum of CANT, and choosing the ticked count again removes the one of
    // NOTA. Both ways must lead to the same result, and the footer disappears with the last.
    choose("CANT", C::spGridFooter, 6);
    choose("NOTA", C::spGridFooter, 4);
    EXPECT_EQ(col("CANT")->SummaryFooterFormat, QString());
    EXPECT_FALSE(grid->ShowFooter);
}

// The dates run from 5 January to 20 April 2024, which gives the minimum and the maximum. The
// format holds the label alone and the date text follows it.
TEST_F(DxGridContainerTest, ADateFooterShowsItsDateAndOnlyTheLabelForAZeroDate)
{
    choose("FECHA", C::spGridFooter, 1);
    // A date's minimum is a date, never a day count.
    EXPECT_EQ(col("FECHA")->SummaryFooterFormat, QStringLiteral("Mín  "));
    EXPECT_EQ(grid->FooterText(col("FECHA")), QStringLiteral("Mín  05/01/2024"));
    choose("FECHA", C::spGridFooter, 2);
    EXPECT_EQ(grid->FooterText(col("FECHA")), QStringLiteral("Máx  20/04/2024"));
    // The zero date (30/12/1899) as the minimum.
    ds->First();
    ds->Edit();
    // Day 0 lies before the other dates, so it becomes the new minimum.
    ds->FieldByName(u"FECHA")->SetValue(DbValue::fromDays(0));
    ds->Post();
    // The format is worked out when the item is chosen, from the data at that moment, so the
    // summary is cleared and chosen again. The same item that gave the plain label before now
    // gives the padded one.
    choose("FECHA", C::spGridFooter, 6);
    choose("FECHA", C::spGridFooter, 1);
    // The 10000 spaces push whatever follows the label far out of the cell, so the user sees no
    // meaningless date.
    EXPECT_EQ(col("FECHA")->SummaryFooterFormat, QStringLiteral("Mín ") + QString(10000, u' '));
    EXPECT_TRUE(grid->FooterText(col("FECHA")).startsWith(col("FECHA")->SummaryFooterFormat));
}

// Kinds chosen for a group row add up, while a group footer keeps one kind per column. Norte has
// 1,500.50 and 99.50, so a sum of 1,600.00 and an average of 800.00; Sur has 200 and -50, so
// 150.00 and 75.00. CANT gives 5 in both groups.
TEST_F(DxGridContainerTest, GroupRowsHoldSeveralKindsAndGroupFootersOnePerColumn)
{
    grid->AddGroupColumn(col("ZONA"));
    choose("IMPORTE", C::spGroupRow, 0);
    choose("IMPORTE", C::spGroupRow, 4);
    choose("CANT", C::spGroupFooter, 2);
    choose("CANT", C::spGroupFooter, 0); // replaces the maximum
    choose("IMPORTE", C::spGroupFooter, 3);
    ASSERT_EQ(grid->SummaryGroups.size(), 1);
    EXPECT_TRUE(grid->SummaryGroups.first().DefaultGroup);
    QStringList items;
    // Both sorts of summary share one list. An empty ColumnName marks a group-row summary, and a
    // group footer carries the grid's name followed by the field, as in grdVentasCANT. The
    // replaced maximum must have left no entry behind.
    for (const TdxDBGridSummaryItem &s : grid->SummaryGroups.first().SummaryItems)
        items << s.ColumnName + u'|' + s.SummaryField + u'|' + QString::number(s.SummaryType) + u'|' + s.SummaryFormat;
    EXPECT_EQ(items, (QStringList{
                         QStringLiteral("|IMPORTE|1|  Suma de Imp'.' total: #,##0.00"),
                         QStringLiteral("|IMPORTE|4|  Cantidad de Imp'.' total: ########0"),
                         QStringLiteral("grdVentasCANT|CANT|1|Sum #########.##;Sum  -#########.##"),
                         QStringLiteral("grdVentasIMPORTE|IMPORTE|5|Prom #,##0.00"),
                     }));
    // In ShownRows a line starts with G and the level for a group row, R for a record and F for a
    // group footer. The cells are separated by bars, and the grouped ZONA has none.
    EXPECT_TRUE(grid->ShowGroupFooter);
    // Shown: the group rows with both summaries, the rows, the footers under each group.
    EXPECT_EQ(grid->ShownRows(),
              (QStringList{
                  QStringLiteral("G0 zona : Norte   Suma de Imp. total: 1,600.00   Cantidad de Imp. total: 2"),
                  QStringLiteral("R 1,500.50|3|01/03/2024|"),
                  QStringLiteral("R 99.50|2|05/01/2024|"),
                  QStringLiteral("F Prom 800.00|Sum 5||"),
                  QStringLiteral("G0 zona : Sur   Suma de Imp. total: 150.00   Cantidad de Imp. total: 2"),
                  QStringLiteral("R 200.00|1|10/02/2024|"),
                  QStringLiteral("R -50.00|4|20/04/2024|"),
                  QStringLiteral("F Prom 75.00|Sum 5||"),
              }));
    rightClickHeader("IMPORTE");
    // Sum and count are both ticked in the group-row menu, whereas the footer menu below ticks
    // just the average.
    EXPECT_EQ(menuState(C::spGroupRow), QStringLiteral("x...x. 111111 ticked on"));
    EXPECT_EQ(menuState(C::spGroupFooter), QStringLiteral("...x.. 111111 ticked on"));
    // "Ninguno" clears every group-row summary of the column; the footers of CANT stay.
    choose("IMPORTE", C::spGroupRow, 6);
    choose("IMPORTE", C::spGroupFooter, 6);
    // Three of the four summaries belonged to IMPORTE, two in group rows and one in the footer;
    // the sum of CANT is what remains.
    EXPECT_EQ(grid->SummaryGroups.first().SummaryItems.size(), 1);
    EXPECT_TRUE(grid->ShowGroupFooter);
    choose("CANT", C::spGroupFooter, 0); // ticked: switched off, the last footer
    EXPECT_TRUE(grid->SummaryGroups.first().SummaryItems.isEmpty());
    EXPECT_FALSE(grid->ShowGroupFooter);
}

// Grouping by method leaves the footer on; the handler for an added group column is what switches
// it off when the grouped column held the only footer summary.
TEST_F(DxGridContainerTest, GroupingHidesFootersOfTheGroupedColumnAndSortingIsOneColumn)
{
    choose("ZONA", C::spGridFooter, 4);
    EXPECT_TRUE(grid->ShowFooter);
    grid->AddGroupColumn(col("ZONA"));
    // The only footer belongs to the grouped column: hidden, and back when the drag ends with it grouped.
    EXPECT_TRUE(grid->ShowFooter);
    grid->RemoveGroupColumn(col("ZONA"));
    // The handler is called directly, with ZONA as the column just grouped, so its effect on the
    // footer is checked without a mouse drag.
    grid->OnAddGroupColumn(grid, col("ZONA"));
    EXPECT_FALSE(grid->ShowFooter);

    // Sorting by a second column must clear the mark on the first. CANT ascending puts the record
    // with 1 on top, which is the Sur one of 200.00.
    grid->ClickColumnHeader(col("IMPORTE"));
    grid->ClickColumnHeader(col("CANT"));
    EXPECT_EQ(col("IMPORTE")->Sorted, TdxDBGridColumn::csNone);
    EXPECT_EQ(col("CANT")->Sorted, TdxDBGridColumn::csUp);
    EXPECT_EQ(grid->ShownRows().first(), QStringLiteral("R Sur|200.00|1|10/02/2024|"));
}

// Drags a header to the group panel and the resulting box back to the rows, through press and
// release events.
TEST_F(DxGridContainerTest, AHeaderDroppedOnTheGroupPanelGroupsAndBackUngroups)
{
    QHeaderView *h = grid->View()->header();
    const QPoint zona(h->sectionViewportPosition(col("ZONA")->Index() + 1) + 5, 5);
    // The release is sent to the widget that took the press, as Qt does during a drag, so the
    // centre of the panel has to be expressed in the header's coordinates, outside its own area.
    const QPoint panel = h->viewport()->mapFrom(grid, grid->GroupPanel()->geometry().center());
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, zona);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, panel);
    ASSERT_EQ(grid->GroupColumnCount(), 1);
    EXPECT_EQ(grid->GroupColumns().first(), col("ZONA"));
    EXPECT_EQ(grid->ShownRows().first(), QStringLiteral("G0 zona : Norte"));
    // Grouping moves the column out of the header: its section, again one after the column index,
    // is hidden.
    EXPECT_TRUE(h->isSectionHidden(col("ZONA")->Index() + 1));
    // The group box dragged down onto the rows.
    const QPoint box(8 + 10, 16);
    QTest::mousePress(grid->GroupPanel(), Qt::LeftButton, {}, box);
    // The point is in the panel's coordinates; at y = 120 it lies below the panel, over the rows.
    QTest::mouseRelease(grid->GroupPanel(), Qt::LeftButton, {}, QPoint(20, 120));
    EXPECT_EQ(grid->GroupColumnCount(), 0);
    // Just the four records are left, without group rows.
    EXPECT_EQ(grid->ShownRows().size(), 4);
}

// Checks the enabled state of the buttons by position: nothing goes further back from the first
// row or further on from the last, and a group row cannot be deleted.
TEST_F(DxGridContainerTest, TheToolBarFollowsTheFocusedRowAndGivesTheGridTheFocus)
{
    using A = TDxDbGridContainerToolbarQv;
    // Enabled states in the order delete, insert, last, next, prior, first.
    auto states = [&] {
        // The states are refreshed by hand so that they match the row just focused before they are
        // read.
        container->UpdateActions();
        QString out;
        for (A::TActionIndex i : {A::aiDelete, A::aiInsert, A::aiLast, A::aiNext, A::aiPrior, A::aiFirst})
            out += container->Action(i)->isEnabled() ? u'1' : u'0';
        return out;
    };
    QTreeWidget *view = grid->View();
    const auto itemAt = [&](int n) {
        // Counts the tree's items from the top, with a parent before its children. Once ZONA is
        // grouped, item 0 is therefore the group row and item 1 its first record.
        QTreeWidgetItemIterator it(view);
        for (int i = 0; i < n; ++i)
            ++it;
        return *it;
    };
    view->setCurrentItem(itemAt(0));
    // Read in the order given above: delete, insert, last and next are on, prior and first are
    // off.
    EXPECT_EQ(states(), QStringLiteral("111100")) << "first row";
    view->setCurrentItem(itemAt(3));
    EXPECT_EQ(states(), QStringLiteral("110011")) << "last row";
    grid->AddGroupColumn(col("ZONA"));
    view->setCurrentItem(itemAt(0));
    EXPECT_EQ(states(), QStringLiteral("011100")) << "a group row";
    // Taking both options away disables the first two buttons; item 1 has rows on either side, so
    // the four movements stay enabled.
    grid->Options &= ~(egoCanDelete | egoCanInsert);
    view->setCurrentItem(itemAt(1));
    EXPECT_EQ(states(), QStringLiteral("001111")) << "neither delete nor insert allowed";

    // A click on the tool bar must hand the focus back to the rows, so that the keyboard goes on
    // working there.
    container->Action(A::aiNext)->trigger();
    EXPECT_TRUE(view->hasFocus());
}

// Leaving a new row posts it if something was typed and cancels it if not; Esc cancels it even
// after typing. The counts tell the results apart: five records after a post, four after a cancel.
TEST_F(DxGridContainerTest, ANewRecordShowsIsTypedInAndIsPostedOrCancelled)
{
    using A = TDxDbGridContainerToolbarQv;
    QTreeWidget *view = grid->View();
    const struct
    {
        const char *name;
        QString zona, importe;
        int leaveKey;
        int records;
    } cases[] = {
        {"typed in and left for another row", QStringLiteral("Oeste"), QStringLiteral("75.5"), Qt::Key_Up, 5},
        {"left untouched", QString(), QString(), Qt::Key_Up, 4},
        {"typed in, then Esc", QStringLiteral("Este"), QString(), Qt::Key_Escape, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ds->First();
        container->Action(A::aiInsert)->trigger();
        ASSERT_EQ(ds->State(), dsInsert);
        EXPECT_TRUE(view->hasFocus());
        // The record being inserted already has a row of its own, before it is posted.
        EXPECT_EQ(grid->ShownRows().size(), 5);
        EXPECT_EQ(view->currentItem()->data(0, Qt::UserRole).toInt(), 3) << "the new row is focused";
        grid->SetFocusedColumn(col("ZONA")->Index());
        if (!c.zona.isEmpty()) {
            typeInCell(c.zona);
            // Tab takes the typed text into the record but stays in the row, so the dataset goes
            // on inserting. The row shows as N, the mark of a new record, instead of R.
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Tab);
            EXPECT_EQ(grid->ShownRows().last().section(u'|', 0, 0), QStringLiteral("N ") + c.zona);
        }
        if (!c.importe.isEmpty()) {
            grid->SetFocusedColumn(col("IMPORTE")->Index());
            typeInCell(c.importe);
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Tab);
        }
        // If an editor is open, Esc first goes to it; the key sent to the view afterwards is the
        // one that cancels the record.
        if (c.leaveKey == Qt::Key_Escape && grid->InplaceEditor())
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
        QTest::keyClick(view, Qt::Key(c.leaveKey));
        // The end of the edit is waited for, up to two seconds, because it need not have happened
        // by the time the key event returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ds->State() == platform::db::dsBrowse; }, 2000));
        EXPECT_EQ(ds->RecordCount(), c.records);
        EXPECT_EQ(grid->ShownRows().size(), c.records);
        if (c.records == 5) {
            EXPECT_TRUE(ds->Locate(QStringLiteral("ZONA"), DbValue(c.zona), 0));
            EXPECT_EQ(ds->FieldByName(u"IMPORTE")->AsFloat(), 75.5);
            // Removes the record that was posted, so the next case starts again from four.
            ds->Delete();
        }
    }
}

// Writes through the cell editor and leaves with the Down key, which closes the editor, moves to
// another row and so posts the record.
TEST_F(DxGridContainerTest, TypingInACellWritesTheRecordWhichIsPostedOnLeavingTheRow)
{
    QTreeWidget *view = grid->View();
    view->setFocus();
    grid->FocusRecordRow(1);
    grid->SetFocusedColumn(col("NOTA")->Index());
    typeInCell(QStringLiteral("urgente"));
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ds->State() == platform::db::dsBrowse; }, 2000));
    // The Down key has moved the dataset on, so it goes back to the edited record, the second one
    // counting from 0, before the field is read.
    ds->MoveToIndex(1);
    EXPECT_EQ(ds->FieldByName(u"NOTA")->AsString(), QStringLiteral("urgente"));
    EXPECT_TRUE(grid->ShownRows().at(1).endsWith(QStringLiteral("|urgente")));
}

// The key has to reach the delete action from two places: the view, and an open cell editor that
// would otherwise use Ctrl+Del on its own text. The count goes from 4 to 3 to 2.
TEST_F(DxGridContainerTest, CtrlDelInTheGridOrInACellDeletesTheFocusedRecord)
{
    QTreeWidget *view = grid->View();
    view->setFocus();
    grid->FocusRecordRow(1);
    // Brings the delete action's state up to date with the focused row before the key is pressed.
    container->UpdateActions();
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds->RecordCount(), 3);
    grid->SetFocusedColumn(col("NOTA")->Index());
    typeInCell(QStringLiteral("borrar"));
    container->UpdateActions();
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds->RecordCount(), 2);
}

// With several rows selected the deletion takes all of them at once and asks nothing; the
// fixture's empty message and question lists show that.
TEST_F(DxGridContainerTest, DeletionRemovesTheSelectedRowsAndReportsAFailure)
{
    grid->Options |= egoMultiSelect;
    grid->FullRefresh();
    QTreeWidget *view = grid->View();
    // Selects three of the four rows and leaves out the second, the Sur record of 200, which must
    // be the one that survives.
    for (int r : {0, 2, 3})
        view->topLevelItem(r)->setSelected(true);
    container->DeleteCurrentRecord();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(u"ZONA")->AsString(), QStringLiteral("Sur"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(questions.isEmpty());

    // A deletion the data refuses is told, and the row stays.
    ds->BeforeDelete = [](TDataSet *) { throw Exception(QStringLiteral("El registro está en uso.")); };
    // Without multiple selection the deletion applies to the focused row, which is made current
    // just below.
    grid->Options &= ~egoMultiSelect;
    grid->FullRefresh();
    view->setCurrentItem(view->topLevelItem(0));
    container->Action(TDxDbGridContainerToolbarQv::aiDelete)->trigger();
    EXPECT_EQ(ds->RecordCount(), 1);
    // The exception does not leave the action: its text is shown once as a message, and the record
    // count stays at 1.
    EXPECT_EQ(messages, QStringList{QStringLiteral("El registro está en uso.")});
}

// With ZONA grouped, the row after the last one of Norte is the group row of Sur. The focus must
// skip it and land on a record.
TEST_F(DxGridContainerTest, DeletingAFocusedRowFocusesTheNextDataRow)
{
    grid->AddGroupColumn(col("ZONA"));
    // The last row of "Norte": the next data row is the first of "Sur".
    grid->FocusRecordRow(2);
    ASSERT_TRUE(grid->FocusedIsDataRow());
    container->DeleteCurrentRecord();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_TRUE(grid->FocusedIsDataRow());
    // The dataset has followed the focus: 200 is the first record of Sur.
    EXPECT_EQ(ds->FieldByName(u"IMPORTE")->AsFloat(), 200);
    // The tool bar reads first, prior, next, last, insert, delete.
    QStringList names;
    for (QAction *a : container->Toolbar()->actions())
        names << a->objectName();
    EXPECT_EQ(names.join(u','),
              QStringLiteral("TActionFirst,TActionPrior,TActionNext,TActionLast,actInsert,actDelete"));
}

} // namespace

namespace {

// The grid that checks required columns on Enter: NOMBRE is required.
class DxDbgridMVTest : public testsupport::ControlPromptsFixture
{
protected:
    // Builds two complete records and a grid placed directly on the window. Appending is allowed
    // from the start, and the view gets the focus because the tests send Return to it.
    DxDbgridMVTest()
    {
        ds->AddField(QStringLiteral("NOMBRE"), ftString, 20)->Required = true;
        ds->AddField(QStringLiteral("IMPORTE"), ftFloat);
        ds->Open();
        for (const char *n : {"Uno", "Dos"}) {
            ds->Append();
            ds->FieldByName(u"NOMBRE")->SetAsString(QString::fromLatin1(n));
            ds->FieldByName(u"IMPORTE")->SetAsFloat(1);
            ds->Post();
        }
        grid = new TDxDbgridMV(&window);
        grid->setObjectName(QStringLiteral("grdMv"));
        grid->SetDataSet(ds.get());
        grid->AddColumn(QStringLiteral("NOMBRE"));
        grid->AddColumn(QStringLiteral("IMPORTE"));
        grid->Options |= egoCanAppend;
        window.resize(400, 200);
        grid->resize(400, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        grid->View()->setFocus();
    }
    // Record numbers count from 1 and columns from 0. The pending events are processed before
    // returning, so that work the grid puts off is done when the caller checks.
    void enterAt(int recNo, int column)
    {
        ds->SetRecNo(recNo);
        grid->SetFocusedColumn(column);
        QTest::keyClick(grid->View(), Qt::Key_Return);
        QApplication::processEvents();
    }
    QWidget window;
    std::unique_ptr<TCustomMemDataMv> ds = std::make_unique<TCustomMemDataMv>();
    TDxDbgridMV *grid = nullptr;
};

// Enter goes through the columns, then to the first column of the next record. At the end it
// starts a new record if that is allowed; otherwise it stays on record 2 and returns to column 0.
TEST_F(DxDbgridMVTest, EnterMovesOnAndAppendsPastTheLastRecord)
{
    struct Case {
        const char *name;
        int recNo, column;
        bool canAppend;
        // A recNoAfter of 3 stands for the record being appended, whatever number the dataset
        // gives it while it is not posted.
        int recNoAfter, columnAfter, records;
    } cases[] = {
        {"to the next column", 1, 0, true, 1, 1, 2},
        {"from the last column to the next record", 1, 1, true, 2, 0, 2},
        {"past the last record, appending", 2, 1, true, 3, 0, 3},
        {"past the last record, not appending", 2, 1, false, 2, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes anything a former case added, so each case starts with two records.
        while (ds->RecordCount() > 2) {
            ds->Last();
            ds->Delete();
        }
        if (c.canAppend)
            grid->Options |= egoCanAppend;
        else
            grid->Options &= ~egoCanAppend;
        enterAt(c.recNo, c.column);
        // A record being appended counts as one more.
        EXPECT_EQ(ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0), c.records);
        // The condition covers both tests before the question mark: a number above 2 or an insert
        // in progress counts as 3, and otherwise the real number is compared.
        EXPECT_EQ(ds->RecNo() > 2 || ds->State() == dsInsert ? 3 : ds->RecNo(), c.recNoAfter);
        EXPECT_EQ(grid->FocusedColumn(), c.columnAfter);
        // Drops the unposted record, so the next case does not start in the middle of an insert.
        if (ds->State() == dsInsert)
            ds->Cancel();
    }
}

// The empty name is posted through the dataset itself, which lets it pass here; the check under
// test is the one the grid makes when the column is left.
TEST_F(DxDbgridMVTest, AnEmptyRequiredColumnKeepsTheFocusAndIsRefused)
{
    ds->First();
    ds->Edit();
    ds->FieldByName(u"NOMBRE")->SetAsString(QString());
    ds->Post();
    ds->First();
    grid->SetFocusedColumn(1);
    try {
        // The focus is already on column 1 and the required column 0 is the one being left. The
        // refusal has to bring the focus back to 0 as well as raise the error.
        grid->CheckColumnLeft(1, 0);
        FAIL() << "an empty required column was let go";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Valor obligatorio"));
    }
    EXPECT_EQ(grid->FocusedColumn(), 0);
    // The flag must be down again even though the check ended in an exception.
    EXPECT_FALSE(grid->ChangingColumn);
    // A drop-down column is not refused: its list opens instead.
    grid->Columns(0)->DropDown = true;
    grid->Columns(0)->Properties.PickList = {QStringLiteral("Uno"), QStringLiteral("Tres")};
    // The name is still empty, so the same move is repeated; the difference now is that the column
    // has a pick list.
    grid->SetFocusedColumn(1);
    EXPECT_NO_THROW(grid->CheckColumnLeft(1, 0));
    EXPECT_EQ(grid->FocusedColumn(), 0);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(grid->InplaceEditor()->EditStyle(), esPickList);
    EXPECT_TRUE(grid->InplaceEditor()->ListVisible());
}

} // namespace
