#pragma once
// Dates and periods: the named period computed from a reference date
// (TPeriod); the date and time edit (TDateMv), the two ends of a date range
// (TDateFromMv, TDateToMv) and the period combo that fills them (TPeriodMv).
//
// A date edit (the departure date):
//
//     auto *txt = new TDateMv(parent);             // holds today's date, shows dd/mm/yyyy
//     txt->setObjectName(QStringLiteral("txtFechaSalida"));
//     txt->SetOpsEdition(oeDate | oeTime);          // date and time; oeTime alone: a time
//     txt->DateTime();                              // DbValue: a date-time, or null when empty
//     txt->SetDateTime(DbValue::fromDate(...));     // DbValue::null() empties it
//     txt->OnChange = [](TDateMv *) { ... };
//
// Leaving the edit validates the typed text: an invalid date raises
// EQuarvControl 1248 ("La fecha 31/02/2024 ingresada es inválida.", parameters
// "fecha~31/02/2024") to the application's handler and the focus stays. Not
// data-aware: bind a date field with TDBEditMv (UCWDbedit.h), or copy
// DateTime to and from the field. A range and its period combo:
//
//     desde->SetDateToControl(hasta); hasta->SetDateFromControl(desde);
//     cboPeriodo->SetFunctionPeriodSet(AllFunctionPeriods());
//     cboPeriodo->SetDateFromControl(desde); cboPeriodo->SetDateToControl(hasta);
//     cboPeriodo->Loaded();                         // the first item's dates into the edits
//     desde->ValidaRangos();                        // 1379 "Rango de fechas inválido."
//
// Main thread only; "today" is the program's clock (platform::win::SystemClock).
#include "UCWCombo.h"
#include "UCWMaskEdit.h"
#include "uPeriodConst.h"

#include "platform/db/DbValue.h"

#include <QPointer>

class QToolButton;
class TPeriodMv;
class TDBEditMv;

enum TDayOfWeekMv { mvDomingo, mvLunes, mvMartes, mvMiercoles, mvJueves, mvViernes, mvSabado };

// The days of a month (29 for February of a leap year).
int DaysOfMonth(int Year, int Month);

// A named period around a reference date and its first and last day.
class TPeriod
{
public:
    TPeriod(const platform::db::DbValue &Ref, TFunctionPeriod Period);

    static QString NameOfPeriod(TFunctionPeriod Period);
    void ProcessPeriod();

    TFunctionPeriod PeriodType() const { return FPeriodType; }
    void SetPeriodType(TFunctionPeriod Value);
    QString PeriodName() const { return FPeriodName; }
    platform::db::DbValue Reference() const { return FReference; }
    // Null: today.
    void SetReference(const platform::db::DbValue &Value);
    platform::db::DbValue DateFrom() const { return FDateFrom; }
    // Sets both bounds; the period becomes the user's.
    void SetDateFrom(const platform::db::DbValue &Value);
    platform::db::DbValue DateTo() const { return FDateTo; }
    // Raises 1250 when before DateFrom; both bounds then stay as they were.
    void SetDateTo(const platform::db::DbValue &Value);
    TDayOfWeekMv StartOfWeek = mvLunes;
    // Direct writes of a bound (the date edits' own changes), without checks.
    void StoreDateFrom(const platform::db::DbValue &Value) { FDateFrom = Value; }
    void StoreReference(const platform::db::DbValue &Value) { FReference = Value; }
    void StoreDateTo(const platform::db::DbValue &Value) { FDateTo = Value; }
    TPeriodMv *Control = nullptr;

private:
    void Refresh();
    QString FPeriodName;
    platform::db::DbValue FReference;
    platform::db::DbValue FDateFrom;
    platform::db::DbValue FDateTo;
    TFunctionPeriod FPeriodType;
};

enum TOpsEdition { oeDate = 1, oeTime = 2 };
using TOpsEditionSet = int;

class TDateMv : public TCustomMaskEditMv
{
    Q_OBJECT
public:
    // Ident: 25087 for a period, 25082 otherwise; Args: the kind word and the typed text.
    using TOnError = std::function<void(TDateMv *Sender, int Ident, const QStringList &ArgsErr)>;

    explicit TDateMv(QWidget *parent = nullptr);

    platform::db::DbValue DateTime() const { return FDateTime; }
    virtual void SetDateTime(const platform::db::DbValue &Value);
    bool IsEmpty() const { return FDateTime.isEmptyOrNull(); }
    void Clear();
    void ValidateEdit() override;
    virtual void SpinUp();
    virtual void SpinDown();

    TOpsEditionSet OpsEdition() const { return FOpsEdition; }
    void SetOpsEdition(TOpsEditionSet Value);
    bool AllowAnyTime() const { return FAllowAnyTime; }
    void SetAllowAnyTime(bool Value);
    QString DisplayDate() const { return FDisplayDate; }
    void SetDisplayDate(const QString &Value);
    QString DisplayTime() const { return FDisplayTime; }
    void SetDisplayTime(const QString &Value);
    QString EditDate() const { return FEditDate; }
    void SetEditDate(const QString &Value);
    QString EditTime() const { return FEditTime; }
    void SetEditTime(const QString &Value);
    QString MaskDate() const { return FMaskDate; }
    void SetMaskDate(const QString &Value);
    QString MaskTime() const { return FMaskTime; }
    void SetMaskTime(const QString &Value);
    bool EditPeriod() const { return FeditPeriod; }
    void SetEditPeriod(bool Value);
    bool FastComplete() const { return FFastComplete; }
    void SetFastComplete(bool Value) { FFastComplete = Value; }
    bool SpinButton() const { return FSpinButton; }
    void SetSpinButton(bool Value);
    QChar DateSep;
    bool EmptyDate = true;
    bool EsDateTime = false;
    // When not blank, replaces the mask built from MaskDate and MaskTime.
    QString EditingMask;
    bool Error = false;

    // The text of an empty value: the mask's literals and blanks.
    QString EmptyText() const;
    QToolButton *SpinUpButton() const { return FUp; }
    QToolButton *SpinDownButton() const { return FDown; }

    std::function<void(TDateMv *)> OnChange, OnDisplayFormat;
    TOnError OnError;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    int ButtonsWidth() const override;
    void PrepareEntry() override;
    void DoExit() override;
    void CommitCheck() override;
    void RefuseAfterOnError() const;
    void RefuseKey() override;

    // The period combo an end of a range writes to, or null.
    virtual TPeriodMv *LinkedPeriod() const { return nullptr; }
    // Esc: the value on entry comes back through the setter, and the linked
    // period as it was (the typing made it the user's).
    void RestoreEntryValue();

    QString BuildMask() const;
    void ApplyMask();
    void ShowValue();
    void Step(bool Up);
    void PlaceSpin();
    QString KindWord() const;
    // The form the edit reads, as the clerk is told it ("dd/mm/aaaa").
    QString ExpectedForm() const;
    // A year typed with two digits is one of this century; a day or month
    // left at one digit is that day or month ("12/3" then Tab is 12/03).
    void CompleteParts();

    TOpsEditionSet FOpsEdition = oeDate;
    bool FAllowAnyTime = false;
    platform::db::DbValue FDateTime;
    // The value on entry, for Esc to put back with the entry text.
    platform::db::DbValue FEntryDateTime;
    TFunctionPeriod FEntryPeriod = fpDefUser;
    QString FDisplayDate = QStringLiteral("dd/mm/yyyy");
    QString FDisplayTime = QStringLiteral("hh:mm");
    QString FEditDate = QStringLiteral("dd/mm/yyyy");
    QString FEditTime = QStringLiteral("hh:mm");
    bool FeditPeriod = false;
    bool FFastComplete = false;
    QChar FirstComplete;
    QString FMaskDate = QStringLiteral("00/00/0000");
    QString FMaskTime = QStringLiteral("00:00");
    bool FSpinButton = false;
    QString shortdateformatmv = QStringLiteral("dd/mm/yyyy");
    QString shorttimeformatmv = QStringLiteral("hh:mm");
    bool FDisplayText = true;
    bool SpinButtonClick = false;
    bool FShowing = false;
    QWidget *FSpin = nullptr;
    QToolButton *FUp = nullptr;
    QToolButton *FDown = nullptr;
};

class TDateToMv;

class TDateFromMv : public TDateMv
{
    Q_OBJECT
public:
    explicit TDateFromMv(QWidget *parent = nullptr);
    void SetDateTime(const platform::db::DbValue &Value) override;
    TPeriodMv *PeriodControl() const { return FPeriodControl; }
    void SetPeriodControl(TPeriodMv *Value) { FPeriodControl = Value; }
    TDateToMv *DateToControl() const { return FDateToControl; }
    void SetDateToControl(TDateToMv *Value) { FDateToControl = Value; }
    void ValidaRangos();

protected:
    TPeriodMv *LinkedPeriod() const override { return FPeriodControl; }

private:
    QPointer<TPeriodMv> FPeriodControl;
    QPointer<TDateToMv> FDateToControl;
};

class TDateToMv : public TDateMv
{
    Q_OBJECT
public:
    explicit TDateToMv(QWidget *parent = nullptr);
    void SetDateTime(const platform::db::DbValue &Value) override;
    TPeriodMv *PeriodControl() const { return FPeriodControl; }
    void SetPeriodControl(TPeriodMv *Value) { FPeriodControl = Value; }
    TDateFromMv *DateFromControl() const { return FDateFromControl; }
    void SetDateFromControl(TDateFromMv *Value) { FDateFromControl = Value; }
    void ValidaRangos();

protected:
    TPeriodMv *LinkedPeriod() const override { return FPeriodControl; }

private:
    QPointer<TPeriodMv> FPeriodControl;
    QPointer<TDateFromMv> FDateFromControl;
};

// The period combo: lists the names of its periods; choosing one writes the
// period's first and last day into its date-from and date-to controls (date
// edits or data-aware edits).
class TPeriodMv : public TComboBoxMv
{
    Q_OBJECT
public:
    explicit TPeriodMv(QWidget *parent = nullptr);
    ~TPeriodMv() override;

    TFunctionPeriodSet FunctionPeriodSet() const { return FFunctionPeriod; }
    void SetFunctionPeriodSet(const TFunctionPeriodSet &Value);
    QWidget *DateFromControl() const { return FDateFromControl; }
    void SetDateFromControl(QWidget *Value);
    QWidget *DateToControl() const { return FDateToControl; }
    void SetDateToControl(QWidget *Value);
    TDayOfWeekMv StartOfWeek() const { return FPeriod->StartOfWeek; }
    void SetStartOfWeek(TDayOfWeekMv Value) { FPeriod->StartOfWeek = Value; }
    platform::db::DbValue FechaDesde() const { return FPeriod->DateFrom(); }
    void SetFechaDesde(const platform::db::DbValue &Value) { FPeriod->SetDateFrom(Value); }
    platform::db::DbValue FechaHasta() const { return FPeriod->DateTo(); }
    void SetFechaHasta(const platform::db::DbValue &Value) { FPeriod->SetDateTo(Value); }
    platform::db::DbValue Referencia() const { return FPeriod->Reference(); }
    void SetReferencia(const platform::db::DbValue &Value) { FPeriod->SetReference(Value); }
    TFunctionPeriod PeriodType() const { return FPeriod->PeriodType(); }
    void SetPeriodType(TFunctionPeriod Value) { FPeriod->SetPeriodType(Value); }
    TPeriod *Period() const { return FPeriod; }
    bool Updating = false;

    // Shows the period: its name, and its dates in the linked controls.
    void RefreshFromPeriod();
    // The user's choice of the item text: computes the period from today.
    void ChooseText(const QString &Name);
    // A linked edit was typed into: the user's own period, when offered.
    void SetUserDefined();
    // Once the window has set the combo up: the period of the current text
    // computed and written into the linked controls.
    void Loaded() { ChooseText(currentText()); }

protected:
    void Click() override;

private:
    void WriteDate(QWidget *Control, const platform::db::DbValue &Value);
    QPointer<QWidget> FDateFromControl;
    QPointer<QWidget> FDateToControl;
    TFunctionPeriodSet FFunctionPeriod;
    TPeriod *FPeriod;
};
