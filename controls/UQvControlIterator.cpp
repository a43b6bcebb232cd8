/*
 * Gathers widgets from a parent/child tree into a flat list and runs a procedure over it. The
 * static methods answer questions about parentage or climb towards the root, while the descent
 * also consults the caller's predicate before going below a widget. The two "Do" methods differ
 * only in whether the starting control itself is in the list; both ignore a null control.
 */
#include "UQvControlIterator.h"

#include <QPointer>
#include <QWidget>

TQvControlIterator::TQvControlIterator(TEnterChildren AEnterChildren) : FEnterChildren(std::move(AEnterChildren)) {}

// Looks at the parent only: a dialog that has a parent is a window but not a root.
bool TQvControlIterator::IsRoot(const QWidget *AControl)
{
    return AControl->parentWidget() == nullptr;
}

bool TQvControlIterator::IsParent(const QWidget *AParent, const QWidget *AChild)
{
    return AChild->parentWidget() == AParent;
}

// Climbs one parent per call until it meets the ancestor or a root. A widget is not its own
// ancestor, and the descendant must not be null.
bool TQvControlIterator::IsAncestor(const QWidget *AAncestor, const QWidget *ADescendant)
{
    if (IsRoot(ADescendant))
        return false;
    const QWidget *parent = ADescendant->parentWidget();
    return parent == AAncestor || IsAncestor(AAncestor, parent);
}

bool TQvControlIterator::IsQtInnerPart(const QWidget *AControl)
{
    return AControl->objectName().startsWith(QLatin1String("qt_"));
}

void TQvControlIterator::AddIt(TControlList &AControlList, QWidget *AControl)
{
    AControlList.append(AControl);
}

void TQvControlIterator::AddAllAncestors(TControlList &AControlList, QWidget *AControl)
{
    for (QWidget *p = AControl->parentWidget(); p; p = p->parentWidget())
        AControlList.append(p);
}

void TQvControlIterator::AddAllDescendants(TControlList &AControlList, QWidget *AControl) const
{
    for (QObject *o : AControl->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        // The child list also holds objects that are not widgets, such as layouts and actions; the
        // cast drops them.
        if (!child || child->isWindow())
            continue;
        // The predicate is not asked about an inner piece, so refusing to enter one takes refusing
        // its collected parent.
        if (IsQtInnerPart(child)) {
            AddAllDescendants(AControlList, child);
            continue;
        }
        AControlList.append(child);
        if (!FEnterChildren || FEnterChildren(child))
            AddAllDescendants(AControlList, child);
    }
}

void TQvControlIterator::AddItAndAllItsAncestors(TControlList &AControlList, QWidget *AControl)
{
    AddIt(AControlList, AControl);
    AddAllAncestors(AControlList, AControl);
}

void TQvControlIterator::AddItAndAllItsDescendants(TControlList &AControlList, QWidget *AControl) const
{
    AddIt(AControlList, AControl);
    // When the predicate refuses the starting control, the list holds that control alone.
    if (!FEnterChildren || FEnterChildren(AControl))
        AddAllDescendants(AControlList, AControl);
}

namespace {
void applyAll(const TQvControlIterator::TControlList &list, const TProcedureToDo &proc)
{
    // Guarded, so a widget the procedure deletes is not touched afterwards.
    QList<QPointer<QWidget>> guarded;
    guarded.reserve(list.size());
    for (QWidget *w : list)
        guarded.append(w);
    for (const QPointer<QWidget> &w : std::as_const(guarded)) {
        // A QPointer turns null when its widget is destroyed. With a list of A, B, C, if the
        // procedure deletes B while handling A, it next runs on C.
        if (w)
            proc(w);
    }
}
} // namespace

void TQvControlIterator::ForControlAndItsDescendantsDo(QWidget *AControl, const TProcedureToDo &AProcedureOfControl) const
{
    if (!AControl)
        return;
    TControlList list;
    AddItAndAllItsDescendants(list, AControl);
    applyAll(list, AProcedureOfControl);
}

void TQvControlIterator::ForEachDescendantsDo(QWidget *AControl, const TProcedureToDo &AProcedureOfControl) const
{
    if (!AControl)
        return;
    TControlList list;
    AddAllDescendants(list, AControl);
    applyAll(list, AProcedureOfControl);
}
