#pragma once
// The data-aware edit and memo. TDBEditMv edits one field of a dataset:
//
//     auto *txt = new TDBEditMv(parent);
//     txt->setObjectName(QStringLiteral("txtCantidad"));
//     txt->SetDataSource(dsTrip);                 // a TDataSource
//     txt->SetDataField(QStringLiteral("CANT"));
//     txt->SetSpinButton(true);                   // up and down arrows (numeric and time fields)
//     txt->SetMinValue(0); txt->SetMaxValue(10);  // integer bounds, checked when the text is committed
//
// Typing puts the dataset into edit state and the field takes the text when
// the record is posted or the edit is left; moving the record shows the new
// value; a null shows empty. The field's EditMask (suite mask language, see
// UCWMaskEdit.h) masks the text. Numeric fields let in only digits, one
// decimal separator and a sign toggle, and no more digits than the field's
// EditFormat allows. Errors (EQuarvControl 1479 for the bounds, 165 for a
// paste that is not a number) reach the application's handler. A linked
// period combo (SetPeriodControl) shows "Definido por el usuario" as soon as
// the user types.
//
// TDBMemoMv edits a long text field the same way:
//
//     auto *memo = new TDBMemoMv(parent);
//     memo->SetDataSource(dsTrip); memo->SetDataField(QStringLiteral("NOTA"));
//
// Main thread only.
#include "UCWMaskEdit.h"
#include "UCWPeriod.h"
#include "uFieldBindingMv.h"

#include "platform/db/DataSet.h"

#include <QPlainTextEdit>
#include <QPointer>

class QToolButton;

class TDBEditMv : public TCustomMaskEditMv, public TFieldBindingMv
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBEditMv(QWidget *parent = nullptr);

    void SetDataSource(platform::db::TDataSource *Value);
    void SetDataField(const QString &Value);
    void SetReadOnly(bool Value);

    void SetLinkStyle(TLinkStyle Value);
    bool SpinButton() const { return FSpinButton; }
    void SetSpinButton(bool Value);
    TPeriodMv *PeriodControl() const { return FPeriodControl; }
    void SetPeriodControl(TPeriodMv *Value) { FPeriodControl = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value);

    void ValidateEdit() override;
    virtual void SpinUp();
    virtual void SpinDown();
    QToolButton *SpinUpButton() const { return FUp; }
    QToolButton *SpinDownButton() const { return FDown; }

    std::function<void(TDBEditMv *)> OnUpClick, OnDownClick;

public slots:
    // The change handling the stylers run once more after styling.
    void Change();
    // The period combo links itself through these.
    void SetPeriodControlObject(QObject *Combo);
    void WriteDateToField(double Days);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void DoEnter() override;
    // The commit wrote the typing to the record: undoing it is the record's.
    bool VisitGoesOnAfterACommit() const override { return false; }
    void DoExit() override;
    void CommitCheck() override;
    void resizeEvent(QResizeEvent *e) override;
    int ButtonsWidth() const override;
    void DoButtonClick() override;
    bool AcceptsDrop(const QDropEvent *e) const override;
    bool DropText(const QString &S, bool Own, int Pos) override;

    void DataChange();
    void UpdateData();
    void EditingChange();
    bool IsNumericField() const;
    bool FieldValidChar(QChar c) const;
    // False when the numeric filter refuses the key; raises 165 for a paste that is not a number.
    bool NumericKeyAccepted(int Key);
    bool Fits(const QString &Text, const QString &Format) const;
    bool BoundsApply() const { return FMaxValueAssigned; }
    // False when the step stopped (read-only, a bound, the start of the day): no event then.
    bool Step(bool Up);
    void PlaceSpin();
    void ShowField();
    // Typing not yet written to the field, or written but not posted by this edit.
    bool HasSomethingToUndo() const override;

    bool Fentered = false;
    bool FSpinButton = false;
    QPointer<TPeriodMv> FPeriodControl;
    int FMaxValue = 0;
    int FMinValue = 0;
    bool FMaxValueAssigned = false;
    bool FMinValueAssigned = false;
    bool FShowing = false;
    QWidget *FSpin = nullptr;
    QToolButton *FUp = nullptr;
    QToolButton *FDown = nullptr;
};

class TDBMemoMv : public QPlainTextEdit, public TFieldBindingMv
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBMemoMv(QWidget *parent = nullptr);

    void SetDataSource(platform::db::TDataSource *Value);
    void SetDataField(const QString &Value);
    void SetReadOnly(bool Value);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void DataChange();
    void UpdateData();
    bool FShowing = false;
    TQvExitCheck FExit{this};
};
