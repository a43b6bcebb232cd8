#pragma once
// The lookup combos of the lookup forms: editable, an ellipsis button in
// place of the arrow, no list of their own (opening it fires OnPopup, where
// the application opens its lookup form), no arrow-key stepping nor opening
// by Up or Down whatever the modifier, no incremental search, and BeforeExit
// fired when entered. Main thread only.
#include "uFieldBindingMv.h"
#include "uQvExitCheck.h"

#include <QComboBox>

#include <functional>

class TQvLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TQvLookupComboBox(QWidget *AOwner = nullptr);

    std::function<void(QWidget *)> BeforeExit;
    // Where the list would open.
    std::function<void(TQvLookupComboBox *)> OnPopup;

    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
};

// The data-aware variant: shows the text of a field of a data source and
// writes what is typed into it when the record is posted or the combo is
// left (an empty text writes null).
//
//     auto *cmb = new TQvDBLookupComboBox(parent);
//     cmb->SetDataSource(dsTrip);
//     cmb->SetDataField(QStringLiteral("COD_CLIENT"));
//     cmb->OnPopup = [](TQvLookupComboBox *) { /* open the lookup form */ };
class TQvDBLookupComboBox : public TQvLookupComboBox, public TFieldBindingMv
{
    Q_OBJECT
public:
    explicit TQvDBLookupComboBox(QWidget *AOwner = nullptr);

    void SetDataSource(platform::db::TDataSource *Value);
    void SetDataField(const QString &Value);
    void SetReadOnly(bool Value);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void DataChange();
    void UpdateData();
    void EditingChange();

    bool FShowing = false;
    TQvExitCheck FExit{this};
};
