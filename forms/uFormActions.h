#pragma once
// The actions of a window and the list that holds them, as the windows of the
// suite use them: the list sees every execution and every update first (its
// handlers may take them over), a suspended list runs nothing, and each
// action's enabled state is recomputed in the application's idle pass
// (ApplicationShell). Shortcuts fire only while the action is enabled.
// Main thread only.
#include "data/udmConfigureKeys.h"

#include <QAction>
#include <QKeySequence>

#include <functional>

class TImageList;
class TFormAction;

enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

class TFormActionList : public TActionList
{
    Q_OBJECT
public:
    using THandler = std::function<void(QAction *Action, bool &Handled)>;

    explicit TFormActionList(QObject *AOwner = nullptr);

    QList<TFormAction *> FormActions() const;
    TFormAction *ActionByName(const QString &Name) const;

    TActionListState State() const { return FState; }
    void SetState(TActionListState Value) { FState = Value; }

    // Pictures of the actions by their image index.
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);

    // Run before the action's own handler; Handled stops it.
    THandler OnExecute;
    THandler OnUpdate;

    // One update of every action of the list (what the idle pass does).
    void UpdateActions();

private:
    TActionListState FState = asNormal;
    TImageList *FImages = nullptr;
};

class TFormAction : public QAction
{
    Q_OBJECT
public:
    using TNotify = std::function<void(QAction *Sender)>;

    TFormAction(TFormActionList *AList, const QString &AName, const QString &ACaption,
                const QString &AHint = QString(), const QKeySequence &AShortCut = QKeySequence(),
                int AImageIndex = -1);

    TFormActionList *ActionList() const { return FList; }
    int Tag() const { return ActionTag(this); }
    void SetTag(int Value) { SetActionTag(this, Value); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    QString Caption() const { return text(); }
    // The hint; the caption without its '&' when the action has none.
    QString Hint() const { return toolTip(); }

    TNotify OnExecute;
    TNotify OnUpdate;

    // Runs the action as a click or its shortcut does: nothing when the list
    // is suspended or the action is disabled after its update; otherwise the
    // list's handler, then, unless it handled it, OnExecute. Raises what the
    // handlers raise. True when a handler ran.
    bool Execute();
    // As Execute, for a hidden action (Qt keeps a hidden action disabled):
    // its own update rule decides whether it runs.
    bool ExecuteAunqueOculta();
    // The list's update handler, then, unless it handled it, OnUpdate.
    void Update();

private:
    bool Run();
    TFormActionList *FList;
    int FImageIndex = -1;
};
