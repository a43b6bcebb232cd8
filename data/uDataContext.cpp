/*
 * Keeps one unowned pointer to the registered context; a new registration replaces it, and a late
 * release by the old context leaves the new one registered.
 */
#include "uDataContext.h"

#include "foundation/Exceptions.h"

namespace {
TDataContext *g_context = nullptr;
}

TDataContext &DataContext()
{
    if (!g_context)
        throw Exception(QStringLiteral("No hay un contexto de la aplicación con la conexión principal."));
    return *g_context;
}

bool HasDataContext()
{
    return g_context != nullptr;
}

void SetDataContext(TDataContext *Context)
{
    g_context = Context;
}

void ReleaseDataContext(TDataContext *Context)
{
    if (g_context == Context)
        g_context = nullptr;
}
