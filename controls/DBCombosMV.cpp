/*
 * Ties the colour combo to a field through FDataLink. A record's value arrives in DataChange and
 * goes to SetColorValue; a user's choice passes Click or Change, which ask the link for edit mode
 * first, and UpdateData writes the colour to the field.
 */
#include "DBCombosMV.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "foundation/UEQuarvControl.h"

#include <QAbstractItemView>

using namespace platform::db;

TDBColorComboBoxMV::TDBColorComboBoxMV(QWidget *AOwner) : TColorComboBoxMV(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerDummy>(QStringLiteral("TDBColorComboBoxMV"));
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] { UpdateData(); };
    FDataLink.OnEditingChange = [] {};
    FDataLink.OnActiveChange = [this] { ActiveChange(); };
}

TDBColorComboBoxMV::~TDBColorComboBoxMV()
{
    // The callbacks go first, so that detaching the source cannot call into a control being
    // destroyed.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FDataLink.OnActiveChange = nullptr;
    FDataLink.SetDataSource(nullptr);
}

void TDBColorComboBoxMV::SetDataSource(TDataSource *AValue)
{
    // The former source must no longer be watched, or its destruction would detach the new one.
    disconnect(FSourceGone);
    FDataLink.SetDataSource(AValue);
    // A data source that goes away leaves the control without one.
    if (AValue)
        FSourceGone = connect(AValue, &QObject::destroyed, this, [this] { FDataLink.SetDataSource(nullptr); });
}

void TDBColorComboBoxMV::ActiveChange()
{
    if (!FDataLink.Active() || DataField().isEmpty())
        return;
    TField *f = FDataLink.DataSet() ? FDataLink.DataSet()->FindField(DataField()) : nullptr;
    // A field that is not found counts as ftUnknown and is refused like a wrong type. Float fields
    // are accepted besides the integer ones.
    const TFieldType t = f ? f->DataType() : ftUnknown;
    if (t != ftSmallint && t != ftInteger && t != ftWord && t != ftFloat)
        throw EQuarvControl(0, QStringLiteral("TDBButtonColorMv.DataField can only be connected to columns of type Integer"),
                            QString());
}

void TDBColorComboBoxMV::DataChange()
{
    // While the list is open the colour is left alone, so a record change does not move the row
    // under the user.
    if (view() && view()->isVisible())
        return;
    TField *f = FDataLink.Field();
    // No field shows white and a null value black, so an unbound control differs from an empty
    // record.
    if (!f) {
        SetColorValue(clWhite);
    } else if (f->IsNull()) {
        SetColorValue(clBlack);
    } else {
        try {
            SetColorValue(f->AsInteger());
        } catch (...) {
            // A value that cannot be read as an integer shows black instead of the previous
            // record's colour, and the error still reaches the caller.
            SetColorValue(clBlack);
            throw;
        }
    }
    update();
}

void TDBColorComboBoxMV::UpdateData()
{
    if (TField *f = FDataLink.Field())
        f->SetAsInteger(ColorValue());
    FDataLink.Reset();
}

void TDBColorComboBoxMV::Click(int AIndex)
{
    // A combo that cannot edit its record shows the record's colour again.
    if (!FDataLink.Edit()) {
        DataChange();
        return;
    }
    TColorComboBoxMV::Click(AIndex);
    // Reached even when the picked colour equals the current one, in which case OnChange stays
    // silent.
    FDataLink.Modify();
}

void TDBColorComboBoxMV::Change()
{
    if (!FDataLink.Edit()) {
        DataChange();
        return;
    }
    TColorComboBoxMV::Change();
    FDataLink.Modify();
    // Typed text is passed on at once, while a picked row only marks the link as modified.
    FDataLink.UpdateRecord();
}
