#pragma once
// Walks a widget tree by its parent links and child lists. A walk first
// collects the widgets into a list and only then applies its operation, so
// widgets that the operation creates are not visited by that walk.
//
// What a walk enters: child widgets in child-list (creation) order, depth
// first, pre-order. A child that is a window of its own (a dialog, a popup
// menu, a combo's drop-down) is left out with everything below it. A child
// named "qt_..." is one of Qt's inner pieces (a scroll area's viewport, a tab
// widget's page stack): it is not collected itself but its children are. A
// widget for which AEnterChildren answers false keeps its children out of
// the walk. Main thread only.
#include <QList>

#include <functional>

class QWidget;

using TProcedureToDo = std::function<void(QWidget *AControl)>;
// Whether the walk enters the children of a collected widget.
using TEnterChildren = std::function<bool(const QWidget *AControl)>;

class TQvControlIterator
{
public:
    using TControlList = QList<QWidget *>;

    explicit TQvControlIterator(TEnterChildren AEnterChildren = {});

    static bool IsRoot(const QWidget *AControl);
    static bool IsParent(const QWidget *AParent, const QWidget *AChild);
    static bool IsChild(const QWidget *AChild, const QWidget *AParent) { return IsParent(AParent, AChild); }
    static bool IsAncestor(const QWidget *AAncestor, const QWidget *ADescendant);
    static bool IsDescendant(const QWidget *ADescendant, const QWidget *AAncestor)
    {
        return IsAncestor(AAncestor, ADescendant);
    }
    // One of Qt's own inner widgets, named "qt_...".
    static bool IsQtInnerPart(const QWidget *AControl);

    static void AddIt(TControlList &AControlList, QWidget *AControl);
    // The parent, then its ancestors, nearest first, up to the root.
    static void AddAllAncestors(TControlList &AControlList, QWidget *AControl);
    void AddAllDescendants(TControlList &AControlList, QWidget *AControl) const;
    static void AddItAndAllItsAncestors(TControlList &AControlList, QWidget *AControl);
    void AddItAndAllItsDescendants(TControlList &AControlList, QWidget *AControl) const;

    // Collect, then apply in list order. A widget deleted by the procedure
    // before its turn is skipped.
    void ForControlAndItsDescendantsDo(QWidget *AControl, const TProcedureToDo &AProcedureOfControl) const;
    void ForEachDescendantsDo(QWidget *AControl, const TProcedureToDo &AProcedureOfControl) const;

private:
    TEnterChildren FEnterChildren;
};
