/*
 * Offers named periods in a combo box and keeps a pair of date controls in step with the one
 * chosen. A choice runs from Click through ChooseText into FPeriod; RefreshFromPeriod carries the
 * period's dates out to the linked controls and selects its name in the list. FSettingText marks
 * selections made by code, and Updating marks the time in which dates are being written.
 */
#include "UCWPeriod.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "platform/win/SystemClock.h"

#include <QLineEdit>

using platform::db::DbValue;

TPeriodMv::TPeriodMv(QWidget *parent)
    : TComboBoxMv(parent), FPeriod(new TPeriod(DbValue::fromDate(platform::win::SystemClock::now().date()), fpHoy))
{
    TQvStyler::RegisterControlClass<TQvControlStylerCustomCombo>(QStringLiteral("TPeriodMv"));
    FPeriod->Control = this;
}

TPeriodMv::~TPeriodMv()
{
    // Cleared before the delete, so the period's destruction cannot reach this combo through
    // Control.
    FPeriod->Control = nullptr;
    delete FPeriod;
}

// Items follow the order of the table, not of the set. FPeriod is not told of the new selection.
void TPeriodMv::SetFunctionPeriodSet(const TFunctionPeriodSet &Value)
{
    FFunctionPeriod = Value;
    FSettingText = true;
    clear();
    for (const TFuncEntry &e : FunctionPeriodTable())
        if (Value.contains(e.Value))
            addItem(e.Name);
    setCurrentIndex(count() > 0 ? 0 : -1);
    FSettingText = false;
}

namespace {
// The data-aware edit lives above this unit; it is reached by its class name.
bool isDbEdit(const QWidget *w)
{
    // The name must match exactly; a subclass with its own meta-object is not recognised.
    return qstrcmp(w->metaObject()->className(), "TDBEditMv") == 0;
}

template <class T>
void linkBack(QWidget *w, TPeriodMv *combo)
{
    if (auto *e = qobject_cast<T *>(w))
        e->SetPeriodControl(combo);
}
} // namespace

// Null drops the link on this side without telling the old control. A widget of an unsupported
// kind is ignored, and the earlier link stays.
void TPeriodMv::SetDateFromControl(QWidget *Value)
{
    if (!Value) {
        FDateFromControl = nullptr;
        return;
    }
    if (!qobject_cast<TDateMv *>(Value) && !isDbEdit(Value))
        return;
    FDateFromControl = Value;
    linkBack<TDateFromMv>(Value, this);
    linkBack<TDateToMv>(Value, this);
    if (isDbEdit(Value))
        QMetaObject::invokeMethod(Value, "SetPeriodControlObject", Q_ARG(QObject *, this));
}

void TPeriodMv::SetDateToControl(QWidget *Value)
{
    if (!Value) {
        FDateToControl = nullptr;
        return;
    }
    if (!qobject_cast<TDateMv *>(Value) && !isDbEdit(Value))
        return;
    FDateToControl = Value;
    linkBack<TDateFromMv>(Value, this);
    linkBack<TDateToMv>(Value, this);
    if (isDbEdit(Value))
        QMetaObject::invokeMethod(Value, "SetPeriodControlObject", Q_ARG(QObject *, this));
}

void TPeriodMv::Click()
{
    ChooseText(currentText());
    TComboBoxMv::Click();
}

void TPeriodMv::ChooseText(const QString &Name)
{
    const int i = PeriodIndexOfName(Name);
    if (i < 0)
        return;
    const TFunctionPeriod p = FunctionPeriodTable().at(i).Value;
    // The reference day is renewed before the type is set, so a form left open past midnight does
    // not go on using the day taken in the constructor.
    FPeriod->StoreReference(DbValue::fromDate(platform::win::SystemClock::now().date()));
    FPeriod->SetPeriodType(p);
    if (p == fpDefUser && FDateFromControl && FDateFromControl->isEnabled() && FDateFromControl->window())
        FDateFromControl->setFocus();
}

void TPeriodMv::SetUserDefined()
{
    FSettingText = true;
    // Relies on the user-defined entry being the first one listed whenever the set contains it.
    setCurrentIndex(FFunctionPeriod.contains(fpDefUser) ? 0 : -1);
    FSettingText = false;
}

// An empty date leaves the control as it was. A data-aware edit gets a day count from 1899-12-30,
// so 1900-01-01 is sent as 2.0.
void TPeriodMv::WriteDate(QWidget *Control, const DbValue &Value)
{
    if (!Control || Value.isEmptyOrNull())
        return;
    if (auto *d = qobject_cast<TDateMv *>(Control)) {
        DbValue v = Value;
        if (d->EditPeriod()) {
            const QDate day = v.toDate();
            // A month-and-year edit gets the first of the month: 17 March becomes 1 March.
            v = DbValue::fromDate(QDate(day.year(), day.month(), 1));
        }
        d->SetDateTime(v);
        return;
    }
    // A data-aware edit: its field takes the whole day.
    QMetaObject::invokeMethod(Control, "WriteDateToField", Q_ARG(double, double(Value.toDate().toJulianDay() -
                                                                                 QDate(1899, 12, 30).toJulianDay())));
}

void TPeriodMv::RefreshFromPeriod()
{
    if (FPeriod->PeriodType() == fpDefUser) {
        SetUserDefined();
        return;
    }
    if (!FFunctionPeriod.contains(FPeriod->PeriodType()))
        return;
    Updating = true;
    try {
        WriteDate(FDateFromControl, FPeriod->DateFrom());
        WriteDate(FDateToControl, FPeriod->DateTo());
    } catch (...) {
        // Reset on the failure path too, or the combo would look busy for good.
        Updating = false;
        throw;
    }
    Updating = false;
    FSettingText = true;
    setCurrentIndex(findText(FPeriod->PeriodName(), Qt::MatchExactly));
    FSettingText = false;
    // The inherited Click is called directly, because this class's own would run ChooseText and
    // set the period again.
    TComboBoxMv::Click();
}
