#pragma once
// Field classes for exact decimals and dates: decimals stay readable and
// writable in the Windows user's separators although the process uses its
// own; dates add periods (month and year), durations of more than 24 hours,
// edit formats and the database's date range, with the controls' coded
// errors. Main thread only: a decimal conversion swaps the process's
// separators for the duration of one call.
#include "platform/db/DataSet.h"

#include <QString>

class TDecimalFieldMV : public platform::db::TFMTBCDField
{
public:
    TDecimalFieldMV(platform::db::TDataSet *DataSet, const QString &FieldName, int Size = 4,
                    platform::db::TFieldKind Kind = platform::db::fkData);

    double AsExtended() const { return GetAsExtended(); }
    void SetAsExtended(double Value) { SetAsExtendedImpl(Value); }

    bool FormatEnabledFlag = false;
    QChar SaveDecimalSeparator;
    QChar SaveThousandSeparator;

protected:
    QString GetText(bool DisplayText) const override;
    void SetAsStringImpl(const QString &Value) override;
    void SetAsVariant(const platform::db::DbValue &Value) override;
    virtual double GetAsExtended() const;
    virtual void SetAsExtendedImpl(double Value);

private:
    void SwapToSystem();
    void Restore();
};

class TDateTimeFieldMv : public platform::db::TDateTimeField
{
public:
    TDateTimeFieldMv(platform::db::TDataSet *DataSet, const QString &FieldName,
                     platform::db::TFieldType Type = platform::db::ftDateTime,
                     platform::db::TFieldKind Kind = platform::db::fkData);

    bool AllowAnyTime = false;
    // Kept with the field; no operation of the field reads it.
    bool AllowEmptyDate = true;
    QString GetEditFormat() const { return EditFormat; }
    void SetEditFormat(const QString &Value);

    bool IsAPeriod() const;
    bool IsADate() const;
    bool IsATime() const;
    bool IsADateTime() const;

protected:
    QString GetText(bool DisplayText) const override;
    void SetTextImpl(const QString &Text) override;
};

// A text read as a moment with the date part of Format (the whole format, or
// what comes before its first blank) as the short date format for the call.
bool StrToDateTimeWithFormat(const QString &Text, const QString &Format, qint64 *MSecs);

// Whether an edit text fills its edit mask ("mask;save literals;blank"): every
// required position filled with a character of its kind ("0" digit, "L"
// letter, "A" letter or digit, "C" any; "9", "#", "l", "a", "c" optional),
// every literal in its place.
bool EditMaskAccepts(const QString &EditMask, const QString &Text);
