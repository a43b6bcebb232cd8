/*
 * Converts decimal and date fields to and from the text that is shown and typed. For decimals, the
 * inherited field works while the shared format settings hold the system's separators, and the
 * characters are exchanged after reading or before writing. Typed dates are sorted by the display
 * format into periods, durations and ordinary moments; periods and ordinary moments pass the range
 * check before they are stored. Whatever changes the shared settings puts them back on both the
 * normal and the exception path, because other formatting reads the same object.
 */
#include "uFieldsMV.h"

#include "UadoUtils.h"
#include "uDbErrors.h"

#include "foundation/UEQuarvControl.h"
#include "platform/db/FormatSettings.h"

using namespace platform::db;

namespace {

// 01/01/1753 and 31/12/9999 00:00, both allowed.
constexpr double LowestDate = -53688.0;
constexpr double HighestDate = 2958465.0;

// The upper limit is the midnight that begins 31/12/9999, so noon of that day, 2958465.5, is
// refused.
void checkRange(qint64 msecs)
{
    const double days = DbValue::fromMSecs(msecs).toDays();
    if (days < LowestDate || days > HighestDate)
        throw EQuarvControl(qcDateOutOfDatabaseRange, QuarvTexts::DateOutOfDatabaseRange, QString());
}

// Every character mapped at most once.
QString swapSeparators(const QString &text, QChar fromDecimal, QChar fromThousand, QChar toDecimal, QChar toThousand)
{
    QString out = text;
    // One pass, because two replacements in a row would undo each other. Going from "," and "." to
    // "." and ",", "1.234,56" becomes "1,234.56"; replacing all commas first and then all points
    // would give "1,234,56".
    for (QChar &c : out) {
        if (c == fromDecimal)
            c = toDecimal;
        else if (c == fromThousand)
            c = toThousand;
    }
    return out;
}

} // namespace

// ---- TDecimalFieldMV ----

TDecimalFieldMV::TDecimalFieldMV(TDataSet *DataSet, const QString &FieldName, int Size, TFieldKind Kind)
    : TFMTBCDField(DataSet, FieldName, Size, Kind)
{
    InstallDataLayerErrors();
    ValidChars = QStringLiteral("+-0123456789") + SystemDecimalSeparator;
    ValidChars.remove(SystemDecimalSeparator);
    // Read once, at creation: a later change of the process's separator does not alter ValidChars
    // here.
    ValidChars += formatSettings().DecimalSeparator;
}

// The old separators go into members of the field, so calls must not nest: a second swap before
// Restore would save the system's separators as if they were the process's.
void TDecimalFieldMV::SwapToSystem()
{
    FormatSettings &fs = formatSettings();
    SaveDecimalSeparator = fs.DecimalSeparator;
    SaveThousandSeparator = fs.ThousandSeparator;
    fs.DecimalSeparator = SystemDecimalSeparator;
    fs.ThousandSeparator = SystemThousandSeparator;
}

void TDecimalFieldMV::Restore()
{
    FormatSettings &fs = formatSettings();
    fs.DecimalSeparator = SaveDecimalSeparator;
    fs.ThousandSeparator = SaveThousandSeparator;
}

QString TDecimalFieldMV::GetText(bool DisplayText) const
{
    // The method is const, yet it trims DisplayFormat and fills the Save members, hence the cast.
    auto *self = const_cast<TDecimalFieldMV *>(this);
    // Done on the first call only: "0.00;(0.00)" becomes "0.00". A format assigned later keeps its
    // sections unless the flag is reset.
    if (!FormatEnabledFlag) {
        // Only the first section: negative values then show with their sign.
        const qsizetype semi = DisplayFormat.indexOf(u';');
        if (semi >= 0)
            self->DisplayFormat = DisplayFormat.left(semi);
        self->FormatEnabledFlag = true;
    }
    const FormatSettings &fs = formatSettings();
    if (fs.DecimalSeparator == SystemDecimalSeparator)
        return TFMTBCDField::GetText(DisplayText);
    // Copies, since fs refers to the live settings that SwapToSystem is about to overwrite.
    const QChar decimal = fs.DecimalSeparator;
    const QChar thousand = fs.ThousandSeparator;
    self->SwapToSystem();
    QString text;
    try {
        text = TFMTBCDField::GetText(DisplayText);
    } catch (...) {
        self->Restore();
        throw;
    }
    self->Restore();
    return swapSeparators(text, SystemDecimalSeparator, SystemThousandSeparator, decimal, thousand);
}

void TDecimalFieldMV::SetAsStringImpl(const QString &Value)
{
    const FormatSettings &fs = formatSettings();
    if (fs.DecimalSeparator == SystemDecimalSeparator) {
        TFMTBCDField::SetAsStringImpl(Value);
        return;
    }
    // Must come before the swap, while fs still holds the process's separators; afterwards both
    // sides of the exchange would be the system's.
    const QString copy = swapSeparators(Value, fs.DecimalSeparator, fs.ThousandSeparator, SystemDecimalSeparator,
                                        SystemThousandSeparator);
    SwapToSystem();
    try {
        TFMTBCDField::SetAsStringImpl(copy);
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}

void TDecimalFieldMV::SetAsVariant(const DbValue &Value) { TFMTBCDField::SetAsVariant(DecimalVariantToBcd(Value)); }

// The value is taken through its text: an empty text counts as 0, and one that does not parse is
// reported as a conversion error.
double TDecimalFieldMV::GetAsExtended() const
{
    const QString text = AsString();
    if (text.isEmpty())
        return 0;
    Decimal d;
    if (!textToDecimal(text, &d))
        raiseDataError(DataErrorKind::Convert, QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return d.toDouble();
}

void TDecimalFieldMV::SetAsExtendedImpl(double Value) { SetAsString(floatToText(Value)); }

// ---- TDateTimeFieldMv ----

TDateTimeFieldMv::TDateTimeFieldMv(TDataSet *DataSet, const QString &FieldName, TFieldType Type, TFieldKind Kind)
    : TDateTimeField(DataSet, FieldName, Kind, Type)
{
    InstallDataLayerErrors();
    AllowEmptyDate = true;
}

void TDateTimeFieldMv::SetEditFormat(const QString &Value)
{
    if (Value == EditFormat)
        return;
    EditFormat = Value;
    if (DataSet() && DataSet()->Active())
        DataSet()->DataEvent(deLayoutChange);
}

bool TDateTimeFieldMv::IsADate() const { return DisplayFormat.toUpper().contains(u'D'); }

bool TDateTimeFieldMv::IsATime() const { return DisplayFormat.toUpper().contains(u'H'); }

bool TDateTimeFieldMv::IsADateTime() const { return IsADate() && IsATime(); }

// M alone decides nothing, since "hh:mm" has it too. "mm/yyyy" is a period; "dd/mm/yyyy" is not,
// because of its D.
bool TDateTimeFieldMv::IsAPeriod() const
{
    const QString f = DisplayFormat.toUpper();
    return f.contains(u'Y') && f.contains(u'M') && !f.contains(u'H') && !f.contains(u'D');
}

QString TDateTimeFieldMv::GetText(bool DisplayText) const
{
    const DbValue v = Value();
    if (v.isEmptyOrNull())
        return QString();
    // Without a format for the purpose the inherited text is used. A period being edited is the
    // exception: it falls through and borrows DisplayFormat, so that only month and year are
    // offered.
    if ((DisplayText && DisplayFormat.isEmpty()) || (!DisplayText && EditFormat.isEmpty() && !IsAPeriod()))
        return TDateTimeField::GetText(DisplayText);
    const QString format = DisplayText ? DisplayFormat : (EditFormat.isEmpty() ? DisplayFormat : EditFormat);
    QString text = formatDateTime(format, v.toMSecs());
    // The formatted hour covers only the time of day, so whole days are added back to it.
    // 95,400,000 ms is 1 day and 2:30; "02:30" becomes 2 + 24 = 26, giving "26:30". If the text
    // before the separator is not a number, it stays as formatted.
    if (AllowAnyTime && IsATime() && !IsADate()) {
        const qsizetype sep = text.indexOf(formatSettings().TimeSeparator);
        bool ok = false;
        const int hours = text.left(sep < 0 ? text.size() : sep).trimmed().toInt(&ok);
        if (ok) {
            const qint64 ms = v.toMSecs();
            const qint64 days = ms >= 0 ? ms / DbValue::MSecsPerDay : 0;
            text = QString::number(hours + 24 * days) + (sep < 0 ? QString() : text.mid(sep));
        }
    }
    return text;
}

void TDateTimeFieldMv::SetTextImpl(const QString &Text)
{
    const FormatSettings &fs = formatSettings();
    // 1. Empty, or the bare mask.
    bool empty = Text.isEmpty();
    // With a mask, an untouched edit still holds separators and blanks: "__/__/____" is reduced to
    // nothing and counts as empty.
    if (!empty && !EditMask.isEmpty()) {
        QString rest = Text;
        rest.remove(fs.DateSeparator).remove(fs.TimeSeparator).remove(u'_').remove(u' ');
        empty = rest.isEmpty();
    }
    if (empty) {
        // If clearing fails, the caller gets the coded empty-date error in place of the original
        // one.
        try {
            Clear();
        } catch (const std::exception &) {
            throw EQuarvControl(qcEmptyDate, QuarvTexts::EmptyDate, QString());
        }
        return;
    }
    // 2. Period: month and year.
    if (IsAPeriod()) {
        qint64 ms = 0;
        // The first of the month completes the date: with "/" as separator, "03/2024" is read as
        // "01/03/2024 00:00". Periods return before the edit mask is checked.
        if (!StrToDateTimeWithFormat(QStringLiteral("01") + fs.DateSeparator + Text + QStringLiteral(" 00:00"),
                                     QStringLiteral("dd/mm/yyyy hh:00"), &ms))
            throw EQuarvControl(qcInvalidFormat, QuarvTexts::InvalidPeriodFormat, QStringLiteral("del período"));
        checkRange(ms);
        SetAsVariant(DbValue::fromMSecs(ms));
        return;
    }
    // 3. Durations of more than a day.
    if (AllowAnyTime && IsATime() && !IsADate()) {
        auto bad = [] { return EQuarvControl(qcInvalidFormat, QuarvTexts::InvalidTimeFormat, QStringLiteral("de hora")); };
        const qsizetype sep = Text.indexOf(fs.TimeSeparator);
        if (sep < 0)
            throw bad();
        bool ok = false;
        const int hours = Text.left(sep).trimmed().toInt(&ok);
        if (!ok || hours < 0)
            throw bad();
        // Only the remainder within a day is parsed as a time: "26:30" becomes "2:30", and the
        // whole days are set aside.
        const QString rebuilt = QString::number(hours % 24) + Text.mid(sep);
        qint64 ms = 0;
        // A reading of a day or more would be counted on top of the days set aside, so it is
        // refused.
        if (!textToDateTime(rebuilt, &ms) || ms >= DbValue::MSecsPerDay)
            throw bad();
        // For "26:30" this is 1 × 86,400,000 + 9,000,000 = 95,400,000 ms, which GetText turns back
        // into "26:30". Durations do not go through checkRange.
        SetAsVariant(DbValue::fromMSecs(qint64(hours / 24) * DbValue::MSecsPerDay + ms));
        return;
    }
    // 4. A date, a time or both; a text the edit mask refuses is refused as such.
    if (!EditMask.isEmpty() && !EditMaskAccepts(EditMask, Text))
        throw EQuarvControl(qcIncorrectValue, QuarvTexts::IncorrectValue, QString());
    qint64 ms = 0;
    const bool ok = EditFormat.isEmpty() ? textToDateTime(Text, &ms) : StrToDateTimeWithFormat(Text, EditFormat, &ms);
    if (!ok) {
        // The wording follows DisplayFormat; a format with both date and time, or with neither,
        // keeps "fecha-hora".
        QString kind = QStringLiteral("fecha-hora");
        if (IsADate() && !IsATime())
            kind = QStringLiteral("fecha");
        else if (IsATime() && !IsADate())
            kind = QStringLiteral("hora");
        throw EQuarvControl(qcInvalidDateTime, QStringLiteral("La ") + kind + u' ' + Text + QStringLiteral(" ingresada es inválida"),
                            kind + u'~' + Text);
    }
    checkRange(ms);
    SetAsVariant(DbValue::fromMSecs(ms));
}

// Walks mask and text in step, one text position for each literal or placeholder. With
// "!90/90/0000;1;_", "_1/_2/2024" passes because 9 may stay blank, while "1_/_2/2024" fails at the
// first 0.
bool EditMaskAccepts(const QString &EditMask, const QString &Text)
{
    // "mask;save literals;blank character": only the mask and its blank count.
    const QStringList sections = EditMask.split(u';');
    const QString mask = sections.value(0);
    const QChar blank = sections.size() > 2 && !sections.at(2).isEmpty() ? sections.at(2).at(0) : QChar(u'_');
    qsizetype pos = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        QChar m = mask.at(i);
        // These take no position in the text, so pos stays where it is.
        if (m == u'!' || m == u'>' || m == u'<')
            continue;
        bool literal = false;
        if (m == u'\\' && i + 1 < mask.size()) {
            m = mask.at(++i);
            literal = true;
        } else if (!QStringView(u"09#LlAaCc").contains(m)) {
            literal = true;
        }
        // A text shorter than the mask reads as blanks from its end on, so missing optional
        // positions pass and missing required ones or literals fail.
        const QChar c = pos < Text.size() ? Text.at(pos) : blank;
        ++pos;
        if (literal) {
            if (c != m)
                return false;
            continue;
        }
        // A space counts as unfilled even when the mask names another blank, so it does not
        // satisfy "C" either.
        const bool filled = c != blank && c != u' ';
        const bool required = m == u'0' || m == u'L' || m == u'A' || m == u'C';
        if (!filled) {
            if (required)
                return false;
            continue;
        }
        switch (m.unicode()) {
        case u'0':
        case u'9':
            if (!c.isDigit())
                return false;
            break;
        case u'#':
            if (!c.isDigit() && c != u'+' && c != u'-')
                return false;
            break;
        case u'L':
        case u'l':
            if (!c.isLetter())
                return false;
            break;
        case u'A':
        case u'a':
            if (!c.isLetterOrNumber())
                return false;
            break;
        default:
            break;
        }
    }
    // Characters left over beyond the mask make the text invalid.
    return pos >= Text.size();
}

bool StrToDateTimeWithFormat(const QString &Text, const QString &Format, qint64 *MSecs)
{
    FormatSettings &fs = formatSettings();
    // Without a day in the format there is no date order to impose, and the current settings
    // apply.
    if (!Format.contains(u'D', Qt::CaseInsensitive))
        return textToDateTime(Text, MSecs);
    // A copy, to be put back after parsing. For "dd/mm/yyyy hh:00" only "dd/mm/yyyy" is installed;
    // the rest of the format plays no part.
    const QString saved = fs.ShortDateFormat;
    const qsizetype blank = Format.indexOf(u' ');
    fs.ShortDateFormat = blank < 0 ? Format : Format.left(blank);
    bool ok = false;
    try {
        ok = textToDateTime(Text, MSecs);
    } catch (...) {
        fs.ShortDateFormat = saved;
        throw;
    }
    fs.ShortDateFormat = saved;
    return ok;
}
