/*
 * Gives the edit and the memo text dragging of their own, and the panel a paint hook. A press on
 * the selection is held back, enough movement turns it into a drag, and a release without one
 * places the caret. The target's dropEvent goes through dropText to DragDrop, which inserts the
 * text and then asks the source to delete what was taken. ShiftState carries the held keys to that
 * last step, and IniDrag marks a press still waiting to become a drag or a click.
 */
#include "UCWStdMv.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace QvTextDrag {

QString SelectedText(const QWidget *ASource)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(ASource))
        return edit->selectedText();
    // Each paragraph separator is replaced by one character, so the length of the result still
    // matches positions in the source. Drop targets rely on that when they pass it back as ACount.
    QString text;
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(ASource))
        text = memo->textCursor().selectedText();
    else if (auto *rich = qobject_cast<const QTextEdit *>(ASource))
        text = rich->textCursor().selectedText();
    // The text cursor writes a line break as the paragraph separator.
    return text.replace(QChar(0x2029), u'\n');
}

// Other widgets, such as a plain QLineEdit, match neither cast and keep their text, so a drag from
// them acts as a copy.
void SendDeleteSelection(QWidget *ASource, int ACount)
{
    if (auto *edit = qobject_cast<TEditMv *>(ASource))
        edit->DeleteSelection(ACount);
    else if (auto *memo = qobject_cast<TMemoMv *>(ASource))
        memo->DeleteSelection(ACount);
}

} // namespace QvTextDrag

namespace {

// Text is dragged, and the cursor follows the selection, only while the
// program set no cursor of its own (an hourglass, a hand) on the control:
// the text cursor is the edit's default, the arrow is the one over a selection.
bool plainCursor(const QWidget *w)
{
    const Qt::CursorShape shape = w->cursor().shape();
    return !w->testAttribute(Qt::WA_SetCursor) || shape == Qt::ArrowCursor || shape == Qt::IBeamCursor;
}

bool isTextEditor(const QObject *o)
{
    return qobject_cast<const QLineEdit *>(o) || qobject_cast<const QPlainTextEdit *>(o) ||
           qobject_cast<const QTextEdit *>(o);
}

// Starts the drag of the selected text; blocks until it ends.
void startTextDrag(QWidget *ASource, const QString &AText)
{
    auto *drag = new QDrag(ASource);
    auto *mime = new QMimeData;
    mime->setText(AText);
    // The drag takes ownership of the mime data, and Qt disposes of the drag after exec, so
    // neither is deleted here.
    drag->setMimeData(mime);
    // The result is not used: removal is up to the drop target, through SendDeleteSelection. A
    // drop on another program therefore removes nothing here.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// Whether an edit or memo of ours takes a drop from ASource: its OnDragOver
// decides when set (starting from true).
template <class W>
bool acceptsDrop(const W *ATarget, const QObject *ASource)
{
    if (ATarget->OnDragOver) {
        bool accept = true;
        ATarget->OnDragOver(const_cast<W *>(ATarget), const_cast<QObject *>(ASource), accept);
        return accept;
    }
    // A drag from another program has a null source, which fails the casts and is refused.
    return isTextEditor(ASource) && !ATarget->isReadOnly();
}

void answerDrag(QDragMoveEvent *e, bool AAccept)
{
    if (AAccept)
        e->acceptProposedAction();
    else
        e->ignore();
}

// The source's ShiftState has to be set before DragDrop, which ends in the source's
// DeleteSelection, where Ctrl turns the move into a copy. A drop without a source widget in this
// program does nothing.
template <class W>
void dropText(W *ATarget, QDropEvent *e)
{
    auto *source = qobject_cast<QWidget *>(e->source());
    if (!source)
        return;
    // The source sees no mouse moves during the drag: the keys held at the drop decide.
    if (auto *edit = qobject_cast<TEditMv *>(source))
        edit->ShiftState = e->modifiers();
    else if (auto *memo = qobject_cast<TMemoMv *>(source))
        memo->ShiftState = e->modifiers();
    const QPoint p = e->position().toPoint();
    ATarget->DragDrop(source, p.x(), p.y());
    e->acceptProposedAction();
}

} // namespace

// --- TEditMv -------------------------------------------------------------------------------------

TEditMv::TEditMv(QWidget *AOwner) : QLineEdit(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerCustomEdit>(QStringLiteral("TEditMv"));
    // Qt's own text dragging is off because the mouse handlers below start the drag themselves.
    setDragEnabled(false);
    setAcceptDrops(true);
    // Moves without a button held are needed to switch the cursor over the selection.
    setMouseTracking(true);
    // Connected first, so it runs before any other listener of the change.
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

int TEditMv::MaxLength() const
{
    // Qt's "no limit" is its largest length.
    return maxLength() >= 32767 ? 0 : maxLength();
}

void TEditMv::SetMaxLength(int AValue)
{
    setMaxLength(AValue <= 0 ? 32767 : AValue);
}

// VerMaxLen arms the report. With a limit of 3, an edit entered empty reports at "abc"; one
// entered holding "ab" stays silent at "abc" until it has been emptied once. The report stays
// armed, so going back to "ab" and typing again repeats it.
void TEditMv::TextChanged()
{
    const int max = MaxLength();
    if (text().isEmpty() && max > 0)
        VerMaxLen = true;
    if (max > 0 && text().size() == max && VerMaxLen && OnReachLen)
        OnReachLen(this);
}

void TEditMv::focusInEvent(QFocusEvent *e)
{
    VerMaxLen = text().isEmpty() && MaxLength() >= 1;
    QLineEdit::focusInEvent(e);
}

void TEditMv::mousePressEvent(QMouseEvent *e)
{
    // A hidden text is never dragged away.
    if (e->button() == Qt::LeftButton && hasSelectedText() && plainCursor(this) && echoMode() == QLineEdit::Normal) {
        const int index = cursorPositionAt(e->position().toPoint());
        const int start = selectionStart();
        // The last caret position of the selection counts as outside: three characters selected
        // from 2 give 2 to 4.
        if (index >= start && index <= start + int(selectedText().size()) - 1 && !IniDrag) {
            // The press is kept from QLineEdit, which would drop the selection before it could be
            // dragged.
            IniDrag = true;
            FPressPos = e->position().toPoint();
            return;
        }
    }
    QLineEdit::mousePressEvent(e);
    IniDrag = false;
}

void TEditMv::mouseMoveEvent(QMouseEvent *e)
{
    ShiftState = e->modifiers();
    if (IniDrag && (e->buttons() & Qt::LeftButton)) {
        // Horizontal and vertical travel are added: 2 across and 1 down starts the drag, 1 and 1
        // does not.
        if ((e->position().toPoint() - FPressPos).manhattanLength() >= 3) {
            // Cleared before the blocking call, as the release may never arrive here. A flag left
            // set would stop the next press on a selection from being held back.
            IniDrag = false;
            startTextDrag(this, selectedText());
        }
        // While the press is pending, QLineEdit must not see the move, or it would change the
        // selection.
        return;
    }
    if (plainCursor(this)) {
        const int index = cursorPositionAt(e->position().toPoint());
        const int start = selectionStart();
        const bool overSelection =
            hasSelectedText() && index >= start && index <= start + int(selectedText().size()) - 1;
        setCursor(overSelection ? Qt::ArrowCursor : Qt::IBeamCursor);
    }
    QLineEdit::mouseMoveEvent(e);
}

void TEditMv::mouseReleaseEvent(QMouseEvent *e)
{
    if (IniDrag) {
        // A click on the selection without a drag places the caret there.
        IniDrag = false;
        setCursorPosition(cursorPositionAt(e->position().toPoint()));
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

bool TEditMv::AcceptsDropFrom(const QObject *ASource) const
{
    return acceptsDrop(this, ASource);
}

void TEditMv::dragEnterEvent(QDragEnterEvent *e)
{
    answerDrag(e, AcceptsDropFrom(e->source()));
}

void TEditMv::dragMoveEvent(QDragMoveEvent *e)
{
    answerDrag(e, AcceptsDropFrom(e->source()));
}

void TEditMv::dropEvent(QDropEvent *e)
{
    dropText(this, e);
}

// OnDragDrop replaces everything below. Read-only is not tested here; that belongs to
// AcceptsDropFrom, asked while the drag is over the control. If an exception interrupts the work,
// the old text is put back.
void TEditMv::DragDrop(QWidget *ASource, int X, int Y)
{
    if (OnDragDrop) {
        OnDragDrop(this, ASource, X, Y);
        return;
    }
    const QString kept = text();
    try {
        int index = cursorPositionAt(QPoint(X, Y));
        QString dragged = QvTextDrag::SelectedText(ASource);
        QString rest = kept;
        if (ASource == this) {
            const int start = selectionStart();
            const int length = int(selectedText().size());
            // Dropping the selection onto itself changes nothing.
            if (length == 0 || (index >= start && index <= start + length - 1))
                return;
            // Moving "bc" in "abcdef" to position 5 leaves "adef" and lowers the index to 3,
            // giving "adebcf".
            rest.remove(start, length);
            // The drop point is counted in the text without the moved part.
            if (index > start)
                index -= length;
        } else {
            // Only what fits is taken, so nothing of this text is cut.
            if (MaxLength() > 0)
                dragged = dragged.left(qMax(0, MaxLength() - int(rest.size())));
            // With a limit of 10 and 8 characters present, "abcde" is cut to "ab" and the source
            // later loses just those two. A full edit takes nothing, and the source is left alone.
            if (dragged.isEmpty())
                return;
        }
        // The text goes in before the source is asked to delete, so a failure here cannot lose it.
        // TextChanged runs from this call and may fire OnReachLen.
        setText(rest.left(index) + dragged + rest.mid(index));
        if (ASource != this)
            QvTextDrag::SendDeleteSelection(ASource, int(dragged.size()));
        setFocus();
        setCursorPosition(index + int(dragged.size()));
    } catch (...) {
        setText(kept);
    }
}

void TEditMv::DeleteSelection(int ACount)
{
    if (isReadOnly() || (ShiftState & Qt::ControlModifier) || !hasSelectedText())
        return;
    const int start = selectionStart();
    const int length = int(selectedText().size());
    // A target that took 2 characters of a selected "abcde" leaves "cde" behind.
    const int count = ACount < 0 ? length : qMin(ACount, length);
    QString t = text();
    t.remove(start, count);
    setText(t);
    // setText moved the caret to the end.
    setCursorPosition(start);
}

// --- TMemoMv -------------------------------------------------------------------------------------

TMemoMv::TMemoMv(QWidget *AOwner) : QPlainTextEdit(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerMemo>(QStringLiteral("TMemoMv"));
    setAcceptDrops(true);
    // A scroll area gets its mouse input through the viewport, so tracking and the cursor shape
    // are set there rather than on the memo.
    viewport()->setMouseTracking(true);
}

namespace {
// Points above or to the left of the viewport are pulled to its edge, so they still give a text
// position.
int memoIndexAt(const QPlainTextEdit *memo, const QPoint &p)
{
    return memo->cursorForPosition(QPoint(qMax(0, p.x()), qMax(0, p.y()))).position();
}
bool memoOverSelection(const QPlainTextEdit *memo, int index)
{
    const QTextCursor c = memo->textCursor();
    // The end position is exclusive: a selection from 4 to 7 covers 4, 5 and 6.
    return c.hasSelection() && index >= c.selectionStart() && index <= c.selectionEnd() - 1;
}
} // namespace

void TMemoMv::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && plainCursor(viewport()) &&
        memoOverSelection(this, memoIndexAt(this, e->position().toPoint())) && !IniDrag) {
        // Held back from the base class, as in the edit, so the selection survives until the drag
        // or the release.
        IniDrag = true;
        FPressPos = e->position().toPoint();
        return;
    }
    QPlainTextEdit::mousePressEvent(e);
    IniDrag = false;
}

void TMemoMv::mouseMoveEvent(QMouseEvent *e)
{
    ShiftState = e->modifiers();
    if (IniDrag && (e->buttons() & Qt::LeftButton)) {
        // The threshold is 4 pixels here, one more than in the edit.
        if ((e->position().toPoint() - FPressPos).manhattanLength() >= 4) {
            IniDrag = false;
            startTextDrag(this, QvTextDrag::SelectedText(this));
        }
        return;
    }
    if (plainCursor(viewport())) {
        viewport()->setCursor(memoOverSelection(this, memoIndexAt(this, e->position().toPoint()))
                                  ? Qt::ArrowCursor
                                  : Qt::IBeamCursor);
    }
    QPlainTextEdit::mouseMoveEvent(e);
}

void TMemoMv::mouseReleaseEvent(QMouseEvent *e)
{
    if (IniDrag) {
        IniDrag = false;
        QTextCursor c = textCursor();
        // Moves the anchor along with the caret, so the selection ends as it would after a plain
        // click.
        c.setPosition(memoIndexAt(this, e->position().toPoint()));
        setTextCursor(c);
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(e);
}

bool TMemoMv::AcceptsDropFrom(const QObject *ASource) const
{
    return acceptsDrop(this, ASource);
}

void TMemoMv::dragEnterEvent(QDragEnterEvent *e)
{
    answerDrag(e, AcceptsDropFrom(e->source()));
}

void TMemoMv::dragMoveEvent(QDragMoveEvent *e)
{
    answerDrag(e, AcceptsDropFrom(e->source()));
}

void TMemoMv::dropEvent(QDropEvent *e)
{
    dropText(this, e);
}

void TMemoMv::DragDrop(QWidget *ASource, int X, int Y)
{
    if (OnDragDrop) {
        OnDragDrop(this, ASource, X, Y);
        return;
    }
    // In the plain text a line break is one character, just as it is one cursor position, so
    // cursor positions can index this string directly.
    const QString kept = toPlainText();
    try {
        int index = memoIndexAt(this, QPoint(X, Y));
        const QString dragged = QvTextDrag::SelectedText(ASource);
        QString rest = kept;
        if (ASource == this) {
            const QTextCursor c = textCursor();
            const int start = c.selectionStart();
            const int length = c.selectionEnd() - start;
            if (length == 0 || (index >= start && index <= start + length - 1))
                return;
            // The index still counts the removed part, so a drop point behind it moves back by its
            // length.
            rest.remove(start, length);
            if (index > start)
                index -= length;
        } else if (dragged.isEmpty()) {
            return;
        }
        setFocus();
        // Replacing the whole text puts the caret at the start, which is why it is set again
        // below.
        setPlainText(rest.left(index) + dragged + rest.mid(index));
        setFocus();
        QTextCursor c = textCursor();
        c.setPosition(index + int(dragged.size()));
        setTextCursor(c);
        if (ASource != this)
            QvTextDrag::SendDeleteSelection(ASource, int(dragged.size()));
    } catch (...) {
        setPlainText(kept);
    }
}

void TMemoMv::DeleteSelection(int ACount)
{
    QTextCursor c = textCursor();
    if (isReadOnly() || (ShiftState & Qt::ControlModifier) || !c.hasSelection())
        return;
    const int start = c.selectionStart();
    const int length = c.selectionEnd() - start;
    const int count = ACount < 0 ? length : qMin(ACount, length);
    c.setPosition(start);
    // Keeping the anchor selects the range: with 4 to 9 selected and ACount 2, positions 4 to 6
    // are removed. Working through the cursor, unlike the edit's setText, keeps the undo history.
    c.setPosition(start + count, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
}

// --- TPanelMv ------------------------------------------------------------------------------------

TPanelMv::TPanelMv(QWidget *AOwner) : QFrame(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerPanel>(QStringLiteral("TPanelMv"));
}

void TPanelMv::paintEvent(QPaintEvent *e)
{
    // The base class finishes first, since a widget can have one active painter at a time and the
    // hook draws on top.
    QFrame::paintEvent(e);
    if (!OnPaint)
        return;
    QPainter painter(this);
    // Points to a local painter, so the handler must not keep it; it is reset before the painter
    // goes away.
    FCanvas = &painter;
    OnPaint(this);
    FCanvas = nullptr;
}
