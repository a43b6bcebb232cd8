// The query-window ancestor as a user meets it: the demo window over the
// carriers table, made as the program's main window.
#include "DemoQueryWindow.h"
#include "FormsFixture.h"

#include "forms/uDxStatusBar.h"
#include "data/uControlesMirva.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/DataSetModel.h"

#include <QFile>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>

namespace {

class AncestroConsultas : public FormsFixture
{
};

TEST_F(AncestroConsultas, DemoWindowMadeAsMainFormShowsUserCompanyAndItsBars)
{
    std::unique_ptr<TfrmDemoConsultas> w(TfrmAncestroInicialERP::CreateForm<TfrmDemoConsultas>(QStringLiteral("dbForms")));
    EXPECT_EQ(TfrmAncestroInicialERP::ApplicationMainForm(), w.get());
    EXPECT_TRUE(w->EsMainForm());
    showActive(w.get());
    ASSERT_EQ(w->stsbMain->Panels().size(), 4);
    EXPECT_EQ(w->stsbMain->Panels().at(0)->Text(), QStringLiteral("ana"));
    EXPECT_EQ(w->stsbMain->Panels().at(1)->Text(), QStringLiteral("Empresa Demo"));
    EXPECT_FALSE(w->stsbMain->Panels().at(3)->Text().isEmpty());
    EXPECT_EQ(w->FModelo->rowCount(), 3);
    EXPECT_EQ(w->dxBarManager1Bar2->windowTitle(), QStringLiteral("Utiles"));
}

} // namespace
