/*
 * Builds a window that lists the carriers in a grid, in stages that depend on each other. The
 * constructor makes the widgets, a table that is still closed and a model without data. FormCreate
 * then opens the table, sets up its fields and joins table, model and grid, and FormShow fills the
 * status bar and puts the focus on the grid.
 */
#include "DemoQueryWindow.h"

#include "data/uControlesMirva.h"
#include "forms/uDxStatusBar.h"
#include "foundation/uMgrFormPosition.h"
#include "platform/db/DataSetModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

TfrmDemoConsultas::TfrmDemoConsultas(QWidget *AOwner, const QString &DatabaseName) : TfrmAncestroConsultas(AOwner)
{
    setObjectName(QStringLiteral("frmDemoConsultas"));
    setWindowTitle(QStringLiteral("Transportistas"));
    resize(900, 460);
    // The window opens where the user left it.
    setProperty("Position", int(poDesigned));

    tblTransportes = new TCB4TableMV(this);
    tblTransportes->setObjectName(QStringLiteral("tblTransportes"));
    tblTransportes->SetdatabaseName(DatabaseName);
    tblTransportes->SetTableName(QStringLiteral("GVA24"));
    tblTransportes->SetIndexName(QStringLiteral("COD_TRANSP"));

    lblTransportes = new QLabel(QStringLiteral("Transportistas de la empresa"), cxTabCtrlMain);
    lblTransportes->setObjectName(QStringLiteral("lblTransportes"));
    grdTransportes = new QTableView(cxTabCtrlMain);
    grdTransportes->setObjectName(QStringLiteral("grdTransportes"));
    grdTransportes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTransportes->setSelectionMode(QAbstractItemView::SingleSelection);
    grdTransportes->horizontalHeader()->setStretchLastSection(true);
    cxTabCtrlMainLayout->setContentsMargins(8, 8, 8, 8);
    cxTabCtrlMainLayout->addWidget(lblTransportes);
    // The stretch of 1 gives the grid the spare height; the label keeps its own.
    cxTabCtrlMainLayout->addWidget(grdTransportes, 1);
    FModelo = new platform::db::TDataSetModel(this);
}

void TfrmDemoConsultas::FormCreate()
{
    TfrmAncestroConsultas::FormCreate();
    // Opened before the FieldByName calls below, which work on the fields of the open table.
    tblTransportes->Open();
    const std::pair<const char16_t *, const char *> labels[] = {
        {u"COD_TRANSP", "Código"}, {u"NOMBRE_TRA", "Nombre"}, {u"CUIT_TRANS", "CUIT"},
        {u"DOM_TRANS", "Domicilio"}, {u"LOCALIDAD", "Localidad"}, {u"COD_POSTAL", "Cód. Postal"}};
    // The captions hold accented letters in narrow literals ("Código"), hence the conversion from
    // UTF-8.
    for (const auto &[field, label] : labels)
        tblTransportes->FieldByName(field)->DisplayLabel = QString::fromUtf8(label);
    // The id is hidden before the model receives the data set, so the grid is set up without it.
    tblTransportes->FieldByName(u"ID_GVA24")->Visible = false;
    FModelo->SetDataSet(tblTransportes);
    grdTransportes->setModel(FModelo);
    FModelo->AttachView(grdTransportes);
    grdTransportes->resizeColumnsToContents();
    // Gives the ancestor the data set whose current row its navigation actions move.
    DstMaestro = tblTransportes;
}

void TfrmDemoConsultas::FormShow()
{
    TfrmAncestroConsultas::FormShow();
    FillStatusBar(stsbMain);
    EnfocarControl(grdTransportes);
}
