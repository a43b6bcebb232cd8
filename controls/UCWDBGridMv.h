#pragma once
// The framework's data-aware grid and its cell editor. TDBGridMv is a table
// view over a dataset (TDataSetModel) with its own key rules (Insert only
// with Ctrl, Delete through the confirmation, Down never appends without
// CanInsert, F7 for the editor's button), a numeric entry filter, title-click
// sorting with a sort arrow, per-column hints, frozen data columns at the
// left (a second view over the same model lies over them) and a read-only
// pick-list mode. Its cell editor TDBGridInplaceEditMV shows an ellipsis
// button, a pick list (TPopupListbox) or a lookup list (TPopupDataListMv)
// that can show several fields of the lookup dataset. The grid container
// (uGridContainerQv.h) normally creates it. Beeps, questions and messages go
// through UQvControlPrompts.h. Main thread only.
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

class QMenu;
class TDBGridMv;
class TDBGridInplaceEditMV;

enum TDBGridOption : int {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
    dgMultiSelect = 0x1000
};
using TDBGridOptions = int;
constexpr TDBGridOptions DefaultDBGridOptions =
    dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgConfirmDelete |
    dgCancelOnExit;

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum TEditStyle { esSimple, esEllipsis, esPickList, esDataList };

// What the grid keeps of one column, by field name; the columns themselves
// are the dataset's visible fields, in their order.
class TColumn
{
public:
    QString FieldName;
    // Values to pick from; for a lookup field, the lookup dataset's fields the list shows.
    QStringList PickList;
    int DropDownRows = 7;
    TColumnButtonStyle ButtonStyle = cbsAuto;
    bool ReadOnly = false;
    QPointer<QMenu> PopupMenu;
};

// The lookup list box: a list over the rows of a dataset showing one or more
// of its fields, a key field whose value it selects, and an incremental
// search (at most 32 characters) on one of the fields.
class TDBLookupListBoxMv : public QTableView
{
    Q_OBJECT
public:
    explicit TDBLookupListBoxMv(QWidget *AOwner = nullptr);
    ~TDBLookupListBoxMv() override;

    // ListFields: names separated by ";"; ListFieldIndex: the searched one.
    void SetListSource(platform::db::TDataSet *ADataSet, const QString &AKeyField, const QString &AListFields);
    platform::db::TDataSet *ListDataSet() const;
    QStringList ListFields() const { return FListFields; }
    int ListFieldIndex = 0;
    QString KeyField() const { return FKeyField; }
    // The key of the selected row; unassigned when none.
    platform::db::DbValue KeyValue() const;
    // Selects the row of that key, or the first row when no row has it.
    void SetKeyValue(const platform::db::DbValue &AValue);
    QString SearchText() const { return FSearchText; }
    void ClearSearch() { FSearchText.clear(); }
    // Whether the search may move the selection.
    bool CanChange = true;
    // Rows shown at once (the pop-up's height).
    int RowCount = 7;

    std::function<void(TDBLookupListBoxMv *, QChar &)> OnKeyPress;
    // A left release inside (true) or outside (false) the list.
    std::function<void(bool AInside)> OnCloseUp;

    // One typed character through the incremental search.
    void KeyPress(QChar AKey);
    // A key the editor hands over while the list is open.
    void HandleKey(QKeyEvent *e);
    // The auto-scroll interval for a mouse that far outside the list.
    static int ScrollInterval(int ADistance) { return qMax(0, 200 - 15 * ADistance); }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    class Model;
    void Search();
    int RowOfKey(const platform::db::DbValue &AValue) const;

    Model *FModel;
    platform::db::TDataSource *FSource;
    QString FKeyField;
    QStringList FListFields;
    QString FSearchText;
    QTimer FScrollTimer;
    int FScrollStep = 0;
    bool FTracking = false;
};

// The lookup list box as the editor's pop-up: a bordered tool window that
// never takes the focus.
class TPopupDataListMv : public TDBLookupListBoxMv
{
    Q_OBJECT
public:
    explicit TPopupDataListMv(QWidget *AOwner = nullptr);
};

// The pick-list pop-up: a bordered, topmost tool window without parent.
// Typing selects the first item that begins with what was typed; a pause of
// more than 2 seconds starts the search text afresh.
class TPopupListbox : public QListWidget
{
    Q_OBJECT
public:
    TPopupListbox();

    QString SearchText() const { return FSearchText; }
    // Milliseconds of a steady clock; tests set their own.
    std::function<qint64()> TickCount;
    std::function<void(bool AInside)> OnCloseUp;

    void KeyPress(QChar AKey);
    void HandleKey(QKeyEvent *e);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QString FSearchText;
    qint64 FSearchTickCount = 0;
};

// The style of a column's cell editor: its button style, then a lookup list
// for a lookup field whose key can be written (AEditable: the grid and its
// link allow writing), a pick list, or the ellipsis of a reference field.
TEditStyle CellEditStyle(const TColumn *AColumn, platform::db::TField *AField, bool AEditable);
// The numeric filter of a cell editor over a numeric field: false when the
// key is refused. A sign toggles the sign in place (AStartEdit puts the
// dataset into edit state first); a paste that is not a number raises the
// control exception 165.
bool NumericCellKeyAllowed(platform::db::TField *AField, QLineEdit *AEditor, QChar &AKey, bool APaste,
                           const std::function<bool()> &AStartEdit);
// A text typed into a number cell that is no number (a lone sign or
// separator) is refused before the field reads it, with the control
// exception 165, so the field's own conversion message never shows.
void CheckNumericCellText(const platform::db::TField *AField, const QString &AText);
// The same refusal for any text a number cell does not take.
[[noreturn]] void RaiseNotNumericCellText(const QString &AText);

// What a cell editor asks of the grid it edits in; the data-aware grid and
// the summary grid both host it.
class TInplaceEditHost
{
public:
    virtual ~TInplaceEditHost() = default;
    virtual QWidget *EditHostWidget() = 0;
    virtual TColumn *EditColumn(int ACol) = 0;
    virtual platform::db::TField *EditField(int ACol) const = 0;
    virtual platform::db::TDataSource *EditDataSource() const = 0;
    virtual bool EditReadOnly() const = 0;
    virtual bool EditReadOnlyPickList() const { return false; }
    virtual TEditStyle EditStyleFor(int ACol) const = 0;
    // A lookup list is about to open.
    virtual void EditLookupDropDown(platform::db::TDataSet *, const QString &) {}
    // The grid's character rules: false when the key was consumed or cleared.
    virtual bool EditKeyPress(QChar &AKey, bool APaste) = 0;
    // A key the editor passes on to its grid.
    virtual void EditKeyToHost(QKeyEvent *e) = 0;
    // Whether Home and End at the editor's ends go to the grid (they stay the editor's otherwise).
    virtual bool EditHomeEndToHost() const { return false; }
    virtual void EditButtonClick() = 0;
};

// The cell editor. Its style follows the current cell (the host's EditStyleFor).
class TDBGridInplaceEditMV : public QLineEdit
{
    Q_OBJECT
public:
    TDBGridInplaceEditMV(QWidget *AParent, TInplaceEditHost *AHost, int AColumn);
    ~TDBGridInplaceEditMV() override;

    TEditStyle EditStyle() const { return FEditStyle; }
    int ButtonWidth() const { return FButtonWidth; }
    QRect ButtonRect() const;
    bool ListVisible() const { return FListVisible; }
    TPopupListbox *PickList() const { return FPickList.get(); }
    TPopupDataListMv *DataList() const { return FDataList.get(); }

    void DropDown();
    void CloseUp(bool AAccept);
    // The ellipsis button's click: the grid's OnEditButtonClick.
    void ClickButton();
    // True for the keys the editor handles itself before the delegate's own
    // handling of Enter, Esc and Tab.
    bool WantsKey(const QKeyEvent *e) const;
    // True, after its message, when the typed text cannot leave the cell:
    // the editor keeps the focus and the text as typed.
    bool RefusesText();
    // Esc with the list closed: a value picked from the list goes back to
    // the one the cell had when the editor opened.
    void PutBackEntryValue();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // Below the editor, or above it when the screen ends first.
    void PlaceList(QWidget *list);
    bool CanModifyLookupKey() const;
    QWidget *ActiveList() const;
    // A mouse event of the editor, as the open list's own.
    void SendToList(QMouseEvent *e);
    // The field the list writes: the lookup's key, or the field of a pick list.
    platform::db::TField *ListField() const;

    TInplaceEditHost *FHost;
    int FColumn;
    TEditStyle FEditStyle = esSimple;
    int FButtonWidth;
    std::unique_ptr<TPopupListbox> FPickList;
    std::unique_ptr<TPopupDataListMv> FDataList;
    platform::db::TDataSource *FLookupSource;
    bool FListVisible = false;
    bool FPressed = false;
    bool FTracking = false;
    // The press on the button went on onto the list: the list has it until the release.
    bool FHandedToList = false;
    QString FSavedText;
    platform::db::DbValue FEntryValue; // of ListField() when the editor opened
};

class TDBGridMv : public QTableView, public TInplaceEditHost
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBGridMv(QWidget *AOwner = nullptr);
    ~TDBGridMv() override;

    platform::db::TDataSetModel *Model() const { return FModel; }
    platform::db::TDataSource *DataSource() const;
    platform::db::TDataSet *DataSet() const;
    void SetDataSet(platform::db::TDataSet *ADataSet);

    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions AValue);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);

    bool CanInsert = true;
    bool CanDelete = true;
    // The column last sorted by a title click (from 0); -2: none.
    int ColSorted = -2;
    bool SortedDesc = false;
    bool TitleSort = false;
    bool ReadOnlyPickList = false;
    int FixedCols() const;
    void SetFixedCols(int AValue);
    bool ViewColHint() const { return FViewColHint; }
    void SetViewColHint(bool AValue);
    // The title colour of the columns that cannot be sorted; the button face until assigned.
    QColor UnOrderTitleColor() const;
    void SetUnOrderTitleColor(const QColor &AValue);
    bool UnOrderTitleColorAssigned() const { return FUnOrderTitleColorAssigned; }
    // How numbers of fields without a format of their own are shown; a new
    // one is shown at once and their columns widened to it.
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &AValue);

    // The grid's columns (the model's), with what the grid keeps of each.
    int ColumnCount() const;
    TColumn *Column(int ACol);
    TColumn *ColumnByField(const QString &AFieldName);
    platform::db::TField *ColumnField(int ACol) const;
    // The selected data column (from 0) and its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int ACol);
    platform::db::TField *SelectedField() const;
    // Bookmarks of the rows selected with dgMultiSelect.
    QList<platform::db::TBookmark> SelectedRows() const;
    // The raw column number of a data column: one more with the indicator.
    int IndicatorOffset() const { return (FOptions & dgIndicator) ? 1 : 0; }

    std::function<void(TDBGridMv *, int &AKey, Qt::KeyboardModifiers &AShift)> OnKeyDown;
    std::function<void(TDBGridMv *)> OnArrowUp;
    std::function<void(TDBGridMv *)> OnArrowDown;
    std::function<void(TDBGridMv *, bool &AContinue)> OnDeleteRows;
    std::function<void(TDBGridMv *, int AColMv)> OnDblClickTitle;
    std::function<void(platform::db::TDataSet *, const QString &AFieldName)> OnLookupDropDown;
    std::function<void(platform::db::TDataSet *, const QString &AFieldName)> OnBeforeLookupDropDown;
    std::function<void(TDBGridMv *, int ACol)> OnTitleClick;
    std::function<void(TDBGridMv *)> OnEditButtonClick;
    std::function<void(TDBGridMv *)> OnColEnterEx;
    std::function<void(bool AValue)> OnLinkActive;
    std::function<void(TDBGridMv *, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;

    // The editor's text while editing, else the selected field's text; empty on any failure.
    QString FocusedCellText() const;
    TDBGridInplaceEditMV *InplaceEditor() const { return EditorShown() ? FEditor.data() : nullptr; }
    bool EditorShown() const { return FEditor && state() == EditingState; }
    // F4, Alt+Down and Alt+Up: the keys that open or close a cell's list, as a combo box's.
    static bool IsListKey(int AKey, Qt::KeyboardModifiers AShift);
    // Opens the editor on the current cell; false when it cannot.
    bool ShowEditor();
    void HideEditor();

    // The style the cell editor takes in that column.
    TEditStyle EditStyleFor(int ACol) const override;
    // Hosting the cell editor.
    QWidget *EditHostWidget() override { return this; }
    TColumn *EditColumn(int ACol) override { return Column(ACol); }
    platform::db::TField *EditField(int ACol) const override { return ColumnField(ACol); }
    platform::db::TDataSource *EditDataSource() const override { return DataSource(); }
    bool EditReadOnly() const override { return ReadOnly(); }
    bool EditReadOnlyPickList() const override { return ReadOnlyPickList; }
    void EditLookupDropDown(platform::db::TDataSet *ADataSet, const QString &AFieldName) override
    {
        DoLookupDropDown(ADataSet, AFieldName);
    }
    bool EditKeyPress(QChar &AKey, bool APaste) override { return KeyPress(AKey, APaste); }
    void EditKeyToHost(QKeyEvent *e) override { keyPressEvent(e); }
    bool EditHomeEndToHost() const override { return true; }
    void EditButtonClick() override;
    virtual void DoLookupDropDown(platform::db::TDataSet *ADataSet, const QString &AFieldName);
    // Deletes the selected rows, or the current one, after the checks, the
    // confirmation and OnDeleteRows.
    virtual void DeleteRows();
    // Sorts by the column ColMv (from 1); false when it could not. The
    // datasets of this system cannot be sorted by the grid: a data column
    // says "Tipo dataware invalido".
    virtual bool SortByCol(int AColMv, bool ADesc);
    // A title click on a data column.
    void TitleClick(int ACol);
    // Shows the rows nested in a field of detail rows in a grid of this kind
    // floating in a tool window (one per nested dataset, owned by this grid):
    // at the bottom-right corner of the current cell, or at (X, Y) on the screen.
    static constexpr int DefaultPopupPos = std::numeric_limits<int>::min();
    TDBGridMv *ShowPopupEditor(const QString &AFieldName, int X = DefaultPopupPos, int Y = DefaultPopupPos);
    bool IsColumnSortable(int ACol) const;
    // Splits Hint (the tool tip) into one hint per data column.
    void LlenaColHint();
    QStringList ColHints() const { return FColHints; }
    virtual void SetCellDrawingStyle(bool AFixed);
    bool ThemedDrawing() const { return FThemedDrawing; }
    QRect CellRect(int ACol, int ARow) const;
    // The view over the frozen columns; hidden without them.
    QTableView *FrozenView() const { return FFrozen; }

    // The key rules: false when the key was cleared.
    bool KeyDown(int &AKey, Qt::KeyboardModifiers &AShift);
    // The character rules (Ctrl+V with APaste): false when the key was consumed
    // or cleared. May raise the control exception of a non-numeric paste.
    bool KeyPress(QChar &AKey, bool APaste);

signals:
    void editorOpened();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void updateGeometries() override;

private:
    friend class TDBGridInplaceEditMV;
    friend class TDBGridMvDelegate;
    class Link;
    // False when the key is left to the grid's parents.
    bool HandleKey(QKeyEvent *e);
    void BaseKey(int AKey, Qt::KeyboardModifiers AShift, QKeyEvent *e);
    bool NumericKeyAllowed(QChar &AKey, bool APaste);
    bool LeftBlocked() const;
    void ApplyFixedCols();
    void UpdateFrozenGeometry();
    void ApplyEditTriggers();
    void LayoutChanged();
    void EditorCreated(TDBGridInplaceEditMV *AEditor);

    platform::db::TDataSetModel *FModel;
    Link *FLink;
    TDBGridOptions FOptions = DefaultDBGridOptions;
    bool FReadOnly = false;
    int FFixedCols = 0;
    bool FViewColHint = false;
    int FHintCol = -1;
    QStringList FColHints;
    QColor FUnOrderTitleColor;
    bool FUnOrderTitleColorAssigned = false;
    QString FDisplayFormat;
    bool FThemedAtCreation = true;
    bool FThemedDrawing = true;
    QHash<QString, std::shared_ptr<TColumn>> FColumns;
    QPointer<TDBGridInplaceEditMV> FEditor;
    QTableView *FFrozen;
};
