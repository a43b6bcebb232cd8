#pragma once
// The actions a touch screen offers in its function bar, with where and how
// each button shows.
#include "uControlAlign.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;

struct TItemAction
{
    QAction *Action = nullptr;
    TAlign Align = alLeft;
    quint32 Color = 0;
    QString ShortCut; // not used by the bar
    int Order = 0;
    bool DoTabStop = false;
    QString FontName;
    quint32 PressedColor = 0;
    bool CreateShortcutLabel = false;
};

class TContextualActions
{
public:
    void Add(QAction *AnAction, TAlign AnAlign, quint32 AColor, int AnOrder, bool DoTabStop, const QString &FontName,
             quint32 PressedColor, bool ACreateShortcutLabel);
    void ClearActions() { ItemActions.clear(); }
    int Count() const { return int(ItemActions.size()); }
    TItemAction *GetItem(int Index) const { return ItemActions.at(Index).get(); }

    QList<std::shared_ptr<TItemAction>> ItemActions;
};
