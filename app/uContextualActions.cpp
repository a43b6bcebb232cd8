/*
 * Adds one entry to the bar's list of actions, held by shared pointer; the QAction itself is only
 * pointed to, and duplicates are kept in call order.
 */
#include "uContextualActions.h"

void TContextualActions::Add(QAction *AnAction, TAlign AnAlign, quint32 AColor, int AnOrder, bool DoTabStop,
                             const QString &FontName, quint32 PressedColor, bool ACreateShortcutLabel)
{
    auto item = std::make_shared<TItemAction>();
    item->Action = AnAction;
    item->Align = AnAlign;
    item->Color = AColor;
    item->Order = AnOrder;
    item->DoTabStop = DoTabStop;
    item->FontName = FontName;
    item->PressedColor = PressedColor;
    item->CreateShortcutLabel = ACreateShortcutLabel;
    ItemActions << item;
}
