/*
 * Hosts one grid and keeps six shared actions in step with its data. The actions appear both on
 * the tool bar and in the column menus, and they end in ExecuteAction, whichever place triggered
 * them. A data link listens to the current action source and calls UpdateActions on its events;
 * SetGridProperties and LinkActive move that link to the grid's own source. Until a grid brings a
 * source, the container's own one stands in, so the actions have something to ask.
 */
#include "uGridContainerQv.h"

#include "UCWDBGridMv.h"
#include "UQvControlStylers.h"
#include "UQvStyler.h"
#include "uGridContainerParts.h"

#include "foundation/Exceptions.h"
#include "foundation/UDmImages.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using namespace platform::db;
using platform::ui::ApplicationShell;

// Keeps the enabled states with the data the actions point at.
class TGridContainerQv::Link : public TDataLink
{
public:
    explicit Link(TGridContainerQv *AContainer) : FContainer(AContainer) {}

protected:
    void ActiveChanged() override { FContainer->UpdateActions(); }
    void DataSetChanged() override { FContainer->UpdateActions(); }
    void DataSetScrolled(int) override { FContainer->UpdateActions(); }
    void EditingChanged() override { FContainer->UpdateActions(); }

private:
    TGridContainerQv *FContainer;
};

TGridContainerQv::TGridContainerQv(QWidget *AOwner)
    : TPanelMv(AOwner), FImageList(new TImageList(11, 11, this)), FToolbar(new QToolBar(this)),
      FDataSource(new TDataSource(this)), FActionSource(FDataSource), FLink(new Link(this))
{
    TQvStyler::RegisterControlClass<TQvControlStylerGridContainer>(QStringLiteral("TGridContainerQv"));
    QVBoxLayout *layout = GridContainerParts::SetUpPanel(this);

    GridContainerParts::SetUpToolbar(FToolbar);
    layout->addWidget(FToolbar);
    FActions = GridContainerParts::CreateActions(
        this, FImageList, {"actDelete", "actInsert", "actLast", "actNext", "actPrior", "actFirst"},
        [this](QAction *a) { ExecuteAction(a); }, [this] { UpdateActions(); });
    for (QAction *a : FActions)
        a->setStatusTip(a->toolTip());
    // Linked only after FActions is filled, because the link's events run UpdateActions, which
    // indexes that list.
    FLink->SetDataSource(FActionSource);
    UpdateActions();
}

TGridContainerQv::~TGridContainerQv()
{
    // The grid is a child and is deleted later, by the base class. Its callback holds this
    // container, so it is removed while the container is still whole.
    if (TDBGridMv *grid = Grid())
        grid->OnLinkActive = nullptr;
    FLink->SetDataSource(nullptr);
    delete FLink;
}

TDBGridMv *TGridContainerQv::Grid() const
{
    for (QObject *o : children())
        if (auto *g = qobject_cast<TDBGridMv *>(o))
            return g;
    return nullptr;
}

void TGridContainerQv::changeEvent(QEvent *e)
{
    TPanelMv::changeEvent(e);
    // ParentChange also arrives when the parent is taken away, hence the parent check. The empty
    // test keeps a later move from adding the buttons twice.
    if (e->type() == QEvent::ParentChange && parentWidget() && FToolbar->actions().isEmpty())
        CreateButtons();
}

void TGridContainerQv::CreateButtons()
{
    GridContainerParts::AddButtons(FToolbar, FActions);
}

void TGridContainerQv::InsertControl(QWidget *AControl)
{
    if (!AControl)
        return;
    auto *grid = qobject_cast<TDBGridMv *>(AControl);
    // Only table views of another kind are refused here; a control that is no table at all is let
    // in.
    if (!grid && qobject_cast<QTableView *>(AControl))
        throw Exception(QStringLiteral("Lo siento, el componente TGridContainerQv sólo funciona con grillas TDBGridMv"));
    // Inserting the grid that is already inside passes. Both refusals come before setParent, so a
    // refused control keeps its parent.
    if (grid && Grid() && Grid() != grid)
        throw Exception(QStringLiteral("No puede haber más de una grilla en un ") +
                        QString::fromLatin1(metaObject()->className()));
    AControl->setParent(this);
    if (grid && !FLoading)
        SetGridProperties(grid);
    AControl->show();
}

void TGridContainerQv::Loaded()
{
    TDBGridMv *grid = Grid();
    if (grid) {
        const int count = grid->ColumnCount();
        // With the indicator option on, one column does not count: a count of 1 gives false and 2
        // gives true. Without it, 1 is enough.
        DesignTimeColumns = (grid->Options() & dgIndicator) ? count > 1 : count > 0;
    }
    SetGridProperties(grid);
}

// Accepts null and does nothing then, which Loaded relies on when no grid was built. It can be
// repeated for the same grid.
void TGridContainerQv::SetGridProperties(TDBGridMv *aGrid)
{
    if (!aGrid)
        return;
    GridContainerParts::PlaceGrid(this, aGrid);
    aGrid->OnLinkActive = [this](bool AValue) { LinkActive(AValue); };
    if (aGrid->DataSource()) {
        FActionSource = aGrid->DataSource();
        FLink->SetDataSource(FActionSource);
    }
    UpdateActions();
}

void TGridContainerQv::LinkActive(bool)
{
    TDBGridMv *grid = Grid();
    // The grid may have been given another data source since the last call, so the link follows it
    // before the states are worked out.
    if (grid && grid->DataSource() && FActionSource != grid->DataSource()) {
        FActionSource = grid->DataSource();
        FLink->SetDataSource(FActionSource);
    }
    UpdateActions();
    // The menus are extended once, at the first call that finds columns. Without the flag, each
    // later link change would add the six actions again.
    if (FMenusExtended || !grid || grid->ColumnCount() == 0)
        return;
    FMenusExtended = true;
    QList<QMenu *> menus;
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        TColumn *column = grid->Column(c);
        if (column->PopupMenu)
            column->PopupMenu->addSeparator();
        else
            column->PopupMenu = new QMenu(this);
        menus.append(column->PopupMenu);
    }
    // Walks the list backwards, so that the menus read first, prior, next, last, insert, delete,
    // like the tool bar.
    for (int i = int(FActions.size()) - 1; i >= 0; --i)
        for (QMenu *m : menus)
            m->addAction(FActions.at(i));
    for (QMenu *m : menus)
        m->addSeparator();
}

void TGridContainerQv::UpdateActions()
{
    TDBGridMv *grid = Grid();
    TDataSet *ds = ActionsDataSource()->DataSet();
    const bool open = ds && ds->Active();
    const bool gridOpen = grid && grid->DataSet() && grid->DataSet()->Active();
    // Delete and insert depend on the grid's own data and permissions, while the four moves below
    // need only the action source. Delete also needs a current record, so RecNo 0 turns it off.
    FActions[aiDelete]->setEnabled(gridOpen && grid->CanDelete && !grid->ReadOnly() && grid->DataSet()->RecNo() > 0 &&
                                   grid->DataSet()->CanModify());
    FActions[aiInsert]->setEnabled(gridOpen && grid->CanInsert && !grid->ReadOnly() && grid->DataSet()->CanModify());
    FActions[aiLast]->setEnabled(open && !ds->Eof());
    FActions[aiNext]->setEnabled(open && !ds->Eof());
    FActions[aiPrior]->setEnabled(open && !ds->Bof());
    FActions[aiFirst]->setEnabled(open && !ds->Bof());
}

void TGridContainerQv::ExecuteAction(QAction *AAction)
{
    ApplicationShell::Guard(this, [&] {
        TDBGridMv *grid = Grid();
        if (grid && grid->isEnabled() && grid->isVisible())
            grid->setFocus();
        else if (isEnabled() && isVisible())
            setFocus();
        TDataSet *ds = ActionsDataSource()->DataSet();
        const int index = int(FActions.indexOf(AAction));
        // Deletion stands outside the active test below: a set OnDeleteRows is called even when
        // the data set is closed or absent.
        if (index == aiDelete) {
            if (OnDeleteRows)
                OnDeleteRows(this);
            else if (grid)
                grid->DeleteRows();
        } else if (ds && ds->Active()) {
            switch (index) {
            case aiFirst:
                ds->First();
                ds->SetRecNo(1);
                break;
            case aiInsert:
                // On a multi-select grid the old selection is dropped first, so it does not stay
                // marked beside the new row.
                if (grid && grid->selectionModel() && grid->selectionModel()->hasSelection() &&
                    (grid->Options() & dgMultiSelect))
                    grid->clearSelection();
                ds->Insert();
                break;
            case aiLast: ds->Last(); break;
            case aiNext: ds->Next(); break;
            case aiPrior: ds->Prior(); break;
            default: break;
            }
        }
        UpdateActions();
    });
}
