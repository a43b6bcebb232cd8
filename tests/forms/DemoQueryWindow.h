#pragma once
// A query window made from the ancestor, over the carriers table (GVA24) of
// the connection registered under a name: a grid of the carriers whose
// current row the navigation actions move. The forms tests and the gallery
// use it.
#include "forms/ufrmAncestroConsultas.h"

class QLabel;
class QTableView;
class TCB4TableMV;

namespace platform::db {
class TDataSetModel;
}

class TfrmDemoConsultas : public TfrmAncestroConsultas
{
    Q_OBJECT
public:
    TfrmDemoConsultas(QWidget *AOwner, const QString &DatabaseName);

    TCB4TableMV *tblTransportes = nullptr;
    QTableView *grdTransportes = nullptr;
    QLabel *lblTransportes = nullptr;
    platform::db::TDataSetModel *FModelo = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
};
