#pragma once
// The article lines of one document of the selection grid, read-only: the
// main window fills the data module's detail table (ObtenerDetalleGrilla)
// and shows this dialog modally. Styles itself with the flat theme.
// Main thread only.
#include "controls/URadPureThemeStyler.h"

#include <QDialog>

class QAction;
class QTableView;
class QToolBar;
class QToolButton;
class TdmGenCOT;
namespace platform::db {
class TDataSetModel;
}

class TfrmDetalleCot : public QDialog
{
    Q_OBJECT
public:
    // Shows the detail table of the data module (dmGenCOT when none is given).
    explicit TfrmDetalleCot(QWidget *AOwner = nullptr, TdmGenCOT *Modulo = nullptr);
    ~TfrmDetalleCot() override;

    QToolBar *tbrDetalle;
    QAction *actCerrar;
    QToolButton *btnCerrar;
    QTableView *cxGridDetalle;
    platform::db::TDataSetModel *ModeloDetalle;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void actCerrarExecute();
    TRadPureThemeStyler FRadPureThemeStyler;
};
