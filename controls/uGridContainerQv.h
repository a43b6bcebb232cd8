#pragma once
// A panel that hosts exactly one data-aware grid (TDBGridMv) and gives it a
// small navigation tool bar at the bottom and the same six actions (delete,
// insert, last, next, prior, first) at the end of every column's popup menu.
// A grid goes in through InsertControl, which refuses a second grid or a
// grid of another kind. Main thread only.
#include "UCWStdMv.h"

#include <QList>
#include <QPointer>

#include <functional>

class QAction;
class QToolBar;
class TDBGridMv;
class TImageList;

#include "platform/db/DataSet.h"

class TGridContainerQv : public TPanelMv
{
    Q_OBJECT
public:
    explicit TGridContainerQv(QWidget *AOwner = nullptr);
    ~TGridContainerQv() override;

    // The action list's order, also the image list's.
    enum TActionIndex { aiDelete, aiInsert, aiLast, aiNext, aiPrior, aiFirst };

    // Replaces the grid's own deletion when set.
    std::function<void(TGridContainerQv *)> OnDeleteRows;

    const QList<QAction *> &ActionList() const { return FActions; }
    QAction *Action(TActionIndex AIndex) const { return FActions.at(AIndex); }
    QToolBar *Toolbar() const { return FToolbar; }
    TImageList *ImageList() const { return FImageList; }
    // The first child that is a TDBGridMv, or none.
    TDBGridMv *Grid() const;
    bool DesignTimeColumns = false;

    // Fills the panel with the grid, hears its link and points the actions at its data.
    void SetGridProperties(TDBGridMv *aGrid);
    // Parents a control to the container. A data grid that is not a
    // TDBGridMv, or a second grid, raises a plain error.
    void InsertControl(QWidget *AControl);
    // After the container and its children were built from a definition.
    void Loaded();
    // The enabled state of the six actions (also run when idle).
    void UpdateActions();
    // The data source the actions work on: the grid's, or the container's own until there is one.
    platform::db::TDataSource *ActionsDataSource() const { return FActionSource ? FActionSource.data() : FDataSource; }

protected:
    void changeEvent(QEvent *e) override;

private:
    class Link;
    void CreateButtons();
    void LinkActive(bool AValue);
    void ExecuteAction(QAction *AAction);

    TImageList *FImageList;
    QToolBar *FToolbar;
    QList<QAction *> FActions;
    platform::db::TDataSource *FDataSource;
    // The grid's source goes with the grid.
    QPointer<platform::db::TDataSource> FActionSource;
    Link *FLink;
    bool FMenusExtended = false;
    bool FLoading = false;
};
