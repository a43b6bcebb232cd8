#include "UDxDbGridContainerToolbarQv.h"

#include "UQvControlPrompts.h"
#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "foundation/Exceptions.h"
#include "foundation/UDmImages.h"
#include "foundation/UQvRepositoryImages.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace platform::db;
using platform::ui::ApplicationShell;

namespace {
struct TActionText {
    const char16_t *Caption;
    const char16_t *Hint;
    const char *Name;
    TImageEnum Image;
};
const TActionText kActions[] = {
    {u"&Eliminar", u"Eliminar fila actual (Ctrl+Del)", "actDelete", ieGridNavDel},
    {u"&Insertar", u"Insertar nueva fila (Ctrl+Ins)", "actInsert", ieGridNavAdd},
    {u"&Último", u"Ir a la última fila", "TActionLast", ieGridNavLast},
    {u"&Siguiente", u"Ir a la siguiente fila", "TActionNext", ieGridNavNext},
    {u"&Anterior", u"Ir a la fila anterior", "TActionPrior", ieGridNavPrev},
    {u"&Primero", u"Ir a la primera fila", "TActionFirst", ieGridNavFirst},
};
} // namespace

TDxDbGridContainerToolbarQv::TDxDbGridContainerToolbarQv(QWidget *AOwner)
    : TDxDbGridContainerQv(AOwner), FImageList(new TImageList(11, 11, this)), FToolbar(new QToolBar(this))
{
    TQvStyler::RegisterControlClass<TQvControlStylerGridContainer>(QStringLiteral("TDxDbGridContainerToolbarQv"));
    FToolbar->setObjectName(QStringLiteral("Toolbar"));
    FToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FToolbar->setIconSize(QSize(11, 11));
    FToolbar->setMovable(false);
    FToolbar->setFloatable(false);
    FToolbar->setFixedHeight(14);
    FToolbar->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(FToolbar);
    for (const TActionText &t : kActions) {
        auto *a = new QAction(QString::fromUtf16(t.Caption), this);
        a->setObjectName(QString::fromLatin1(t.Name));
        a->setToolTip(QString::fromUtf16(t.Hint));
        RepositoryImages().AddIconToImageList(t.Image, is11p, FImageList);
        a->setIcon(FImageList->Icon(FImageList->Count() - 1));
        connect(a, &QAction::triggered, this, [this, a] { ExecuteAction(a); });
        ApplicationShell::SetActionUpdate(a, [this](QAction *) { UpdateActions(); });
        FActions.append(a);
    }
    UpdateActions();
}

void TDxDbGridContainerToolbarQv::changeEvent(QEvent *e)
{
    TDxDbGridContainerQv::changeEvent(e);
    if (e->type() == QEvent::ParentChange && parentWidget() && FToolbar->actions().isEmpty())
        CreateButtons();
}

void TDxDbGridContainerToolbarQv::CreateButtons()
{
    // Each button goes before the ones already there: first, prior, next, last, insert, delete.
    for (QAction *a : FActions) {
        const QList<QAction *> present = FToolbar->actions();
        FToolbar->insertAction(present.isEmpty() ? nullptr : present.first(), a);
        if (auto *b = qobject_cast<QToolButton *>(FToolbar->widgetForAction(a))) {
            b->setFixedSize(12, 12);
            b->setAutoRaise(true);
        }
    }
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
    auto *box = static_cast<QVBoxLayout *>(layout());
    if (box->indexOf(aGrid) < 0)
        box->insertWidget(0, aGrid, 1);
    if (!Loading)
        TDxDbGridContainerQv::SetGridProperties(aGrid);
    UpdateActions();
}

void TDxDbGridContainerToolbarQv::Loaded()
{
    TDxDbGridContainerQv::Loaded();
    SetGridProperties(Grid());
}

void TDxDbGridContainerToolbarQv::UpdateActions()
{
    TdxDBGrid *grid = Grid();
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    const bool open = ds && ds->Active();
    const bool rows = open && !ds->IsEmpty();
    QTreeWidget *view = grid ? grid->View() : nullptr;
    QTreeWidgetItem *focused = view ? view->currentItem() : nullptr;
    FActions[aiDelete]->setEnabled(rows && ds->CanModify());
    FActions[aiInsert]->setEnabled(open && ds->CanModify());
    FActions[aiFirst]->setEnabled(rows);
    FActions[aiLast]->setEnabled(rows);
    FActions[aiNext]->setEnabled(focused && view->itemBelow(focused));
    FActions[aiPrior]->setEnabled(focused && view->itemAbove(focused));
}

void TDxDbGridContainerToolbarQv::ExecuteAction(QAction *AAction)
{
    ApplicationShell::Guard(this, [&] {
        TdxDBGrid *grid = Grid();
        const int index = int(FActions.indexOf(AAction));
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
        case aiLast:
            for (QTreeWidgetItemIterator it(view); *it; ++it)
                target = *it;
            break;
        case aiNext: target = focused ? view->itemBelow(focused) : nullptr; break;
        case aiPrior: target = focused ? view->itemAbove(focused) : nullptr; break;
        default: break;
        }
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
        while (next && next->data(0, Qt::UserRole).toInt() != 1)
            next = view->itemBelow(next);
        QTreeWidgetItem *prior = view->itemAbove(focused);
        while (!next && prior && prior->data(0, Qt::UserRole).toInt() != 1)
            prior = view->itemAbove(prior);
        TBookmark after = 0;
        bool hasAfter = false;
        if (QTreeWidgetItem *t = next ? next : prior) {
            const int keep = ds->CurrentIndex();
            ds->MoveToIndex(t->data(0, Qt::UserRole + 1).toInt());
            after = ds->GetBookmark();
            hasAfter = true;
            ds->MoveToIndex(keep);
        }
        ds->Delete();
        if (hasAfter && ds->BookmarkValid(after))
            ds->GotoBookmark(after);
    } catch (...) {
        AGrid->EndUpdate();
        throw;
    }
    AGrid->EndUpdate();
    AGrid->FocusRecordRow(ds->CurrentIndex());
    AGrid->FullExpand();
}

void TDxDbGridContainerToolbarQv::DeleteCurrentRecord()
{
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
    grid->FullRefresh();
    UpdateActions();
}
