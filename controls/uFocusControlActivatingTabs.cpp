#include "uFocusControlActivatingTabs.h"

#include <QApplication>
#include <QPalette>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

bool canFocus(const QWidget *control)
{
    return control->isVisible() && control->isEnabled() && control->window()->isVisible();
}

// The tab widget the control is a page of, or none.
QTabWidget *pageOwner(QWidget *control)
{
    QWidget *stack = control->parentWidget();
    if (!stack || !qobject_cast<QStackedWidget *>(stack))
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    return tabs && tabs->indexOf(control) >= 0 ? tabs : nullptr;
}

} // namespace

bool FocusControlActivatingTabs(QWidget *Control)
{
    if (!Control || !Control->isEnabled() || !Control->window()->isVisible())
        return false;
    // Only pages are brought forward: a control in a container hidden for
    // another reason cannot be shown, and the focus stays where it is.
    for (QWidget *w = Control; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden() && !pageOwner(w))
            return false;
    if (!canFocus(Control)) {
        if (QTabWidget *tabs = pageOwner(Control))
            tabs->setCurrentWidget(Control);
        if (Control->parentWidget() && !FocusControlActivatingTabs(Control->parentWidget()))
            return false;
        if (!canFocus(Control))
            return true;
    }
    Control->setFocus(Qt::OtherFocusReason);
    return true;
}

QColor DefaultWindowColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}
