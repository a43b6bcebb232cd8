/*
 * Docks child widgets to the edges of their parent, keeping the alignment and margins as dynamic
 * properties on each child. SetControlAlign stores them, puts one shared event filter on the
 * parent and the child, and lays out at once. From then on the filter calls RealignControls, which
 * works out the geometry afresh from the parent's current rectangle.
 */
#include "uControlAlign.h"

#include <QEvent>
#include <QWidget>

namespace {

const char *const kAlign = "gencotAlign";
const char *const kMargins = "gencotAlignMargins";

class AlignFilter : public QObject
{
public:
    explicit AlignFilter(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("gencotAlignFilter")); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            // Only the parent's resize counts. RealignControls resizes the children itself, and
            // reacting to that would start the layout again from within.
            if (watched == parent())
                RealignControls(static_cast<QWidget *>(parent()));
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (watched != parent())
                RealignControls(static_cast<QWidget *>(parent()));
            break;
        default: break;
        }
        // The filter only watches; the event still goes on to its widget.
        return false;
    }
};

} // namespace

void SetControlAlign(QWidget *Control, TAlign Align, const QMargins &Margins)
{
    Control->setProperty(kAlign, int(Align));
    Control->setProperty(kMargins, QVariant::fromValue(Margins));
    QWidget *parent = Control->parentWidget();
    // Without a parent only the properties are stored; no layout or filter follows until this is
    // called again with one.
    if (!parent)
        return;
    // The object name finds the filter made for an earlier sibling, so a parent gets just one.
    auto *filter = parent->findChild<AlignFilter *>(QStringLiteral("gencotAlignFilter"), Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new AlignFilter(parent);
        parent->installEventFilter(filter);
    }
    Control->removeEventFilter(filter);
    Control->installEventFilter(filter);
    RealignControls(parent);
}

TAlign ControlAlign(const QWidget *Control)
{
    return TAlign(Control->property(kAlign).toInt());
}

void RealignControls(QWidget *Parent)
{
    if (!Parent)
        return;
    QRect rest = Parent->rect();
    const QList<QWidget *> children = Parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Each pass cuts its strip from rest, so the order of the passes settles who owns the corners.
    // Controls with the same alignment stack inwards in child order.
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (QWidget *c : children) {
            // isHidden is false for a child that merely waits for its parent to appear, so layout
            // also works before the window shows.
            if (c->isWindow() || c->isHidden() || ControlAlign(c) != pass)
                continue;
            const QMargins m = c->property(kMargins).value<QMargins>();
            QRect r;
            switch (pass) {
            case alTop:
                r = QRect(rest.left() + m.left(), rest.top() + m.top(), rest.width() - m.left() - m.right(), c->height());
                rest.setTop(r.bottom() + 1 + m.bottom());
                break;
            case alBottom:
                r = QRect(rest.left() + m.left(), rest.bottom() + 1 - m.bottom() - c->height(),
                          rest.width() - m.left() - m.right(), c->height());
                // QRect's bottom is its last row, hence the ones: in a parent 546 high, a bar of
                // 54 without margins gets top 545 + 1 - 54 = 492, and rest ends at 491.
                rest.setBottom(r.top() - 1 - m.top());
                break;
            case alLeft:
                r = QRect(rest.left() + m.left(), rest.top() + m.top(), c->width(), rest.height() - m.top() - m.bottom());
                rest.setLeft(r.right() + 1 + m.right());
                break;
            case alRight:
                r = QRect(rest.right() + 1 - m.right() - c->width(), rest.top() + m.top(), c->width(),
                          rest.height() - m.top() - m.bottom());
                rest.setRight(r.left() - 1 - m.left());
                break;
            default:
                r = rest.marginsRemoved(m);
                break;
            }
            // Margins or edge controls larger than the parent would give a negative size.
            if (r.width() < 0)
                r.setWidth(0);
            if (r.height() < 0)
                r.setHeight(0);
            c->setGeometry(r);
        }
    }
}
