#pragma once
// The grouping grid that checks its required columns when Enter leaves them,
// and appends a record when Enter leaves the last column of the last record.
// Main thread only.
#include "UdxDBGrid.h"

class TDxDbgridMV : public TdxDBGrid
{
    Q_OBJECT
public:
    explicit TDxDbgridMV(QWidget *Owner = nullptr);

    // Absolute index of the last focused column and the record number last seen.
    int OldColumn = 0;
    int OldRecno = 0;
    // First and last visible tab-stop columns, recomputed on use.
    int PrimeraColumna = -1;
    int UltimaColumna = -1;
    // True while its own column check runs.
    bool ChangingColumn = false;

    // The check run after Enter left a column of a record: raises "Valor
    // obligatorio" for an empty required column, appends past the last
    // record, or moves on to the first column.
    void CheckColumnLeft(int ARecNo, int AColumn);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ComputeTabStops();
    void EnterToNextColumn();
    bool FEnterDown = false;
};
