#include "UCWMaskEdit.h"

#include "UCWDBGridMv.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "foundation/UEQuarvControl.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/ApplicationShell.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScopeGuard>
#include <QValidator>

#include <functional>
#include <utility>

using platform::ui::ApplicationShell;

namespace {

// The line edit checks every change of its text, whatever made it (a key,
// the context menu's paste, a call of paste(), an input method), and undoes
// a change this check refuses whole: the text and the selection come back.
class TChangeCheck : public QValidator
{
public:
    TChangeCheck(std::function<bool()> Refuses, QObject *parent) : QValidator(parent), FRefuses(std::move(Refuses)) {}
    State validate(QString &, int &) const override { return FRefuses() ? Invalid : Acceptable; }

private:
    std::function<bool()> FRefuses;
};

} // namespace

TQtEditMask TranslateEditMask(const QString &EditMask)
{
    TQtEditMask out;
    if (EditMask.isEmpty())
        return out;
    // The fields: mask ; save literals ; blank. A ';' escaped by '\' belongs to the mask.
    QString mask;
    QStringList rest;
    {
        QString cur;
        bool inMask = true;
        for (int i = 0; i < EditMask.size(); ++i) {
            const QChar c = EditMask.at(i);
            if (inMask && c == u'\\' && i + 1 < EditMask.size()) {
                cur += c;
                cur += EditMask.at(++i);
                continue;
            }
            if (c == u';') {
                if (inMask)
                    mask = cur;
                else
                    rest << cur;
                cur.clear();
                inMask = false;
                continue;
            }
            cur += c;
        }
        if (inMask)
            mask = cur;
        else
            rest << cur;
    }
    if (!rest.isEmpty() && !rest.at(0).isEmpty())
        out.SaveLiterals = rest.at(0).at(0) != u'0';
    if (rest.size() > 1 && !rest.at(1).isEmpty())
        out.Blank = rest.at(1).at(0);

    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}");
    const platform::db::FormatSettings &fs = platform::db::formatSettings();
    QString q;
    auto literal = [&](QChar c) {
        if (qtSpecial.contains(c))
            q += u'\\';
        q += c;
        out.Literals += c;
        out.Required += u' ';
    };
    auto input = [&](QChar qtChar, bool required) {
        q += qtChar;
        out.Literals += QChar(0);
        out.Required += required ? u'r' : u' ';
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case '!':
            if (i == 0)
                continue; // blanks trimmed from the end: Qt's text does the same
            literal(c);
            break;
        case '>':
            if (i + 1 < mask.size() && mask.at(i + 1) == u'<') {
                q += u'!';
                ++i;
            } else {
                q += u'>';
            }
            break;
        case '<': q += u'<'; break;
        case '\\':
            if (i + 1 < mask.size())
                literal(mask.at(++i));
            break;
        case '0': input(u'9', true); break;
        case '9': input(u'0', false); break;
        case '#': input(u'#', false); break;
        case 'L': input(u'A', true); break;
        case 'l': input(u'a', false); break;
        case 'A': input(u'N', true); break;
        case 'a': input(u'n', false); break;
        case 'C': input(u'X', true); break;
        case 'c': input(u'x', false); break;
        case ':': literal(fs.TimeSeparator); break;
        case '/': literal(fs.DateSeparator); break;
        case '_': literal(u' '); break;
        default: literal(c); break;
        }
    }
    out.Length = int(out.Literals.size());
    if (out.Length == 0)
        return TQtEditMask();
    out.InputMask = q + u';' + out.Blank;
    return out;
}

QList<std::pair<int, int>> InputRuns(const TQtEditMask &m)
{
    QList<std::pair<int, int>> runs;
    for (int i = 0; i < m.Length;) {
        if (!m.Literals.at(i).isNull()) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < m.Length && m.Literals.at(i).isNull())
            ++i;
        runs.append({start, i});
    }
    return runs;
}

// ---- TCustomMaskEditMv ----

TCustomMaskEditMv::TCustomMaskEditMv(QWidget *parent) : QLineEdit(parent)
{
    fButtonWidth = QvEditButton::ButtonWidth(this);
    setMouseTracking(true);
    setDragEnabled(true);
    FExit.SetCommit([this] { CommitCheck(); });
    // The line edit deletes a selection before it tries what is put in its
    // place: when the mask takes nothing of it, the selected text must not
    // be lost in silence.
    setValidator(new TChangeCheck([this] { return RefusesChange(); }, this));
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (FInsertCheck == TInsertCheck::Undoing) {
            // The refusal is told once the line edit has put everything back;
            // a key tells its own.
            FInsertCheck = TInsertCheck::Idle;
            if (!FKeyRoad)
                QMetaObject::invokeMethod(
                    this, [this] { ApplicationShell::Guard(this, [this] { RefuseKey(); }); }, Qt::QueuedConnection);
            return;
        }
        if (IsMasked() && !isReadOnly())
            FInsertCheck = TInsertCheck::Rejected;
    });
}

bool TCustomMaskEditMv::RefusesChange()
{
    if (FInsertCheck != TInsertCheck::Rejected)
        return false;
    FInsertCheck = TInsertCheck::Undoing;
    return true;
}

void TCustomMaskEditMv::SetEditMask(const QString &Value)
{
    if (Value == FEditMask)
        return;
    const QString keep = Text();
    FEditMask = Value;
    FMask = TranslateEditMask(Value);
    setInputMask(FMask.InputMask);
    if (!keep.isEmpty())
        SetText(keep);
}

QString TCustomMaskEditMv::EditText() const
{
    if (!IsMasked())
        return text();
    QString t = displayText();
    if (FMask.Blank != u' ') {
        for (int i = 0; i < t.size() && i < FMask.Literals.size(); ++i)
            if (FMask.Literals.at(i).isNull() && t.at(i) == FMask.Blank)
                t[i] = u' ';
    }
    while (t.size() < FMask.Length)
        t += FMask.Literals.at(t.size()).isNull() ? u' ' : FMask.Literals.at(t.size());
    return t;
}

QString TCustomMaskEditMv::Text() const
{
    if (!IsMasked())
        return text();
    const QString t = EditText();
    if (FMask.SaveLiterals)
        return t;
    QString out;
    for (int i = 0; i < t.size(); ++i)
        if (i >= FMask.Literals.size() || FMask.Literals.at(i).isNull())
            out += t.at(i);
    return out;
}

void TCustomMaskEditMv::SetText(const QString &Value)
{
    if (!IsMasked() || FMask.SaveLiterals) {
        setText(Value);
        return;
    }
    // Only the input places were given: put the literals back between them.
    QString full;
    int k = 0;
    for (int i = 0; i < FMask.Length; ++i) {
        if (FMask.Literals.at(i).isNull())
            full += k < Value.size() ? Value.at(k++) : u' ';
        else
            full += FMask.Literals.at(i);
    }
    setText(full);
}

QString TCustomMaskEditMv::EmptyMaskText() const
{
    QString t;
    for (int i = 0; i < FMask.Length; ++i)
        t += FMask.Literals.at(i).isNull() ? u' ' : FMask.Literals.at(i);
    return t;
}

void TCustomMaskEditMv::ValidateEdit()
{
    if (!IsMasked())
        return;
    const QString t = EditText();
    for (int i = 0; i < FMask.Length; ++i)
        if (FMask.Required.at(i) == u'r' && (i >= t.size() || t.at(i) == u' ')) {
            ReturnFocus();
            setCursorPosition(i);
            throw EDBEditError(QStringLiteral("Valor ingresado inválido. Use la tecla Esc para abandonar los cambios."));
        }
}

void TCustomMaskEditMv::CheckTypedMask()
{
    if (!isModified())
        return;
    if (FSeparatorEndsPart && IsMasked()) {
        // "23:5" is 23:05, as a separator typed after the 5 would have made it.
        const QString shown = EditText();
        // Only a part begun after a typed separator: "105" is no hour.
        const QString whole = PadOneDigitParts(shown, int(InputRuns(FMask).size()), [this](int part) {
            return part < 32 && (FPartsAfterSeparator & (1u << part));
        });
        if (whole != shown) {
            setText(whole);
            setModified(true);
        }
    }
    if (OnValidate)
        OnValidate(this);
    else if (IsMasked() && EditText() != EmptyMaskText())
        TCustomMaskEditMv::ValidateEdit();
}

void TCustomMaskEditMv::CommitCheck()
{
    CheckTypedMask();
}

void TCustomMaskEditMv::SetLinkStyle(TLinkStyle Value)
{
    if (Value == fLinkStyle)
        return;
    fLinkStyle = Value;
    LayoutButtons();
    update();
}

bool TCustomMaskEditMv::ButtonShown() const
{
    return fLinkStyle != lsNormal && (hasFocus() || FExecuting);
}

int TCustomMaskEditMv::ButtonsWidth() const
{
    return ButtonShown() ? fButtonWidth : 0;
}

void TCustomMaskEditMv::LayoutButtons()
{
    setTextMargins(0, 0, ButtonsWidth(), 0);
}

QRect TCustomMaskEditMv::EllipsisRect() const
{
    return QvEditButton::ButtonRect(this, fButtonWidth);
}

void TCustomMaskEditMv::DoButtonClick()
{
    if (isReadOnly())
        return;
    FExecuting = true;
    try {
        if (OnButtonClick)
            OnButtonClick(this);
    } catch (...) {
        FExecuting = false;
        update();
        throw;
    }
    FExecuting = false;
    update();
}

void TCustomMaskEditMv::Reset()
{
    if (isModified()) {
        setText(FEntryText);
        setModified(false);
    }
    selectAll();
}

bool TCustomMaskEditMv::HasSomethingToUndo() const
{
    return isModified() && text() != FEntryText;
}

bool TCustomMaskEditMv::event(QEvent *e)
{
    // The window's Esc shortcut waits while the edit has typing to undo.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier && HasSomethingToUndo()) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TCustomMaskEditMv::keyPressEvent(QKeyEvent *e)
{
    ApplicationShell::Guard(this, [&] {
        const bool ctrlEnter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                               e->modifiers() == Qt::ControlModifier;
        if (ctrlEnter && fLinkStyle == lsEllipsis) {
            DoButtonClick();
            e->accept();
        }
        if (OnKeyDown)
            OnKeyDown(this, e);
        if (ctrlEnter)
            return;
        switch (e->key()) {
        case Qt::Key_Escape: {
            // Esc first undoes the typing; only then does the window see it.
            const bool undo = HasSomethingToUndo();
            if (IsMasked() || undo)
                Reset();
            e->setAccepted(undo);
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The window's default button acts on the typed value: a
            // refused value stops it here.
            if (e->modifiers() == Qt::NoModifier && !TQvExitCheck::CommitFocus(window())) {
                e->accept();
                return;
            }
            e->ignore();
            return;
        default: break;
        }
        // A paste goes the same way: the line edit deletes the selection
        // before it tries the pasted text.
        if (e->matches(QKeySequence::Paste) && IsMasked() && !isReadOnly()) {
            const QString pasted = QGuiApplication::clipboard()->text();
            if (!pasted.isEmpty() && !MaskTakes(pasted, hasSelectedText() ? selectionStart() : cursorPosition())) {
                e->accept();
                RefuseKey();
                return;
            }
        }
        const QString typed = e->text();
        const bool printable = typed.size() == 1 && typed.at(0).isPrint()
                               && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const bool character = printable && typed.at(0) != u' ';
        // The line edit deletes a selection before it tries the character:
        // a character the mask refuses must not empty what was selected. A
        // space neither: Delete and Backspace empty a field on purpose, a
        // space over it is a slip.
        if (printable && IsMasked() && !isReadOnly() && hasSelectedText() && !MaskTakes(typed, selectionStart())) {
            e->accept();
            RefuseKey();
            return;
        }
        if (character && FSeparatorEndsPart && !isReadOnly() && TypeSeparator(typed.at(0))) {
            e->accept();
            return;
        }
        const QString before = text();
        const int pos = cursorPosition();
        FKeyRoad = true;
        const auto keyDone = qScopeGuard([this] { FKeyRoad = false; });
        QLineEdit::keyPressEvent(e);
        if (character && IsMasked() && !isReadOnly() && text() == before && cursorPosition() == pos)
            RefuseKey();
    });
}

bool TCustomMaskEditMv::TypeSeparator(QChar c)
{
    if (!IsMasked() || c.isLetterOrNumber() || c == u' ' || hasSelectedText())
        return false;
    const QString shown = EditText();
    const int pos = cursorPosition();
    if (pos > shown.size())
        return false;
    const auto runs = InputRuns(FMask);
    // The run the separator ends (the caret inside it or at its end), and the next one.
    int r = 0;
    while (r < runs.size() && runs.at(r).second < pos)
        ++r;
    const bool justPassed = pos > 0 && shown.at(pos - 1) == c && !FMask.Literals.at(pos - 1).isNull();
    QString next = shown;
    int caret = pos;
    if (justPassed) {
        // The mask moved on past this separator already: the part after it starts anew.
        while (r < runs.size() && runs.at(r).first < pos)
            ++r;
    } else {
        if (r >= runs.size())
            return false;
        const auto [start, end] = runs.at(r);
        if (pos <= start || end >= FMask.Length || FMask.Literals.at(end) != c)
            return false;
        QString typed = shown.mid(start, pos - start);
        typed.remove(u' ');
        if (typed.isEmpty())
            return false;
        // What was typed is the whole part: "1/" is day 01.
        next.replace(start, end - start, typed.rightJustified(end - start, u'0').right(end - start));
        caret = end + 1;
        ++r;
    }
    if (r < runs.size() && runs.at(r).first == caret) {
        const auto [start, end] = runs.at(r);
        next.replace(start, end - start, QString(end - start, u' '));
        FPartsAfterSeparator |= 1u << std::min(r, 31);
    }
    setText(next);
    setModified(true);
    setCursorPosition(caret);
    return true;
}

QString TCustomMaskEditMv::PadOneDigitParts(const QString &Shown, int Parts,
                                            const std::function<bool(int)> &Pads) const
{
    const auto runs = InputRuns(FMask);
    QString whole = Shown;
    for (int part = 0; part < Parts && part < runs.size(); ++part) {
        const auto [start, end] = runs.at(part);
        if (whole.size() < end)
            return Shown;
        const QString typed = whole.mid(start, end - start);
        if (Pads(part) && end - start == 2 && typed.at(0).isDigit() && typed.at(1) == u' ')
            whole.replace(start, 2, QString(typed.at(0)).rightJustified(2, u'0'));
    }
    for (int part = 0; part < Parts && part < runs.size(); ++part)
        if (whole.mid(runs.at(part).first, runs.at(part).second - runs.at(part).first).contains(u' '))
            return Shown;
    return whole;
}

bool TCustomMaskEditMv::MaskTakes(const QString &Typed, int Pos) const
{
    // Tried on a copy that nobody sees, the caret where the typing would land.
    QLineEdit probe;
    probe.setInputMask(inputMask());
    probe.setText(text());
    probe.setCursorPosition(Pos);
    bool rejected = false;
    QObject::connect(&probe, &QLineEdit::inputRejected, &probe, [&rejected] { rejected = true; });
    const QString before = probe.text();
    probe.insert(Typed);
    return !rejected && (probe.text() != before || probe.cursorPosition() != Pos);
}

void TCustomMaskEditMv::RefuseKey()
{
    // Typed as in the date edit, refused as there: with its message.
    if (FSeparatorEndsPart) {
        RefuseCharacter();
        return;
    }
    QvEditButton::Beep();
}

void TCustomMaskEditMv::RefuseCharacter()
{
    QPointer<TCustomMaskEditMv> self(this);
    ApplicationShell::HandleException(
        this, std::make_exception_ptr(EQuarvControl(qcInvalidCharacter, QuarvTexts::InvalidCharacter, QString())));
    // Once the message is answered the text is selected, as after a refused
    // exit: what the clerk types next replaces it, never merges with it.
    if (self)
        selectAll();
}

void TCustomMaskEditMv::ReturnFocus()
{
    // Within a refused exit the edit never really left: no new entry.
    if (FExit.Leaving())
        FExit.TakeBack();
    else if (!hasFocus())
        setFocus();
}

void TCustomMaskEditMv::focusInEvent(QFocusEvent *e)
{
    const bool entry = FExit.Enter(e);
    FVisitGoesOn = entry && FExit.Resumed() && VisitGoesOnAfterACommit();
    FEntryByClick = entry && e->reason() == Qt::MouseFocusReason;
    if (entry)
        FPartsAfterSeparator = 0;
    if (entry)
        ApplicationShell::Guard(this, [this] { PrepareEntry(); });
    QLineEdit::focusInEvent(e);
    if (!entry)
        return;
    // Back from an action's commit the clerk never left: Esc still puts
    // back the text of the entry before it.
    if (!FVisitGoesOn)
        FEntryText = text();
    setModified(FVisitGoesOn && text() != FEntryText);
    ApplicationShell::Guard(this, [this] { DoEnter(); });
}

void TCustomMaskEditMv::DoEnter()
{
    LayoutButtons();
    if (IsMasked())
        selectAll();
    if (OnEnter)
        OnEnter(this);
}

void TCustomMaskEditMv::focusOutEvent(QFocusEvent *e)
{
    FEntryByClick = false;
    QLineEdit::focusOutEvent(e);
    if (FExit.Leave(e))
        FExit.Run([this] { DoExit(); });
}

void TCustomMaskEditMv::DoExit()
{
    CheckTypedMask();
    LayoutButtons();
    if (OnExit)
        OnExit(this);
}

void TCustomMaskEditMv::mousePressEvent(QMouseEvent *e)
{
    // The click that brought the focus puts the caret where it landed, as in
    // any edit: the entry's selection would take the press for the start of
    // a drag, and the release would leave the caret at the end, where a full
    // mask has no place for what the clerk types next.
    const bool entryClick = std::exchange(FEntryByClick, false);
    if (entryClick && e->button() == Qt::LeftButton && !(ButtonShown() && EllipsisRect().contains(e->position().toPoint())))
        deselect();
    if (e->button() == Qt::LeftButton && ButtonShown() && EllipsisRect().contains(e->position().toPoint())) {
        FButton.Start(this);
        return;
    }
    const int clicked = cursorPositionAt(e->position().toPoint());
    const bool hadSelection = hasSelectedText();
    QLineEdit::mousePressEvent(e);
    FClickInSelection = -1;
    if (e->button() != Qt::LeftButton || (e->modifiers() & Qt::ShiftModifier))
        return;
    // A press on the selection may start a drag: the caret waits for the release.
    if (hadSelection && hasSelectedText())
        FClickInSelection = clicked;
    else
        PlaceCaretAtClick(clicked);
}

void TCustomMaskEditMv::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    setCursor(fLinkStyle != lsNormal && EllipsisRect().contains(p) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (FButton.Tracking()) {
        FButton.Follow(this, EllipsisRect().contains(p));
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void TCustomMaskEditMv::mouseReleaseEvent(QMouseEvent *e)
{
    if (FButton.Tracking()) {
        const bool was = FButton.Stop(this);
        if (e->button() == Qt::LeftButton && was && fLinkStyle == lsEllipsis && !FExecuting)
            ApplicationShell::Guard(this, [this] { DoButtonClick(); });
        return;
    }
    const int inSelection = std::exchange(FClickInSelection, -1);
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) {
        // No drag came of it: a click, whose caret goes where it landed
        // rather than at the end of the selection it took away.
        if (inSelection >= 0)
            PlaceCaretAtClick(inSelection);
        PlaceCaretAtFirstBlank();
        PlaceCaretPastTheText();
    }
}

void TCustomMaskEditMv::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A word means nothing in a mask: the second click's own press already
    // placed the caret and its release places it as the first click's did.
    if (IsMasked() && e->button() == Qt::LeftButton)
        return;
    QLineEdit::mouseDoubleClickEvent(e);
}

void TCustomMaskEditMv::PlaceCaretAtClick(int Clicked)
{
    // The line edit never leaves its caret on a literal: it moves it on the
    // way the caret came, so the same click beside a literal would type over
    // the character before it when the caret came from the right. The click
    // decides: a character typed before a literal goes to the next place to
    // fill.
    if (!IsMasked() || hasSelectedText())
        return;
    for (int i = Clicked; i < FMask.Length; ++i)
        if (FMask.Literals.at(i).isNull()) {
            if (i != cursorPosition())
                setCursorPosition(i);
            return;
        }
}

void TCustomMaskEditMv::PlaceCaretAtFirstBlank()
{
    const QString t = EditText();
    if (Text().trimmed().isEmpty() || hasSelectedText())
        return;
    static const QString skip = QStringLiteral(" /;:.-)(");
    const int P = cursorPosition();
    int w = P;
    while (w > 0 && skip.contains(t.at(w - 1)))
        --w;
    // w: the place after the last typed character; the first blank from there.
    for (int j = w; j < P && j < t.size(); ++j)
        if (t.at(j) == u' ' && (j >= FMask.Literals.size() || FMask.Literals.at(j).isNull())) {
            setCursorPosition(j);
            return;
        }
}

void TCustomMaskEditMv::PlaceCaretPastTheText()
{
    if (!IsMasked() || isReadOnly() || hasSelectedText())
        return;
    const QString t = EditText();
    const int P = cursorPosition();
    const auto inputPlace = [this](int i) { return i < FMask.Length && FMask.Literals.at(i).isNull(); };
    // A click on the typed text keeps its caret.
    for (int i = P; i < t.size(); ++i)
        if (inputPlace(i) && t.at(i) != u' ')
            return;
    // Past it the mask takes nothing: the caret goes where the typing still
    // has a place, the first one after the typed text wherever past it the
    // click landed (on an empty mask, its first place), and a full field is
    // typed over as on an entry by Tab.
    int typedEnd = 0;
    for (int i = 0; i < P && i < t.size(); ++i)
        if (inputPlace(i) && t.at(i) != u' ')
            typedEnd = i + 1;
    for (int from : {typedEnd, 0})
        for (int i = from; i < t.size(); ++i)
            if (inputPlace(i) && t.at(i) == u' ') {
                setCursorPosition(i);
                return;
            }
    selectAll();
}

void TCustomMaskEditMv::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (ButtonShown())
        QvEditButton::PaintEllipsisOn(this, EllipsisRect(), FButton.Pressed());
}

void TCustomMaskEditMv::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    LayoutButtons();
}

TMaskEditMv::TMaskEditMv(QWidget *parent) : TCustomMaskEditMv(parent)
{
    TQvStyler::RegisterControlClass<TQvControlStylerCustomEdit>(QStringLiteral("TMaskEditMv"));
}

bool TCustomMaskEditMv::AcceptsDrop(const QDropEvent *e) const
{
    return QvEditButton::IsTextFromEdit(e) && !isReadOnly();
}

void TCustomMaskEditMv::dragEnterEvent(QDragEnterEvent *e)
{
    if (AcceptsDrop(e))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TCustomMaskEditMv::dragMoveEvent(QDragMoveEvent *e)
{
    if (AcceptsDrop(e))
        e->acceptProposedAction();
    else
        e->ignore();
}

bool TCustomMaskEditMv::DropText(const QString &S, bool Own, int Pos)
{
    if (IsMasked()) {
        const QString t = EditText();
        setText(Own ? t.left(Pos) + S + t.mid(Pos) : S);
        setModified(true);
        // A text the mask takes nothing of is refused, even where the mask
        // lets the field be empty.
        if (!Own && !S.isEmpty() && EditText() == EmptyMaskText())
            return false;
        try {
            TCustomMaskEditMv::ValidateEdit();
        } catch (const EDBEditError &) {
            return false;
        }
        return true;
    }
    QString t = text();
    t.insert(std::min<int>(Pos, int(t.size())), S);
    setText(t);
    setModified(true);
    return true;
}

void TCustomMaskEditMv::dropEvent(QDropEvent *e)
{
    const QString S = e->mimeData() ? e->mimeData()->text() : QString();
    const QString remembered = text();
    const int rememberedStart = selectionStart();
    const int rememberedLength = int(selectedText().size());
    const bool rememberedModified = isModified();
    const bool own = e->source() == this;
    int P = cursorPositionAt(e->position().toPoint());
    if (own && hasSelectedText()) {
        const int start = selectionStart();
        const int len = int(selectedText().size());
        if (P >= start && P < start + len) {
            e->ignore();
            return;
        }
        // A move within the edit: the selection leaves first.
        QString t = text();
        t.remove(start, len);
        setText(t);
        if (P > start)
            P -= len;
    }
    setFocus();
    bool ok = false;
    try {
        ok = DropText(S, own, P);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        setText(remembered);
        setModified(rememberedModified);
        if (rememberedLength > 0)
            setSelection(rememberedStart, rememberedLength);
        QvEditButton::Beep();
        e->ignore();
        return;
    }
    QvEditButton::AcceptTextDrop(e);
    if (own)
        e->setDropAction(Qt::CopyAction);
    setCursorPosition(std::min<int>(P + int(S.size()), int(text().size())));
}

QString GetGridDisplayFormat(const TDBGridMv *Grid)
{
    return Grid ? Grid->DisplayFormat() : QString();
}

void SetGridDisplayFormat(TDBGridMv *Grid, const QString &Value)
{
    if (Grid && Value != Grid->DisplayFormat())
        Grid->SetDisplayFormat(Value);
}
