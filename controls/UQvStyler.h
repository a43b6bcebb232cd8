#pragma once
// How a control of our own registers its styler row (once per process; repeating the same row is harmless):
//     #include "controls/UQvControlStylers.h"
//     TQvStyler::RegisterControlClass<TQvControlStylerCustomEdit>(QStringLiteral("TNumEditMv"));
// The name is the exact Qt class name (the class needs Q_OBJECT); a subclass is never styled by its base's row.
// Call it in the control's constructor (or any time before the window is styled). A look of its own: derive a
// styler from TQvWinControlStyler or TQvControlStyler, default-constructible, and register it the same way.
//
// The control-styler registry: one styler object per styler class, found by
// the exact class name of a control; the walk that styles a control and its
// descendants; the controls a form excludes from styling. Forms use it through
// the theme facade (URadPureThemeStyler.h), which owns one registry per form.
// Main thread only.
#include "UQvComponentStyler.h"
#include "UQvControlIterator.h"

#include "foundation/Exceptions.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

// A class name registered for two stylers (a programming error).
GENCOT_DECLARE_EXCEPTION(EQvStylerDuplicate, Exception)

class TQvStyler
{
public:
    using TStylerFactory = std::function<std::unique_ptr<TQvComponentStyler>()>;

    // Creates the built-in stylers in their fixed order; a class claimed by
    // two of them raises EQvStylerDuplicate.
    TQvStyler();
    ~TQvStyler();
    TQvStyler(const TQvStyler &) = delete;
    TQvStyler &operator=(const TQvStyler &) = delete;

    // Adds a row to every registry, present and future: AControlClassName is
    // styled by TStyler. Raises EQvStylerDuplicate when the name already
    // belongs to another styler class.
    template <class TStyler>
    static void RegisterControlClass(const QString &AControlClassName)
    {
        RegisterControlClass(AControlClassName, std::type_index(typeid(TStyler)),
                             [] { return std::unique_ptr<TQvComponentStyler>(new TStyler()); });
    }
    static void RegisterControlClass(const QString &AControlClassName, std::type_index AStyler,
                                     const TStylerFactory &AFactory);

    // Creates a styler in this registry and maps the classes it declares;
    // a class already mapped raises EQvStylerDuplicate.
    template <class TStyler>
    TQvComponentStyler *AddStyler()
    {
        return AddStyler(std::type_index(typeid(TStyler)), std::unique_ptr<TQvComponentStyler>(new TStyler()));
    }

    // The styler of exactly that class name, or the null styler.
    TQvComponentStyler *FindStyler(const QString &AClassName);
    TQvComponentStyler *FindStyler(const QWidget *AControl);
    TQvComponentStylerNull *NullStyler() const { return FQvComponentStylerNull.get(); }
    // The stylers in creation order.
    QList<TQvComponentStyler *> Stylers() const;

    // The look of one control, unless excluded. A styler that fails is logged
    // and the control keeps whatever look it had.
    void SetStyle(QWidget *AControl);
    // Always take effect; the excluded list is not consulted.
    void SetControlEnabled(QWidget *AControl, bool AEnabled, bool AChangeFormat);
    void SetControlReadOnly(QWidget *AControl, bool AReadOnly, bool AChangeFormat);

    // The control first, then its descendants depth first (see UQvControlIterator.h).
    void SetStyleToControlAndItsDescendants(QWidget *AControl);
    // The descendants only.
    void SetStyleToAllDescendants(QWidget *AControl);

    // SetStyle leaves the control alone from now on. A control that is
    // destroyed leaves the list by itself.
    void ExcludeControl(QWidget *AControl);
    bool IsExcluded(const QWidget *AControl) const;

    const TQvControlIterator &ControlIterator() const { return *FQvControlIterator; }

private:
    TQvComponentStyler *AddStyler(std::type_index AType, std::unique_ptr<TQvComponentStyler> AStyler);
    void MapClass(TQvComponentStyler *AStyler, const QString &AClassName);

    QHash<QString, TQvComponentStyler *> FStylerPorObjectClass;
    std::vector<std::pair<std::type_index, std::unique_ptr<TQvComponentStyler>>> FStylers;
    std::unique_ptr<TQvComponentStylerNull> FQvComponentStylerNull;
    std::unique_ptr<TQvControlIterator> FQvControlIterator;
    QList<QPointer<QWidget>> FExcludedControls;
};
