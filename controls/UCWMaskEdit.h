#pragma once
// The mask edit: a line edit whose text follows an edit mask written in the
// suite's mask language ("!99/99/9999;1;_", "00:00;1; ", "99999999999"),
// with an optional ellipsis button at the right edge (OnButtonClick, also
// Ctrl+Enter) and the caret brought back to the first blank when the user
// clicks into the unfilled tail of a masked text (a click past a full text
// selects it, to be typed over). Using it (the carrier CUIT):
//
//     auto *txt = new TMaskEditMv(parent);
//     txt->setObjectName(QStringLiteral("txtCUITTransp"));
//     txt->SetEditMask(QStringLiteral("99999999999"));
//     txt->Text();                  // what the user typed (literals kept when the mask saves them)
//     txt->ValidateEdit();          // raises EDBEditError while a required place is empty
//
// Not data-aware by itself: TDBEditMv (UCWDbedit.h) binds a mask edit to a
// field. Esc puts back the text of entry. Main thread only.
#include "uQvEditButton.h"
#include "uQvExitCheck.h"

#include "foundation/Exceptions.h"

#include <QLineEdit>

#include <QList>

#include <functional>
#include <utility>

// An incomplete or refused masked text.
GENCOT_DECLARE_EXCEPTION(EDBEditError, Exception)

// A mask of the suite's language as Qt's input mask.
struct TQtEditMask
{
    QString InputMask;       // Qt's mask, blank character included (";c"); empty for no mask
    bool SaveLiterals = true; // the text keeps the literals
    QChar Blank = u'_';
    int Length = 0;          // places of the mask (input and literal)
    QString Literals;        // per place: the literal, or a null character for an input place
    QString Required;        // per place: 'r' a required input place, ' ' otherwise
};
// Mask places: 0 digit, 9 optional digit, # digit or sign, L letter,
// l optional letter, A letter or digit, a optional one, C any character,
// c optional any, > upper case, < lower case, <> no case change, \ literal
// next, : and / the separators, _ a blank; ";0" or ";1" saves the literals,
// a third field names the blank.
TQtEditMask TranslateEditMask(const QString &EditMask);
// The runs of input places of a mask, as [start, end).
QList<std::pair<int, int>> InputRuns(const TQtEditMask &m);

class TCustomMaskEditMv : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCustomMaskEditMv(QWidget *parent = nullptr);

    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &Value);
    bool IsMasked() const { return !FEditMask.isEmpty(); }
    // The shown text with literals and with blanks as spaces.
    QString EditText() const;
    // The value text: without the literals when the mask does not save them.
    QString Text() const;
    void SetText(const QString &Value);
    // The empty masked text: literals, and a space in every input place.
    QString EmptyMaskText() const;
    // Raises EDBEditError while a required place is blank.
    virtual void ValidateEdit();
    bool Modified() const { return isModified(); }

    TLinkStyle LinkStyle() const { return fLinkStyle; }
    void SetLinkStyle(TLinkStyle Value);
    std::function<void(TCustomMaskEditMv *)> OnButtonClick, OnEnter, OnExit;
    // The window's own check of a typed text, in place of the mask's check
    // of its blank places: run when the clerk leaves the edit and before an
    // action; raises to refuse.
    std::function<void(TCustomMaskEditMv *)> OnValidate;
    std::function<void(TCustomMaskEditMv *, QKeyEvent *)> OnKeyDown;

    virtual void DoButtonClick();

    // Parts typed the clerk's way, as the date edit reads them: a separator
    // typed ends the part before it ("1:2" is 01:02), and a part begun after
    // one and left at one digit is that number once the rest is whole. A character
    // with no place is refused with the date edit's message.
    bool SeparatorEndsPart() const { return FSeparatorEndsPart; }
    void SetSeparatorEndsPart(bool Value) { FSeparatorEndsPart = Value; }

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Typing since the entry, that Esc puts back before the window sees it.
    virtual bool HasSomethingToUndo() const;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    // Whether a text drop may land here.
    virtual bool AcceptsDrop(const QDropEvent *e) const;
    // Puts the dropped text in: inserted at Pos, or replacing a masked text when foreign.
    virtual bool DropText(const QString &S, bool Own, int Pos);

    // What an entry does before the edit shows the focus (a mask to apply).
    virtual void PrepareEntry() {}
    // Whether the way back of an action's commit trip goes on with the visit
    // of before (Esc undoes the typing of the whole visit).
    virtual bool VisitGoesOnAfterACommit() const { return true; }
    virtual void DoEnter();
    // The exit check and what leaving does; raising refuses the exit.
    virtual void DoExit();
    // The check an action runs first, the focus staying: the typed value is
    // kept or refused (raises).
    virtual void CommitCheck();
    // A typed text is checked: by OnValidate when set, else a masked text
    // that leaves a required place blank is refused (a wholly blank one is
    // not). An untouched text is not checked again.
    void CheckTypedMask();
    // The right margin the edit keeps free for its buttons.
    virtual int ButtonsWidth() const;
    void LayoutButtons();
    bool ButtonShown() const;
    QRect EllipsisRect() const;
    // A click's caret where the click put it: before a literal, on the
    // place after it, whichever way the caret came.
    void PlaceCaretAtClick(int Clicked);
    // The caret to the first blank after the typed part.
    void PlaceCaretAtFirstBlank();
    // A click past the typed text: the caret to the first place still to
    // fill, or the whole text selected when the field is full.
    void PlaceCaretPastTheText();
    // Esc: the text of entry again.
    void Reset();
    // A typed character the mask takes nowhere (refused by its place, or
    // past the end): never dropped in silence. A beep; raising refuses it
    // with a message.
    virtual void RefuseKey();
    // Refuses it with "El caracter ingresado es inválido.", and leaves the
    // whole text selected once the message is answered.
    void RefuseCharacter();
    // A separator typed: ends the part being typed and starts the next one.
    bool TypeSeparator(QChar c);
    // The text with each two-place part among the first Parts runs that
    // Pads(run) names and that was left at one digit made two ("3 " is 03),
    // when none of those runs is then blank; else the text as it stands.
    QString PadOneDigitParts(const QString &Shown, int Parts, const std::function<bool(int)> &Pads) const;
    // Whether the mask takes the typed character with the caret at Pos.
    bool MaskTakes(const QString &Typed, int Pos) const;
    // Takes the focus back after a refused value, keeping the text as typed.
    void ReturnFocus();
    // Whether the line edit's change under way is to be undone whole, its
    // selection back: the mask took nothing of what was put in (a paste it
    // refuses, by any road).
    bool RefusesChange();
    TQvExitCheck FExit{this};

    QvEditButton::TButtonTracking FButton;
    bool FExecuting = false;
    int fButtonWidth;
    TLinkStyle fLinkStyle = lsNormal;
    QString FEditMask;
    TQtEditMask FMask;
    QString FEntryText;
    // The entry under way is the way back of a commit trip (see FExit.Resumed).
    bool FVisitGoesOn = false;
    // An insert the mask took nothing of, waiting for the change's check;
    // then the change being undone.
    enum class TInsertCheck { Idle, Rejected, Undoing };
    TInsertCheck FInsertCheck = TInsertCheck::Idle;
    // A key is being handled: the key's own checks tell a refusal.
    bool FKeyRoad = false;
    bool FSeparatorEndsPart = false;
    // The parts (bits by run) begun anew by a separator typed since the entry.
    unsigned FPartsAfterSeparator = 0;
    // The focus came with a click that the edit has not seen yet: the
    // click places the caret, not the entry's selection.
    bool FEntryByClick = false;
    // Where a press on the selection landed, while it may still start a drag.
    int FClickInSelection = -1;
};

class TMaskEditMv : public TCustomMaskEditMv
{
    Q_OBJECT
public:
    explicit TMaskEditMv(QWidget *parent = nullptr);
};

class TDBGridMv;
// The display format of a data-aware grid, for the masks unit: reading it,
// and writing a different one (the grid shows it and lays its columns out
// again; an equal one does nothing).
QString GetGridDisplayFormat(const TDBGridMv *Grid);
void SetGridDisplayFormat(TDBGridMv *Grid, const QString &Value);
