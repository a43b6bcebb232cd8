// The start-up's small windows: the banner shown while the program logs on,
// the splash form of the framework's windows and the message box.
#include "Gallery.h"

#include "app/SystemMessageBox.h"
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

// The message box as the program's windows show it: one line when the text
// fits, wrapped only at the box's widest.
GENCOT_GALLERY_WINDOW(galleryMessageBoxError, "MessageBox-error")
{
    return new TSystemMessageBox(nullptr, QStringLiteral("Comprobante con datos inválidos o inexistente"),
                                 QStringLiteral("Generación Archivo de Transporte de Bienes"), MB_OK | MB_ICONERROR);
}

GENCOT_GALLERY_WINDOW(galleryMessageBoxQuestion, "MessageBox-pregunta")
{
    return new TSystemMessageBox(nullptr,
                                 QStringLiteral("La terminal no se puede conectar con el servidor. Solucione el problema "
                                                "de su red y vuelva a ingresar. Pulse OK para cerrar la aplicación"),
                                 QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As."),
                                 MB_YESNO | MB_ICONQUESTION);
}
