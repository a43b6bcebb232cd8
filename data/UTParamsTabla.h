#pragma once
// The common part of the one-row parameter tables of the ERP: the record owns
// a table dataset opened on its table for its whole life and answers every
// getter from the current (first) row, never going back to the server except
// on Refrescar. A missing column raises the dataset's field-not-found error;
// a table without rows gives the empty value of each type. Main thread only.
#include "UTiposGenerales.h"

#include <QString>

#include <memory>

class TCB4TableMV;

class TParamsTabla
{
public:
    TParamsTabla(const TParamsTabla &) = delete;
    TParamsTabla &operator=(const TParamsTabla &) = delete;
    virtual ~TParamsTabla();

    TCB4TableMV *tblParam() const { return FtblParam.get(); }

protected:
    // Opens Table on the connection registered under DatabaseName; an error of
    // the open raises and no record is made.
    TParamsTabla(const QString &Table, const QString &DatabaseName);
    void Reabrir();

    QString Texto(const char *Column) const;
    bool Logico(const char *Column) const;
    qint32 Entero(const char *Column) const;
    double Real(const char *Column) const;
    TDateTime FechaHora(const char *Column) const;
    // The column's text equals Letra (after upper-casing when Mayusculas).
    bool Letra(const char *Column, QChar Letra, bool Mayusculas) const;

private:
    std::unique_ptr<TCB4TableMV> FtblParam;
};
