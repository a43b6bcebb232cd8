/*
 * Opens a parameter table in the constructor and turns columns of its current row into typed
 * values. The derived records call the protected readers, which look the field up by name on each
 * call, so values follow the dataset after Reabrir.
 */
#include "UTParamsTabla.h"

#include "uControlesMirva.h"

TParamsTabla::TParamsTabla(const QString &Table, const QString &DatabaseName)
    : FtblParam(std::make_unique<TCB4TableMV>())
{
    FtblParam->SetTableName(Table);
    FtblParam->SetdatabaseName(DatabaseName);
    // The table name and database must be set before this. If Open throws, the unique_ptr member
    // frees the dataset.
    FtblParam->Open();
}

TParamsTabla::~TParamsTabla() = default;

// Fetches the rows anew. Field values are not available between the two calls, and if Open throws
// the dataset is left closed.
void TParamsTabla::Reabrir()
{
    FtblParam->Close();
    FtblParam->Open();
}

QString TParamsTabla::Texto(const char *Column) const
{
    return FtblParam->FieldByName(QString::fromLatin1(Column))->AsString();
}

bool TParamsTabla::Logico(const char *Column) const
{
    return FtblParam->FieldByName(QString::fromLatin1(Column))->AsBoolean();
}

qint32 TParamsTabla::Entero(const char *Column) const
{
    return FtblParam->FieldByName(QString::fromLatin1(Column))->AsInteger();
}

double TParamsTabla::Real(const char *Column) const
{
    return FtblParam->FieldByName(QString::fromLatin1(Column))->AsFloat();
}

TDateTime TParamsTabla::FechaHora(const char *Column) const
{
    return FtblParam->FieldByName(QString::fromLatin1(Column))->AsDateTime();
}

// The whole text is compared, not its first character: "SI" does not match S. Letra itself is not
// upper-cased, so with Mayusculas it must be given as a capital.
bool TParamsTabla::Letra(const char *Column, QChar Letra, bool Mayusculas) const
{
    const QString text = Texto(Column);
    return (Mayusculas ? text.toUpper() : text) == QString(Letra);
}
