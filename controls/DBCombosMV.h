#pragma once
// The data-aware colour combo: bound to a numeric field holding the colour.
// Main thread only.
#include "CombosMV.h"

#include "platform/db/DataSet.h"

class TDBColorComboBoxMV : public TColorComboBoxMV
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBColorComboBoxMV(QWidget *AOwner = nullptr);
    ~TDBColorComboBoxMV() override;

    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString &AValue) { FDataLink.SetFieldName(AValue); }
    platform::db::TDataSource *DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(platform::db::TDataSource *AValue);
    bool ReadOnly() const { return FDataLink.ReadOnly; }
    void SetReadOnly(bool AValue) { FDataLink.ReadOnly = AValue; }
    // The control's link, as the platform's get-data-link message answered.
    platform::db::TFieldDataLink *DataLink() { return &FDataLink; }

protected:
    void Click(int AIndex) override;
    void Change() override;

private:
    void DataChange();
    void UpdateData();
    void ActiveChange();

    platform::db::TFieldDataLink FDataLink;
    QMetaObject::Connection FSourceGone;
};
