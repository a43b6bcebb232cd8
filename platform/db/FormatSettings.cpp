/*
 * Turns dates and numbers into text by pattern, and reads text back into milliseconds since
 * 30/12/1899 or into a Decimal. Separators, default patterns and long month names come from the
 * single object formatSettings hands out, consulted at each call, so a change to it shows in the
 * next conversion. Numbers keep a plain point while they are worked on and get the configured
 * separators at the end. The two reading functions return false for text they cannot take and
 * write their result only on success.
 */
#include "FormatSettings.h"

#include "DbValue.h"

#include <QDate>

#include <cmath>

namespace platform::db {

// Returns a modifiable reference to one instance created at the first call; whoever changes it
// changes it for every later caller.
FormatSettings &formatSettings()
{
    static FormatSettings s;
    return s;
}

namespace {

QString pad(qint64 v, int width) { return QString::number(v).rightJustified(width, u'0'); }

const char *const MonthNames[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};

} // namespace

QString formatDateTime(const QString &pattern, qint64 msecs)
{
    const FormatSettings &fs = formatSettings();
    // An empty pattern means the short date, plus the long time unless the moment is exactly
    // midnight. The second call ends the recursion only because the pattern it receives has text,
    // so ShortDateFormat must not be empty.
    if (pattern.isEmpty()) {
        QString p = fs.ShortDateFormat;
        if (msecs % DbValue::MSecsPerDay != 0)
            p += u' ' + fs.LongTimeFormat;
        return formatDateTime(p, msecs);
    }
    const DbValue v = DbValue::fromMSecs(msecs);
    const QDate d = v.toDate();
    const QTime t = v.toTime();
    QString out;
    const qsizetype n = pattern.size();
    // Tells minutes from months, both written with m: in "dd/mm/yyyy hh:mm" the first mm is the
    // month and the second the minutes. Separators and quoted text leave the flag set, so the
    // colon between hh and mm does not break the link; a day, month or year clears it.
    bool lastWasHour = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        // Letters repeat regardless of case, and the length of the run picks the form: d gives 5,
        // dd gives 05.
        qsizetype run = 1;
        while (i + run < n && pattern[i + run].toLower() == lc)
            ++run;
        // Quoted text is copied without its quotes and without reading its letters as fields. An
        // unclosed quote takes the rest of the pattern.
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == u'd') {
            out += run >= 2 ? pad(d.day(), 2) : QString::number(d.day());
            lastWasHour = false;
        } else if (lc == u'm') {
            if (lastWasHour && run <= 2)
                out += run == 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            else if (run >= 4 && fs.LongMonthNames.size() == 12)
                out += fs.LongMonthNames.at(d.month() - 1);
            else if (run >= 3)
                out += QString::fromLatin1(MonthNames[d.month() - 1]);
            else
                out += run == 2 ? pad(d.month(), 2) : QString::number(d.month());
            lastWasHour = false;
        } else if (lc == u'y') {
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            lastWasHour = false;
        } else if (lc == u'h') {
            out += run >= 2 ? pad(t.hour(), 2) : QString::number(t.hour());
            lastWasHour = true;
        } else if (lc == u'n') {
            out += run >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
        } else if (lc == u's') {
            out += run >= 2 ? pad(t.second(), 2) : QString::number(t.second());
        } else if (lc == u'z') {
            out += run >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
        } else if (c == u'/') {
            out += QString(fs.DateSeparator).repeated(run);
        } else if (c == u':') {
            out += QString(fs.TimeSeparator).repeated(run);
        } else {
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString formatFloat(const QString &pattern, const Decimal &value)
{
    const FormatSettings &fs = formatSettings();
    // Up to three sections: positive, negative, zero. An empty or absent section falls back on the
    // first. The choice looks at the value before rounding.
    const QStringList sections = pattern.split(u';');
    QString section = sections.value(0);
    bool negative = value.isNegative();
    if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        negative = false; // the section writes its own sign
    } else if (value.isZero() && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    // Finds the span from the first to the last placeholder. In "$ #,##0.00 eur" the prefix is "$
    // ", the body "#,##0.00" and the suffix " eur"; other characters inside the body are not
    // written out.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'#' || c == u'0' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section without placeholders is a fixed text: with "0.00;;nil" a zero shows as "nil".
    if (first < 0)
        return section;
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString body = section.mid(first, last - first + 1);
    const bool grouping = body.contains(u',');
    const qsizetype dot = body.indexOf(u'.');
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const int minInt = int(intPart.count(u'0'));
    const int minDec = int(fracPart.count(u'0'));
    const int maxDec = int(fracPart.count(u'0') + fracPart.count(u'#'));

    // Still signed in spite of its name; the minus is stripped from the digits below and put back
    // at the end if needed.
    Decimal abs = value.rounded(maxDec);
    QString digits = abs.toString(u'.');
    if (digits.startsWith(u'-'))
        digits.remove(0, 1);
    QString whole = digits.section(u'.', 0, 0);
    QString frac = digits.contains(u'.') ? digits.section(u'.', 1) : QString();
    // Needed when rounded returns the value as it was, with fewer decimals, because the shift
    // asked for was too large.
    while (frac.size() < maxDec)
        frac += u'0';
    // Drops the optional decimals: with "0.0#", 1.50 becomes 1.5, and 2.00 stops at 2.0 because
    // one decimal is compulsory.
    while (frac.size() > minDec && frac.endsWith(u'0'))
        frac.chop(1);
    // With no 0 before the point, as in "#.##", one half is written without its leading zero.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(u'0');
    // Comes after the zero padding so that the added zeros are grouped too: 12 under "0,000" is
    // first 0012, then 0,012. Going from right to left keeps the remaining positions valid, and
    // stopping above 0 avoids a leading separator.
    if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, fs.ThousandSeparator);
    }
    QString out = whole;
    if (!frac.isEmpty())
        out += fs.DecimalSeparator + frac;
    // Asks the rounded value, so -0.001 under "0.00" shows as 0.00 and not -0.00.
    if (negative && !abs.isZero())
        out.prepend(u'-');
    return prefix + out + suffix;
}

QString floatToText(double value)
{
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e') || s.contains(u'E')) {
        s = s.toUpper();
    }
    s.replace(u'.', formatSettings().DecimalSeparator);
    return s;
}

bool textToDecimal(const QString &text, Decimal *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar sep = formatSettings().DecimalSeparator;
    // The exact reading goes first, so plain digits never pass through a double.
    if (auto d = Decimal::parse(t, sep)) {
        *out = *d;
        return true;
    }
    // Exponent forms: read as a double with the point.
    QString p = t;
    // When the separator is not a point, a point in the text is refused rather than taken as
    // decimal. With a comma, "1,5e3" becomes "1.5e3" and gives 1500.
    if (sep != u'.') {
        if (p.contains(u'.'))
            return false;
        p.replace(sep, u'.');
    }
    bool ok = false;
    const double v = p.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = Decimal::fromDouble(v);
    return true;
}

namespace {

// Advances i past the digits it takes and leaves any beyond maxDigits for the caller, whose
// separator test then fails. The small widths asked for also keep v from overflowing.
bool readInt(QStringView s, qsizetype &i, int maxDigits, int *out)
{
    int digits = 0, v = 0;
    while (i < s.size() && s[i].isDigit() && digits < maxDigits) {
        v = v * 10 + s[i].digitValue();
        ++i;
        ++digits;
    }
    *out = v;
    return digits > 0;
}

} // namespace

bool textToDateTime(const QString &text, qint64 *msecs)
{
    const FormatSettings &fs = formatSettings();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Order of day, month and year in the short date format.
    QString order;
    // Takes the first appearance of each letter: "yyyy-mm-dd" gives "ymd". A format lacking one of
    // the three falls back to day, month, year.
    for (const QChar c : fs.ShortDateFormat.toLower())
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    qsizetype i = 0;
    qint64 dayPart = 0;
    bool hasDate = false;
    const qsizetype timeSep = t.indexOf(fs.TimeSeparator);
    const qsizetype dateSep = t.indexOf(fs.DateSeparator);
    // The text opens with a date only if a date separator comes before any time separator;
    // otherwise it is read as a time alone.
    if (dateSep >= 0 && (timeSep < 0 || dateSep < timeSep)) {
        int parts[3] = {0, 0, 0};
        int count = 0;
        for (; count < 3; ++count) {
            if (!readInt(t, i, order[count] == u'y' ? 4 : 2, &parts[count]))
                return false;
            if (count < 2) {
                if (i >= t.size() || t[i] != fs.DateSeparator)
                    break;
                ++i;
            }
        }
        if (count < 2)
            return false;
        int day = 0, month = 0, year = QDate::currentDate().year();
        for (int k = 0; k < 3; ++k) {
            if (order[k] == u'd')
                day = parts[k];
            else if (order[k] == u'm')
                month = parts[k];
            else if (count == 3 || k < count)
                year = parts[k];
        }
        if (count == 3 && order.indexOf(u'y') >= 0) {
            const int yk = int(order.indexOf(u'y'));
            const qsizetype yearDigits = QString::number(parts[yk]).size();
            // Two-digit years pivot at 50: 49 is 2049, 50 is 1950.
            if (yearDigits <= 2 && parts[yk] < 100)
                year = parts[yk] + (parts[yk] < 50 ? 2000 : 1900);
        }
        const QDate d(year, month, day);
        if (!d.isValid())
            return false;
        // Days before 30/12/1899 come out negative, and the time of day is still added forward
        // from midnight. 01/01/1900 is day 2, or 172800000.
        dayPart = dayZero().daysTo(d) * DbValue::MSecsPerDay;
        hasDate = true;
        while (i < t.size() && t[i].isSpace())
            ++i;
    }
    qint64 timePart = 0;
    // A date alone leaves the time at midnight, and a time alone falls on day zero: "10:30" is 630
    // minutes, or 37800000 ms.
    if (i < t.size()) {
        int h = 0, m = 0, s = 0, z = 0;
        if (!readInt(t, i, 2, &h) || i >= t.size() || t[i] != fs.TimeSeparator)
            return false;
        ++i;
        if (!readInt(t, i, 2, &m))
            return false;
        if (i < t.size() && t[i] == fs.TimeSeparator) {
            ++i;
            if (!readInt(t, i, 2, &s))
                return false;
            if (i < t.size() && (t[i] == u'.' || t[i] == fs.DecimalSeparator)) {
                ++i;
                if (!readInt(t, i, 3, &z))
                    return false;
            }
        }
        while (i < t.size() && t[i].isSpace())
            ++i;
        // Text left over after the time fails the whole reading, as does an hour, minute or second
        // out of range.
        if (i != t.size() || h > 23 || m > 59 || s > 59)
            return false;
        timePart = ((h * 60 + m) * 60 + s) * 1000LL + z;
    } else if (!hasDate) {
        return false;
    }
    *msecs = dayPart + timePart;
    return true;
}

} // namespace platform::db
