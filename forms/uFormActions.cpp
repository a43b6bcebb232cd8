#include "uFormActions.h"

#include "controls/uQvExitCheck.h"
#include "foundation/UDmImages.h"
#include "platform/ui/ApplicationShell.h"

#include <QSignalBlocker>

using platform::ui::ApplicationShell;

TFormActionList::TFormActionList(QObject *AOwner) : TActionList(AOwner) {}

QList<TFormAction *> TFormActionList::FormActions() const
{
    return findChildren<TFormAction *>(Qt::FindDirectChildrenOnly);
}

TFormAction *TFormActionList::ActionByName(const QString &Name) const
{
    return findChild<TFormAction *>(Name, Qt::FindDirectChildrenOnly);
}

void TFormActionList::SetImages(TImageList *Value)
{
    FImages = Value;
    for (TFormAction *a : FormActions())
        a->SetImageIndex(a->ImageIndex());
}

void TFormActionList::UpdateActions()
{
    for (TFormAction *a : FormActions())
        a->Update();
}

TFormAction::TFormAction(TFormActionList *AList, const QString &AName, const QString &ACaption, const QString &AHint,
                         const QKeySequence &AShortCut, int AImageIndex)
    : QAction(ACaption, AList), FList(AList)
{
    setObjectName(AName);
    // Without a hint of its own the action's tip follows its caption, also
    // when a window changes the caption later.
    if (!AHint.isEmpty())
        setToolTip(AHint);
    setShortcut(AShortCut);
    SetImageIndex(AImageIndex);
    // A click or a shortcut: an exception goes to the application's handler,
    // never across the event loop. What the focused control holds counts
    // first (a tool-bar button or a menu leaves it without moving the focus).
    connect(this, &QAction::triggered, this, [this] {
        ApplicationShell::Guard(this, [this] {
            if (TQvExitCheck::CommitFocus())
                Execute();
        });
    });
    ApplicationShell::SetActionUpdate(this, [](QAction *a) { static_cast<TFormAction *>(a)->Update(); });
}

void TFormAction::SetImageIndex(int Value)
{
    FImageIndex = Value;
    TImageList *images = FList ? FList->Images() : nullptr;
    if (images && Value >= 0 && Value < images->Count())
        setIcon(images->Icon(Value));
    else
        setIcon(QIcon());
}

bool TFormAction::Execute()
{
    if (FList && FList->State() != asNormal)
        return false;
    Update();
    if (!isEnabled())
        return false;
    return Run();
}

bool TFormAction::ExecuteAunqueOculta()
{
    if (isVisible())
        return Execute();
    if (FList && FList->State() != asNormal)
        return false;
    // Shown for the length of its update only, to read what its rule says.
    bool enabled = false;
    {
        const QSignalBlocker quiet(this);
        setVisible(true);
        Update();
        enabled = isEnabled();
        setVisible(false);
    }
    return enabled && Run();
}

bool TFormAction::Run()
{
    bool handled = false;
    if (FList && FList->OnExecute) {
        FList->OnExecute(this, handled);
        if (handled)
            return true;
    }
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

void TFormAction::Update()
{
    if (FList && FList->State() == asSuspended)
        return;
    bool handled = false;
    if (FList && FList->OnUpdate) {
        FList->OnUpdate(this, handled);
        if (handled)
            return;
    }
    if (OnUpdate)
        OnUpdate(this);
}
