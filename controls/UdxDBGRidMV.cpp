/*
 * Turns Enter into a move to the next tab-stop column and then checks the column that was left.
 * The key filter raises FEnterDown around EnterToNextColumn; the focus move makes the base grid
 * call OnChangeColumn, which queues CheckColumnLeft with the old record and column. That check
 * runs from the event loop and may send the focus back, open a list, append a record or go to the
 * first column. ChangingColumn keeps the check's own focus moves from being handled as new ones.
 */
#include "UdxDBGRidMV.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "foundation/Exceptions.h"
#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

using namespace platform::db;

TDxDbgridMV::TDxDbgridMV(QWidget *Owner) : TdxDBGrid(Owner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerGrid>(QStringLiteral("TDxDbgridMV"));
    View()->installEventFilter(this);
    OnChangeColumn = [this](TdxDBGrid *, int AOld, int ANew) {
        if (ChangingColumn)
            return;
        // Raised just while Enter is being handled, so moves by mouse or Tab update OldColumn and
        // OldRecno without queuing a check.
        if (FEnterDown) {
            // Checked once the move is over, with what was current before it.
            const int recNo = OldRecno, column = AOld;
            QTimer::singleShot(0, this, [this, recNo, column] {
                platform::ui::ApplicationShell::Guard(this, [&] { CheckColumnLeft(recNo, column); });
            });
        }
        OldColumn = ANew;
        if (DataSet() && DataSet()->Active())
            OldRecno = DataSet()->RecNo();
    };
}

void TDxDbgridMV::ComputeTabStops()
{
    // Both stay -1 when no column qualifies. With four columns where 0 is hidden and 2 is grouped,
    // the result is 1 and 3.
    PrimeraColumna = UltimaColumna = -1;
    for (int c = 0; c < ColumnCount(); ++c)
        if (Columns(c)->Visible && Columns(c)->TabStop && Columns(c)->GroupIndex() < 0) {
            if (PrimeraColumna < 0)
                PrimeraColumna = c;
            UltimaColumna = c;
        }
}

void TDxDbgridMV::EnterToNextColumn()
{
    ComputeTabStops();
    const int focused = FocusedColumn();
    // Noted before the move: by the time OnChangeColumn runs, the base grid has already moved the
    // dataset to the new row.
    if (DataSet() && DataSet()->Active())
        OldRecno = DataSet()->RecNo();
    for (int c = focused + 1; c < ColumnCount(); ++c)
        if (Columns(c)->Visible && Columns(c)->TabStop && Columns(c)->GroupIndex() < 0) {
            SetFocusedColumn(c);
            return;
        }
    // Past the last column: the first one of the next record, or of this one at the end.
    QTreeWidgetItem *item = View()->currentItem();
    QTreeWidgetItem *next = item ? View()->itemBelow(item) : nullptr;
    // 1 is the kind the base grid stores for data rows, so group rows, group footers and the row
    // being inserted are passed over.
    while (next && next->data(0, Qt::UserRole).toInt() != 1)
        next = View()->itemBelow(next);
    if (next) {
        View()->setCurrentItem(next, PrimeraColumna + 1);
    } else {
        SetFocusedColumn(PrimeraColumna);
    }
}

void TDxDbgridMV::CheckColumnLeft(int ARecNo, int AColumn)
{
    ChangingColumn = true;
    // Clears the flag on each way out, including the exception thrown below; left set, it would
    // silence OnChangeColumn from then on.
    struct Done {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{ChangingColumn};
    ComputeTabStops();
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || AColumn < 0 || AColumn >= ColumnCount())
        return;
    TField *f = Columns(AColumn)->Field();
    // Enter may have moved on to the next record already: the value checked
    // is the one of the record left.
    const bool otherRecord = ARecNo > 0 && ARecNo != ds->RecNo() && ARecNo <= int(ds->VisibleRows().size());
    // Record numbers start at 1 and row indexes at 0: with record 3 left and record 4 current, the
    // value is read at index 2.
    const DbValue value = !f ? DbValue() : otherRecord ? ds->FieldValueAt(ARecNo - 1, f) : f->Value();
    const bool empty = f && (value.isEmptyOrNull() || ((f->DataType() == ftString || f->DataType() == ftWideString ||
                                                        f->DataType() == ftFixedChar) &&
                                                       value.toString().isEmpty()));
    if (f && f->Required && empty) {
        // The record has to be current again before the column is focused, or the cell shown to
        // the user would belong to the next record.
        if (otherRecord) {
            ds->SetRecNo(ARecNo);
            FocusRecordRow(ARecNo - 1);
        }
        SetFocusedColumn(AColumn);
        const bool dateType = f->DataType() == ftDate || f->DataType() == ftDateTime || f->DataType() == ftTime;
        if (!Columns(AColumn)->DropDown || dateType)
            throw Exception(QStringLiteral("Valor obligatorio"));
        // A drop-down column opens its list instead, on its last row.
        if (ShowEditor()) {
            InplaceEditor()->DropDown();
            if (QWidget *focus = QApplication::focusWidget())
                QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
        }
        return;
    }
    // Leaving the last tab stop of the last record wraps the focus to the first one. With 5
    // records, ARecNo 5 meets this, and so does a number of 0 or less.
    if (AColumn == UltimaColumna && FocusedColumn() == PrimeraColumna &&
        (ARecNo == ds->RecordCount() || ARecNo <= 0)) {
        if (Options & egoCanAppend) {
            if (ds->State() == dsEdit || ds->State() == dsInsert)
                ds->Post();
            ds->Append();
        }
        return;
    }
    if (FocusedColumn() == AColumn)
        SetFocusedColumn(PrimeraColumna);
}

bool TDxDbgridMV::eventFilter(QObject *o, QEvent *e)
{
    if (o == View() && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Shift+Enter goes on to the base grid. The handled key is swallowed, so the tree does not
        // act on it as well.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
            FEnterDown = true;
            EnterToNextColumn();
            FEnterDown = false;
            return true;
        }
    }
    return TdxDBGrid::eventFilter(o, e);
}
