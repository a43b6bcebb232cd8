/*
 * Presents a dataset as a Qt table model and keeps its cursor and a view's current row in step.
 * Dataset events arrive through a data source and a private link, which turn them into a reload, a
 * row refresh or a cursor move. The column list and row count are cached by Reload, and the other
 * methods work from that shape while reading values live from the dataset. Traffic the other way
 * goes through the view's selection, which moves the cursor, and through setData, which writes the
 * field's text. A flag stops the two directions from triggering each other.
 */
#include "DataSetModel.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace platform::db {

// Small integers widen to int. Currency and Decimal leave as text, so their digits never pass
// through a double. Empty, null and detail values give an invalid QVariant.
QVariant toQVariant(const DbValue &v)
{
    switch (v.kind()) {
    case DbValue::Kind::Empty:
    case DbValue::Kind::Null: return QVariant();
    case DbValue::Kind::Bool: return v.toBool();
    case DbValue::Kind::UInt8:
    case DbValue::Kind::Int16:
    case DbValue::Kind::Int32: return v.toInt32();
    case DbValue::Kind::Int64: return v.toInt64();
    case DbValue::Kind::Single:
    case DbValue::Kind::Double: return v.toDouble();
    case DbValue::Kind::Currency:
    case DbValue::Kind::Decimal: return v.toDecimal().toString();
    case DbValue::Kind::String: return v.toString();
    case DbValue::Kind::DateTime: return v.toDateTime();
    case DbValue::Kind::Bytes: return v.toBytes();
    case DbValue::Kind::Detail: return QVariant();
    }
    return QVariant();
}

class TDataSetModel::Link : public TDataLink
{
public:
    explicit Link(TDataSetModel *Model) : FModel(Model) {}

protected:
    void ActiveChanged() override { FModel->Reload(); }
    void LayoutChanged() override { FModel->Reload(); }
    void DataSetChanged() override { FModel->Reload(); }
    void DataSetScrolled(int) override { FModel->FollowCursor(); }
    void RecordChanged(TField *) override { FModel->RowChanged(); }
    // Entering or leaving an insert changes the row count, so a change of editing state needs a
    // full Reload.
    void EditingChanged() override { FModel->Reload(); }

private:
    TDataSetModel *FModel;
};

// The source is a QObject child and is freed with the model; the link has no such owner, so the
// destructor deletes it.
TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent), FSource(new TDataSource(this)), FLink(new Link(this))
{
    FLink->SetDataSource(FSource);
}

TDataSetModel::~TDataSetModel()
{
    // A model owned by its view goes while the view is being destroyed:
    // neither the view nor anyone else hears of the unlinking.
    FView = nullptr;
    blockSignals(true);
    // Unlinking can still call back into Reload through ActiveChanged, so it happens while the
    // model's members are alive.
    FLink->SetDataSource(nullptr);
    delete FLink;
}

void TDataSetModel::SetDataSet(TDataSet *DataSet)
{
    FSource->SetDataSet(DataSet);
    // Needed because swapping one open dataset for another leaves the link active throughout, and
    // so raises no ActiveChanged.
    Reload();
}

TDataSet *TDataSetModel::DataSet() const { return FSource->DataSet(); }

TField *TDataSetModel::FieldAt(int column) const { return FColumns.value(column); }

void TDataSetModel::Reload()
{
    QList<TField *> columns;
    int rows = 0;
    TDataSet *ds = DataSet();
    if (ds && ds->Active()) {
        for (TField *f : ds->Fields())
            if (f->Visible && f->DataType() != ftDataSet)
                columns.append(f);
        // A record being inserted isn't among the visible rows and gets an extra row at the end:
        // 10 visible rows make 11, with the new record at index 10.
        rows = int(ds->VisibleRows().size()) + (ds->State() == dsInsert ? 1 : 0);
    }
    // The same shape: the views keep their current cell, their open press
    // and their header; only the values are read again.
    if (columns == FColumns && rows == FRows && rows > 0 && !columns.isEmpty()) {
        emit dataChanged(index(0, 0), index(rows - 1, int(columns.size()) - 1));
        emit headerDataChanged(Qt::Horizontal, 0, int(columns.size()) - 1);
        FollowCursor();
        return;
    }
    beginResetModel();
    FColumns = columns;
    FRows = rows;
    endResetModel();
    FollowCursor();
}

void TDataSetModel::RowChanged()
{
    if (FCurrentRow >= 0 && FCurrentRow < FRows && !FColumns.isEmpty())
        emit dataChanged(index(FCurrentRow, 0), index(FCurrentRow, int(FColumns.size()) - 1));
}

// Also run after each Reload, since a model reset makes the view lose its current cell. FRows must
// be up to date first: during an insert the cursor's row is taken as the last one.
void TDataSetModel::FollowCursor()
{
    TDataSet *ds = DataSet();
    int row = -1;
    if (ds && ds->Active())
        row = ds->State() == dsInsert ? FRows - 1 : ds->CurrentIndex();
    const bool changed = row != FCurrentRow;
    FCurrentRow = row;
    if (FView && row >= 0 && FView->selectionModel()) {
        // Setting the current index fires the handler connected in AttachView; the flag keeps that
        // from moving the dataset's cursor again.
        FMoving = true;
        const QModelIndex cur = FView->currentIndex();
        FView->setCurrentIndex(index(row, cur.isValid() ? cur.column() : 0));
        FMoving = false;
    }
    if (changed)
        emit currentRowChanged(row);
}

void TDataSetModel::AttachView(QTableView *View)
{
    FView = View;
    // setModel gives the view a new selection model, so the connection has to be made after it.
    View->setModel(this);
    connect(View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                TDataSet *ds = DataSet();
                // Ignores moves that FollowCursor made itself, and a row the cursor is already on.
                if (FMoving || !current.isValid() || !ds || !ds->Active() || current.row() == FCurrentRow)
                    return;
                if (ds->State() == dsInsert && current.row() == FRows - 1)
                    return;
                ds->MoveToIndex(current.row());
            });
    FollowCursor();
}

int TDataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FRows; }

int TDataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FColumns.size()); }

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    TDataSet *ds = DataSet();
    TField *f = FieldAt(index.column());
    if (!ds || !f || !ds->Active() || index.row() >= FRows)
        return QVariant();
    // The new record has no visible row to read by index, so its values come from the field
    // itself.
    const bool insertRow = ds->State() == dsInsert && index.row() == FRows - 1;
    switch (role) {
    case Qt::DisplayRole:
        return insertRow ? f->DisplayText() : ds->FieldTextAt(index.row(), f);
    case Qt::EditRole:
        // The current row is edited from the field's own edit text, given by Text(false), while
        // other rows offer their display text.
        return insertRow || index.row() == ds->CurrentIndex() ? f->Text(false) : ds->FieldTextAt(index.row(), f);
    case ValueRole:
        return toQVariant(insertRow ? f->Value() : ds->FieldValueAt(index.row(), f));
    case BookmarkRole: {
        if (insertRow)
            return QVariant();
        const auto &rows = ds->VisibleRows();
        // The dataset may have fewer rows than FRows until the next Reload, hence the check
        // against the live list.
        return index.row() < int(rows.size()) ? QVariant(rows[index.row()]->id) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const DbType t = columnTypeOf(f->DataType());
        if (isIntegerType(t) || isFloatType(t))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (TField *f = FieldAt(section))
            return f->DisplayName();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    TField *f = FieldAt(index.column());
    if (f && f->CanModify())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TDataSet *ds = DataSet();
    TField *f = FieldAt(index.column());
    if (role != Qt::EditRole || !ds || !f || !ds->Active())
        return false;
    // Field writes go to the dataset's current record, so the cursor moves to the edited row
    // first. Edit goes through the source, which honours AutoEdit. The insert row needs neither
    // step, being current and already open for writing.
    if (!(ds->State() == dsInsert && index.row() == FRows - 1)) {
        ds->MoveToIndex(index.row());
        FSource->Edit();
    }
    f->SetText(value.toString());
    return true;
}

} // namespace platform::db
