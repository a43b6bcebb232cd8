#pragma once
// A panel that hosts exactly one grouping grid (TdxDBGrid) and gives it a
// right-click summary menu on the column headers and the group panel: sums,
// minima, maxima, averages and counts in the group rows ("Cabecera Grupo"),
// the group footers ("Pie Grupo") and the grid footer ("Pie Grilla").
// Main thread only.
#include "UCWStdMv.h"
#include "UdxDBGrid.h"

class QAction;
class QMenu;
class TImageList;

class TDxDbGridContainerQv : public TPanelMv
{
    Q_OBJECT
public:
    explicit TDxDbGridContainerQv(QWidget *AOwner = nullptr);
    ~TDxDbGridContainerQv() override;

    // The three sub-menus, in menu order.
    enum TSummaryPlace { spGroupRow, spGroupFooter, spGridFooter };

    // The first child that is a TdxDBGrid, or none.
    TdxDBGrid *Grid() const;
    QColor ColorInterlineado;
    QMenu *PMnuSummary() const { return FPMnuSummary; }
    // The menu of right clicks outside the column headers; none unless assigned.
    QPointer<QMenu> PMnuGrilla;
    TImageList *ImgLstPMnuSummary() const { return FImgLst; }

    // The top item of a place and its sub-item at a menu position (0 to 6, 5 the separator).
    QAction *TopItem(TSummaryPlace APlace) const { return FTop[APlace]; }
    QAction *SubItem(TSummaryPlace APlace, int APosition) const { return FSub[APlace][APosition]; }

    // Hooks the grid's events and sets its summary look.
    virtual void SetGridProperties(TdxDBGrid *aGrid);
    // Parents a control; a second grid raises a plain error.
    virtual void InsertControl(QWidget *AControl);
    virtual void Loaded();
    bool Loading = false;

    // Ticks and enables the menu for a column, as a right click on its header does.
    void PrepareSummaryMenu(TdxDBGridColumn *AColumn);
    // A click on a summary sub-item.
    void SummaryItemClick(QAction *AItem);

    // The summary kind at a sub-menu position and its labels.
    static TdxSummaryType KindAt(int APosition);
    static QString LongLabel(TdxSummaryType AKind);
    static QString ShortLabel(TdxSummaryType AKind);
    // The numeric section of a format: the field's display format or the default one,
    // each ";" followed by the label again.
    static QString NumericFormat(const platform::db::TField *AField, const QString &ALabel);

protected:
    void CheckInsert(QWidget *AControl);
    // The grid last given the container's handlers; they are cleared from it on destruction.
    QPointer<TdxDBGrid> FHookedGrid;

private:
    void GridMouseDown(TdxDBGrid *AGrid, Qt::MouseButton AButton, const QPoint &APos);
    void GroupRowClick(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn, TdxSummaryType AKind, bool AWasTicked);
    void GroupFooterClick(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn, TdxSummaryType AKind, bool AWasTicked);
    void GridFooterClick(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn, TdxSummaryType AKind, bool AWasTicked);
    void AddGroupColumn(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn);
    void DragEndHeader(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn);
    void ColumnClick(TdxDBGrid *AGrid, TdxDBGridColumn *AColumn);
    TdxDBGridSummaryGroup &DefaultGroup(TdxDBGrid *AGrid);

    QMenu *FPMnuSummary;
    TImageList *FImgLst;
    QAction *FTop[3] = {};
    QAction *FSub[3][7] = {};
};
