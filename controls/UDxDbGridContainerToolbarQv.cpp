/*
 * Adds record buttons to the grid container: they move the focus through the rows, insert, and
 * delete the focused or selected records. A button press goes through ExecuteAction, which works
 * on the grid's current row and its dataset, and UpdateActions then works out anew which actions
 * are possible. Deletion passes on to DeleteCurrentRecord and from there to DeleteFocusedRow,
 * which chooses the next row to focus before the record goes. The action list is indexed by
 * TActionIndex throughout.
 */
#include "UDxDbGridContainerToolbarQv.h"

#include "UQvControlPrompts.h"
#include "UQvControlStylers.h"
#include "UQvStyler.h"
#include "uGridContainerParts.h"

#include "foundation/Exceptions.h"
#include "foundation/UDmImages.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace platform::db;
using platform::ui::ApplicationShell;

TDxDbGridContainerToolbarQv::TDxDbGridContainerToolbarQv(QWidget *AOwner)
    : TDxDbGridContainerQv(AOwner), FImageList(new TImageList(11, 11, this)), FToolbar(new QToolBar(this))
{
    TQvStyler::RegisterControlClass<TQvControlStylerGridContainer>(QStringLiteral("TDxDbGridContainerToolbarQv"));
    GridContainerParts::SetUpToolbar(FToolbar);
    layout()->addWidget(FToolbar);
    // The names must stand in the order of TActionIndex, as FActions is read by those numbers:
    // "TActionNext" is fourth and aiNext is 3.
    FActions = GridContainerParts::CreateActions(
        this, FImageList, {"actDelete", "actInsert", "TActionLast", "TActionNext", "TActionPrior", "TActionFirst"},
        [this](QAction *a) { ExecuteAction(a); }, [this] { UpdateActions(); });
    UpdateActions();
}

void TDxDbGridContainerToolbarQv::changeEvent(QEvent *e)
{
    TDxDbGridContainerQv::changeEvent(e);
    // The buttons wait for the first change to a real parent. The test for an empty tool bar keeps
    // a later move from adding them twice.
    if (e->type() == QEvent::ParentChange && parentWidget() && FToolbar->actions().isEmpty())
        CreateButtons();
}

void TDxDbGridContainerToolbarQv::CreateButtons()
{
    GridContainerParts::AddButtons(FToolbar, FActions);
}

void TDxDbGridContainerToolbarQv::InsertControl(QWidget *AControl)
{
    // The base's check decides.
    TDxDbGridContainerQv::InsertControl(AControl);
}

void TDxDbGridContainerToolbarQv::SetGridProperties(TdxDBGrid *aGrid)
{
    if (!aGrid)
        return;
    GridContainerParts::PlaceGrid(this, aGrid);
    // While loading, the grid is placed but the base's handlers are not yet set; Loaded brings
    // that about.
    if (!Loading)
        TDxDbGridContainerQv::SetGridProperties(aGrid);
    // Set here as well because the base call may have been skipped, and the handler below must
    // still be cleared on destruction.
    FHookedGrid = aGrid;
    // Ctrl+Del, in the grid or in a cell being typed in, is the tool bar's Delete.
    aGrid->OnDeleteKey = [this](TdxDBGrid *) {
        // The key triggers the action itself, so it obeys the same enabled state and takes the
        // same path as the button.
        if (FActions[aiDelete]->isEnabled())
            FActions[aiDelete]->trigger();
    };
    UpdateActions();
}

void TDxDbGridContainerToolbarQv::Loaded()
{
    // The base clears Loading and runs its own setup. The call after it reaches this class's
    // version, which adds the delete key.
    TDxDbGridContainerQv::Loaded();
    SetGridProperties(Grid());
}

void TDxDbGridContainerToolbarQv::UpdateActions()
{
    TdxDBGrid *grid = Grid();
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    // True only if there is a grid, so the tests below may use the grid and the dataset once they
    // have checked it.
    const bool open = ds && ds->Active();
    QTreeWidget *view = grid ? grid->View() : nullptr;
    QTreeWidgetItem *focused = open ? view->currentItem() : nullptr;
    // Group footers hold no record: the moves go over rows that take the focus.
    const bool after = focused && grid->RowBelow(focused);
    const bool before = focused && grid->RowAbove(focused);
    // A group row holds no record: nothing to delete there.
    FActions[aiDelete]->setEnabled(open && (grid->Options & egoCanDelete) && ds->RecNo() > 0 && ds->CanModify() &&
                                   grid->FocusedIsDataRow());
    // Needs no focused row, so a first record can be inserted into an empty dataset.
    FActions[aiInsert]->setEnabled(open && (grid->Options & egoCanInsert) && ds->CanModify());
    FActions[aiFirst]->setEnabled(before);
    FActions[aiLast]->setEnabled(after);
    FActions[aiNext]->setEnabled(after);
    FActions[aiPrior]->setEnabled(before);
}

void TDxDbGridContainerToolbarQv::ExecuteAction(QAction *AAction)
{
    ApplicationShell::Guard(this, [&] {
        TdxDBGrid *grid = Grid();
        // The clerk goes on in the grid.
        if (grid && grid->View()->isEnabled() && grid->View()->isVisible())
            grid->View()->setFocus();
        else if (isEnabled() && isVisible())
            setFocus();
        // An action that is not in the list gives -1 and falls through to the default case, where
        // nothing moves.
        const int index = int(FActions.indexOf(AAction));
        // Leaves before the dataset checks, since DeleteCurrentRecord makes its own and updates
        // the actions itself.
        if (index == aiDelete) {
            DeleteCurrentRecord();
            return;
        }
        TDataSet *ds = grid ? grid->DataSet() : nullptr;
        if (!grid || !ds || !ds->Active())
            return;
        QTreeWidget *view = grid->View();
        QTreeWidgetItem *focused = view->currentItem();
        QTreeWidgetItem *target = nullptr;
        switch (index) {
        case aiInsert: ds->Insert(); break;
        case aiFirst: target = view->topLevelItemCount() ? view->topLevelItem(0) : nullptr; break;
        case aiLast: target = grid->LastRow(); break;
        case aiNext: target = grid->RowBelow(focused); break;
        case aiPrior: target = grid->RowAbove(focused); break;
        default: break;
        }
        // The view's columns are numbered one higher than the grid's: focused column 2 is column 3
        // in the view. The move thus stays in the same column.
        if (target)
            view->setCurrentItem(target, grid->FocusedColumn() + 1);
        UpdateActions();
    });
}

void TDxDbGridContainerToolbarQv::DeleteFocusedRow(TdxDBGrid *AGrid)
{
    TDataSet *ds = AGrid->DataSet();
    if (!AGrid->FocusedIsDataRow())
        return;
    AGrid->BeginUpdate();
    try {
        // The row to focus next: the one after, else the nearest earlier data row.
        QTreeWidget *view = AGrid->View();
        QTreeWidgetItem *focused = view->currentItem();
        QTreeWidgetItem *next = view->itemBelow(focused);
        // Rows whose user data is not 1 are passed over. The search upwards runs only when nothing
        // was found below: of A, B, C, deleting B leads to C, deleting C leads to B.
        while (next && next->data(0, Qt::UserRole).toInt() != 1)
            next = view->itemBelow(next);
        QTreeWidgetItem *prior = view->itemAbove(focused);
        while (!next && prior && prior->data(0, Qt::UserRole).toInt() != 1)
            prior = view->itemAbove(prior);
        TBookmark after = 0;
        bool hasAfter = false;
        if (QTreeWidgetItem *t = next ? next : prior) {
            // A bookmark can be taken only at the current record, so the dataset moves to the next
            // row and back. Without the way back, Delete would remove the wrong record.
            const int keep = ds->CurrentIndex();
            ds->MoveToIndex(t->data(0, Qt::UserRole + 1).toInt());
            after = ds->GetBookmark();
            hasAfter = true;
            ds->MoveToIndex(keep);
        }
        ds->Delete();
        // A bookmark is used because indexes shift: once record 4 is deleted, the former record 5
        // is at 4.
        if (hasAfter && ds->BookmarkValid(after))
            ds->GotoBookmark(after);
    } catch (...) {
        // Ends the update on failure too, then passes the error on to DeleteCurrentRecord, which
        // shows it.
        AGrid->EndUpdate();
        throw;
    }
    AGrid->EndUpdate();
    AGrid->FocusRecordRow(ds->CurrentIndex());
    AGrid->FullExpand();
}

void TDxDbGridContainerToolbarQv::DeleteCurrentRecord()
{
    // The handler takes over completely: no refresh and no update of the actions follows here.
    if (OnDeleteRows) {
        OnDeleteRows(this);
        return;
    }
    TdxDBGrid *grid = Grid();
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    // A failed deletion is told to the user; the rows not deleted stay.
    try {
        if (grid->Options & egoMultiSelect) {
            const QList<TBookmark> marks = grid->SelectedBookmarks();
            // Goes from the last mark to the first, and the first is deleted through
            // DeleteFocusedRow, which sets the new focus. With three marks, 2 and 1 are deleted
            // directly. An error ends the loop, and records already deleted stay deleted.
            for (qsizetype i = marks.size() - 1; i >= 0; --i) {
                if (!ds->BookmarkValid(marks[i]))
                    continue;
                ds->GotoBookmark(marks[i]);
                if (i > 0) {
                    ds->Delete();
                } else {
                    grid->FocusRecordRow(ds->CurrentIndex());
                    DeleteFocusedRow(grid);
                }
            }
        } else {
            DeleteFocusedRow(grid);
        }
    } catch (const Exception &e) {
        QvControlPrompts::ShowMessage(e.message());
    } catch (const DatabaseError &e) {
        QvControlPrompts::ShowMessage(e.message());
    } catch (const std::exception &e) {
        QvControlPrompts::ShowMessage(QString::fromLocal8Bit(e.what()));
    }
    // Reached after a failure as well, so the grid shows what was really deleted.
    grid->FullRefresh();
    UpdateActions();
}
