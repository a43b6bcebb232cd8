// The document-selection dialog on the demo company, with the candidates of
// "&Obtener comprobantes" (no minimums) and two of them ticked.
#include "Gallery.h"

#include "app/MessageBoxPresenter.h"
#include "cot/uDemoInstallation.h"
#include "cot/udmGeneracionCOT.h"
#include "cot/ufrmSeleccionComprobante.h"
#include "data/uControlesMirva.h"
#include "platform/db/DataSetModel.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// The dialog with the connection and data module it works on, freed with it.
class GalleryFrmSeleccionComprobante : public TfrmSeleccionComprobante
{
public:
    GalleryFrmSeleccionComprobante(TCB4DataBaseMV *conexion, TdmGenCOT *modulo)
        : TfrmSeleccionComprobante(nullptr, modulo), FConexion(conexion), FModulo(modulo)
    {}
    ~GalleryFrmSeleccionComprobante() override
    {
        ModeloCandidatos->SetDataSet(nullptr);
        delete FModulo;
        delete FConexion;
    }

private:
    TCB4DataBaseMV *FConexion;
    TdmGenCOT *FModulo;
};

} // namespace

GENCOT_GALLERY_WINDOW(galleryFrmSeleccionComprobante, "frmSeleccionComprobante")
{
    const QString demo = env.DemoFolder();
    auto *conexion = new TCB4DataBaseMV;
    conexion->SetDatabaseName(QStringLiteral("dbgenCOT"));
    conexion->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                                  + TDemoInstallation::CompanyDatabase(demo));
    conexion->Open();
    auto *modulo = platform::ui::TDataModule::Create<TdmGenCOT>();
    auto *f = new GalleryFrmSeleccionComprobante(conexion, modulo);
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
