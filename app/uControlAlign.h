#pragma once
// Docking of child controls as the touch screens lay them out: a control
// aligned to an edge of its parent takes that edge (with its margins) and the
// client-aligned one fills what is left, in the order top, bottom, left,
// right, client; done again whenever the parent resizes or an aligned child
// is shown or hidden. Main thread only.
#include <QMargins>

class QWidget;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

void SetControlAlign(QWidget *Control, TAlign Align, const QMargins &Margins = QMargins());
TAlign ControlAlign(const QWidget *Control);
// Lays out the aligned children of Parent now.
void RealignControls(QWidget *Parent);
