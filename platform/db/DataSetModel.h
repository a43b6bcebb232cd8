#pragma once
// Shows any dataset in a QTableView: one column per visible field, one row
// per visible record, the field's display text; follows the dataset's
// changes and its cursor, and moves the cursor when the view's current row
// changes. Main thread only.
#include "DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

class QTableView;

namespace platform::db {

class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles {
        BookmarkRole = Qt::UserRole + 1, // the row's bookmark
        ValueRole                        // the field's value (QVariant of its kind)
    };

    explicit TDataSetModel(QObject *parent = nullptr);
    ~TDataSetModel() override;

    TDataSource *DataSource() const { return FSource; }
    void SetDataSet(TDataSet *DataSet);
    TDataSet *DataSet() const;
    // The field shown in a column.
    TField *FieldAt(int column) const;
    // The row of the dataset's cursor; -1 when none.
    int CurrentRow() const { return FCurrentRow; }
    // Keeps the view's current row and the dataset's cursor together.
    void AttachView(QTableView *View);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A column's header is its field's display label: setting one sets the other.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void Reload();
    void RowChanged();
    void FollowCursor();

    TDataSource *FSource;
    Link *FLink;
    QList<TField *> FColumns;
    int FRows = 0;
    int FCurrentRow = -1;
    int FLastColumn = 0; // the view's column, kept across a reset
    bool FMoving = false;
    QPointer<QTableView> FView;
};

// A database value as a QVariant (null and unassigned give an invalid QVariant).
QVariant toQVariant(const DbValue &value);

} // namespace platform::db
