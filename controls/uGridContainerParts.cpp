/*
 * Builds the pieces that a grid container puts together: the bevelled panel with its column
 * layout, the small tool bar, the six navigation actions and their buttons. The functions keep no
 * state of their own. SetUpPanel has to run before PlaceGrid, which casts the container's layout
 * to the column made there, and the list from CreateActions is what AddButtons puts on the bar.
 */
#include "uGridContainerParts.h"

#include "foundation/UDmImages.h"
#include "foundation/UQvRepositoryImages.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QFrame>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::ui::ApplicationShell;

namespace {
struct TActionText {
    const char16_t *Caption;
    const char16_t *Hint;
    TImageEnum Image;
};
// CreateActions pairs row i with the caller's name i, so the rows must stay in the order of the
// containers' action indexes.
const TActionText kActions[] = {
    {u"&Eliminar", u"Eliminar fila actual (Ctrl+Del)", ieGridNavDel},
    {u"&Insertar", u"Insertar nueva fila (Ctrl+Ins)", ieGridNavAdd},
    {u"&Último", u"Ir a la última fila", ieGridNavLast},
    {u"&Siguiente", u"Ir a la siguiente fila", ieGridNavNext},
    {u"&Anterior", u"Ir a la fila anterior", ieGridNavPrev},
    {u"&Primero", u"Ir a la primera fila", ieGridNavFirst},
};
} // namespace

namespace GridContainerParts {

QVBoxLayout *SetUpPanel(QFrame *APanel)
{
    APanel->setFrameShape(QFrame::Panel);
    APanel->setFrameShadow(QFrame::Raised);
    APanel->setLineWidth(1);
    auto *layout = new QVBoxLayout(APanel);
    // Qt lays out inside the frame's contents rectangle, so this 1 comes on top of the frame line.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    return layout;
}

void SetUpToolbar(QToolBar *ABar)
{
    ABar->setObjectName(QStringLiteral("Toolbar"));
    ABar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ABar->setIconSize(QSize(11, 11));
    ABar->setMovable(false);
    ABar->setFloatable(false);
    ABar->setFixedHeight(14);
    ABar->setContentsMargins(0, 0, 0, 0);
}

QList<QAction *> CreateActions(QWidget *AOwner, TImageList *AImages, const std::array<const char *, 6> &ANames,
                               const std::function<void(QAction *)> &AExecute, const std::function<void()> &AUpdate)
{
    QList<QAction *> actions;
    for (size_t i = 0; i < ANames.size(); ++i) {
        const TActionText &t = kActions[i];
        auto *a = new QAction(QString::fromUtf16(t.Caption), AOwner);
        a->setObjectName(QString::fromLatin1(ANames[i]));
        a->setToolTip(QString::fromUtf16(t.Hint));
        RepositoryImages().AddIconToImageList(t.Image, is11p, AImages);
        // The icon is read back from the last place, so nothing may be added to the list between
        // these two calls.
        a->setIcon(AImages->Icon(AImages->Count() - 1));
        QObject::connect(a, &QAction::triggered, AOwner, [AExecute, a] { AExecute(a); });
        ApplicationShell::SetActionUpdate(a, [AUpdate](QAction *) { AUpdate(); });
        actions.append(a);
    }
    return actions;
}

void AddButtons(QToolBar *ABar, const QList<QAction *> &AActions)
{
    for (QAction *a : AActions) {
        // Inserting before the first one reverses the list: delete, then insert before delete, and
        // so on until first stands leftmost.
        const QList<QAction *> present = ABar->actions();
        ABar->insertAction(present.isEmpty() ? nullptr : present.first(), a);
        if (auto *b = qobject_cast<QToolButton *>(ABar->widgetForAction(a))) {
            b->setFixedSize(12, 12);
            b->setAutoRaise(true);
        }
    }
}

void PlaceGrid(QWidget *AContainer, QWidget *AGrid)
{
    auto *box = static_cast<QVBoxLayout *>(AContainer->layout());
    // Placing the same grid again changes nothing. Stretch 1 gives it the height that the bar
    // leaves.
    if (box->indexOf(AGrid) < 0)
        box->insertWidget(0, AGrid, 1);
}

} // namespace GridContainerParts
