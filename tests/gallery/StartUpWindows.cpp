// The start-up's small windows: the banner shown while the program logs on
// and the splash form of the framework's windows.
#include "Gallery.h"

#include "app/ufrmMirvaSplash.h"
#include "foundation/uQvFrmTransient.h"

GENCOT_GALLERY_WINDOW(galleryQvFrmTransient, "QvFrmTransient")
{
    auto *banner = new TQvFrmTransient;
    banner->SetTipoSistema(QStringLiteral("DORVIKA"));
    banner->SetApplicationName(QStringLiteral("Generación Archivo de Transporte de Bienes"));
    banner->Init();
    return banner;
}

GENCOT_GALLERY_WINDOW(galleryFrmMirvaSplash, "frmMirvaSplash")
{
    auto *splash = new TfrmMirvaSplash;
    splash->SetAppTitle(QStringLiteral("Generación Archivo de Transporte de Bienes"));
    return splash;
}
