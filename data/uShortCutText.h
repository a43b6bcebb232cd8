#pragma once
// Shortcut texts as the suite's programs store them ("Shift+Ctrl+A", "Ins",
// "Del", "BkSp", "PgUp", "Esc", "Enter", "F5", the keypad's "Num *"...), to and from Qt key
// sequences. The stored text is always this format, whatever Qt's own
// names are, because other programs of the suite read the same rows.
#include <QKeySequence>
#include <QString>

// An empty or unrecognised text gives an empty sequence (no shortcut).
QKeySequence TextToShortCut(const QString &Text);
// Modifiers in the order Shift, Ctrl, Alt; empty for an empty sequence or a
// key the format has no name for.
QString ShortCutToText(const QKeySequence &ShortCut);
