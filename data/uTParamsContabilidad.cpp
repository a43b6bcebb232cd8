/*
 * Detects an empty table: only then are Bof and Eof both true.
 */
#include "uTParamsContabilidad.h"

#include "uControlesMirva.h"

bool TParamsContabilidad::HayRegistros() const
{
    return !(tblParam()->Bof() && tblParam()->Eof());
}
