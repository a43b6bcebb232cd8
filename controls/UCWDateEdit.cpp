#include "UCWPeriod.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "data/uFieldsMV.h"
#include "foundation/UEQuarvControl.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/SystemClock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>

using platform::db::DbValue;
using platform::db::formatDateTime;
using platform::ui::ApplicationShell;

namespace {

bool sameMoment(const DbValue &a, const DbValue &b)
{
    if (a.isEmptyOrNull() || b.isEmptyOrNull())
        return a.isEmptyOrNull() == b.isEmptyOrNull();
    try {
        return a.toMSecs() == b.toMSecs();
    } catch (...) {
        return false;
    }
}

qint64 wholeDays(qint64 ms)
{
    return ms >= 0 ? ms / DbValue::MSecsPerDay : -((-ms + DbValue::MSecsPerDay - 1) / DbValue::MSecsPerDay);
}

QDate todayDate()
{
    return platform::win::SystemClock::now().date();
}

// A pattern's first run of hour letters written as a fixed count.
QString withHourCount(const QString &pattern, qint64 hours)
{
    static const QRegularExpression run(QStringLiteral("[hH]+"));
    // Minutes written "mm" after the hours stay minutes once the hours are a literal.
    static const QRegularExpression minutes(QStringLiteral("([hH]+[^a-zA-Z]*)[mM]([mM]?)"));
    QString p = pattern;
    p.replace(minutes, QStringLiteral("\\1n\\2"));
    p.replace(QStringLiteral("nm"), QStringLiteral("nn")).replace(QStringLiteral("nM"), QStringLiteral("nn"));
    const QRegularExpressionMatch m = run.match(p);
    if (!m.hasMatch())
        return p;
    QString count = QString::number(hours);
    if (m.capturedLength() >= 2 && count.size() < 2)
        count.prepend(u'0');
    return p.replace(m.capturedStart(), m.capturedLength(), u'"' + count + u'"');
}

} // namespace

// ---- TDateMv ----

TDateMv::TDateMv(QWidget *parent) : TCustomMaskEditMv(parent)
{
    for (const char *name : {"TDateMv", "TDateFromMv", "TDateToMv"})
        TQvStyler::RegisterControlClass<TQvControlStylerCustomEdit>(QString::fromLatin1(name));
    DateSep = platform::db::formatSettings().DateSeparator;
    fLinkStyle = lsEllipsis;
    FDateTime = DbValue::fromDate(todayDate());

    FSpin = QvEditButton::CreateSpin(this, FUp, FDown, [this] { SpinUp(); }, [this] { SpinDown(); });

    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FShowing && OnChange)
            ApplicationShell::Guard(this, [this] { OnChange(this); });
    });
    ShowValue();
}

QString TDateMv::BuildMask() const
{
    if (!EditingMask.trimmed().isEmpty())
        return EditingMask.section(u';', 0, 0).trimmed() + QStringLiteral(";1; ");
    // Durations keep room for three-digit hour counts.
    const QString time = FAllowAnyTime ? u'9' + FMaskTime : FMaskTime;
    QString m;
    if ((FOpsEdition & oeDate) && (FOpsEdition & oeTime))
        m = FMaskDate + u' ' + time;
    else if (FOpsEdition & oeDate)
        m = FMaskDate;
    else
        m = time;
    m = m.trimmed();
    return m.isEmpty() ? QString() : m + QStringLiteral(";1; ");
}

void TDateMv::ApplyMask()
{
    FShowing = true;
    SetEditMask(BuildMask());
    FShowing = false;
}

QString TDateMv::EmptyText() const
{
    const TQtEditMask m = TranslateEditMask(BuildMask());
    QString t;
    for (int i = 0; i < m.Length; ++i)
        t += m.Literals.at(i).isNull() ? u' ' : m.Literals.at(i);
    return t;
}

void TDateMv::ShowValue()
{
    FShowing = true;
    QString out;
    if (IsEmpty()) {
        out = EmptyText();
    } else {
        const qint64 ms = FDateTime.toMSecs();
        QString date, time;
        if (FOpsEdition & oeDate) {
            const QString fmt = FDisplayText && !FDisplayDate.isEmpty() && !Error ? FDisplayDate : FEditDate;
            date = formatDateTime(fmt, ms) + u' ';
        }
        if (FOpsEdition & oeTime) {
            QString fmt = FDisplayText && !FDisplayTime.isEmpty() && !Error ? FDisplayTime : FEditTime;
            if (FAllowAnyTime) {
                // The whole hour count, however many digits it takes.
                const qint64 hours = ms / 3600000;
                fmt = withHourCount(fmt, hours);
                time = formatDateTime(fmt, ms);
                if (IsMasked() && !FDisplayText) {
                    const int hourPlaces = int(TranslateEditMask(u'9' + FMaskTime).Literals.indexOf(
                        platform::db::formatSettings().TimeSeparator));
                    const int sep = int(time.indexOf(platform::db::formatSettings().TimeSeparator));
                    if (sep >= 0 && sep < hourPlaces)
                        time = QString(hourPlaces - sep, u' ') + time;
                }
            } else {
                time = formatDateTime(fmt, ms);
            }
        }
        out = date + time;
        // A duration keeps the blanks in front of a short hour count in its mask.
        if (FAllowAnyTime && IsMasked() && !FDisplayText) {
            while (out.endsWith(u' '))
                out.chop(1);
        } else {
            out = out.trimmed();
        }
    }
    setText(out);
    FShowing = false;
}

void TDateMv::SetDateTime(const DbValue &Value)
{
    if (sameMoment(Value, FDateTime))
        return;
    try {
        FDateTime = Value.isEmpty() ? DbValue::null() : Value;
        ShowValue();
    } catch (const platform::db::DbConvertError &) {
        return;
    }
    if (OnChange)
        OnChange(this);
}

void TDateMv::Clear()
{
    FShowing = true;
    clear();
    FShowing = false;
    FDateTime = DbValue::null();
    ShowValue();
}

QString TDateMv::KindWord() const
{
    if (FeditPeriod)
        return QStringLiteral("período");
    if ((FOpsEdition & oeDate) && (FOpsEdition & oeTime))
        return QStringLiteral("fecha-hora");
    if (!(FOpsEdition & oeDate))
        return QStringLiteral("hora");
    return QStringLiteral("fecha");
}

void TDateMv::ValidateEdit()
{
    Error = false;
    CompleteParts();
    const QString edit = EditText();
    QString T = edit;
    if (EsDateTime && (edit.size() >= 10 || edit.isEmpty())) {
        if (IsEmpty())
            T = EmptyText();
        else if (edit != formatDateTime(platform::db::formatSettings().ShortDateFormat, FDateTime.toMSecs()))
            T = edit;
        else
            T = formatDateTime(QString(), FDateTime.toMSecs());
    }
    if (T == EmptyText() || T.trimmed().isEmpty()) {
        SetDateTime(DbValue::null());
        return;
    }
    const QChar timeSep = platform::db::formatSettings().TimeSeparator;
    try {
        TCustomMaskEditMv::ValidateEdit();
        QString t = T.trimmed();
        if (!(FOpsEdition & oeDate)) {
            qint64 dayPart = 0;
            if (FAllowAnyTime) {
                const int sep = int(t.indexOf(timeSep));
                bool ok = false;
                const qint64 h = sep < 0 ? -1 : t.left(sep).trimmed().toLongLong(&ok);
                if (!ok || h < 0)
                    throw EDBEditError(QString());
                dayPart = h / 24;
                t = QString::number(h % 24).rightJustified(2, u'0') + t.mid(sep);
            } else {
                dayPart = IsEmpty() ? 0 : wholeDays(FDateTime.toMSecs());
            }
            t = formatDateTime(FEditDate, dayPart * DbValue::MSecsPerDay) + u' ' + t;
        }
        qint64 ms = 0;
        bool ok;
        if (FeditPeriod)
            ok = StrToDateTimeWithFormat(QStringLiteral("01") + platform::db::formatSettings().DateSeparator + t,
                                         QStringLiteral("dd") + platform::db::formatSettings().DateSeparator +
                                             shortdateformatmv,
                                         &ms);
        else
            ok = StrToDateTimeWithFormat(t, shortdateformatmv, &ms);
        if (!ok)
            throw EDBEditError(QString());
        SetDateTime(DbValue::fromMSecs(ms));
    } catch (const std::exception &) {
        ReturnFocus();
        const QString kind = KindWord();
        // The text as the clerk typed it, without the mask's unfilled places.
        if (IsMasked() && T.size() == FMask.Length) {
            QString typed;
            for (int i = 0; i < T.size(); ++i)
                if (!(FMask.Literals.at(i).isNull() && T.at(i) == u' '))
                    typed += T.at(i);
            T = typed.trimmed();
        }
        if (!OnError || SpinButtonClick) {
            // The clerk is told how to type it.
            const QString form = QStringLiteral(" Use la forma %1.").arg(ExpectedForm());
            if (FeditPeriod)
                throw EQuarvControl(qcInvalidPeriod, FillQuarvText(QuarvTexts::InvalidPeriod, {kind, T}) + form,
                                    kind + u'~' + T);
            throw EQuarvControl(qcInvalidDateTime, FillQuarvText(QuarvTexts::InvalidDateTime, {kind, T}) + form,
                                kind + u'~' + T);
        }
        OnError(this, FeditPeriod ? 25087 : 25082, {kind, T});
        Error = true;
    }
}

void TDateMv::RefuseAfterOnError() const
{
    // Refused and handed to OnError, which told the clerk: the road out
    // stops without a message of its own, and the edit stays in edit mode.
    if (Error)
        throw EAbort(QString());
}

QString TDateMv::ExpectedForm() const
{
    QString date = FEditDate.toLower();
    if (FeditPeriod) {
        // The day is not typed in a period.
        static const QRegularExpression day(QStringLiteral("d+[^a-z]*"));
        date.remove(day);
    }
    date.replace(u'y', u'a');
    const QString time = FEditTime.toLower();
    if ((FOpsEdition & oeDate) && (FOpsEdition & oeTime))
        return date + u' ' + time;
    return (FOpsEdition & oeDate) ? date : time;
}

void TDateMv::CompleteParts()
{
    if (!IsMasked() || !(FOpsEdition & oeDate) || FeditPeriod)
        return;
    // The date format's parts are the mask's first runs of input places.
    static const QRegularExpression letters(QStringLiteral("[a-zA-Z]+"));
    QStringList parts;
    for (auto it = letters.globalMatch(FEditDate); it.hasNext();)
        parts << it.next().captured().toLower();
    const auto runs = InputRuns(FMask);
    QString shown = EditText();
    const QString before = shown;
    for (int part = 0; part < parts.size() && part < runs.size(); ++part) {
        const auto [start, end] = runs.at(part);
        if (shown.size() < end)
            break;
        const QString typed = shown.mid(start, end - start);
        if (parts.at(part) == QLatin1String("yyyy")) {
            if (end - start == 4 && typed.at(0).isDigit() && typed.at(1).isDigit() && typed.at(2) == u' '
                && typed.at(3) == u' ')
                shown.replace(start, 4, QString::number(todayDate().year() / 100 * 100 + typed.left(2).toInt()));
        }
    }
    // A day or month left at one digit where the typing ended, as a separator
    // typed there would have; only when the date is then whole (what else is
    // half-typed stays as typed, to be mended).
    shown = PadOneDigitParts(shown, int(std::min(parts.size(), runs.size())), [&parts](int part) {
        return parts.at(part) == QLatin1String("dd") || parts.at(part) == QLatin1String("mm");
    });
    if (shown == before)
        return;
    const bool modified = isModified();
    FShowing = true;
    setText(shown);
    FShowing = false;
    setModified(modified);
}

void TDateMv::SetOpsEdition(TOpsEditionSet Value)
{
    if (Value == FOpsEdition)
        return;
    if (Value == 0 || FeditPeriod)
        Value = oeDate;
    FOpsEdition = Value;
    if (hasFocus())
        ApplyMask();
    else
        SetEditMask(QString());
    ShowValue();
}

void TDateMv::SetAllowAnyTime(bool Value)
{
    FAllowAnyTime = Value;
    // A duration: only the time of day of a date counts.
    if (Value && !IsEmpty())
        FDateTime = DbValue::fromMSecs((FDateTime.toMSecs() % DbValue::MSecsPerDay + DbValue::MSecsPerDay) %
                                       DbValue::MSecsPerDay);
    if (hasFocus())
        ApplyMask();
    ShowValue();
}

namespace {
void checkNotEmpty(const QString &v)
{
    if (v.isEmpty())
        throw EQuarvControl(qcEmptyText, QuarvTexts::EmptyText, QString());
}
} // namespace

void TDateMv::SetDisplayDate(const QString &Value)
{
    checkNotEmpty(Value);
    if (Value == FDisplayDate)
        return;
    FDisplayDate = Value;
    ShowValue();
}

void TDateMv::SetDisplayTime(const QString &Value)
{
    checkNotEmpty(Value);
    if (Value == FDisplayTime)
        return;
    FDisplayTime = Value;
    ShowValue();
}

void TDateMv::SetEditDate(const QString &Value)
{
    checkNotEmpty(Value);
    if (Value == FEditDate)
        return;
    FEditDate = Value;
    shortdateformatmv = Value;
}

void TDateMv::SetEditTime(const QString &Value)
{
    checkNotEmpty(Value);
    if (Value == FEditTime)
        return;
    FEditTime = Value;
    shorttimeformatmv = Value;
}

void TDateMv::SetMaskDate(const QString &Value)
{
    checkNotEmpty(Value);
    FMaskDate = Value;
}

void TDateMv::SetMaskTime(const QString &Value)
{
    checkNotEmpty(Value);
    FMaskTime = Value;
}

void TDateMv::SetEditPeriod(bool Value)
{
    if (Value == FeditPeriod)
        return;
    FeditPeriod = Value;
    if (Value && (FOpsEdition & oeTime))
        FOpsEdition = oeDate;
    if (hasFocus())
        ApplyMask();
    ShowValue();
}

void TDateMv::SetSpinButton(bool Value)
{
    if (Value == FSpinButton)
        return;
    if (Value)
        fLinkStyle = lsNormal;
    FSpinButton = Value;
    FSpin->setVisible(Value);
    PlaceSpin();
    LayoutButtons();
}

int TDateMv::ButtonsWidth() const
{
    return TCustomMaskEditMv::ButtonsWidth() + (FSpinButton ? FSpin->width() + 1 : 0);
}

void TDateMv::PlaceSpin()
{
    const int w = 15;
    const int right = width() - (TCustomMaskEditMv::ButtonsWidth());
    FSpin->setGeometry(right - w - 1, 1, w, height() - 2);
}

void TDateMv::resizeEvent(QResizeEvent *e)
{
    // Never lower than its text needs: the font's height, a quarter of the
    // smaller of its own and the system's, and the borders.
    const int own = fontMetrics().height();
    const int system = QFontMetrics(QApplication::font()).height();
    const int minimum = own + std::min(own, system) / 4 + 4 * 1 - 2;
    // A maximum height below that wins; the spin button is placed all the same.
    if (height() < minimum && maximumHeight() > height()) {
        resize(width(), minimum);
        return;
    }
    TCustomMaskEditMv::resizeEvent(e);
    PlaceSpin();
}

void TDateMv::PrepareEntry()
{
    FDisplayText = false;
    ApplyMask();
    shortdateformatmv = FEditDate;
    shorttimeformatmv = FEditTime;
    ShowValue();
    if (FVisitGoesOn)
        return;
    FEntryDateTime = FDateTime;
    const TPeriodMv *period = LinkedPeriod();
    FEntryPeriod = period ? period->PeriodType() : fpDefUser;
}

void TDateMv::RestoreEntryValue()
{
    TPeriodMv *period = LinkedPeriod();
    const bool periodBack = period && FEntryPeriod != fpDefUser && period->PeriodType() != FEntryPeriod;
    SetDateTime(FEntryDateTime);
    if (periodBack && LinkedPeriod() == period)
        period->SetPeriodType(FEntryPeriod);
}

void TDateMv::focusInEvent(QFocusEvent *e)
{
    // A digit waiting for its pair belongs to the typing that was left.
    FirstComplete = QChar();
    TCustomMaskEditMv::focusInEvent(e);
    PlaceSpin();
}

void TDateMv::focusOutEvent(QFocusEvent *e)
{
    FirstComplete = QChar();
    TCustomMaskEditMv::focusOutEvent(e);
    PlaceSpin();
}

void TDateMv::DoExit()
{
    ValidateEdit();
    RefuseAfterOnError();
    if (OnDisplayFormat)
        OnDisplayFormat(this);
    if (EditText() == EmptyText())
        SetDateTime(DbValue::null());
    FDisplayText = true;
    FShowing = true;
    SetEditMask(QString());
    FShowing = false;
    ShowValue();
    TCustomMaskEditMv::DoExit();
}

void TDateMv::CommitCheck()
{
    // The value is taken and shown anew, and is still typing of this visit
    // for Esc to undo.
    const bool typed = isModified();
    ValidateEdit();
    if (typed)
        setModified(true);
    RefuseAfterOnError();
}

void TDateMv::keyPressEvent(QKeyEvent *e)
{
    if (FSpinButton && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        ApplicationShell::Guard(this, [&] { e->key() == Qt::Key_Up ? SpinUp() : SpinDown(); });
        e->accept();
        return;
    }
    const int code = QvEditButton::CharCodeOf(e);
    const bool typing = code >= 32 && code != 127 && !isReadOnly();
    // Undoing or erasing ends a fast completion under way: the next digit
    // starts a new one.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        FirstComplete = QChar();
    ApplicationShell::Guard(this, [&] {
        if (typing && (FOpsEdition & oeDate) && FFastComplete) {
            const QChar c(code);
            if (!FirstComplete.isNull()) {
                const QChar first = FirstComplete;
                FirstComplete = QChar();
                if (c.isDigit()) {
                    int n = (first.digitValue() * 10 + c.digitValue());
                    if (n == 0)
                        n = 1;
                    const QDate today = todayDate();
                    if (FeditPeriod)
                        SetDateTime(DbValue::fromDate(QDate(today.year(), std::min(n, 12), 1)));
                    else
                        SetDateTime(DbValue::fromDate(
                            QDate(today.year(), today.month(), std::min(n, DaysOfMonth(today.year(), today.month())))));
                    // Typed by the clerk: Esc undoes it.
                    setModified(true);
                    setCursorPosition(3);
                    e->accept();
                    return;
                }
            } else if (c.isDigit()) {
                if (EditText() != EmptyText() && hasSelectedText() && selectedText().size() >= text().size()) {
                    FShowing = true;
                    setText(EmptyText());
                    FShowing = false;
                    setCursorPosition(0);
                }
                if (EditText() == EmptyText())
                    FirstComplete = c;
            }
        }
        // Esc puts the entry's value back with its text (a completion or
        // a step may have set the value already), selected as on entry so
        // that the next typing replaces it.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && HasSomethingToUndo()) {
            TCustomMaskEditMv::keyPressEvent(e);
            RestoreEntryValue();
            selectAll();
            return;
        }
        // A separator ends the part typed before it ("1/" is day 01, also
        // over a date that was there) and the next part is typed anew, also
        // when the mask had moved on past it by itself ("31/02/2024").
        if (typing && TypeSeparator(QChar(code))) {
            e->accept();
            return;
        }
        TCustomMaskEditMv::keyPressEvent(e);
    });
    if (FSpinButton)
        FSpin->update();
}

void TDateMv::RefuseKey()
{
    RefuseCharacter();
}

void TDateMv::SpinUp()
{
    Step(true);
}

void TDateMv::SpinDown()
{
    Step(false);
}

void TDateMv::Step(bool Up)
{
    if (isReadOnly()) {
        QvEditButton::Beep();
        return;
    }
    if (EditText() == EmptyText() || !hasSelectedText())
        return;
    const QString typedText = text();
    const bool oldModified = isModified();
    const int selStart = selectionStart();
    const int selLen = int(selectedText().size());
    const int dir = Up ? 1 : -1;
    const qint64 minute = 60000;
    QString result;
    int replaceStart = selStart, replaceLen = selLen;
    auto dateText = [&](qint64 ms) { return formatDateTime(FEditDate, ms); };
    auto timeText = [&](qint64 ms) { return formatDateTime(FEditTime, ms); };
    const bool whole = selLen >= typedText.size();
    const QString typedSel = selectedText();
    const bool isNumber = !typedSel.isEmpty() && std::all_of(typedSel.begin(), typedSel.end(), [](QChar c) {
        return c.isDigit();
    });
    // Validated as a spin step, the flag down again however it ends.
    const auto validarComoPaso = [this] {
        SpinButtonClick = true;
        const struct Bajar
        {
            bool &f;
            ~Bajar() { f = false; }
        } bajar{SpinButtonClick};
        ValidateEdit();
    };
    try {
        // A step of the whole or of a part that is no number moves the date
        // on screen: the typed text is read first, as leaving reads it, and
        // a text that is no date stops the step.
        if (whole || !isNumber)
            validarComoPaso();
        // Reading it may have written it anew (a two-digit year made whole).
        const QString oldText = text();
        const qint64 v = IsEmpty() ? DbValue::fromDate(todayDate()).toMSecs() : FDateTime.toMSecs();
        if (whole) {
            replaceStart = 0;
            replaceLen = int(oldText.size());
            if ((FOpsEdition & oeDate) && !(FOpsEdition & oeTime)) {
                if (FeditPeriod) {
                    const QDate d = DbValue::fromMSecs(v).toDate().addMonths(dir);
                    result = dateText(DbValue::fromDate(d).toMSecs());
                } else {
                    result = dateText(v + dir * DbValue::MSecsPerDay);
                }
            } else if (!(FOpsEdition & oeDate)) {
                qint64 t = (v % DbValue::MSecsPerDay + DbValue::MSecsPerDay) % DbValue::MSecsPerDay;
                t = ((t + dir * minute) % DbValue::MSecsPerDay + DbValue::MSecsPerDay) % DbValue::MSecsPerDay;
                result = timeText(t);
            } else {
                // One format both ways, so that a step up and a step down read alike.
                const qint64 n = v + dir * minute;
                result = dateText(n) + u' ' + timeText(n);
            }
        } else {
            const QString sel = oldText.mid(selStart, selLen);
            if (isNumber) {
                const int L = int(sel.size());
                int N = sel.toInt();
                if (L <= 4) {
                    static const int tops[] = {0, 9, 99, 999, 9999};
                    if (Up)
                        N = N == tops[L] ? 0 : N + 1;
                    else
                        N = std::max(0, N - 1);
                }
                result = QString::number(N).rightJustified(L, u'0');
            } else {
                const QString s = QString(sel).remove(u' ');
                if (s.compare(dateText(v), Qt::CaseInsensitive) == 0)
                    result = dateText(v + dir * DbValue::MSecsPerDay);
                else if (s.compare(timeText(v), Qt::CaseInsensitive) == 0)
                    result = timeText(v + dir * minute);
                else
                    result = sel;
            }
        }
        QString next = oldText;
        next.replace(replaceStart, replaceLen, result);
        FShowing = true;
        setText(next);
        FShowing = false;
        validarComoPaso();
        // Stepped by the clerk: Esc undoes it.
        setModified(true);
        setSelection(replaceStart, int(result.size()));
    } catch (...) {
        FShowing = true;
        setText(typedText);
        FShowing = false;
        setModified(oldModified);
        setSelection(selStart, selLen);
    }
    if (FSpinButton)
        FSpin->update();
}

// ---- the two ends of a range ----

namespace {

// A date an end of the range took by itself makes the period the user's,
// keeping that end (not while the period writes its own dates).
void periodTakesUserDate(TPeriodMv *APeriod, const DbValue &ADate, void (TPeriod::*AStore)(const DbValue &))
{
    if (!APeriod || APeriod->Updating)
        return;
    APeriod->SetPeriodType(fpDefUser);
    if (APeriod->PeriodType() == fpDefUser)
        (APeriod->Period()->*AStore)(ADate);
}

} // namespace

TDateFromMv::TDateFromMv(QWidget *parent) : TDateMv(parent) {}

void TDateFromMv::SetDateTime(const DbValue &Value)
{
    if (sameMoment(Value, FDateTime))
        return;
    TDateMv::SetDateTime(Value);
    periodTakesUserDate(FPeriodControl, FDateTime, &TPeriod::StoreDateFrom);
}

void TDateFromMv::ValidaRangos()
{
    ValidateEdit();
    if (FDateToControl)
        FDateToControl->ValidateEdit();
    if (FDateToControl && !(FPeriodControl && FPeriodControl->Updating) && !FDateToControl->IsEmpty()) {
        if (IsEmpty() || FDateTime.toMSecs() > FDateToControl->DateTime().toMSecs()) {
            setFocus();
            throw EQuarvControl(qcInvalidDateRange, QuarvTexts::InvalidDateRange, QString());
        }
    }
}

TDateToMv::TDateToMv(QWidget *parent) : TDateMv(parent) {}

void TDateToMv::SetDateTime(const DbValue &Value)
{
    if (sameMoment(Value, FDateTime))
        return;
    TDateMv::SetDateTime(Value);
    periodTakesUserDate(FPeriodControl, FDateTime, &TPeriod::StoreDateTo);
}

void TDateToMv::ValidaRangos()
{
    ValidateEdit();
    if (FDateFromControl)
        FDateFromControl->ValidateEdit();
    if (FDateFromControl && !(FPeriodControl && FPeriodControl->Updating) && !IsEmpty()) {
        // An empty start is the start edit's own check to make.
        if (!FDateFromControl->IsEmpty() && FDateTime.toMSecs() < FDateFromControl->DateTime().toMSecs()) {
            setFocus();
            throw EQuarvControl(qcInvalidDateRange, QuarvTexts::InvalidDateRange, QString());
        }
    }
}
