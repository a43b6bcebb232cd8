#pragma once
// The interface of one control styler (the look of a set of exact control
// classes, and how enabling and read-only recolour them), and the null styler
// that stands for every class nobody registered. Main thread only.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TQvComponentStyler;

// Handed to every styler constructor: the styler calls it once for each exact
// Qt class name (QMetaObject::className) it handles.
using TAddStylerProcedure = std::function<void(TQvComponentStyler *AStyler, const QString &AControlClassName)>;

class TQvComponentStyler
{
public:
    virtual ~TQvComponentStyler() = default;

    // Called once by the registry right after construction: the styler calls
    // the procedure once for each class it handles.
    virtual void RegisterClasses(const TAddStylerProcedure &AAddStylerProcedure) = 0;

    // The look. Styling a control twice leaves it as styling it once.
    virtual void SetStyle(QWidget *AComponent) = 0;
    // Enabled and read-only always take effect, whatever the styler; with
    // AChangeFormat the styler may also recolour the control by its state.
    virtual void SetControlEnabled(QWidget *AComponent, bool AEnabled, bool AChangeFormat) = 0;
    virtual void SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool AChangeFormat) = 0;

    // True when the control's child widgets are its own inner parts (an
    // editor's line edit, a view's viewport and headers): the walk that styles
    // a window does not enter them.
    virtual bool HasInnerChildren(const QWidget *AControl) const;
};

// The styler of unregistered classes: it leaves the look alone and logs the
// class name once per meeting, unless the name is one of the ignored ones.
// Enabled and read-only still take effect (see QvControlState).
class TQvComponentStylerNull : public TQvComponentStyler
{
public:
    TQvComponentStylerNull();

    // Registers no class.
    void RegisterClasses(const TAddStylerProcedure &) override {}

    void SetStyle(QWidget *AComponent) override;
    void SetControlEnabled(QWidget *AComponent, bool AEnabled, bool AChangeFormat) override;
    void SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool AChangeFormat) override;

    // Class names never logged: the system's own frames and inner parts, and
    // Qt's inner widgets that a walk can meet.
    const QStringList &IgnoredControlClassNames() const { return FIgnoredControlClassNames; }

    // "TQvComponentStylerNull.LoguearComponentClassNoContemplado: <name>" at ltMsg,
    // unless the name is ignored (exact, case-sensitive).
    void LoguearComponentClassNoContemplado(const QString &AClassName) const;
    void LoguearComponent(const QWidget *AComponent) const;

private:
    QStringList FIgnoredControlClassNames;
};

// Enabled and read-only as the widget itself knows them; every styler goes
// through these, so asking always takes effect.
namespace QvControlState {
// The exact class name a styler row is selected by.
QString ClassNameOf(const QWidget *AControl);
void ApplyEnabled(QWidget *AControl, bool AEnabled);
// Read-only wherever the widget has it: a "readOnly" property (line edits,
// spin and date edits, text edits, our own editors that declare it), or the
// edit triggers of an item view. False when the widget has no such state.
bool ApplyReadOnly(QWidget *AControl, bool AReadOnly);
bool IsReadOnly(const QWidget *AControl);
} // namespace QvControlState
