/*
 * Finds the styler for a control by its exact class name and lets that styler give the control its
 * look or state. Constructing a registry creates one styler per built-in row and maps the classes
 * each one declares. Classes registered by the program's own controls wait in a process-wide table
 * and enter a registry's map when FindStyler first meets them. The look, enabled and read-only
 * calls go through that lookup, which falls back to the null styler, so callers need no null check
 * on its result. The two tree walks hand their widgets to SetStyle, so exclusion and error logging
 * apply there too.
 */
#include "UQvStyler.h"

#include "UQvControlStylers.h"

#include "foundation/uQvWriteToLog.h"

#include <QMutex>

#include <optional>
#include <QWidget>

namespace {

// Styler is the row's identity: two registrations agree when their type indexes are equal, because
// std::function factories cannot be compared.
struct TStylerRow {
    std::type_index Styler;
    TQvStyler::TStylerFactory Factory;
};

template <class T>
TStylerRow row()
{
    return {std::type_index(typeid(T)), [] { return std::unique_ptr<TQvComponentStyler>(new T()); }};
}

// The built-in stylers, in the order every registry creates them.
const std::vector<TStylerRow> &builtInStylers()
{
    static const std::vector<TStylerRow> rows = {
        row<TQvControlStylerDummy>(),
        row<TQvControlStylerCustomEdit>(),
        row<TQvControlStylerCustomDbEdit>(),
        row<TQvControlStylerCxCustomEdit>(),
        row<TQvControlStylerCxGroupBox>(),
        row<TQvControlStylerButton>(),
        row<TQvControlStylerLabel>(),
        row<TQvControlStylerCxLabel>(),
        row<TQvControlStylerPanel>(),
        row<TQvControlStylerMemo>(),
        row<TQvControlStylerDbMemo>(),
        row<TQvControlStylerCheckBox>(),
        row<TQvControlStylerCxCheckBox>(),
        row<TQvControlStylerCxTabSheet>(),
        row<TQvControlStylerCxCustomTabControl>(),
        row<TQvControlStylerGradientPanel>(),
        row<TQvControlStylerCustomCombo>(),
        row<TQvControlStylerDBComboBoxMv>(),
        row<TQvControlStylerDBComboBox>(),
        row<TQvControlStylerWizardPageMv>(),
        row<TQvControlStylerDBLookupControlMV>(),
        row<TQvControlStylerCxButtonEdit>(),
        row<TQvControlStylerBevel>(),
        row<TQvControlStylerCxListBox>(),
        row<TQvControlStylerListBox>(),
        row<TQvControlStylerListView>(),
        row<TQvControlStylerSplitter>(),
        row<TQvControlStylerToolbar>(),
        row<TQvControlStylerScrollBox>(),
        row<TQvControlStylerTreeView>(),
        row<TQvControlStylerGrid>(),
        row<TQvControlStylerGridContainer>(),
        row<TQvControlStylerTreeList>(),
        row<TQvControlStylerGDIButton>(),
        row<TQvControlStylerShape>(),
    };
    return rows;
}

// The classes the built-in stylers declare, and the rows added by the
// program's own controls. Registration may come from any constructor, so the
// table is locked, though styling itself runs on the main thread.
struct TGlobalRows {
    // Guards the three fields below; BuiltIn serves only the duplicate check, since each registry
    // maps the built-in classes for itself.
    QMutex Lock;
    QHash<QString, std::type_index> BuiltIn;
    QHash<QString, TStylerRow> Added;
    bool BuiltInKnown = false;
};

TGlobalRows &globalRows()
{
    static TGlobalRows rows;
    return rows;
}

// Call with Lock held. The stylers made here live for one loop turn, just long enough to report
// their class names, so only the type index is stored and never the pointer. QMutex is not
// recursive, so a built-in styler must not call RegisterControlClass while being constructed or
// declaring its classes.
void learnBuiltIns(TGlobalRows &rows)
{
    if (rows.BuiltInKnown)
        return;
    for (const TStylerRow &r : builtInStylers()) {
        std::unique_ptr<TQvComponentStyler> s = r.Factory();
        s->RegisterClasses([&](TQvComponentStyler *, const QString &name) { rows.BuiltIn.insert(name, r.Styler); });
    }
    // Set last, so that an exception in the loop leaves it false and the next registration learns
    // the names again.
    rows.BuiltInKnown = true;
}

EQvStylerDuplicate duplicate(const QString &AClassName)
{
    return EQvStylerDuplicate(QStringLiteral("La clase de control \"%1\" ya tiene un estilo registrado").arg(AClassName));
}

} // namespace

TQvStyler::TQvStyler()
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TQvStyler.Create"));
    for (const TStylerRow &r : builtInStylers())
        AddStyler(r.Styler, r.Factory());
    FQvComponentStylerNull = std::make_unique<TQvComponentStylerNull>();
    // The predicate is false for a control whose styler reports inner children, such as a line
    // edit, and true for a group box. It uses FindStyler, so a walk can itself create the styler
    // of an added class.
    FQvControlIterator = std::make_unique<TQvControlIterator>(
        [this](const QWidget *w) { return !FindStyler(w)->HasInnerChildren(w); });
    TManagedLogFile::Write(ltDown, QStringLiteral("TQvStyler.Create"));
}

TQvStyler::~TQvStyler() = default;

// Registering "TNumEditMv" for TQvControlStylerCustomEdit inserts a row; doing so again finds the
// same type and returns, while naming TQvControlStylerMemo for it throws. The locker releases the
// mutex on each of these paths.
void TQvStyler::RegisterControlClass(const QString &AControlClassName, std::type_index AStyler,
                                     const TStylerFactory &AFactory)
{
    TGlobalRows &rows = globalRows();
    QMutexLocker locker(&rows.Lock);
    learnBuiltIns(rows);
    // constFind rather than value(), because std::type_index has no default constructor to stand
    // for a missing entry.
    const auto builtIn = rows.BuiltIn.constFind(AControlClassName);
    if (builtIn != rows.BuiltIn.cend()) {
        if (builtIn.value() == AStyler)
            return;
        throw duplicate(AControlClassName);
    }
    const auto added = rows.Added.constFind(AControlClassName);
    if (added != rows.Added.cend()) {
        if (added.value().Styler == AStyler)
            return;
        throw duplicate(AControlClassName);
    }
    rows.Added.insert(AControlClassName, TStylerRow{AStyler, AFactory});
}

TQvComponentStyler *TQvStyler::AddStyler(std::type_index AType, std::unique_ptr<TQvComponentStyler> AStyler)
{
    // Taken before the move below; it stays valid afterwards because the vector moves the owning
    // pointer, not the styler.
    TQvComponentStyler *styler = AStyler.get();
    try {
        styler->RegisterClasses([this](TQvComponentStyler *s, const QString &name) { MapClass(s, name); });
    } catch (...) {
        // The map keeps no entry of a styler that is not kept.
        for (auto it = FStylerPorObjectClass.begin(); it != FStylerPorObjectClass.end();)
            it = it.value() == styler ? FStylerPorObjectClass.erase(it) : std::next(it);
        throw;
    }
    FStylers.emplace_back(AType, std::move(AStyler));
    return styler;
}

void TQvStyler::MapClass(TQvComponentStyler *AStyler, const QString &AClassName)
{
    // QHash::insert would silently replace the earlier styler, so the name is checked first.
    if (FStylerPorObjectClass.contains(AClassName))
        throw duplicate(AClassName);
    FStylerPorObjectClass.insert(AClassName, AStyler);
}

TQvComponentStyler *TQvStyler::FindStyler(const QString &AClassName)
{
    if (TQvComponentStyler *s = FStylerPorObjectClass.value(AClassName))
        return s;
    // The row is copied out so that the lock is free before the factory runs; a registration made
    // from there would otherwise deadlock.
    std::optional<TStylerRow> added;
    {
        TGlobalRows &rows = globalRows();
        QMutexLocker locker(&rows.Lock);
        const auto it = rows.Added.constFind(AClassName);
        if (it != rows.Added.cend())
            added = it.value();
    }
    // The miss is not stored in the map, so a class registered later is found on the next lookup,
    // even by a registry that already exists.
    if (!added)
        return FQvComponentStylerNull.get();
    // A row added by one of our controls: its styler, created here once.
    TQvComponentStyler *styler = nullptr;
    // Classes registered for the same styler share one instance: "TNumEditMv" with
    // TQvControlStylerCustomEdit gets the built-in object and nothing is created. The type must
    // match exactly; a derived styler does not count.
    for (const auto &[type, s] : FStylers) {
        if (type == added->Styler) {
            styler = s.get();
            break;
        }
    }
    if (!styler) {
        // Made while a window is styled: a styler that cannot be made is
        // logged, and the class stays unstyled.
        try {
            styler = AddStyler(added->Styler, added->Factory());
        } catch (const std::exception &e) {
            // The row stays in the table, so each later lookup of this class tries again and logs
            // again if it still fails.
            TManagedLogFile::Write(ltError, QStringLiteral("TQvStyler.FindStyler: ") + AClassName, e);
            return FQvComponentStylerNull.get();
        }
    }
    // A newly made styler may have declared this very name itself, in which case AddStyler has
    // already mapped it.
    if (!FStylerPorObjectClass.contains(AClassName))
        FStylerPorObjectClass.insert(AClassName, styler);
    return styler;
}

TQvComponentStyler *TQvStyler::FindStyler(const QWidget *AControl)
{
    return FindStyler(QvControlState::ClassNameOf(AControl));
}

// The registry keeps ownership, so the pointers last as long as it does. The null styler is not in
// the list.
QList<TQvComponentStyler *> TQvStyler::Stylers() const
{
    QList<TQvComponentStyler *> out;
    for (const auto &entry : FStylers)
        out.append(entry.second.get());
    return out;
}

void TQvStyler::SetStyle(QWidget *AControl)
{
    if (!AControl || IsExcluded(AControl))
        return;
    // A look that fails must not keep the window from showing.
    try {
        FindStyler(AControl)->SetStyle(AControl);
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError,
                               QStringLiteral("TQvStyler.SetStyle: %1 (%2)")
                                   .arg(QvControlState::ClassNameOf(AControl), AControl->objectName()),
                               e);
    } catch (...) {
        // An exception not derived from std::exception carries no known message, so only the
        // control is named.
        TManagedLogFile::Write(ltError, QStringLiteral("TQvStyler.SetStyle: %1 (%2)")
                                            .arg(QvControlState::ClassNameOf(AControl), AControl->objectName()));
    }
}

// Unlike in SetStyle, an exception from the styler reaches the caller.
void TQvStyler::SetControlEnabled(QWidget *AControl, bool AEnabled, bool AChangeFormat)
{
    if (AControl)
        FindStyler(AControl)->SetControlEnabled(AControl, AEnabled, AChangeFormat);
}

void TQvStyler::SetControlReadOnly(QWidget *AControl, bool AReadOnly, bool AChangeFormat)
{
    if (AControl)
        FindStyler(AControl)->SetControlReadOnly(AControl, AReadOnly, AChangeFormat);
}

void TQvStyler::SetStyleToControlAndItsDescendants(QWidget *AControl)
{
    // Exclusion is tested per widget inside SetStyle and not by the walk's predicate, so excluding
    // a container does not by itself exclude its children.
    FQvControlIterator->ForControlAndItsDescendantsDo(AControl, [this](QWidget *w) { SetStyle(w); });
}

void TQvStyler::SetStyleToAllDescendants(QWidget *AControl)
{
    FQvControlIterator->ForEachDescendantsDo(AControl, [this](QWidget *w) { SetStyle(w); });
}

void TQvStyler::ExcludeControl(QWidget *AControl)
{
    if (!AControl || IsExcluded(AControl))
        return;
    // QPointer empties itself when the control goes; the empty ones are dropped here.
    FExcludedControls.removeAll(QPointer<QWidget>());
    FExcludedControls.append(AControl);
}

bool TQvStyler::IsExcluded(const QWidget *AControl) const
{
    for (const QPointer<QWidget> &w : FExcludedControls) {
        // An entry whose control was destroyed holds null; the first test keeps it from matching a
        // null AControl.
        if (w && w.data() == AControl)
            return true;
    }
    return false;
}
