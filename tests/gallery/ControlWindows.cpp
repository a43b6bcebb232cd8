// Fixture windows of the library controls no window of the program places
// yet: the edits, buttons and panels, and the data-aware grid in its container.
#include "Gallery.h"

#include "controls/UCWDBGridMv.h"
#include "controls/UCWSpeedButtonMv.h"
#include "controls/UCWStdMv.h"
#include "controls/URadPureThemeStyler.h"
#include "controls/uCWSpinMV.h"
#include "controls/uGradientPanel.h"
#include "controls/uGridContainerQv.h"
#include "controls/uQvButtonEdit.h"
#include "controls/uQvLookupComboBox.h"
#include "data/uControlesMirva.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Hands back the pointer with its own type, so a control can be created, named and stored in one
// expression.
template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QImage glyph(QColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before painting. The circle is 12 pixels
    // wide from offset 2, which leaves a 2-pixel transparent margin on each side of the 16.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 12, 12);
    return image;
}

} // namespace

GENCOT_GALLERY_WINDOW(galleryControlsEdits, "controls-edits-fixture")
{
    auto *w = named(new QWidget, "frmControles");
    w->setWindowTitle(QStringLiteral("Controles de edición"));
    w->resize(560, 430);
    // Controls are created without a parent; adding them to a layout installed on the window makes
    // them its children, so deleting the window frees them too.
    auto *outer = new QVBoxLayout(w);

    auto *gradient = named(new TGradientPanel, "pnlTitulo");
    gradient->Horizontal = true;
    gradient->Percent = 100;
    gradient->SetColor1(QColor(0x59, 0x7A, 0xA4));
    gradient->SetColor2(QColor(0xFF, 0xFF, 0xFF));
    gradient->setMinimumHeight(32);
    // The label is a direct child of the panel, outside any layout, so it is placed by hand with
    // move(). The panel's minimum height of 32 keeps room for it.
    auto *title = new QLabel(QStringLiteral("Datos del transporte"), gradient);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    title->move(10, 8);
    outer->addWidget(gradient);

    auto *form = new QFormLayout;
    auto *razon = named(new TEditMv, "txtRazonSocial");
    razon->setText(QStringLiteral("Transportes del Sur S.A."));
    razon->SetMaxLength(40);
    form->addRow(QStringLiteral("Razón social:"), razon);
    auto *patente = named(new TEditMv, "txtPatente");
    // The sample plate AB123CD has exactly seven characters, so it just fits the limit.
    patente->SetMaxLength(7);
    patente->setText(QStringLiteral("AB123CD"));
    form->addRow(QStringLiteral("Patente:"), patente);
    auto *kilos = named(new TSpinEditMV, "speKilos");
    kilos->SetMaxValue(99999);
    kilos->SetIncrement(1);
    // The fraction shows how the control draws decimals. The control for packages below is set to
    // 0 decimals and holds a whole number, so the two can be compared.
    kilos->SetValue(1250.5);
    form->addRow(QStringLiteral("Kilos:"), kilos);
    auto *bultos = named(new TSpinEditMV, "speBultos");
    bultos->SetDecimals(0);
    bultos->SetValue(12);
    bultos->setReadOnly(true);
    form->addRow(QStringLiteral("Bultos (solo lectura):"), bultos);
    auto *transportista = named(new TQvButtonEdit, "txtTransportista");
    transportista->setText(QStringLiteral("0001"));
    form->addRow(QStringLiteral("Transportista:"), transportista);
    auto *cliente = named(new TQvLookupComboBox, "cmbCliente");
    // No list is filled for this combo or the next one; the text is put straight into the edit
    // part.
    cliente->setEditText(QStringLiteral("Distribuidora Norte"));
    form->addRow(QStringLiteral("Cliente:"), cliente);
    auto *destino = named(new TQvDBLookupComboBox, "cmbDestino");
    destino->setEditText(QStringLiteral("La Plata"));
    form->addRow(QStringLiteral("Destino:"), destino);
    auto *obs = named(new TMemoMv, "memObservaciones");
    obs->setPlainText(QStringLiteral("Entregar por la mañana.\nLlamar antes de llegar."));
    obs->setFixedHeight(54);
    form->addRow(QStringLiteral("Observaciones:"), obs);
    outer->addLayout(form);

    auto *buttons = named(new TPanelMv, "pnlBotones");
    buttons->setFrameShape(QFrame::Panel);
    auto *row = new QHBoxLayout(buttons);
    auto *normal = named(new TSpeedButtonMv, "btnBuscar");
    normal->setText(QStringLiteral("Buscar"));
    normal->SetGlyph(glyph(QColor(0x59, 0x7A, 0xA4)));
    normal->SetFlat(true);
    auto *pressed = named(new TSpeedButtonMv, "btnFiltro");
    pressed->setText(QStringLiteral("Filtro activo"));
    pressed->SetFlat(true);
    // The pressed look, and the focused look of the next button, are set by code because no mouse
    // or keyboard acts on the window while it is pictured.
    pressed->SetPressedMV(true);
    auto *hot = named(new TSpeedButtonMv, "btnSiguiente");
    hot->setText(QStringLiteral("Siguiente"));
    hot->SetFlat(true);
    hot->SetFocusedMV(true);
    auto *disabled = named(new TSpeedButtonMv, "btnImprimir");
    disabled->setText(QStringLiteral("Imprimir"));
    disabled->SetGlyph(glyph(QColor(0xC0, 0x30, 0x30)));
    disabled->setEnabled(false);
    for (QWidget *b : {static_cast<QWidget *>(normal), static_cast<QWidget *>(pressed),
                       static_cast<QWidget *>(hot), static_cast<QWidget *>(disabled)}) {
        // A common minimum size lines up the buttons despite their different captions, and the
        // stretch added after the loop keeps them to the left.
        b->setMinimumSize(96, 26);
        row->addWidget(b);
    }
    row->addStretch();
    outer->addWidget(buttons);

    // Styling comes last, when the whole tree of controls exists, so that the pass over the form
    // can reach them. The read-only look of bultos is applied after that pass, which therefore
    // can't overwrite it.
    TRadPureThemeStyler theme;
    theme.SetStyleToForm(w);
    theme.QvStyler()->SetControlReadOnly(bultos, true, true);
    return w;
}

GENCOT_GALLERY_WINDOW(galleryControlsGrid, "controls-grid-fixture")
{
    auto *w = named(new QWidget, "frmGrilla");
    w->setWindowTitle(QStringLiteral("Grilla de artículos"));
    w->resize(640, 300);
    // Parented to the window, so the data lives as long as the grid that shows it. It is the
    // lookup table for the zone names, and its fields are defined before Open.
    auto *zonas = new TCustomMemDataMv(w);
    zonas->AddField(QStringLiteral("CODIGO"), platform::db::ftInteger);
    zonas->AddField(QStringLiteral("DESCRIP"), platform::db::ftString, 20);
    zonas->Open();
    for (const auto &[code, name] : QList<std::pair<int, QString>>{{1, QStringLiteral("Norte")},
                                                                   {2, QStringLiteral("Centro")},
                                                                   {3, QStringLiteral("Sur")}}) {
        zonas->Append();
        zonas->FieldByName(u"CODIGO")->SetAsInteger(code);
        zonas->FieldByName(u"DESCRIP")->SetAsString(name);
        zonas->Post();
    }
    auto *ds = new TCustomMemDataMv(w);
    ds->AddField(QStringLiteral("CODIGO"), platform::db::ftInteger)->DisplayLabel = QStringLiteral("Código");
    ds->AddField(QStringLiteral("DESCRIPCION"), platform::db::ftString, 30)->DisplayLabel =
        QStringLiteral("Descripción");
    auto *importe = ds->AddField(QStringLiteral("IMPORTE"), platform::db::ftFloat);
    importe->DisplayLabel = QStringLiteral("Importe");
    // Two fixed decimals and grouped thousands: 12500.5 is drawn with its thousands separated and
    // a trailing zero in the decimals.
    importe->DisplayFormat = QStringLiteral("#,##0.00");
    importe->EditFormat = QStringLiteral("#,##0.00");
    auto *zona = ds->AddField(QStringLiteral("ZONA"), platform::db::ftInteger);
    // The zone code is hidden but must stay in the dataset, because the lookup field below takes
    // its key from it.
    zona->Visible = false;
    // A lookup field, whose text comes from zonas. For article 102 the ZONA value 2 is searched in
    // CODIGO, and DESCRIP of that row gives "Centro".
    auto *desc = ds->AddField(QStringLiteral("ZONA_DESC"), platform::db::ftString, 20, platform::db::fkLookup);
    desc->DisplayLabel = QStringLiteral("Zona");
    desc->LookupDataSet = zonas;
    desc->KeyFields = QStringLiteral("ZONA");
    desc->LookupKeyFields = QStringLiteral("CODIGO");
    desc->LookupResultField = QStringLiteral("DESCRIP");
    ds->AddField(QStringLiteral("UNIDAD"), platform::db::ftString, 10)->DisplayLabel = QStringLiteral("Unidad");
    ds->Open();
    const QList<std::tuple<int, QString, double, int, QString>> rows = {
        {101, QStringLiteral("Harina 000 x 25 kg"), 12500.5, 1, QStringLiteral("Bolsa")},
        {102, QStringLiteral("Aceite de girasol 1,5 l"), 2310.0, 2, QStringLiteral("Botella")},
        {103, QStringLiteral("Yerba mate 1 kg"), 4875.25, 3, QStringLiteral("Paquete")},
        {104, QStringLiteral("Azúcar refinada 1 kg"), 1190.0, 1, QStringLiteral("Paquete")},
        {105, QStringLiteral("Fideos secos 500 g"), 980.75, 2, QStringLiteral("Paquete")},
    };
    // ZONA_DESC is not assigned here since it follows from ZONA. A code without a row in zonas
    // would have no name to show.
    for (const auto &[code, name, amount, z, unit] : rows) {
        ds->Append();
        ds->FieldByName(u"CODIGO")->SetAsInteger(code);
        ds->FieldByName(u"DESCRIPCION")->SetAsString(name);
        ds->FieldByName(u"IMPORTE")->SetAsFloat(amount);
        ds->FieldByName(u"ZONA")->SetAsInteger(z);
        ds->FieldByName(u"UNIDAD")->SetAsString(unit);
        ds->Post();
    }
    // Appending leaves the cursor on the last row. First and Next move it to the second one,
    // article 102, the same row whose cell is opened for editing at the end.
    ds->First();
    ds->Next();

    auto *layout = new QVBoxLayout(w);
    auto *container = named(new TGridContainerQv, "gcArticulos");
    layout->addWidget(container);
    auto *grid = named(new TDBGridMv, "grdArticulos");
    container->InsertControl(grid);
    // The dataset is attached before columns are looked up by field, since ColumnByField is
    // dereferenced at once and needs a column for UNIDAD to exist.
    grid->SetDataSet(ds);
    grid->TitleSort = true;
    grid->ColSorted = 1;
    grid->SetFixedCols(1);
    grid->ColumnByField(QStringLiteral("UNIDAD"))->PickList = {QStringLiteral("Bolsa"), QStringLiteral("Botella"),
                                                             QStringLiteral("Paquete")};
    // The indexes count visible columns. With ZONA hidden they are code 0, description 1, amount
    // 2, zone name 3 and unit 4. Adding, hiding or moving a field shifts them, along with the
    // index of the edited cell below.
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 200);
    grid->setColumnWidth(2, 90);
    grid->setColumnWidth(3, 90);
    grid->setColumnWidth(4, 110);
    // Called once the grid has its dataset and cursor, so that the container's actions are worked
    // out from the final state.
    container->UpdateActions();

    TRadPureThemeStyler theme;
    theme.SetStyleToForm(w);
    // The pick-list cell in edit, as the user sees it with its button.
    grid->setCurrentIndex(grid->Model()->index(1, 4));
    // Opens the editor on the cell just made current, so it must follow setCurrentIndex. It also
    // follows the styling, so the form is already themed when the editor appears.
    grid->ShowEditor();
    return w;
}
