/*
 * Defines the concrete looks, one styler for each family of controls, each naming the exact Qt
 * classes it covers or leaving that to its base. SetStyle mostly combines the same few steps: the
 * shared flat style, a one-pixel frame and a white surface. The differences lie in which designs
 * are left alone and which palette role is painted. State changes go through QvControlState, and
 * the editor families override the read-only query so that their colour follows it. Several
 * stylers read the control's present frame, parent or properties, so the order of steps matters
 * and styling twice has to give the same result.
 */
#include "UQvControlStylers.h"

#include "uBitmapHelper.h"
#include "uGridPaintersHelper.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QImage>
#include <QLayout>
#include <QMetaMethod>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVariant>
#include <QWidget>

namespace {
// Compares the exact class name, so a derived class with its own Q_OBJECT does not match. Null
// gives false, which lets callers pass a parent that may not exist.
bool isA(const QWidget *w, const char *className)
{
    return w && qstrcmp(w->metaObject()->className(), className) == 0;
}
} // namespace

// --- Dummy ----------------------------------------------------------------

void TQvControlStylerDummy::AddControlClasses()
{
    for (const char *n : {"QScrollBar", "QToolButton", "QHeaderView", "QStatusBar", "QMenuBar", "QStackedWidget",
                          "QDialogButtonBox", "QProgressBar", "QCalendarWidget"})
        AddControlClass(QString::fromLatin1(n));
}

// Applies the state without the base's recolouring, so these controls keep their palette whatever
// AChangeFormat says.
void TQvControlStylerDummy::SetControlEnabled(QWidget *AComponent, bool AEnabled, bool)
{
    QvControlState::ApplyEnabled(AComponent, AEnabled);
}

void TQvControlStylerDummy::SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool)
{
    QvControlState::ApplyReadOnly(AComponent, AReadOnly);
}

// Answering false lets the walk go on to the children. The other classes here, such as a calendar
// or a header, keep theirs to themselves.
bool TQvControlStylerDummy::HasInnerChildren(const QWidget *AControl) const
{
    // Bars, page stacks and button boxes hold the window's own controls.
    return !(isA(AControl, "QStatusBar") || isA(AControl, "QStackedWidget") || isA(AControl, "QDialogButtonBox"));
}

// --- Edits ----------------------------------------------------------------

void TQvControlStylerCustomEdit::AddControlClasses()
{
    for (const char *n : {"QLineEdit", "QSpinBox", "QDoubleSpinBox", "QDateEdit", "QTimeEdit", "QDateTimeEdit"})
        AddControlClass(QString::fromLatin1(n));
}

void TQvControlStylerCustomEdit::SetStyle(QWidget *AComponent)
{
    // The thin flat frame of the windowed look is the only border.
    TQvWinControlStyler::SetStyle(AComponent);
}

int TQvControlStylerCustomEdit::GetBorderWidth(const QWidget *AControl) const
{
    // Uses the height at the moment of styling. A line edit 19 pixels high gets width 2 and so a
    // text margin of 1; at 20 pixels it gets 3 and a margin of 2. Spin and date edits are not
    // QLineEdits, so the margin step passes them by.
    return AControl->height() < 20 ? 2 : 3;
}

// Without this override the base would answer false and a read-only edit would stay in the normal
// colour.
bool TQvControlStylerCustomEdit::IsControlReadOnly(const QWidget *AControl) const
{
    return QvControlState::IsReadOnly(AControl);
}

void TQvControlStylerCustomEdit::SetReadOnlyValueToComponent(QWidget *AComponent, bool AReadOnly) const
{
    QvControlState::ApplyReadOnly(AComponent, AReadOnly);
}

void TQvControlStylerCustomDbEdit::SetStyle(QWidget *AComponent)
{
    // The base goes first because it sets the text margins; Change runs afterwards so that its own
    // margin is the one that remains.
    TQvControlStylerCustomEdit::SetStyle(AComponent);
    // An edit with a spin button fits its text margin to it in its change handling.
    if (AComponent->property("SpinButton").toBool() &&
        AComponent->metaObject()->indexOfMethod("Change()") >= 0)
        QMetaObject::invokeMethod(AComponent, "Change", Qt::DirectConnection);
}

void TQvControlStylerMemo::AddControlClasses()
{
    for (const char *n : {"QPlainTextEdit", "QTextEdit", "QTextBrowser"})
        AddControlClass(QString::fromLatin1(n));
}

// A frameless memo leaves before any step, so it gets neither the flat style nor the white
// surface.
void TQvControlStylerMemo::SetStyle(QWidget *AComponent)
{
    // A memo designed without a frame keeps its design.
    if (auto *frame = qobject_cast<QFrame *>(AComponent); frame && frame->frameShape() == QFrame::NoFrame)
        return;
    TQvControlStylerCustomEdit::SetStyle(AComponent);
}

// --- The richer editor family ---------------------------------------------

void TQvControlStylerCxCustomEdit::SetStyle(QWidget *AComponent)
{
    SetEditStyle(AComponent);
}

// Unlike the memo, a control without a border is still given the flat style and the white surface;
// only the frame step is skipped. The same holds for a control that is not a QFrame at all.
void TQvControlStylerCxCustomEdit::SetEditStyle(QWidget *AControl) const
{
    // A control designed without a border keeps none; the others get the thin one.
    if (auto *frame = qobject_cast<QFrame *>(AControl); frame && frame->frameShape() != QFrame::NoFrame) {
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setLineWidth(1);
    }
    UseFlatStyle(AControl);
    SetControlColor(AControl, QColor(ColorNormal));
}

void TQvControlStylerCxGroupBox::AddControlClasses()
{
    AddControlClass(QStringLiteral("QGroupBox"));
}

void TQvControlStylerCxGroupBox::SetStyle(QWidget *AComponent)
{
    UseFlatStyle(AComponent);
    QPalette pal = AComponent->palette();
    // Only the disabled group changes, so the title turns mid-grey when the box is disabled and
    // keeps its usual colour otherwise.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    AComponent->setPalette(pal);
}

void TQvControlStylerCxButtonEdit::SetEditStyle(QWidget *AControl) const
{
    TQvControlStylerCxCustomEdit::SetEditStyle(AControl);
}

// Left empty on purpose of the look: styling does not touch these controls.
void TQvControlStylerCxCheckBox::SetStyle(QWidget *) {}

// --- Buttons, labels, check boxes -------------------------------------------

void TQvControlStylerButton::AddControlClasses()
{
    for (const char *n : {"QPushButton", "QRadioButton"})
        AddControlClass(QString::fromLatin1(n));
}

void TQvControlStylerLabel::AddControlClasses()
{
    AddControlClass(QStringLiteral("QLabel"));
}

void TQvControlStylerCheckBox::AddControlClasses()
{
    AddControlClass(QStringLiteral("QCheckBox"));
}

// --- Panels -----------------------------------------------------------------

void TQvControlStylerPanel::AddControlClasses()
{
    AddControlClass(QStringLiteral("QFrame"));
}

// Distinguishes three designs: a line is left as it is, a framed panel turns white and loses its
// frame, and a frameless one keeps its colour.
void TQvControlStylerPanel::SetStyle(QWidget *AComponent)
{
    auto *frame = qobject_cast<QFrame *>(AComponent);
    if (!frame) {
        SetControlColor(AComponent, QColor(ColorNormal));
        return;
    }
    // A line is a bevel: it keeps its design.
    if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
        return;
    // Only a framed panel turns white; every panel ends without a frame.
    if (frame->frameShape() != QFrame::NoFrame)
        TQvWinControlStyler::SetStyle(AComponent);
    // The frame is removed last because both the test above and the base's SetStyle read its
    // shape. On a second styling the panel is already frameless, so the white step is skipped and
    // the earlier colour simply stays.
    frame->setFrameShape(QFrame::NoFrame);
}

void TQvControlStylerGradientPanel::SetControlColor(QWidget *AControl, const QColor &AColor) const
{
    TQvControlStylerPanel::SetControlColor(AControl, AColor);
    for (const char *p : {"Color1", "Color2"}) {
        // Written only where the class declares the property; setProperty on an unknown name would
        // silently attach a dynamic one.
        if (AControl->metaObject()->indexOfProperty(p) >= 0)
            AControl->setProperty(p, AColor);
    }
}

// --- Pages and tabs -----------------------------------------------------------

void TQvControlStylerCxTabSheet::AddControlClasses()
{
    // The exact name QWidget matches every plain container as well as tab pages, which is why the
    // methods below ask IsTabPage.
    AddControlClass(QStringLiteral("QWidget"));
}

bool TQvControlStylerCxTabSheet::IsTabPage(const QWidget *AControl)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is the stack and
    // its grandparent the tab widget. A page of a stack that stands alone fails the second cast,
    // as does a stack without a parent.
    const QWidget *stack = AControl->parentWidget();
    return stack && qobject_cast<const QStackedWidget *>(stack) &&
           qobject_cast<const QTabWidget *>(stack->parentWidget());
}

void TQvControlStylerCxTabSheet::SetStyle(QWidget *AComponent)
{
    if (IsTabPage(AComponent))
        SetControlColor(AComponent, QColor(ColorNormal));
}

// Calls PaintRole directly instead of the base method, which would switch on the background fill
// for any control painted on the Window role.
void TQvControlStylerCxTabSheet::SetControlColor(QWidget *AControl, const QColor &AColor) const
{
    // Only a page paints its own surface; a plain container shows its parent's.
    PaintRole(AControl, QPalette::Window, AColor);
    if (IsTabPage(AControl))
        AControl->setAutoFillBackground(true);
}

void TQvControlStylerCxCustomTabControl::AddControlClasses()
{
    for (const char *n : {"QTabWidget", "QTabBar"})
        AddControlClass(QString::fromLatin1(n));
}

void TQvControlStylerCxCustomTabControl::SetStyle(QWidget *AComponent)
{
    UseFlatStyle(AComponent);
    // A style set on a widget does not pass to its children, so the tab bar needs its own call.
    if (auto *tabs = qobject_cast<QTabWidget *>(AComponent))
        UseFlatStyle(tabs->tabBar());
    PaintRole(AComponent, QPalette::Window, QColor(ColorNormal));
}

// A tab widget lets the walk in, since its pages hold the window's controls. A tab bar keeps it
// out of its own buttons.
bool TQvControlStylerCxCustomTabControl::HasInnerChildren(const QWidget *AControl) const
{
    return !qobject_cast<const QTabWidget *>(AControl);
}

// --- Combos and lists -----------------------------------------------------------

void TQvControlStylerCustomCombo::AddControlClasses()
{
    AddControlClass(QStringLiteral("QComboBox"));
}

// Only the style changes; the palette is left for the state colours to set.
void TQvControlStylerCustomCombo::SetStyle(QWidget *AComponent)
{
    UseFlatStyle(AComponent);
}

void TQvControlStylerListBox::AddControlClasses()
{
    for (const char *n : {"QListWidget", "QListView"})
        AddControlClass(QString::fromLatin1(n));
}

void TQvControlStylerListBox::SetStyle(QWidget *AComponent)
{
    TQvControlStylerCustomCombo::SetStyle(AComponent);
    // The frame is set even where the design had none, unlike the memo and the bordered editors.
    if (auto *frame = qobject_cast<QFrame *>(AComponent)) {
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setLineWidth(1);
    }
}

// Together with the setter below, makes the read-only colour depend on what the widget itself
// reports.
bool TQvControlStylerDBComboBoxMv::IsControlReadOnly(const QWidget *AControl) const
{
    return QvControlState::IsReadOnly(AControl);
}

void TQvControlStylerDBComboBoxMv::SetReadOnlyValueToComponent(QWidget *AComponent, bool AReadOnly) const
{
    QvControlState::ApplyReadOnly(AComponent, AReadOnly);
}

void TQvControlStylerWizardPageMv::SetStyle(QWidget *AComponent)
{
    SetControlColor(AComponent, QColor(ColorNormal));
}

// The same pairing as for the combo above: the query and the setter must use the same state, or
// the colour would not follow a read-only change.
bool TQvControlStylerDBLookupControlMV::IsControlReadOnly(const QWidget *AControl) const
{
    return QvControlState::IsReadOnly(AControl);
}

void TQvControlStylerDBLookupControlMV::SetReadOnlyValueToComponent(QWidget *AComponent, bool AReadOnly) const
{
    QvControlState::ApplyReadOnly(AComponent, AReadOnly);
}

// Every shape but the horizontal line becomes a box, including a vertical line and a frame that
// had no shape.
void TQvControlStylerBevel::SetStyle(QWidget *AComponent)
{
    // A frame unless it is drawn as the top line.
    if (auto *frame = qobject_cast<QFrame *>(AComponent); frame && frame->frameShape() != QFrame::HLine)
        frame->setFrameShape(QFrame::Box);
}

void TQvControlStylerCxListBox::SetStyle(QWidget *AComponent)
{
    UseFlatStyle(AComponent);
    if (auto *frame = qobject_cast<QFrame *>(AComponent)) {
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setLineWidth(1);
    }
    // This is the step that the plain list box styler leaves out: here the surface is painted
    // white as well.
    SetControlColor(AComponent, QColor(ColorNormal));
}

// --- Containers -------------------------------------------------------------------

void TQvControlStylerSplitter::AddControlClasses()
{
    AddControlClass(QStringLiteral("QSplitter"));
}

void TQvControlStylerSplitter::SetStyle(QWidget *AComponent)
{
    UseFlatStyle(AComponent);
    // Paints whichever role ColorRole gives for the control; when that is Window, SetControlColor
    // also turns on the fill.
    SetControlColor(AComponent, QColor(ColorNormal));
}

void TQvControlStylerToolbar::AddControlClasses()
{
    AddControlClass(QStringLiteral("QToolBar"));
}

void TQvControlStylerToolbar::SetStyle(QWidget *AComponent)
{
    UseFlatStyle(AComponent);
    SetControlColor(AComponent, QColor(ColorNormal));
}

void TQvControlStylerScrollBox::AddControlClasses()
{
    AddControlClass(QStringLiteral("QScrollArea"));
}

void TQvControlStylerScrollBox::SetStyle(QWidget *AComponent)
{
    UseFlatStyle(AComponent);
    SetControlColor(AComponent, QColor(ColorNormal));
}

void TQvControlStylerTreeView::AddControlClasses()
{
    for (const char *n : {"QTreeView", "QTreeWidget"})
        AddControlClass(QString::fromLatin1(n));
}

// Sets style and frame only, so a tree keeps the surface colour it had.
void TQvControlStylerTreeView::SetStyle(QWidget *AComponent)
{
    UseFlatStyle(AComponent);
    if (auto *frame = qobject_cast<QFrame *>(AComponent)) {
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setLineWidth(1);
    }
}

// --- Grids ------------------------------------------------------------------------

void TQvControlStylerGrid::AddControlClasses()
{
    for (const char *n : {"QTableView", "QTableWidget"})
        AddControlClass(QString::fromLatin1(n));
}

void TQvControlStylerGrid::SetStyle(QWidget *AComponent)
{
    // The style comes before the custom drawing, and the frame depends on the parent at this
    // moment: a grid moved into a container later needs styling again to lose its frame.
    UseFlatStyle(AComponent);
    if (auto *frame = qobject_cast<QFrame *>(AComponent)) {
        // Inside a grid container the container's frame is the grid's.
        frame->setFrameShape(isA(AComponent->parentWidget(), "TGridContainerQv") ? QFrame::NoFrame
                                                                                 : QFrame::StyledPanel);
        frame->setLineWidth(1);
    }
    if (auto *table = qobject_cast<QTableView *>(AComponent)) {
        // The choice is by exact class: a class derived from TDBGridMv that has its own
        // meta-object takes the other patch.
        if (isA(table, "TDBGridMv"))
            TDBGridMvCustomDraw::Patch(table);
        else
            TDbGridCustomDraw::Patch(table);
    }
}

void TQvControlStylerGrid::SetControlReadOnly(QWidget *AComponent, bool AReadOnly, bool AChangeFormat)
{
    // The base applies the read-only state, which for a view is its editing.
    TQvWinControlStyler::SetControlReadOnly(AComponent, AReadOnly, AChangeFormat);
}

void TQvControlStylerGridContainer::SetStyle(QWidget *AComponent)
{
    if (auto *frame = qobject_cast<QFrame *>(AComponent))
        frame->setFrameShape(QFrame::NoFrame);
    // One pixel less than designed: the design is kept, so a second styling
    // does not lower the margins again.
    static const char kDesign[] = "qvDesignMargins";
    // A layout's margins are used when there is one, otherwise the widget's own; the lowered
    // values go back to the same place.
    QLayout *layout = AComponent->layout();
    const QMargins current = layout ? layout->contentsMargins() : AComponent->contentsMargins();
    QVariant design = AComponent->property(kDesign);
    // Recorded on the first styling only. Later stylings start from this value, so margins changed
    // in between are overwritten.
    if (!design.isValid()) {
        design = QVariant::fromValue(current);
        AComponent->setProperty(kDesign, design);
    }
    const QMargins d = design.value<QMargins>();
    // Each side loses one pixel but never goes below zero: a design of 5, 5, 5, 0 becomes 4, 4, 4,
    // 0, and a second styling computes the same from the stored design.
    const QMargins lowered(qMax(0, d.left() - 1), qMax(0, d.top() - 1), qMax(0, d.right() - 1),
                           qMax(0, d.bottom() - 1));
    if (layout)
        layout->setContentsMargins(lowered);
    else
        AComponent->setContentsMargins(lowered);
}

// --- Glyph buttons ------------------------------------------------------------------

void TQvControlStylerGDIButton::SetStyle(QWidget *AComponent)
{
    const QVariant glyphs = AComponent->property("NumGlyphs");
    const QVariant glyph = AComponent->property("Glyph");
    // Only a button with exactly one glyph and an image to read is changed. An absent property
    // gives an invalid variant and ends here too.
    if (!glyphs.isValid() || glyphs.toInt() != 1 || !glyph.canConvert<QImage>())
        return;
    QImage image = glyph.value<QImage>();
    if (image.isNull())
        return;
    // Works on a local copy of the image, so the button sees nothing until the property is written
    // back.
    TBitmapHelper::MergeDisabledImage(image);
    AComponent->setProperty("Glyph", image);
    // The count now tells the button that the image holds two glyphs. It also stops a second
    // styling at the test for 1, which would otherwise merge the already merged image again.
    AComponent->setProperty("NumGlyphs", 2);
}
