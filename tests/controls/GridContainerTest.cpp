// The grid container: its one grid, its tool bar, the enabled state of its
// actions and the actions at the end of each column's menu.
#include "GridFixture.h"

#include "controls/uGridContainerQv.h"
#include "controls/UQvControlStylers.h"
#include "controls/UQvStyler.h"
#include "controls/uGridPaintersHelper.h"
#include "foundation/UDmImages.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using A = TGridContainerQv;

class GridContainerTest : public testsupport::GridFixture
{
protected:
    // The grid goes in before the first UpdateActions, so the actions already reflect its data
    // when a test starts. Adding the container to the window's layout gives it an owner.
    GridContainerTest()
    {
        container = new TGridContainerQv;
        container->setObjectName(QStringLiteral("gcArticulos"));
        window.layout()->addWidget(container);
        container->InsertControl(grid);
        container->UpdateActions();
    }
    // Enabled states in the action list's order: delete, insert, last, next, prior, first.
    QString states() const
    {
        // One character for each action, so a whole set of states compares as one string. This
        // order is the reverse of the tool bar's.
        QString out;
        for (QAction *a : container->ActionList())
            out += a->isEnabled() ? u'1' : u'0';
        return out;
    }
    TGridContainerQv *container = nullptr;
};

TEST_F(GridContainerTest, ASecondOrAForeignGridIsRefused)
{
    TDBGridMv second;
    try {
        container->InsertControl(&second);
        FAIL() << "accepted a second grid";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("No puede haber más de una grilla en un TGridContainerQv"));
    }
    QTableView foreign;
    try {
        container->InsertControl(&foreign);
        FAIL() << "accepted a foreign grid";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Lo siento, el componente TGridContainerQv sólo funciona con grillas TDBGridMv"));
    }
    EXPECT_EQ(container->Grid(), grid);
    // Both grids live on the stack, so a refused one must not be left with the container as
    // parent, which would delete it a second time.
    EXPECT_EQ(second.parent(), nullptr);
    EXPECT_EQ(foreign.parent(), nullptr);
    // Other controls are welcome, and the same grid again changes nothing.
    auto *label = new QLabel;
    container->InsertControl(label);
    container->InsertControl(grid);
    EXPECT_EQ(label->parent(), container);
}

TEST_F(GridContainerTest, TheEnabledStatesFollowTheGridAndThePosition)
{
    // Read the strings from delete to first: 111100 on the first row means that only prior and
    // first are off. An empty table still allows inserting, hence 010000. The emptied and closed
    // tables come last because the reset in the loop neither restores rows nor reopens the table.
    struct Case {
        const char *name;
        std::function<void()> setUp;
        const char *states;
    } cases[] = {
        {"on the first row", [&] { ds->First(); }, "111100"},
        {"in the middle", [&] { ds->First(); ds->Next(); }, "111111"},
        {"past the last row", [&] { ds->Last(); }, "110011"},
        {"read-only grid", [&] { grid->SetReadOnly(true); ds->First(); ds->Next(); }, "001111"},
        {"no deleting", [&] { grid->CanDelete = false; }, "011111"},
        {"no inserting", [&] { grid->CanInsert = false; }, "101111"},
        {"an empty table", [&] { ds->Clear(); }, "010000"},
        {"a closed table", [&] { ds->Close(); }, "000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a middle row with everything allowed, so a 0 in its string comes
        // from its own change.
        grid->SetReadOnly(false);
        grid->CanDelete = true;
        grid->CanInsert = true;
        ds->First();
        ds->Next();
        c.setUp();
        container->UpdateActions();
        EXPECT_EQ(states(), QString::fromLatin1(c.states));
    }
}

class GridContainerLoadTest : public testsupport::LogFixture
{
};

TEST_F(GridContainerLoadTest, ColumnsMadeAtDesignAreToldApart)
{
    // The indicator counts as one column: DesignTimeColumns needs more than one column when it is
    // shown and more than none when it isn't. A single column therefore gives false with the
    // indicator and true without it.
    struct Case {
        const char *name;
        bool indicator;
        int columns;
        bool designed;
    } cases[] = {{"two with the indicator", true, 2, true}, {"one with the indicator", true, 1, false},
                 {"one without it", false, 1, true}, {"none", false, 0, false}};
    for (const Case &c : cases) {
        TCustomMemDataMv data;
        for (int i = 0; i < c.columns; ++i)
            data.AddField(QStringLiteral("C%1").arg(i), platform::db::ftInteger);
        data.Open();
        TGridContainerQv container;
        auto *grid = new TDBGridMv;
        grid->SetOptions(c.indicator ? DefaultDBGridOptions : DefaultDBGridOptions & ~dgIndicator);
        grid->SetDataSet(&data);
        // The grid is parented directly and not through InsertControl, so Loaded has to find it
        // among the children and connect the actions to its data source.
        grid->setParent(&container);
        container.Loaded();
        EXPECT_EQ(container.DesignTimeColumns, c.designed) << c.name;
        EXPECT_EQ(container.ActionsDataSource(), grid->DataSource()) << c.name;
        grid->SetDataSet(nullptr);
    }
}

TEST_F(GridContainerTest, AGridFreedByItsOwnerLeavesTheActionsOnTheContainersOwnSource)
{
    const void *gridSource = grid->DataSource();
    EXPECT_EQ(container->ActionsDataSource(), gridSource);
    // The fixture shares this pointer, so it is cleared along with the grid to keep later code
    // from using a freed object.
    delete grid;
    grid = nullptr;
    // Compared, never followed: the grid's source is gone with the grid.
    ASSERT_NE(static_cast<const void *>(container->ActionsDataSource()), gridSource);
    // With the grid gone, the actions must fall back on a source that has no dataset, which
    // switches all six off.
    container->UpdateActions();
    EXPECT_EQ(states(), QStringLiteral("000000"));
    EXPECT_EQ(container->ActionsDataSource()->DataSet(), nullptr);
}

TEST_F(GridContainerTest, TheToolBarReadsFromFirstToDelete)
{
    // The bar runs from first to delete, the opposite of ActionList, so an index into one does not
    // fit the other.
    QStringList names;
    for (QAction *a : container->Toolbar()->actions())
        names.append(a->objectName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("actFirst"), QStringLiteral("actPrior"), QStringLiteral("actNext"),
                                  QStringLiteral("actLast"), QStringLiteral("actInsert"),
                                  QStringLiteral("actDelete")}));
    // The & marks the mnemonic letter of the text; the tool tips carry none.
    EXPECT_EQ(container->Action(A::aiDelete)->text(), QStringLiteral("&Eliminar"));
    EXPECT_EQ(container->Action(A::aiDelete)->toolTip(), QStringLiteral("Eliminar fila actual (Ctrl+Del)"));
    EXPECT_EQ(container->Action(A::aiLast)->text(), QStringLiteral("&Último"));
    EXPECT_EQ(container->Action(A::aiPrior)->toolTip(), QStringLiteral("Ir a la fila anterior"));
    EXPECT_EQ(container->ImageList()->Count(), 6);
    EXPECT_EQ(container->ActionsDataSource(), grid->DataSource());
}

TEST_F(GridContainerTest, ActionsMoveTheDataAndDeleteGoesThroughTheGridsQuestion)
{
    // The table starts with four rows, so Last lands on record 4.
    container->Action(A::aiLast)->trigger();
    EXPECT_EQ(ds->RecNo(), 4);
    container->Action(A::aiPrior)->trigger();
    EXPECT_EQ(ds->RecNo(), 3);
    container->Action(A::aiFirst)->trigger();
    EXPECT_EQ(ds->RecNo(), 1);
    container->Action(A::aiDelete)->trigger();
    // The deletion asks once through the grid, and the fixture records the question; the row then
    // goes, taking the count from 4 to 3.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(ds->RecordCount(), 3);
    int own = 0;
    // Once this handler is set it takes the place of the built-in deletion: it runs once and the
    // count stays at 3.
    container->OnDeleteRows = [&](TGridContainerQv *) { ++own; };
    container->Action(A::aiDelete)->trigger();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(ds->RecordCount(), 3);
    container->Action(A::aiInsert)->trigger();
    EXPECT_EQ(ds->State(), platform::db::dsInsert);
}

TEST_F(GridContainerTest, EveryColumnMenuEndsWithTheActions)
{
    auto *own = new QMenu(grid);
    own->addAction(QStringLiteral("Copiar"));
    grid->ColumnByField(QStringLiteral("NOMBRE"))->PopupMenu = own;
    // The menu was assigned after the grid went into the container, so the table is reopened to
    // make the container go over the column menus again.
    ds->Close();
    ds->Open();
    // Named actions show by object name, plain entries such as Copiar by text and separators as a
    // dash, so a menu's order compares as a list.
    auto texts = [](QMenu *m) {
        QStringList out;
        for (QAction *a : m->actions())
            out.append(a->isSeparator() ? QStringLiteral("-") : a->objectName().isEmpty() ? a->text() : a->objectName());
        return out;
    };
    const QStringList actions = {QStringLiteral("actFirst"), QStringLiteral("actPrior"), QStringLiteral("actNext"),
                                 QStringLiteral("actLast"), QStringLiteral("actInsert"), QStringLiteral("actDelete"),
                                 QStringLiteral("-")};
    EXPECT_EQ(texts(grid->ColumnByField(QStringLiteral("NOMBRE"))->PopupMenu),
              QStringList({QStringLiteral("Copiar"), QStringLiteral("-")}) + actions);
    // A column without a menu gets one made and owned by the container. It has no leading
    // separator, as there are no earlier entries to set apart.
    QMenu *made = grid->ColumnByField(QStringLiteral("CODIGO"))->PopupMenu;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(texts(made), actions);
    EXPECT_EQ(made->parent(), container);
    // Only once.
    ds->Close();
    ds->Open();
    // Reopening goes over the menus again, so the actions already there must be recognised or they
    // would appear twice.
    EXPECT_EQ(texts(made), actions);
}

TEST_F(GridContainerTest, StylingTwiceLowersTheMarginsOnce)
{
    TQvStyler styler;
    // Only the container is passed; the grid's missing frame and its painter come from the walk
    // through the descendants. The second pass must leave the margins at 0 and not lower them
    // further.
    styler.SetStyleToControlAndItsDescendants(container);
    styler.SetStyleToControlAndItsDescendants(container);
    EXPECT_EQ(container->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(container->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(grid->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(TDBGridMvCustomDraw::IsPatched(grid));
}

} // namespace
