#pragma once
// The process's formats of numbers, times and dates, as the program sets
// them at start-up; conversions to and from text that follow the program's
// conventions read them here instead of the user's regional settings.
// Main thread only.
#include <QChar>
#include <QString>
#include <QStringList>

struct TFormatSettings
{
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QString ShortDateFormat;
    QString LongDateFormat;
    QStringList LongMonthNames; // January first
};

TFormatSettings &FormatSettings();
