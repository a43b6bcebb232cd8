// The document-selection dialog on the demo company, with the candidates of
// "&Obtener comprobantes" (no minimums) and two of them ticked.
#include "Gallery.h"

#include "app/MessageBoxPresenter.h"
#include "app/uInicializacion.h"
#include "cot/udmGeneracionCOT.h"
#include "cot/ufrmSeleccionComprobante.h"
#include "controls/UCWNumEdit.h"

#include <QLineEdit>

GENCOT_GALLERY_WINDOW(galleryFrmSeleccionComprobante, "frmSeleccionComprobante")
{
    static TRecordingMessageBox quiet;
    TInicializacion *context = env.DemoContext();
    // The data module belongs to the dialog and goes after it.
    auto *holder = new QObject;
    TdmGenCOT *modulo = platform::ui::TDataModule::Create<TdmGenCOT>();
    modulo->setParent(holder);
    modulo->PathFile = context->SystemDir();
    auto *f = new TfrmSeleccionComprobante(nullptr, modulo);
    holder->setParent(f);
    f->FormShow();
    f->edImporteMinimo->clear();
    f->edCantidadMinima->clear();
    f->cxButton1Click();
    TCustomMemDataMv *b = modulo->cmdSeleccionComprobantesB;
    int marcadas = 0;
    for (b->First(); !b->Eof() && marcadas < 2; b->Next(), ++marcadas) {
        b->Edit();
        b->FieldByName(u"Seleccion")->SetAsBoolean(true);
        b->Post();
    }
    b->First();
    f->ActualizarAcciones();
    return f;
}
