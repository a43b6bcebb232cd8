/*
 * Gives a window's bars and background a flat look and passes its other widgets to the TQvStyler
 * that each instance owns. A bar gets the shared flat painter first, then its colours and
 * background filling. The application-wide part, Fusion and the font substitutes, runs once per
 * process from the first constructor that finds an application object. Null windows and bars are
 * skipped, and styling the same status bar again adds no second event filter.
 */
#include "URadPureThemeStyler.h"

#include "UQvControlStyler.h"
#include "cxPcQvPureFlatPainter.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>

namespace {

// Writes the colour to the three groups, so the widget looks the same when its window loses focus
// or it is disabled. palette() gives a reference to the widget's own palette that cannot be
// changed, hence the copy and the setPalette() at the end.
void paintRole(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette pal = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, role, c);
    w->setPalette(pal);
}

void useFlatStyle(QWidget *w)
{
    // The painter is one shared instance and setStyle() takes no ownership of it. A widget that
    // already has it is left alone, which spares a needless repolish.
    if (w->style() != TcxPCQvPureFlatPainter::Instance())
        w->setStyle(TcxPCQvPureFlatPainter::Instance());
}

// The mouse leaving the status bar puts the default cursor back, whatever
// busy cursor was up.
class TStatusBarCursorReset : public QObject
{
public:
    explicit TStatusBarCursorReset(QObject *parent) : QObject(parent)
    {
        // SetStyleToStatusBar looks for this name among the bar's children, so the two strings
        // must stay equal.
        setObjectName(QStringLiteral("qvStatusBarCursorReset"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Leave) {
            // Override cursors form a stack and each restore pops one entry; three nested busy
            // cursors take three turns before overrideCursor() returns null.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TRadPureThemeStyler::TRadPureThemeStyler()
{
    InstallApplicationLook();
    FQvStyler = std::make_unique<TQvStyler>();
}

TRadPureThemeStyler::~TRadPureThemeStyler() = default;

void TRadPureThemeStyler::InstallApplicationLook()
{
    static bool installed = false;
    // Without an application object the flag stays false, so a later call can still do the work.
    if (installed || !qApp)
        return;
    installed = true;
    // The system's font names, mapped to installed fonts of the same metrics.
    const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")};
    // Qt turns to a substitute when the named family is not installed, trying the list in order.
    for (const char *name : {"Segoe UI", "Tahoma", "Arial", "MS Sans Serif", "Microsoft Sans Serif", "Verdana",
                             "Calibri", "Calibri Light"})
        QFont::insertSubstitutions(QString::fromLatin1(name), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")});
    // An application already on Fusion keeps its style object; otherwise QApplication takes
    // ownership of the new one.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TRadPureThemeStyler::SetStyleToControlAndDescendants(QWidget *AControl)
{
    FQvStyler->SetStyleToControlAndItsDescendants(AControl);
}

void TRadPureThemeStyler::SetStyleToAllDescendants(QWidget *AControl)
{
    FQvStyler->SetStyleToAllDescendants(AControl);
}

void TRadPureThemeStyler::SetStyleToForm(QWidget *AForm)
{
    if (!AForm)
        return;
    paintRole(AForm, QPalette::Window, QvThemeColors::White());
    // A child widget does not paint its Window colour by itself; without this the palette change
    // could stay unseen.
    AForm->setAutoFillBackground(true);
    SetStyleToAllDescendants(AForm);
}

void TRadPureThemeStyler::ExcludeControl(QWidget *AControl)
{
    FQvStyler->ExcludeControl(AControl);
}

void TRadPureThemeStyler::SetStyleToDxBarManager(QMainWindow *AMainWindow)
{
    if (AMainWindow)
        useFlatStyle(AMainWindow);
}

void TRadPureThemeStyler::SetStyleToToolBar(QToolBar *AToolBar)
{
    if (!AToolBar)
        return;
    useFlatStyle(AToolBar);
    paintRole(AToolBar, QPalette::Window, QvThemeColors::White());
    AToolBar->setAutoFillBackground(true);
}

void TRadPureThemeStyler::SetStyleToMenuMain(QMenuBar *AMenuBar)
{
    if (!AMenuBar)
        return;
    useFlatStyle(AMenuBar);
    paintRole(AMenuBar, QPalette::Window, QvThemeColors::MenuBar());
    AMenuBar->setAutoFillBackground(true);
}

void TRadPureThemeStyler::SetStyleToStatusBar(QStatusBar *AStatusBar)
{
    if (!AStatusBar)
        return;
    useFlatStyle(AStatusBar);
    AStatusBar->setSizeGripEnabled(false);
    // Without a grip the last panel would touch the window's edge.
    AStatusBar->setContentsMargins(4, 0, 4, 0);
    paintRole(AStatusBar, QPalette::Window, QvThemeColors::IconColor());
    paintRole(AStatusBar, QPalette::WindowText, QvThemeColors::White());
    AStatusBar->setAutoFillBackground(true);
    QFont font = AStatusBar->font();
    font.setFamily(QStringLiteral("Segoe UI"));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    AStatusBar->setFont(font);
    // Searching direct children is enough because the filter is created with the bar as parent,
    // which also deletes it.
    if (!AStatusBar->findChild<QObject *>(QStringLiteral("qvStatusBarCursorReset"), Qt::FindDirectChildrenOnly))
        AStatusBar->installEventFilter(new TStatusBarCursorReset(AStatusBar));
}
