// The query-window ancestor as the program's main window: the demo window
// over the demo company's carriers, logged on as the demo user.
#include "Gallery.h"

#include "forms/DemoQueryWindow.h"

#include "app/uInicializacion.h"

GENCOT_GALLERY_WINDOW(galleryDemoConsultas, "frmDemoConsultas")
{
    TInicializacion *context = env.DemoContext();
    return TfrmAncestroInicialERP::CreateForm<TfrmDemoConsultas>(context->GetDatabaseName());
}
