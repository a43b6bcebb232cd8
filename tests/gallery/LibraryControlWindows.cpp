// Fixture windows of the last library controls: the grouping grid with its
// summaries, the colour combos, the wizard and the quick finder.
#include "Gallery.h"

#include "controls/DBCombosMV.h"
#include "controls/UCWWizard.h"
#include "controls/uQuickFinder.h"
#include "controls/UDxDbGridContainerToolbarQv.h"
#include "controls/URadPureThemeStyler.h"
#include "data/uControlesMirva.h"

#include <QAction>
#include <QAbstractItemView>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QListView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands back the same pointer with its own type, so a widget can be
// created, named and stored in one expression. The name is read as Latin-1, so it should stay
// plain ASCII.
template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// Fills a memory table, binds a grid to it, groups it by zone and switches summaries on through
// the container's own menu. Only after styling and showing the window does it start a new record,
// so the picture holds finished groups together with a row that is still being typed.
GENCOT_GALLERY_WINDOW(galleryDxGridSummaries, "controls-summary-grid-fixture")
{
    using namespace platform::db;
    auto *w = named(new QWidget, "frmVentasPorZona");
    w->setWindowTitle(QStringLiteral("Ventas por zona"));
    w->resize(700, 400);
    auto *ds = new TCustomMemDataMv(w);
    ds->AddField(QStringLiteral("ZONA"), ftString, 20);
    ds->AddField(QStringLiteral("CLIENTE"), ftString, 40);
    // The pattern asks for grouped thousands and two fixed decimals, so 12500.5 is shown with its
    // final zero.
    ds->AddField(QStringLiteral("IMPORTE"), ftFloat)->DisplayFormat = QStringLiteral("#,##0.00");
    ds->AddField(QStringLiteral("BULTOS"), ftInteger);
    ds->AddField(QStringLiteral("FECHA"), ftDate);
    ds->Open();
    const QList<std::tuple<QString, QString, double, int, QDate>> rows = {
        {QStringLiteral("Norte"), QStringLiteral("Distribuidora Pampa S.A."), 12500.5, 12, QDate(2024, 3, 1)},
        {QStringLiteral("Norte"), QStringLiteral("Almacén Don José"), 2310.0, 3, QDate(2024, 3, 4)},
        {QStringLiteral("Sur"), QStringLiteral("Mayorista Patagonia SRL"), 4875.25, 7, QDate(2024, 3, 2)},
        {QStringLiteral("Sur"), QStringLiteral("Autoservicio Ñandú"), 1190.0, 2, QDate(2024, 3, 8)},
        {QStringLiteral("Centro"), QStringLiteral("Comercial Rosario"), 980.75, 1, QDate(2024, 3, 5)},
    };
    // The names are bound by position, so their order must follow the tuple's: zone, client,
    // amount, packages, date. Each record is posted before the next one is appended.
    for (const auto &[zona, cliente, importe, bultos, fecha] : rows) {
        ds->Append();
        ds->FieldByName(u"ZONA")->SetAsString(zona);
        ds->FieldByName(u"CLIENTE")->SetAsString(cliente);
        ds->FieldByName(u"IMPORTE")->SetAsFloat(importe);
        ds->FieldByName(u"BULTOS")->SetAsInteger(bultos);
        ds->FieldByName(u"FECHA")->SetValue(DbValue::fromDate(fecha));
        ds->Post();
    }
    // Appending leaves the cursor on the last record, so it goes back to the start before the grid
    // is bound.
    ds->First();
    auto *layout = new QVBoxLayout(w);
    auto *container = named(new TDxDbGridContainerToolbarQv, "gcVentas");
    layout->addWidget(container);
    auto *grid = named(new TdxDBGrid, "grdVentas");
    grid->SetDataSet(ds);
    grid->AddColumn(QStringLiteral("ZONA"), QStringLiteral("Zona"));
    grid->AddColumn(QStringLiteral("CLIENTE"), QStringLiteral("Cliente"))->Width = 220;
    grid->AddColumn(QStringLiteral("IMPORTE"), QStringLiteral("Importe"))->Width = 130;
    grid->AddColumn(QStringLiteral("BULTOS"), QStringLiteral("Bultos"))->Width = 110;
    grid->AddColumn(QStringLiteral("FECHA"), QStringLiteral("Fecha"))->Width = 130;
    container->InsertControl(grid);
    // The column has to exist already, because it is looked up by field name. Five rows give three
    // groups: two rows in Norte, two in Sur and one in Centro.
    grid->AddGroupColumn(grid->ColumnByFieldName(QStringLiteral("ZONA")));
    // Sum in the group rows, sum of bultos in the group footers, totals in the grid footer.
    auto pick = [&](const char *field, TDxDbGridContainerQv::TSummaryPlace place, int position) {
        // The menu is prepared for one column at a time, so this comes before SubItem; otherwise
        // the item fetched would not belong to the field being picked.
        container->PrepareSummaryMenu(grid->ColumnByFieldName(QString::fromLatin1(field)));
        QAction *a = container->SubItem(place, position);
        // Flips the check mark as a user's click would. setChecked emits toggled but not
        // triggered, so the click handler is then called by hand with the item already in its new
        // state.
        a->setChecked(!a->isChecked());
        container->SummaryItemClick(a);
    };
    // Position 0 is the sum. For Norte the group row adds 12500.5 and 2310 to give 14810.5; Sur
    // gives 6065.25 and Centro 980.75.
    pick("IMPORTE", TDxDbGridContainerQv::spGroupRow, 0);
    // The package sums of the group footers are 15 for Norte, 9 for Sur and 1 for Centro.
    pick("BULTOS", TDxDbGridContainerQv::spGroupFooter, 0);
    // Over the five posted rows this total is 21856.5.
    pick("IMPORTE", TDxDbGridContainerQv::spGridFooter, 0);
    pick("CLIENTE", TDxDbGridContainerQv::spGridFooter, 4);
    pick("FECHA", TDxDbGridContainerQv::spGridFooter, 2);
    TRadPureThemeStyler theme;
    theme.SetStyleToForm(w);
    // Shown here because the steps that follow give the view the focus and open a cell editor,
    // which need a window on the screen.
    w->show();
    // A new sale being typed: the last row, its client's cell open.
    ds->Insert();
    // No Post follows these values, so the record stays in its insert state.
    ds->FieldByName(u"ZONA")->SetAsString(QStringLiteral("Oeste"));
    ds->FieldByName(u"IMPORTE")->SetAsFloat(1530);
    grid->View()->setFocus();
    grid->SetFocusedColumn(grid->ColumnByFieldName(QStringLiteral("CLIENTE"))->Index());
    // The editor may not open, so its text is touched only when ShowEditor reports success.
    if (grid->ShowEditor()) {
        grid->InplaceEditor()->setText(QStringLiteral("Ferretería Los Andes"));
        // Setting the text from code clears a line edit's modified mark, so the mark is raised
        // afterwards to make the text count as typed.
        grid->InplaceEditor()->setModified(true);
    }
    // The data set has gone from browsing to inserting since the container was set up, so the
    // actions are brought up to date.
    container->UpdateActions();
    return w;
}

// Shows two free combos, one bound to a field, and an open-looking list. The window is returned
// without being shown.
GENCOT_GALLERY_WINDOW(galleryColorCombos, "controls-colour-combo-fixture")
{
    using namespace platform::db;
    auto *w = named(new QWidget, "frmColores");
    w->setWindowTitle(QStringLiteral("Colores de los estados"));
    w->resize(420, 420);
    auto *ds = new TCustomMemDataMv(w);
    ds->AddField(QStringLiteral("ESTADO"), ftString, 20);
    ds->AddField(QStringLiteral("COLOR"), ftInteger);
    ds->Open();
    // The bound combo reads the current record, so one posted row must exist for it to have a
    // colour.
    ds->Append();
    ds->FieldByName(u"ESTADO")->SetAsString(QStringLiteral("Rechazado"));
    ds->FieldByName(u"COLOR")->SetAsInteger(0x0000FF);
    ds->Post();
    auto *source = new TDataSource(w);
    source->SetDataSet(ds);

    auto *form = new QFormLayout(w);
    auto *aceptado = named(new TColorComboBoxMV, "cmbColorAceptado");
    aceptado->SetColorValue(0x008000);
    form->addRow(QStringLiteral("Aceptado:"), aceptado);
    auto *pendiente = named(new TColorComboBoxMV, "cmbColorPendiente");
    pendiente->SetStyle(csDropDown);
    pendiente->SetColorValue(0x00CCFF);
    form->addRow(QStringLiteral("Pendiente:"), pendiente);
    auto *rechazado = named(new TDBColorComboBoxMV, "cmbColorRechazado");
    // No colour is set on this combo directly: its value comes from the COLOR field through the
    // data source.
    rechazado->SetDataSource(source);
    rechazado->SetDataField(QStringLiteral("COLOR"));
    form->addRow(QStringLiteral("Rechazado:"), rechazado);
    // The list as the user sees it when it is open, drawn in place.
    auto *list = named(new TColorComboBoxMV(w), "cmbColorLista");
    // This combo only lends its model and delegate to the view below. It stays hidden, and it must
    // live as long as the view does.
    list->hide();
    // Since the combo is never shown, its handle is asked for explicitly before a value is chosen
    // and the model is read.
    list->HandleNeeded();
    list->SetColorValue(0xFF0000);
    auto *view = named(new QListView, "lstColores");
    // A view does not take ownership of its model or its delegate; both remain the hidden combo's.
    view->setModel(list->model());
    view->setItemDelegate(list->itemDelegate());
    // Copies the combo's selection to the view. It has to follow setModel, which resets the
    // current item; an index of -1 would leave nothing selected.
    view->setCurrentIndex(list->model()->index(list->currentIndex(), 0));
    view->setMinimumHeight(260);
    form->addRow(QStringLiteral("Lista:"), view);
    TRadPureThemeStyler theme;
    theme.SetStyleToForm(w);
    return w;
}

// Builds a three-page wizard in code and moves it on one step, so that the window opens on the
// transport page.
GENCOT_GALLERY_WINDOW(galleryWizard, "controls-wizard-fixture")
{
    auto *w = named(new QWidget, "frmAsistenteCot");
    w->setWindowTitle(QStringLiteral("Asistente de remitos"));
    w->setGeometry(300, 200, 560, 380);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *wizard = named(new TWizardMv(w), "wizRemitos");
    layout->addWidget(wizard);
    // Raised before pages and properties are put in place; Loaded() is called once the set-up is
    // complete, and navigation starts only after that.
    wizard->Loading = true;
    const QStringList titles = {QStringLiteral("Empresa"), QStringLiteral("Transporte"), QStringLiteral("Confirmación")};
    const QStringList texts = {QStringLiteral("Elija la empresa que emite los remitos."),
                               QStringLiteral("Complete los datos del transporte."),
                               QStringLiteral("Revise los datos y presione Terminar.")};
    QList<TWizardPageMv *> pages;
    for (int i = 0; i < 3; ++i) {
        auto *page = named(new TWizardPageMv, "Pagina");
        // Replaces the shared name given on creation with Pagina1, Pagina2 or Pagina3, so each
        // page can be told apart.
        page->setObjectName(QStringLiteral("Pagina%1").arg(i + 1));
        page->TopTitle = titles[i];
        page->TopText = texts[i];
        auto *form = new QFormLayout(page);
        form->setContentsMargins(20, 16, 20, 16);
        // Index 1 is the page NextClick brings to the front, so it carries the transport fields;
        // the other two share a single name field.
        if (i == 1) {
            form->addRow(QStringLiteral("Patente:"), named(new QLineEdit(QStringLiteral("AB 123 CD")), "txtPatente"));
            form->addRow(QStringLiteral("CUIT del transportista:"),
                         named(new QLineEdit(QStringLiteral("30-71234567-9")), "txtCuit"));
        } else {
            form->addRow(QStringLiteral("Nombre:"), new QLineEdit(QStringLiteral("Distribuidora Pampa S.A.")));
        }
        // The page was created without a parent; this attaches it to the wizard, and the loop
        // order gives the page order.
        page->SetWizardControl(wizard);
        pages << page;
    }
    QPixmap logo(48, 48);
    // A new pixmap has undefined contents, so it is cleared before the rounded square is drawn
    // with a margin of 4 pixels on each side.
    logo.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed over; a pixmap should not
        // be copied while it is still being painted on.
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x59, 0x7A, 0xA4));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(4, 4, 40, 40, 8, 8);
    }
    wizard->SetPicture(logo);
    wizard->SetPictureAlign(alPTop);
    wizard->SetButtons(wbCancel | wbHelp);
    wizard->SetViewSteps(true);
    wizard->SetFirstPage(pages[0]);
    wizard->Loaded();
    TRadPureThemeStyler theme;
    theme.SetStyleToForm(w);
    // Moves from pages[0] to the second page, so it needs the first page set and Loaded() called
    // before it.
    wizard->NextClick();
    wizard->ChkListaPasos->setChecked(true);
    return w;
}

namespace {
// Customers of the fixture window, found by name or CUIT.
class TGalleryCustomers : public IQuickFinder
{
public:
    // Builds a new store on each call and keeps the rows whose name matches the text without
    // regard to accents, or whose CUIT contains it literally. Thus "30-7" finds 102 and 103 by
    // CUIT. An empty text is contained in any string, so it returns all four rows.
    platform::db::RecordsetPtr Find(const QString &Text) override
    {
        using namespace platform::db;
        auto col = [](const char *name, DbType type) {
            ColumnDef c;
            c.name = QString::fromLatin1(name);
            c.type = type;
            return c;
        };
        // The column order here must match the order of the values passed to appendFetched.
        auto store = std::make_shared<RowStore>(QList<ColumnDef>{col("CODIGO", DbType::Int32),
                                                                 col("RAZON_SOCIAL", DbType::String),
                                                                 col("CUIT", DbType::String)});
        const QList<std::tuple<int, QString, QString>> rows = {
            {101, QStringLiteral("José Pérez e Hijos"), QStringLiteral("20-12345678-3")},
            {102, QStringLiteral("Josefina Distribuciones SA"), QStringLiteral("30-70812345-9")},
            {103, QStringLiteral("Transportes San José SRL"), QStringLiteral("30-71234567-1")},
            {104, QStringLiteral("Ñandú Logística"), QStringLiteral("30-69876543-2")},
        };
        // The position counts from 1 and zero means no match, hence the test for greater than
        // zero.
        for (const auto &[code, name, cuit] : rows)
            if (TQuickFinder::AccentInsensitivePos(Text, name) > 0 || cuit.contains(Text))
                store->appendFetched({DbValue(code), DbValue(name), DbValue(cuit)});
        // With no match this is a recordset over an empty store, not a null pointer.
        return Recordset::over(store);
    }
    TQuickFinderFields GetFields() override
    {
        // These fields are columns of the store built in Find, so a rename must be made in both
        // places. An entry may carry a caption after the equals sign, as in CODIGO=Código.
        return {QStringLiteral("CODIGO"), {QStringLiteral("RAZON_SOCIAL")},
                {QStringLiteral("RAZON_SOCIAL"), QStringLiteral("CUIT=CUIT"), QStringLiteral("CODIGO=Código")}};
    }
};
} // namespace

// Places the controls by coordinates, shows the window and runs a real search for "jose" against
// the customers above.
GENCOT_GALLERY_WINDOW(galleryQuickFinder, "controls-quick-finder-fixture")
{
    auto *w = named(new QWidget, "frmClientes");
    w->setWindowTitle(QStringLiteral("Búsqueda de clientes"));
    w->resize(620, 320);
    auto *label = new QLabel(QStringLiteral("Cliente:"), w);
    label->setGeometry(12, 16, 60, 20);
    auto *finder = named(new TQuickFinder(w), "qfClientes");
    // Comes before move, because giving a widget a new parent puts it back at the origin.
    finder->setParent(w);
    finder->move(80, 14);
    finder->resize(220, 24);
    // The finder is given only an address, so the object is static and outlives the window;
    // repeated calls share it, which is harmless as it holds no state.
    static TGalleryCustomers customers;
    finder->SetFinder(&customers);
    auto *observaciones = named(new QLineEdit(w), "txtObservaciones");
    observaciones->setGeometry(320, 14, 280, 24);
    TRadPureThemeStyler theme;
    theme.SetStyleToForm(w);
    w->show();
    finder->SetFocus();
    finder->SetText(QStringLiteral("jose"));
    // Starts the search directly, without waiting for a key press; the text must already be set.
    finder->Search();
    return w;
}

// Two finders of the same height, 160 and 420 pixels wide, to compare how the control fills its
// width. No customer source is attached and nothing is searched.
GENCOT_GALLERY_WINDOW(galleryQuickFinderWidths, "controls-quick-finder-widths")
{
    auto *w = named(new QWidget, "frmBuscadores");
    w->setWindowTitle(QStringLiteral("Buscadores"));
    w->resize(620, 110);
    const struct
    {
        const char *name;
        int y, width;
    } finders[] = {{"qfAngosto", 14, 160}, {"qfAncho", 60, 420}};
    for (const auto &f : finders) {
        auto *label = new QLabel(QStringLiteral("Cliente:"), w);
        // Two pixels below the finder's top, so the shorter label lines up with it: 14 gives 16
        // and 60 gives 62.
        label->setGeometry(12, f.y + 2, 60, 20);
        auto *finder = named(new TQuickFinder(w), f.name);
        finder->setParent(w);
        finder->move(80, f.y);
        finder->resize(f.width, 24);
    }
    TRadPureThemeStyler theme;
    theme.SetStyleToForm(w);
    w->show();
    return w;
}
