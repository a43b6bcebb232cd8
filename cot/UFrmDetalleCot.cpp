/*
 * Shows the data module's detail table in a grid without editing, under a toolbar whose only
 * action closes the dialog. The model is attached to the table in the constructor, so the caller
 * may fill the table between creating the dialog and showing it; the column widths are set on
 * showing, when the rows are there.
 */
#include "UFrmDetalleCot.h"

#include "udmGeneracionCOT.h"

#include "foundation/uRadRepositoryImages.h"
#include "platform/db/DataSetModel.h"

#include <QAction>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace platform::db;

TfrmDetalleCot::TfrmDetalleCot(QWidget *AOwner, TdmGenCOT *Modulo) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmDetalleCot"));
    setWindowTitle(QStringLiteral("Detalle de Comprobantes"));
    resize(750, 320);
    TdmGenCOT *dm = Modulo ? Modulo : dmGenCOT;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tbrDetalle = new QToolBar(this);
    tbrDetalle->setObjectName(QStringLiteral("tbrDetalle"));
    tbrDetalle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actCerrar = new QAction(QStringLiteral("&Cerrar"), this);
    actCerrar->setObjectName(QStringLiteral("actCerrar"));
    actCerrar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    actCerrar->setShortcutContext(Qt::WindowShortcut);
    // The icon is the tenth picture, so a shorter list leaves the action with its text alone.
    if (TImageList *images = TRadRepositoryImages::ImageList1(this); images && images->Count() > 9)
        actCerrar->setIcon(images->Icon(9));
    connect(actCerrar, &QAction::triggered, this, &TfrmDetalleCot::actCerrarExecute);
    tbrDetalle->addAction(actCerrar);
    // The toolbar creates the button when the action is added, so it can be looked up and named
    // only after addAction.
    btnCerrar = qobject_cast<QToolButton *>(tbrDetalle->widgetForAction(actCerrar));
    if (btnCerrar)
        btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    layout->addWidget(tbrDetalle);

    cxGridDetalle = new QTableView(this);
    cxGridDetalle->setObjectName(QStringLiteral("cxGridDetalle"));
    cxGridDetalle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridDetalle->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridDetalle->verticalHeader()->hide();
    cxGridDetalle->horizontalHeader()->setStretchLastSection(true);
    ModeloDetalle = new TDataSetModel(this);
    ModeloDetalle->setObjectName(QStringLiteral("ModeloDetalle"));
    // Without a module the model gets no table and the grid stays empty.
    ModeloDetalle->SetDataSet(dm ? dm->cmdDetalleGrilla : nullptr);
    ModeloDetalle->AttachView(cxGridDetalle);
    auto *marco = new QVBoxLayout;
    marco->setContentsMargins(6, 6, 6, 6);
    marco->addWidget(cxGridDetalle);
    layout->addLayout(marco);

    FRadPureThemeStyler.SetStyleToToolBar(tbrDetalle);
    FRadPureThemeStyler.SetStyleToForm(this);
}

TfrmDetalleCot::~TfrmDetalleCot() = default;

void TfrmDetalleCot::showEvent(QShowEvent *event)
{
    // Measured here and not in the constructor, because the caller fills the table after the
    // dialog has been created.
    cxGridDetalle->resizeColumnsToContents();
    // Centred on the window that opened it.
    if (QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // Inside on inside: a frame not yet known (this one's before it is
        // mapped, or the owner's) never shifts the dialog.
        if (layout())
            layout()->activate();
        // The top left corner is the owner's centre less half the dialog: a centre at (600, 400)
        // and a size of 750 x 320 give (226, 241).
        setGeometry(QRect(owner->geometry().center() - rect().center(), size()));
    }
    QDialog::showEvent(event);
}

void TfrmDetalleCot::actCerrarExecute()
{
    // There is nothing to accept in this dialog, so closing always gives the rejected result.
    reject();
}
