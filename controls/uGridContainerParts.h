#pragma once
// What the grid containers build alike: their panel, and the navigation tool
// bar under the grid with its six actions in this order: delete, insert, last,
// next, prior, first (the order of the containers' action indexes).
// Main thread only.
#include <QList>

#include <array>
#include <functional>

class QAction;
class QFrame;
class QToolBar;
class QWidget;
class QVBoxLayout;
class TImageList;

namespace GridContainerParts {

// The panel's look (a raised inner bevel, no outer one, a border of 1) and
// its column layout.
QVBoxLayout *SetUpPanel(QFrame *APanel);

// The bar's fixed look: 14 high, 11-pixel icons only, no margins, not movable.
void SetUpToolbar(QToolBar *ABar);

// The six actions with their captions, hints and icons (added to AImages),
// named by ANames; a trigger runs AExecute, an update request AUpdate.
QList<QAction *> CreateActions(QWidget *AOwner, TImageList *AImages, const std::array<const char *, 6> &ANames,
                               const std::function<void(QAction *)> &AExecute, const std::function<void()> &AUpdate);

// Puts the actions on the bar, each before those already there, so the
// buttons read first, prior, next, last, insert, delete.
void AddButtons(QToolBar *ABar, const QList<QAction *> &AActions);

// The grid fills the container, above anything already there.
void PlaceGrid(QWidget *AContainer, QWidget *AGrid);

} // namespace GridContainerParts
