// The summary grid on a real desktop: a record inserted from the tool bar
// shows as a row and is typed in with real keys, then posted on leaving it.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/UDxDbGridContainerToolbarQv.h"
#include "controls/UdxDBGrid.h"
#include "data/uControlesMirva.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::db;

TEST(ControlsSummaryGrid, ARecordInsertedFromTheToolBarIsTypedInAndPostedOnLeavingIt)
{
    platform::ui::ApplicationShell::Install();
    QWidget window;
    TCustomMemDataMv ds;
    ds.AddField(QStringLiteral("ZONA"), ftString, 20);
    ds.AddField(QStringLiteral("IMPORTE"), ftFloat)->DisplayFormat = QStringLiteral("#,##0.00");
    ds.Open();
    for (const char *zona : {"Norte", "Sur"}) {
        ds.Append();
        ds.FieldByName(u"ZONA")->SetAsString(QString::fromLatin1(zona));
        ds.FieldByName(u"IMPORTE")->SetAsFloat(100);
        ds.Post();
    }
    auto *layout = new QVBoxLayout(&window);
    auto *container = new TDxDbGridContainerToolbarQv;
    layout->addWidget(container);
    auto *grid = new TdxDBGrid;
    grid->SetDataSet(&ds);
    grid->AddColumn(QStringLiteral("ZONA"), QStringLiteral("Zona"));
    grid->AddColumn(QStringLiteral("IMPORTE"), QStringLiteral("Importe"));
    container->InsertControl(grid);
    window.resize(420, 260);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    container->UpdateActions();

    QAction *insert = container->Action(TDxDbGridContainerToolbarQv::aiInsert);
    desktop::click(container->Toolbar()->widgetForAction(insert));
    ASSERT_TRUE(desktop::waitUntil([&] { return ds.State() == dsInsert; }));
    EXPECT_EQ(desktop::focused(), grid->View());
    grid->SetFocusedColumn(0);

    desktop::type(QStringLiteral("Oeste"));
    desktop::press(Qt::Key_Tab);
    desktop::type(QStringLiteral("75.5"));
    desktop::press(Qt::Key_Tab);
    EXPECT_EQ(grid->ShownRows().last(), QStringLiteral("N Oeste|75.50"));
    desktop::press(Qt::Key_Up);

    ASSERT_TRUE(desktop::waitUntil([&] { return ds.State() == dsBrowse; }));
    EXPECT_EQ(ds.RecordCount(), 3);
    ASSERT_TRUE(ds.Locate(QStringLiteral("ZONA"), DbValue(QStringLiteral("Oeste")), 0));
    EXPECT_EQ(ds.FieldByName(u"IMPORTE")->AsFloat(), 75.5);
}
