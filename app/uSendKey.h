#pragma once
// Key strokes made by the program: a virtual key or a character becomes a
// key press and release delivered to the widget that has the focus, through
// the application's filters like a key of the keyboard. The touch keyboard
// types with it. Main thread only.
#include <QString>
#include <Qt>

class QWidget;

class TSendKey
{
public:
    TSendKey();

    // One stroke of a virtual key (8 backspace, 13 enter, 32 space, 37 to 40 the arrows).
    void PressKey(int Key);
    // The same with Shift, Ctrl and Alt held as the set asks.
    void PressKey(int Key, Qt::KeyboardModifiers Shift);
    // One character, with the case asked for.
    void PressKey(QChar Key);
    void PressKeys(const QString &Keys);

    bool KeyboardIsSpanish() const;
    QString LayoutName() const { return FLayoutName; }
    QString LocalizedName() const { return FLocalizedName; }
    QString EnglishName() const { return FEnglishName; }
    QString AbbreviatedName() const { return FAbbreviatedName; }
    QString NativeName() const { return FNativeName; }

    // The character a virtual key types (backspace, carriage return, blank); none for others.
    static QChar CharOfVirtualKey(int Key);

private:
    void Send(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);

    QString FLayoutName, FLocalizedName, FEnglishName, FAbbreviatedName, FNativeName;
};
