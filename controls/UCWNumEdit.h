#pragma once
// The numeric edit: one number, shown right-aligned through DisplayFormat
// while the edit does not have the focus and through EditFormatMV while the
// user edits it. Only digits, a sign and one decimal separator get in, and
// no more digits than the edit format allows; "-" or "+" toggles the sign.
// Leaving checks the optional bounds (EQuarvControl 1245, 1246 or 1247 to the
// application's handler, the focus stays). Using it (an amount):
//
//     auto *num = new TNumEditMv(parent);
//     num->setObjectName(QStringLiteral("txtImporte"));
//     num->SetDecimalPlaces(2);                      // edit format ########0.00
//     num->SetSeparator(true);                       // ###,###,##0.00
//     num->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
//     num->SetMinValue(0); num->SetCheckMinRange(true);
//     num->SetValue(1234.5);  num->Value();          // the number
//     num->Text();                                   // "1234.50": the shown text without group separators
//
// Not data-aware: copy Value to and from the field (or use TDBEditMv). The
// ellipsis button (LinkStyle lsEllipsis, the default) and Ctrl+Enter fire
// OnButtonClick. Main thread only.
#include "uQvEditButton.h"
#include "uQvExitCheck.h"

#include <QLineEdit>

#include <functional>

class TNumEditMv : public QLineEdit
{
    Q_OBJECT
public:
    explicit TNumEditMv(QWidget *parent = nullptr);

    int DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(int Value);
    bool Separator() const { return FSeparator; }
    void SetSeparator(bool Value);
    QString EditFormatMV() const { return FEditFormatMV; }
    void SetEditFormatMV(const QString &Value) { FEditFormatMV = Value; }
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double Value);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value);
    bool CheckMinRange() const { return FCheckMinRange; }
    void SetCheckMinRange(bool Value);
    bool CheckMaxRange() const { return FCheckMaxRange; }
    void SetCheckMaxRange(bool Value);
    // 0: no limit (building the edit format makes it 12).
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    TLinkStyle LinkStyle() const { return fLinkStyle; }
    void SetLinkStyle(TLinkStyle Value);
    bool Modified() const { return isModified() || FModified; }
    void SetModified(bool Value);
    bool IsMasked() const { return !FEditFormatMV.isEmpty(); }

    // The value text: the shown text without group separators; "0" when empty.
    QString Text() const;
    // Shown through the format of the moment; while not focused, the bounds apply.
    void SetText(const QString &Value);
    double Value() const { return fValue; }
    void SetValue(double Value);
    QString EditText() const { return text(); }
    void SetEditText(const QString &Value);

    // The picture of a number: 0 a digit always shown, # a digit when significant,
    // . the decimal separator, any , switches group separators on; ";" parts
    // for negatives and zero, other characters written as they are.
    static QString FormatNumber(const QString &Format, double Value);

    std::function<void(TNumEditMv *)> OnButtonClick, OnDisplayText, OnEnter, OnExit;
    std::function<void(TNumEditMv *, QChar Key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

    virtual void RevertToOldValue();
    // Esc: the text of entry (or of the last change by code) as a value again.
    void RevertToOldValueText();
    void DoEnter();
    void DoExit();
    // Before an action, the focus staying: the typed number is checked
    // against the bounds and becomes the value (raises to refuse).
    void CommitValue();
    void ButtonAction();
    void BuildEditFormat();
    void RangeCheck(double N) const;
    // The key filter; false when the key is refused.
    bool KeyAccepted(int Key);
    bool FitsEditFormat(const QString &Text, const QString &Format) const;
    bool ButtonShown() const;
    QRect ButtonRect() const;
    void LayoutButton();
    void SetRawText(const QString &Value);
    // Takes the focus back after a refused value, keeping the text as typed.
    void ReturnFocus();
    TQvExitCheck FExit{this};

    bool FModified = false;
    int FDecimalPlaces = 0;
    QString FEditFormatMV;
    double FMinValue = 0;
    double FMaxValue = 0;
    bool FCheckRange = false;
    bool FSeparator = false;
    QString FOldValue;
    bool FFocused = false;
    int fButtonWidth;
    TLinkStyle fLinkStyle = lsEllipsis;
    QvEditButton::TButtonTracking FButton;
    double fValue = 0;
    QString FDisplayFormat;
    bool FCheckMaxRange = false;
    bool FCheckMinRange = false;
    int FMaxLength = 0;

private:
    void UpdateCheckRange();
};
