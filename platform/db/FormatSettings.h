#pragma once
// The process's number and date formats, as the run-time library of the
// platform kept them: one process-wide set the application context fills at
// start-up, read by every field when it turns a value into text and back.
// Main thread only (a field may swap the separators for one call).
#include "Decimal.h"

#include <QString>
#include <QStringList>

namespace platform::db {

struct FormatSettings
{
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    // Patterns of the platform: d dd m mm mmm yy yyyy h hh n nn s ss z zzz,
    // "/" and ":" stand for the separators, text in quotes is copied.
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd d 'de' mmmm 'de' yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    // January first; "mmmm" writes them. Empty: the short names.
    QStringList LongMonthNames;
};

// The process's settings.
FormatSettings &formatSettings();

// A moment (milliseconds since 30/12/1899) in a date-time pattern; an empty
// pattern gives the short date, plus the long time when there is one.
QString formatDateTime(const QString &pattern, qint64 msecs);
// A number in a pattern such as "#,##0.00" (sections for positive,
// negative and zero values separated by ";").
QString formatFloat(const QString &pattern, const Decimal &value);
// Shortest text of a double with up to 15 significant digits and the
// process's decimal separator.
QString floatToText(double value);
// A number written with the process's decimal separator; false when the
// text is not one.
bool textToDecimal(const QString &text, Decimal *out);
// A date, a time or both, read in the order of the short date format with
// the process's separators; false when the text is not a valid moment.
bool textToDateTime(const QString &text, qint64 *msecs);

} // namespace platform::db
