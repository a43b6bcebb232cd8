#pragma once
// The grouping grid's container with a navigation tool bar at the bottom and
// the deletion of the focused or selected rows. Main thread only.
#include "UDxDbGridContainerQv.h"

#include <QList>

#include <functional>

class QAction;
class QToolBar;

class TDxDbGridContainerToolbarQv : public TDxDbGridContainerQv
{
    Q_OBJECT
public:
    explicit TDxDbGridContainerToolbarQv(QWidget *AOwner = nullptr);

    enum TActionIndex { aiDelete, aiInsert, aiLast, aiNext, aiPrior, aiFirst };

    // Replaces the container's own deletion when set.
    std::function<void(TDxDbGridContainerToolbarQv *)> OnDeleteRows;
    const QList<QAction *> &ActionList() const { return FActions; }
    QAction *Action(TActionIndex AIndex) const { return FActions.at(AIndex); }
    QToolBar *Toolbar() const { return FToolbar; }

    void SetGridProperties(TdxDBGrid *aGrid) override;
    void InsertControl(QWidget *AControl) override;
    void Loaded() override;
    // Deletes the selected rows (or the focused one); a failure is told to the user.
    void DeleteCurrentRecord();
    void UpdateActions();

protected:
    void changeEvent(QEvent *e) override;

private:
    void CreateButtons();
    void ExecuteAction(QAction *AAction);
    void DeleteFocusedRow(TdxDBGrid *AGrid);

    TImageList *FImageList;
    QToolBar *FToolbar;
    QList<QAction *> FActions;
};
