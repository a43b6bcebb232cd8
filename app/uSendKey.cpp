/*
 * Turns a virtual key or a character into a Qt key press and release, sent synchronously to the
 * widget that has the focus. Every PressKey overload ends in Send, which does nothing when no
 * widget has the focus. The names of the input language are read once, in the constructor, and do
 * not follow a later change of layout.
 */
#include "uSendKey.h"

#include <QApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLocale>
#include <QWidget>

namespace {

int qtKeyOfVirtualKey(int key)
{
    switch (key) {
    case 8: return Qt::Key_Backspace;
    case 13: return Qt::Key_Return;
    case 32: return Qt::Key_Space;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 9: return Qt::Key_Tab;
    case 27: return Qt::Key_Escape;
    case 46: return Qt::Key_Delete;
    default: break;
    }
    // Qt numbers digits and capital letters as ASCII does, so 65 goes through as Key_A. A
    // lower-case code such as 97 is not accepted.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    return Qt::Key_unknown;
}

} // namespace

TSendKey::TSendKey()
{
    QLocale locale = QGuiApplication::inputMethod() ? QGuiApplication::inputMethod()->locale() : QLocale::system();
    FLayoutName = locale.name();
    FLocalizedName = QLocale::languageToString(locale.language());
    FEnglishName = QLocale::languageToString(locale.language());
    // A locale name such as es_ES gives ES.
    FAbbreviatedName = locale.name().left(2).toUpper();
    FNativeName = locale.nativeLanguageName();
}

bool TSendKey::KeyboardIsSpanish() const
{
    return FEnglishName.toUpper() == QStringLiteral("SPANISH");
}

QChar TSendKey::CharOfVirtualKey(int Key)
{
    switch (Key) {
    case 8: return QChar(8);
    case 13: return QChar(13);
    case 32: return QChar(32);
    default: return QChar();
    }
}

void TSendKey::Send(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have moved the focus (Enter as Tab): the release goes where the press went.
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void TSendKey::PressKey(int Key)
{
    PressKey(Key, Qt::NoModifier);
}

void TSendKey::PressKey(int Key, Qt::KeyboardModifiers Shift)
{
    const QChar c = CharOfVirtualKey(Key);
    // Arrows have no character, so they travel with an empty text and insert nothing.
    Send(qtKeyOfVirtualKey(Key), Shift, c.isNull() ? QString() : QString(c));
}

void TSendKey::PressKey(QChar Key)
{
    if (Key.isNull())
        return;
    // The text carries the case asked for, whatever the state of Caps Lock.
    const QChar upper = Key.toUpper();
    int qtKey = upper.unicode();
    // These three take the virtual key path, so that 8 arrives as Key_Backspace and not as key
    // code 8.
    if (Key == QChar(8) || Key == QChar(13) || Key == QChar(32)) {
        PressKey(int(Key.unicode()));
        return;
    }
    const Qt::KeyboardModifiers mods = (Key.isLetter() && Key.isUpper()) ? Qt::ShiftModifier : Qt::NoModifier;
    Send(qtKey, mods, QString(Key));
}

void TSendKey::PressKeys(const QString &Keys)
{
    for (const QChar c : Keys)
        PressKey(c);
}
