/*
 * Translates keyboard shortcuts to and from text such as "Ctrl+Shift+A". Both directions use the
 * same three tables, for ordinary keys, keypad operators and modifiers, so a name added to a table
 * can be both read and written. Reading strips modifier prefixes and looks up what remains;
 * writing finds the key first and then puts the prefixes before its name. What has no entry gives
 * an empty result, not an error.
 */
#include "uShortCutText.h"

#include <QList>

#include <utility>

namespace {

const QList<std::pair<Qt::Key, QString>> &namedKeys()
{
    static const QList<std::pair<Qt::Key, QString>> keys = [] {
        QList<std::pair<Qt::Key, QString>> k = {
            {Qt::Key_Backspace, QStringLiteral("BkSp")}, {Qt::Key_Tab, QStringLiteral("Tab")},
            {Qt::Key_Escape, QStringLiteral("Esc")},     {Qt::Key_Return, QStringLiteral("Enter")},
            {Qt::Key_Space, QStringLiteral("Space")},    {Qt::Key_PageUp, QStringLiteral("PgUp")},
            {Qt::Key_PageDown, QStringLiteral("PgDn")},  {Qt::Key_End, QStringLiteral("End")},
            {Qt::Key_Home, QStringLiteral("Home")},      {Qt::Key_Left, QStringLiteral("Left")},
            {Qt::Key_Up, QStringLiteral("Up")},          {Qt::Key_Right, QStringLiteral("Right")},
            {Qt::Key_Down, QStringLiteral("Down")},      {Qt::Key_Insert, QStringLiteral("Ins")},
            {Qt::Key_Delete, QStringLiteral("Del")},
        };
        // Digits, letters and function keys have consecutive codes in Qt, so each is reached by an
        // offset from the first of its group.
        for (int d = 0; d <= 9; ++d)
            k.append({Qt::Key(Qt::Key_0 + d), QString::number(d)});
        for (char c = 'A'; c <= 'Z'; ++c)
            k.append({Qt::Key(Qt::Key_A + (c - 'A')), QString(QLatin1Char(c))});
        for (int f = 1; f <= 24; ++f)
            k.append({Qt::Key(Qt::Key_F1 + f - 1), QStringLiteral("F%1").arg(f)});
        return k;
    }();
    return keys;
}

// The numeric keypad's operator keys, by the names the platform gives them.
const QList<std::pair<Qt::Key, QString>> &keypadKeys()
{
    static const QList<std::pair<Qt::Key, QString>> keys = {
        {Qt::Key_Asterisk, QStringLiteral("Num *")}, {Qt::Key_Plus, QStringLiteral("Num +")},
        {Qt::Key_Minus, QStringLiteral("Num -")},    {Qt::Key_Period, QStringLiteral("Num Del")},
        {Qt::Key_Slash, QStringLiteral("Num /")},
    };
    return keys;
}

// The "+" belongs to the name, so stripping a prefix also removes the separator. The order here is
// the order in which the prefixes are written.
const QList<std::pair<Qt::KeyboardModifier, QString>> &modifierNames()
{
    static const QList<std::pair<Qt::KeyboardModifier, QString>> m = {
        {Qt::ShiftModifier, QStringLiteral("Shift+")},
        {Qt::ControlModifier, QStringLiteral("Ctrl+")},
        {Qt::AltModifier, QStringLiteral("Alt+")},
    };
    return m;
}

} // namespace

QKeySequence TextToShortCut(const QString &Text)
{
    QString rest = Text;
    Qt::KeyboardModifiers mods;
    // A lone "+" is a key name, never a separator.
    for (bool found = true; found && rest.size() > 1;) {
        // Passes repeat until none finds a prefix, so modifiers are accepted in whatever order
        // they come: "Ctrl+Shift+A" loses "Ctrl+" in the first pass and "Shift+" in the second,
        // leaving "A".
        found = false;
        for (const auto &[mod, name] : modifierNames()) {
            if (rest.startsWith(name, Qt::CaseInsensitive)) {
                mods |= mod;
                rest = rest.mid(name.size());
                found = true;
            }
        }
    }
    for (const auto &[key, name] : namedKeys())
        if (rest.compare(name, Qt::CaseInsensitive) == 0)
            return QKeySequence(QKeyCombination(mods, key));
    // The keypad flag is added here because it tells "Num +" apart from the plus key of the main
    // block; ShortCutToText picks its table by that flag.
    for (const auto &[key, name] : keypadKeys())
        if (rest.compare(name, Qt::CaseInsensitive) == 0)
            return QKeySequence(QKeyCombination(mods | Qt::KeypadModifier, key));
    // Also reached by an empty text and by modifiers without a key, such as "Ctrl+".
    return QKeySequence();
}

QString ShortCutToText(const QKeySequence &ShortCut)
{
    if (ShortCut.isEmpty())
        return QString();
    // A sequence can hold several combinations; only the first is written.
    const QKeyCombination combination = ShortCut[0];
    Qt::Key key = combination.key();
    // Both Enter keys share one name, and the table lists only Key_Return.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const bool keypad = combination.keyboardModifiers() & Qt::KeypadModifier;
    for (const auto &[k, name] : keypad ? keypadKeys() : namedKeys()) {
        if (k != key)
            continue;
        QString text;
        for (const auto &[mod, prefix] : modifierNames())
            if (combination.keyboardModifiers() & mod)
                text += prefix;
        return text + name;
    }
    // A keypad key with a name of its own elsewhere (its digits, Enter) keeps that name.
    if (keypad)
        return ShortCutToText(QKeySequence(QKeyCombination(combination.keyboardModifiers() & ~Qt::KeypadModifier, key)));
    return QString();
}
