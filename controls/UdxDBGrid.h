#pragma once
// A data grid with grouping and summaries: a group panel on top, rows
// grouped by the group columns (group rows, data rows, group footers), and a
// footer row. Summaries are held as items of summary groups (group-row and
// group-footer items) and as each column's own footer summary; the grid
// computes their values over the dataset's visible rows and writes them
// through their format texts. With egoEditing its cells are typed in with the
// data-aware grid's cell editor (lists and buttons included); a record being
// inserted shows as a last row until it is posted or cancelled (Esc, or
// leaving it untouched). Main thread only.
#include "UCWDBGridMv.h"

#include "platform/db/DataSet.h"

#include <QFrame>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TdxDBGrid;

enum TdxSummaryType { cstNone, cstSum, cstMin, cstMax, cstCount, cstAvg };

enum TdxDBGridOption {
    egoLoadAllRecords = 1,
    egoShowHourGlass = 2,
    egoCanAppend = 4,
    egoMultiSelect = 8,
    egoEditing = 16,
    egoCanDelete = 32,
    egoCanInsert = 64
};
using TdxDBGridOptions = int;

struct TdxDBGridSummaryItem {
    QString ColumnName; // empty: a group-row summary; else the footer of that column
    QString SummaryField;
    TdxSummaryType SummaryType = cstNone;
    QString SummaryFormat;
};

struct TdxDBGridSummaryGroup {
    QString Name;
    bool DefaultGroup = false;
    QList<TdxDBGridSummaryItem> SummaryItems;
};

class TdxDBGridColumn
{
public:
    TdxDBGridColumn(TdxDBGrid *AGrid, const QString &AFieldName);

    TdxDBGrid *Grid() const { return FGrid; }
    int Index() const;
    QString Name;
    QString FieldName;
    QString Caption;
    int Width = 90;
    bool TabStop = true;
    bool Visible = true;
    // A drop-down column (its editor opens a list).
    bool DropDown = false;
    // How its cells are edited: pick list, button, read-only.
    TColumn Properties;
    // The column's own footer summary.
    QString SummaryFooterField;
    TdxSummaryType SummaryFooterType = cstNone;
    QString SummaryFooterFormat;
    // Ascending or descending sort; none by default.
    enum TSort { csNone, csUp, csDown } Sorted = csNone;

    platform::db::TField *Field() const;
    // Grouped: its place among the group columns, else -1.
    int GroupIndex() const;

private:
    TdxDBGrid *FGrid;
};

class TdxDBGrid : public QFrame, public TInplaceEditHost
{
    Q_OBJECT
public:
    explicit TdxDBGrid(QWidget *AOwner = nullptr);
    ~TdxDBGrid() override;

    // The grid library's prompt of empty group panels, shared by every grid.
    static QString &GroupPanelPrompt();

    void SetDataSet(platform::db::TDataSet *ADataSet);
    platform::db::TDataSet *DataSet() const;
    platform::db::TDataSource *DataSource() const { return FDataSource; }

    // Columns.
    TdxDBGridColumn *AddColumn(const QString &AFieldName, const QString &ACaption = QString());
    int ColumnCount() const { return int(FColumns.size()); }
    TdxDBGridColumn *Columns(int AIndex) const { return FColumns.at(AIndex).get(); }
    TdxDBGridColumn *ColumnByFieldName(const QString &AFieldName) const;
    int FocusedColumn() const;
    void SetFocusedColumn(int AIndex);

    // Grouping, in group order.
    const QList<TdxDBGridColumn *> &GroupColumns() const { return FGroupColumns; }
    int GroupColumnCount() const { return int(FGroupColumns.size()); }
    // Drops a column into the grouping at APos (-1: last), as a user dragging its header would.
    void AddGroupColumn(TdxDBGridColumn *AColumn, int APos = -1);
    void RemoveGroupColumn(TdxDBGridColumn *AColumn);
    void FullExpand();

    // Summaries.
    QList<TdxDBGridSummaryGroup> SummaryGroups;
    QString SummarySeparator = QStringLiteral(", ");
    bool ShowGroupPanel = false;
    bool ShowFooter = false;
    bool ShowGroupFooter = false;
    TdxDBGridOptions Options = egoEditing | egoCanDelete | egoCanInsert;

    // The value of a summary over the given rows of the dataset (indexes of
    // its visible rows); null when no row has a value (a count is never null).
    static platform::db::DbValue SummaryValue(platform::db::TDataSet *ADataSet, const QList<int> &ARows,
                                              const QString &AFieldName, TdxSummaryType AKind);
    // A summary value written through its format: quoted parts are literal,
    // dates keep their date text after the format's literal part.
    static QString FormatSummary(const QString &AFormat, TdxSummaryType AKind, const platform::db::TField *AField,
                                 const platform::db::DbValue &AValue);
    // The footer value and text of a column, over all rows.
    platform::db::DbValue FooterValue(const TdxDBGridColumn *AColumn) const;
    QString FooterText(const TdxDBGridColumn *AColumn) const;

    // The rows as shown: a line per row, group rows "G<level> text", data
    // rows "R cells|...", the record being inserted "N cells|...", group
    // footers "F cells|...".
    QStringList ShownRows() const;
    QTreeWidget *View() const { return FTree; }
    QWidget *GroupPanel() const { return FGroupPanel; }
    QWidget *Footer() const { return FFooter; }

    // Rebuilds the shown rows from the dataset.
    void FullRefresh();
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

    // What lies at a point of the grid (its own coordinates).
    enum THitType { htNowhere, htHeader, htGroupPanel, htRow, htFooter };
    THitType HitTest(const QPoint &APos, TdxDBGridColumn **AColumn = nullptr) const;

    // Rows: the focused one is the dataset's current record when it is a data row.
    bool FocusedIsDataRow() const;
    bool FocusedIsGroupRow() const;
    QList<platform::db::TBookmark> SelectedBookmarks() const;
    // Focuses the data row of a record (its dataset row index).
    void FocusRecordRow(int ARowIndex);
    QTreeWidgetItem *FocusedItem() const;
    // The rows the focus can take, as shown: group rows, data rows and the
    // record being inserted; a group footer never takes it.
    QTreeWidgetItem *RowBelow(QTreeWidgetItem *AItem) const;
    QTreeWidgetItem *RowAbove(QTreeWidgetItem *AItem) const;
    QTreeWidgetItem *LastRow() const;
    // A column the grid shows: visible and not grouped.
    bool ColumnShown(int AIndex) const;

    // The popup shown on a right click; none: no menu (nor once its owner freed it).
    QPointer<QMenu> PopupMenu;

    // Events, as the container hooks them.
    std::function<void(TdxDBGrid *, Qt::MouseButton, const QPoint &)> OnMouseDown;
    std::function<void(TdxDBGrid *, TdxDBGridColumn *)> OnAddGroupColumn;
    std::function<void(TdxDBGrid *, TdxDBGridColumn *)> OnDragEndHeader;
    std::function<void(TdxDBGrid *, TdxDBGridColumn *)> OnColumnClick;
    std::function<void(TdxDBGrid *)> OnCustomDraw;
    // The focused column changed (old and new index).
    std::function<void(TdxDBGrid *, int, int)> OnChangeColumn;

    // A user's click on a column header.
    void ClickColumnHeader(TdxDBGridColumn *AColumn);

    // The cell editor of the focused cell while it is open.
    TDBGridInplaceEditMV *InplaceEditor() const;
    // Opens the editor on the focused cell; false when it cannot.
    bool ShowEditor();
    // The ellipsis button of a cell was clicked.
    std::function<void(TdxDBGrid *)> OnEditButtonClick;
    // Ctrl+Del in the grid or its editor: the container deletes the focused record.
    std::function<void(TdxDBGrid *)> OnDeleteKey;

    // Hosting the cell editor.
    QWidget *EditHostWidget() override { return this; }
    TColumn *EditColumn(int ACol) override;
    platform::db::TField *EditField(int ACol) const override;
    platform::db::TDataSource *EditDataSource() const override { return FDataSource; }
    bool EditReadOnly() const override { return !(Options & egoEditing); }
    TEditStyle EditStyleFor(int ACol) const override;
    bool EditKeyPress(QChar &AKey, bool APaste) override;
    void EditKeyToHost(QKeyEvent *e) override;
    void EditButtonClick() override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    class Link;
    friend class Link;
    friend class TdxDBGridDelegate;
    void Rebuild();
    void UpdateChrome();
    void SyncCurrent();
    // The focused row's cells again from the record (being typed in).
    void RefreshFocusedRow();
    // Posts or cancels the record being typed in before the focus moves to
    // the row of ATarget (0: stays), then shows the rows again.
    void SettleRecord(platform::db::TBookmark ATarget);
    bool Editing() const;
    // AIndex when it is shown, else the nearest shown column after it, else before it; -1 when none.
    int ShownColumnNear(int AIndex) const;
    // Tab within the row, then to the next row; false past the last one.
    bool TabToColumn(bool AForward);
    void AddGroupLevel(QTreeWidgetItem *AParent, const QList<int> &ARows, int ALevel);
    QString GroupFooterText(const TdxDBGridColumn *AColumn, const QList<int> &ARows) const;
    QString GroupRowText(const TdxDBGridColumn *AColumn, int AFirstRow, const QList<int> &ARows) const;

    std::vector<std::unique_ptr<TdxDBGridColumn>> FColumns;
    QList<TdxDBGridColumn *> FGroupColumns;
    platform::db::TDataSource *FDataSource;
    std::unique_ptr<Link> FLink;
    QFrame *FGroupPanel;
    QTreeWidget *FTree;
    QWidget *FFooter;
    int FUpdating = 0;
    bool FSyncing = false;
    int FLastColumn = 0;
    TdxDBGridColumn *FDragColumn = nullptr;
    bool FDragFromGroupPanel = false;
    QPointer<TDBGridInplaceEditMV> FEditor;
    bool FSettling = false;
};
