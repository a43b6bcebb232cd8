#pragma once
// The framework's spin edit: a numeric edit with decimals, bounds, an up/down
// button pair and a character filter. MinValue = MaxValue means no bounds
// for stepping and typing. Main thread only.
#include <QLineEdit>
#include <QWidget>

#include <functional>

class QToolButton;

// The up/down button pair, owned by its edit.
class TSpinButton : public QWidget
{
    Q_OBJECT
public:
    explicit TSpinButton(QWidget *AOwner);
    QToolButton *UpButton() const { return FUp; }
    QToolButton *DownButton() const { return FDown; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QToolButton *FUp;
    QToolButton *FDown;
};

class TSpinEditMV : public QLineEdit
{
    Q_OBJECT
public:
    explicit TSpinEditMV(QWidget *AOwner = nullptr);

    double MinValue() const { return FMinValue; }
    void SetMinValue(double AValue) { FMinValue = AValue; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double AValue) { FMaxValue = AValue; }
    double Increment() const { return FIncrement; }
    void SetIncrement(double AValue) { FIncrement = AValue; }
    int Decimals() const { return FDecimals; }
    // Stores the count and shows the value again in it.
    void SetDecimals(int AValue);
    // False: the text can only be stepped, not typed, pasted or cut.
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool AValue) { FEditorEnabled = AValue; }
    bool AutoSelect = true;

    // The text as a number (MinValue when it is none), kept within the bounds when there are bounds.
    double Value() const;
    void SetValue(double AValue);

    std::function<void(TSpinEditMV *)> OnUpClick;
    std::function<void(TSpinEditMV *)> OnDownClick;

    TSpinButton *Button() const { return FButton; }

    // "+", "-", the digits, the decimal separator and control characters but
    // carriage return; nothing printable (nor backspace) without EditorEnabled.
    virtual bool AcceptsChar(QChar AKey) const;
    // A read-only edit only beeps.
    virtual void StepUp();
    virtual void StepDown();

    // The value in "#0" or "#0." and Decimals zeros, after ClampValue.
    QString FormatValue(double AValue) const;
    double ClampValue(double AValue) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void PlaceButton();
    void UpdateMinimumHeight();
    double TextValue(bool *AOk) const;

    double FMinValue = 0;
    double FMaxValue = 0;
    double FIncrement = 0.1;
    int FDecimals = 2;
    bool FEditorEnabled = true;
    TSpinButton *FButton;
};
