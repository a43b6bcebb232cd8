#pragma once
// The binding of a data-aware control to one field of a data source: the link
// and what the control reads of it. Its release unhooks the control's
// handlers first, so none runs while the control is being destroyed. The
// control hooks the link's handlers in its constructor and offers the setters.
// Main thread only.
#include "platform/db/DataSet.h"

#include <QLineEdit>

class TFieldBindingMv
{
public:
    platform::db::TDataSource *DataSource() const { return FDataLink->DataSource(); }
    QString DataField() const { return FDataLink->FieldName(); }
    platform::db::TField *Field() const { return FDataLink->Field(); }
    bool ReadOnly() const { return FDataLink->ReadOnly; }

    TFieldBindingMv(const TFieldBindingMv &) = delete;
    TFieldBindingMv &operator=(const TFieldBindingMv &) = delete;

protected:
    TFieldBindingMv() : FDataLink(new platform::db::TFieldDataLink) {}
    ~TFieldBindingMv()
    {
        FDataLink->OnDataChange = nullptr;
        FDataLink->OnUpdateData = nullptr;
        FDataLink->OnEditingChange = nullptr;
        FDataLink->SetDataSource(nullptr);
        delete FDataLink;
    }

    // Writes the typed text of an editable combo into the record; a text the
    // field refuses is left selected, to be typed over, and the refusal goes on.
    void UpdateRecordFrom(QLineEdit *edit)
    {
        try {
            FDataLink->UpdateRecord();
        } catch (...) {
            edit->selectAll();
            throw;
        }
    }

    platform::db::TFieldDataLink *FDataLink;
};
