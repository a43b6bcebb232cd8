// The classifier's folder dialog on the demo company's customers' classifier,
// with two folders marked.
#include "Gallery.h"

#include "cot/uDemoInstallation.h"
#include "forms/ufrmSeleccionRubros.h"
#include "foundation/UQvTextHelpers.h"

#include <QDir>
#include <QTreeWidget>

GENCOT_GALLERY_WINDOW(galleryFrmSeleccionRubros, "frmSeleccionRubros")
{
    const QString demo = env.DemoFolder();
    auto *f = new TfrmSeleccionRubros;
    // The dialog takes its connection strings encrypted as hex text, so the plain SQLite strings
    // are encrypted before they are handed over.
    f->DatabaseConnectionString = RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=")
                                                    + TDemoInstallation::CompanyDatabase(demo));
    f->SystemConnectionString = RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=")
                                                  + QDir(demo).filePath(QStringLiteral("system/sistema.db")));
    f->MasterTableeName = QStringLiteral("GVV14C");
    f->MasterIndexName = QStringLiteral("MASTER");
    f->FolderIndexName = QStringLiteral("IDFOLDER");
    f->ModuleChar = QStringLiteral("V");
    f->MultiSelect = true;
    // Loading happens here, so connections, table, index names and MultiSelect must be set
    // beforehand. A false answer becomes an exception, which the gallery reports as a failed
    // window.
    if (!f->FormShow())
        throw std::runtime_error("the demo's classifier did not load");
    TFrameArbolClasificador *frame = f->FrameArbolClasificador;
    frame->dxArbolClasificador->expandAll();
    for (QTreeWidgetItem *node : frame->Nodes()) {
        const QString key = node->data(0, TFrameArbolClasificador::KeyRole).toString();
        if (key == QLatin1String("0101") || key == QLatin1String("02")) {
            // The action receives no node, so the folder is made current first. The two matches,
            // 0101 and 02, are marked one after the other, which relies on MultiSelect.
            frame->dxArbolClasificador->setCurrentItem(node);
            frame->DoActionSeleccion(frame->actSeleccionar);
        }
    }
    return f;
}
