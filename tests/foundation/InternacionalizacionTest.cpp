/*
 * Checks the conversion of Argentine Spanish wording to Chilean terms, in single texts, whole
 * windows, menus, grid headers and dataset fields, and the hiding of the Giro fields for
 * Argentina. Window tests build real widgets, run the conversion and read the captions back. For
 * Chile, order matters: a window passed in before a text has been converted is left as it was, so
 * these tests convert a title first. Number separators are checked here too, with the process-wide
 * locale put back at the end.
 */
#include "foundation/UInternacionalizacion.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/MemData.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QString s(const char *t)
{
    // The literals contain accented letters, so they are decoded as UTF-8 and not as Latin-1.
    return QString::fromUtf8(t);
}

TEST(Internacionalizacion, ChileanTerms)
{
    struct Case {
        const char *argentine;
        const char *chilean;
    };
    // Replacement keeps the case of the word found: Localidades gives Comunas, localidades gives
    // comunas. The article follows for "del depósito", which becomes "de la bodega", but "del
    // Concepto" keeps its "del". Captions with an access key have their own result, with the key
    // on another letter: "&Tel." becomes "F&ono". "Bonificación" stays although "Bonificado"
    // changes.
    const Case cases[] = {
        {"Datos del Concepto", "Datos del Glosa"},
        {"C.U.I.T. del cliente", "R.U.T. del cliente"},
        {"Stock y Depósito", "Stock y Bodega"},
        {"Mozo del depósito", "Mozo de la bodega"},
        {"&Tel.", "F&ono"},
        {"M&ozo", "&Garzón"},
        {"Localidades", "Comunas"},
        {"localidades y provincias", "comunas y provincias"},
        {"Conceptos", "Glosas"},
        {"Bonificación del Bonificado", "Bonificación del Descontado"},
        {"CLEARING", "Retención"},
        {"Sin cambios", "Sin cambios"},
        {"", ""},
    };
    TLocalizaChile chile;
    for (const Case &c : cases)
        EXPECT_EQ(chile.CambiarEtiqueta(s(c.argentine)), s(c.chilean)) << c.argentine;
}

TEST(Internacionalizacion, FiscalPrinterMessage)
{
    const QString head = s("Existe un comprobante sin finalizar en el equipo fiscal.\r\r       EJECUTAR DIAGNÓSTICO "
                           "(Ir a la opción Controlador Fiscal dentro de la opción Otros)\r\rEsta acción hará que se "
                           "termine ese comprobante y el equipo quede preparado para el siguiente.\r\rIMPORTANTE: Luego, ");
    const QString argentine = head + s("registre en el sistema el comprobante generado mediante un talonario manual.\r"
                                       "            (Para grabar el mismo comprobante ya emitido por el equipo fiscal.)");
    // This length checks the test's own input: a slip in the long literal shows up here and not as
    // a puzzling failure after the conversion.
    EXPECT_EQ(argentine.size(), 420);
    QString text = argentine;
    TInternacionalizacion i18n;
    i18n.Internacionalizar(text, LChile);
    EXPECT_EQ(text.size(), 609);
    EXPECT_TRUE(text.endsWith(s("emita una nueva boleta fiscal por el valor pendiente."))) << text.toStdString();
}

// A small window with one control of each kind the relabelling knows.
struct Ventana {
    // The form is the root that owns the other widgets, through layouts or as parent, so the raw
    // pointers below are valid as long as this struct lives.
    QWidget form;
    QLabel *label;
    QGroupBox *group;
    QCheckBox *check;
    QTabWidget *tabs;
    QComboBox *combo;
    QPushButton *button;
    QMenu *popup;
    QMenu *submenu;
    QAction *action;

    Ventana()
    {
        // This name is not one of the windows with Giro controls, so the Argentine test can use
        // the same form to show that nothing changes.
        form.setObjectName(s("frmArticulos"));
        form.setWindowTitle(s("Stock por Depósito"));
        auto *layout = new QVBoxLayout(&form);
        group = new QGroupBox(s("Datos de la Localidad"));
        // The label and the check box sit inside the group box, so the conversion has to go down
        // more than one level to reach them.
        auto *inner = new QVBoxLayout(group);
        label = new QLabel(s("Provincia"));
        inner->addWidget(label);
        check = new QCheckBox(s("Bonificado"));
        inner->addWidget(check);
        layout->addWidget(group);
        tabs = new QTabWidget;
        tabs->addTab(new QWidget, s("Fondos"));
        tabs->addTab(new QWidget, s("General"));
        layout->addWidget(tabs);
        combo = new QComboBox;
        combo->addItems({s("Mozo"), s("Adicionista")});
        layout->addWidget(combo);
        button = new QPushButton(s("Provincia"));
        button->setToolTip(s("Teléfono del cliente"));
        layout->addWidget(button);
        popup = new QMenu(&form);
        popup->addAction(s("Mozos"));
        submenu = popup->addMenu(s("Leyenda"));
        submenu->addAction(s("Provincia"));
        // The action is only a child of the form and is in no menu, so it has to be found through
        // object ownership.
        action = new QAction(s("Stock"), &form);
        action->setToolTip(s("Ver stock"));
    }
};

TEST(Internacionalizacion, ChileanWindowOnceALocalizerExists)
{
    Ventana v;
    TInternacionalizacion i18n;
    // Not a restaurant program: a window alone does not start the Chilean relabelling.
    i18n.Internacionalizar(&v.form, LChile);
    EXPECT_EQ(v.label->text(), s("Provincia"));

    QString title = s("Stock");
    // Converting a text sets up the Chilean localizer, and after that the same window call, which
    // did nothing above, takes effect.
    i18n.Internacionalizar(title, LChile);
    EXPECT_EQ(title, s("Inventario"));
    i18n.Internacionalizar(&v.form, LChile);

    EXPECT_EQ(v.form.windowTitle(), s("Stock por Bodega"));
    EXPECT_EQ(v.group->title(), s("Datos de la Comuna"));
    EXPECT_EQ(v.label->text(), s("Región"));
    EXPECT_EQ(v.check->text(), s("Descontado"));
    EXPECT_EQ(v.tabs->tabText(0), s("Tesorería"));
    EXPECT_EQ(v.tabs->tabText(1), s("General"));
    // Both entries of the combo box are converted, not just the selected one.
    EXPECT_EQ(v.combo->itemText(0), s("Garzón"));
    EXPECT_EQ(v.combo->itemText(1), s("Cajero"));
    EXPECT_EQ(v.button->text(), s("Provincia")); // a button's caption is not among the relabelled texts
    EXPECT_EQ(v.button->toolTip(), s("Fono del cliente"));
    EXPECT_EQ(v.popup->actions().at(0)->text(), s("Garzones"));
    EXPECT_EQ(v.submenu->title(), s("Glosa"));
    // The popup's own entries and the submenu's title change, but entries inside the submenu do
    // not: "Provincia" stays here, while the label with the same word became "Región".
    EXPECT_EQ(v.submenu->actions().at(0)->text(), s("Provincia"));
    EXPECT_EQ(v.action->text(), s("Inventario"));
    EXPECT_EQ(v.action->toolTip(), s("Ver inventario"));
}

TEST(Internacionalizacion, ArgentinaHidesTheGiroControlsOnly)
{
    TInternacionalizacion i18n;
    QString text = s("Stock");
    i18n.Internacionalizar(text, lArg);
    // For Argentina the text comes back as it was, since the terms are already Argentine.
    EXPECT_EQ(text, s("Stock"));

    Ventana other;
    i18n.Internacionalizar(&other.form, lArg);
    EXPECT_EQ(other.form.windowTitle(), s("Stock por Depósito"));

    QWidget form;
    form.setObjectName(s("frmClienteOcasional"));
    form.resize(400, 500);
    auto *lbl = new QLabel(s("Giro"), &form);
    lbl->setObjectName(s("lblGiro"));
    auto *edt = new QLineEdit(&form);
    edt->setObjectName(s("edtGiro"));
    auto *kept = new QLineEdit(&form);
    kept->setObjectName(s("edtNombre"));
    // The form must be shown first: widgets of a hidden window report that they are not visible,
    // and the checks below would pass without the conversion doing its work.
    form.show();
    i18n.Internacionalizar(&form, lArg);
    EXPECT_FALSE(lbl->isVisible());
    EXPECT_FALSE(edt->isVisible());
    EXPECT_TRUE(kept->isVisible());
    // This window is also made shorter once the controls are hidden, from 500 to 270.
    EXPECT_EQ(form.height(), 270);

    QWidget alta;
    alta.setObjectName(s("FrmAltaCliente"));
    auto *frame = new QWidget(&alta);
    frame->setObjectName(s("FrameABMCliente"));
    auto *giro = new QLineEdit(frame);
    giro->setObjectName(s("dbedtGiro"));
    // Two editors share the name dbedtGiro. Only the one inside FrameABMCliente may disappear, so
    // the search has to be limited to that frame and not to the whole window.
    auto *outside = new QLineEdit(&alta);
    outside->setObjectName(s("dbedtGiro"));
    alta.show();
    i18n.Internacionalizar(&alta, lArg);
    EXPECT_FALSE(giro->isVisible());
    EXPECT_TRUE(outside->isVisible());
}

} // namespace

namespace {

TEST(Internacionalizacion, ProcessNumberSeparators)
{
    // A default-constructed QLocale copies the current default, which is kept here so that it can
    // be restored for later tests.
    const QLocale before;
    // Argentine Spanish groups with points and uses a decimal comma, the reverse of what is
    // expected after the call, so the result cannot come from the starting locale.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    SetProcessNumberSeparators();
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 2), QStringLiteral("1,234,567.50"));
    bool ok = false;
    // Reading must follow the same separators as writing: the comma is skipped as a group mark and
    // the point starts the decimals.
    EXPECT_EQ(QLocale().toDouble(QStringLiteral("1,234.25"), &ok), 1234.25);
    EXPECT_TRUE(ok);
    QLocale::setDefault(before);
}

} // namespace

TEST(Internacionalizacion, ChileanGridHeadersAndFieldLabels)
{
    using namespace platform::db;
    auto def = [](const char *name, TFieldType type, int size = 0) {
        TFieldDef d;
        d.Name = s(name);
        d.DataType = type;
        d.Size = size;
        return d;
    };
    QWidget form;
    form.setObjectName(s("frmClientes"));
    // A dataset the window owns, shown by a grid over its model.
    auto *clientes = new TMemData(&form);
    // The field definitions come before Open and the labels after it, because the labels are set
    // on the fields of the open dataset. SALDO is left without a label on purpose.
    clientes->FieldDefs = {def("COD_LOCALIDAD", ftString, 10), def("NOMBRE", ftString, 20), def("SALDO", ftFloat)};
    clientes->Open();
    clientes->FieldByName(u"COD_LOCALIDAD")->DisplayLabel = s("Localidades");
    clientes->FieldByName(u"NOMBRE")->DisplayLabel = s("Cliente");
    auto *model = new TDataSetModel(&form);
    model->SetDataSet(clientes);
    auto *grid = new QTableView(&form);
    grid->setModel(model);
    // A field of a dataset without a grid, and a grid over a plain model.
    auto *stock = new TMemData(&form);
    stock->FieldDefs = {def("Stock", ftFloat)};
    stock->Open();
    auto *plain = new QStandardItemModel(0, 2, &form);
    plain->setHorizontalHeaderLabels({s("Depósito"), s("Artículo")});
    auto *plainGrid = new QTableView(&form);
    plainGrid->setModel(plain);

    TInternacionalizacion i18n;
    QString title = s("Clientes");
    i18n.Internacionalizar(title, LChile); // starts the localizer
    i18n.Internacionalizar(&form, LChile);

    // The field's index doubles as its column in the model, which is how the header checks below
    // find it.
    const int localidad = clientes->FieldByName(u"COD_LOCALIDAD")->Index();
    EXPECT_EQ(clientes->FieldByName(u"COD_LOCALIDAD")->DisplayLabel, s("Comunas"));
    // The header is read through the model, so the new label must be visible there and not only on
    // the field.
    EXPECT_EQ(grid->model()->headerData(localidad, Qt::Horizontal).toString(), s("Comunas"));
    EXPECT_EQ(grid->horizontalHeader()->model()->headerData(localidad, Qt::Horizontal).toString(), s("Comunas"));
    EXPECT_EQ(clientes->FieldByName(u"NOMBRE")->DisplayLabel, s("Cliente"));
    EXPECT_EQ(clientes->FieldByName(u"SALDO")->DisplayLabel, QString()) << "an unchanged label stays unset";
    // This field had no label, so the new term comes from its name, "Stock". The name itself is
    // unchanged, as the lookup still finds the field by it.
    EXPECT_EQ(stock->FieldByName(u"Stock")->DisplayName(), s("Inventario"));
    // With no dataset behind this grid, the header texts of the plain model itself are converted;
    // "Artículo" has no Chilean term here and stays.
    EXPECT_EQ(plain->headerData(0, Qt::Horizontal).toString(), s("Bodega"));
    EXPECT_EQ(plain->headerData(1, Qt::Horizontal).toString(), s("Artículo"));
}
