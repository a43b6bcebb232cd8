/*
 * The main window of the program: it gathers the data of a trip, lets the clerk choose the
 * documents, has the data module send them and shows the outcome. On sending, the controls are
 * checked, copied into the module by PasarDatosAlDataModule and sent by GenerarEnvio, whose result
 * decides which result lists appear and whether the selection is emptied. The grids and the module
 * share the module's tables, so rows changed by either side show in both. FormShow prepares the
 * lookups, the origin data and the paths a sending needs, and closes the window if the
 * installation fails its checks.
 */
#include "UFrmGeneracionCot.h"

#include "UFrmConfiguracion.h"
#include "UFrmDetalleCot.h"
#include "uEsperaEnvio.h"
#include "ufrmSeleccionComprobante.h"
#include "udmGeneracionCOT.h"

#include "app/ModalRunner.h"
#include "app/UInitApplication.h"
#include "app/uInicializacion.h"
#include "app/uMirvaMessage.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWPeriod.h"
#include "controls/UGridDelegates.h"
#include "foundation/Exceptions.h"
#include "foundation/QvShareThreadedSplash.h"
#include "foundation/uCommercialName.h"
#include "foundation/uMgrFormPosition.h"
#include "foundation/uQvWriteToLog.h"
#include "foundation/uRadRepositoryImages.h"
#include "forms/uDxStatusBar.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/SystemClock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

using namespace platform::db;
using platform::ui::ApplicationShell;

// Filled in by the start-up when it creates the window and set back to null by the destructor, so
// the pointer does not outlive the window it names.
TfrmMain *frmMain = nullptr;

namespace {

const QString kTitulo = QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As.");
// FormShow looks for both transformation files in the system folder and closes the window if
// either is missing.
const QString kTransformacionCot = QStringLiteral("TransformationCOT.xtr");
const QString kTransformacionError = QStringLiteral("TransformationError.xtr");
constexpr int kHelpContext = 12881;

// Names the control and returns it with its own type, so that creating and naming fit in one
// expression. The object names identify the controls to style sheets and findChild.
template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A maxLength of 0 leaves Qt's own limit in place.
QLineEdit *edit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *e = named(new QLineEdit(parent), name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// The plant and the door go into the file's name as numbers: a text that is
// none is refused when the clerk leaves the field, with the sending's message.
// An empty one is let go (the clerk may fill it later); the sending asks for it.
TMaskEditMv *numeroDeOrigen(QWidget *parent, const char *name, const QString &mensaje)
{
    auto *e = named(new TMaskEditMv(parent), name);
    e->setMaxLength(2);
    // The message is captured by value because the check runs when the field is left, long after
    // this function has returned.
    e->OnValidate = [mensaje](TCustomMaskEditMv *Sender) {
        if (!Sender->text().trimmed().isEmpty() && !TdmGenCOT::SoloDigitos(Sender->text()))
            throw Exception(mensaje);
    };
    return e;
}

QLabel *label(QWidget *parent, const char *name, const QString &caption, QWidget *buddy = nullptr)
{
    auto *l = named(new QLabel(caption, parent), name);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// Reads from the current record. A field that does not exist and a null one both give an empty
// text, so callers test for blank only.
QString texto(TDataSet *ds, const char *field)
{
    TField *f = ds->FindField(QString::fromLatin1(field));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Raises EConvertError for a text that is no number or does not fit in an int; blanks at the ends
// are accepted. PasarDatosAlDataModule uses it for the plant and the door, after the sending has
// checked their digits.
int entero(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un número entero válido").arg(text));
    return v;
}


// Returns the button pressed, which FormCloseQuery compares with IDYES.
int mensaje(QWidget *owner, const QString &text, quint32 flags)
{
    return MirvaMessageBoxWnd(owner, text, TInitApp::ApplicationTitle(), flags, 0);
}

// Shows only the named fields, in that order; a model reset forgets what the
// header hid or moved, so it is applied again after each.
void mostrarColumnas(QTableView *view, TDataSetModel *model, const QStringList &fields)
{
    // The first loop hides what is not named and the second puts the named columns in order.
    // Hiding uses the model's column number, moving uses the position on screen, and the two
    // differ as soon as one column has been moved.
    QHeaderView *h = view->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        const TField *f = model->FieldAt(c);
        h->setSectionHidden(c, !f || !fields.contains(f->FieldName(), Qt::CaseInsensitive));
    }
    for (int i = 0; i < fields.size(); ++i) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->FieldAt(c)->FieldName().compare(fields[i], Qt::CaseInsensitive) == 0) {
                // Each field goes to the position of its index, so the places before it are
                // already settled. For a model with A, B and the fields B, A: B is found at 1 and
                // moved to 0, which pushes A to 1, where the next round finds it in place.
                const int from = h->visualIndex(c);
                if (from != i)
                    h->moveSection(from, i);
                break;
            }
        }
    }
    view->resizeColumnsToContents();
}

// Gives the model's column number, not the position on screen, and -1 when the model has no such
// field. Case is ignored, as field names are written in varying case here.
int columnaDe(const TDataSetModel *model, const QString &field)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->FieldAt(c)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Creates a grid with its own model over one table and hands the model back through the reference
// parameter. The model and the timer are children of the view and go with it. A null table gives
// an empty grid.
QTableView *grilla(QWidget *parent, const char *name, TDataSetModel *&model, TDataSet *data, const QStringList &fields)
{
    auto *view = named(new QTableView(parent), name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the grid for the window's next control, as everywhere else in
    // the window; the arrows move within it. (Going cell by cell, Tab would
    // wrap round the rows and never leave.)
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setStretchLastSection(true);
    model = new TDataSetModel(view);
    model->SetDataSet(data);
    model->AttachView(view);
    // The connection comes after model has been assigned: the lambda copies the pointer it holds
    // at this moment and so does not depend on the caller's variable later.
    QObject::connect(model, &QAbstractItemModel::modelReset, view,
                     [view, model, fields] { mostrarColumnas(view, model, fields); });
    // A row is appended empty and filled afterwards: the columns follow its
    // values, once per turn of the event loop however many cells changed.
    auto *pendiente = new QTimer(view);
    // Starting a timer that is already running restarts it, so ten cells changed in one turn of
    // the event loop lead to one resizing. Measuring all the columns at each change would be slow
    // in a long grid.
    pendiente->setSingleShot(true);
    pendiente->setInterval(0);
    QObject::connect(pendiente, &QTimer::timeout, view, [view] { view->resizeColumnsToContents(); });
    // start has two overloads, so the one without arguments must be picked by name; the signal's
    // own arguments are dropped.
    QObject::connect(model, &QAbstractItemModel::dataChanged, pendiente, qOverload<>(&QTimer::start));
    // The model was attached before the reset was connected, so the first arrangement has to be
    // made by hand.
    mostrarColumnas(view, model, fields);
    return view;
}

} // namespace

// The country decides first: only AR and CL have names, and another country gives an empty text
// whatever the system type is. Both arguments are compared without regard to case.
QString NombreSistema(const QString &SystemType, const QString &CountryCode)
{
    const QString pais = CountryCode.toUpper();
    const bool kuvel = SystemType.toUpper() == QLatin1String("KUVEL");
    if (pais == QLatin1String("AR"))
        return kuvel ? QStringLiteral("Kuvel") : QStringLiteral("Mirva");
    if (pais == QLatin1String("CL"))
        return kuvel ? QStringLiteral("Kuvel") : QStringLiteral("Pelno");
    return QString();
}

void SetEnableBCDFalse(QObject *DataModule)
{
    if (!DataModule)
        return;
    // Reaches only the data sets that are direct children of the module; one nested deeper keeps
    // its setting.
    for (TADODataSetMV *ds : DataModule->findChildren<TADODataSetMV *>(Qt::FindDirectChildrenOnly))
        ds->EnableBCD = false;
}

// ---- construction ----------------------------------------------------------------

TfrmMain::TfrmMain(QWidget *AOwner, TdmGenCOT *Modulo)
    : TfrmAncestroConsultas(AOwner), FModulo(Modulo ? Modulo : dmGenCOT)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kTitulo);
    resize(900, 600);
    // The window opens where the clerk left it (centred the first time).
    setProperty("Position", int(poDesigned));

    cxPageControl1 = named(new QTabWidget(cxTabCtrlMain), "cxPageControl1");
    cxTabCtrlMainLayout->setContentsMargins(4, 4, 4, 4);
    cxTabCtrlMainLayout->addWidget(cxPageControl1);
    // The order of these calls is needed. The pages create the controls the actions use, such as
    // cxButton2, and the bars can only hold actions that already exist. The pages also appear as
    // tabs in the order they are created.
    CrearPaginaDatos();
    CrearPaginaSeleccion();
    CrearPaginaResultados();
    CrearAcciones();
    CrearListados();
    CrearBarras();
    // Connected after the pages have been added, since adding the first tab already changes the
    // current one. On later changes, arriving at the selection page places the focus.
    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (cxPageControl1->currentWidget() == cxTabSheet3)
            cxTabSheet3Show();
    });
}

TfrmMain::~TfrmMain()
{
    // Clears the global only if it points to this window, so destroying another instance leaves it
    // alone.
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::CrearPaginaDatos()
{
    // The page has no parent until addTab at the end of this method hands it to the tab widget.
    cxTabSheet1 = named(new QWidget, "cxTabSheet1");
    auto *pagina = new QGridLayout(cxTabSheet1);

    cxGroupBox1 = named(new QGroupBox(QStringLiteral("Origen  "), cxTabSheet1), "cxGroupBox1");
    auto *origen = new QGridLayout(cxGroupBox1);
    txtRazonSocial = edit(cxGroupBox1, "txtRazonSocial");
    txtDomicilio = edit(cxGroupBox1, "txtDomicilio");
    txtNro = edit(cxGroupBox1, "txtNro");
    txtPiso = edit(cxGroupBox1, "txtPiso");
    txtDto = edit(cxGroupBox1, "txtDto");
    txtCodPostal = edit(cxGroupBox1, "txtCodPostal", 8);
    txtLocalidad = edit(cxGroupBox1, "txtLocalidad");
    // The same texts appear again in ActAceptarExecute, so a bad number gets one wording on
    // leaving the field and on sending.
    txtPlanta = numeroDeOrigen(cxGroupBox1, "txtPlanta", QStringLiteral("El número de planta no es válido."));
    txtPuerta = numeroDeOrigen(cxGroupBox1, "txtPuerta", QStringLiteral("El número de puerta no es válido."));
    origen->addWidget(label(cxGroupBox1, "lblRazonSocial", QStringLiteral("Razón Social: "), txtRazonSocial), 0, 0);
    origen->addWidget(txtRazonSocial, 0, 1, 1, 5);
    origen->addWidget(label(cxGroupBox1, "lblDomicilio", QStringLiteral("Domicilio: "), txtDomicilio), 1, 0);
    origen->addWidget(txtDomicilio, 1, 1, 1, 5);
    origen->addWidget(label(cxGroupBox1, "lblNro", QStringLiteral("Nro. :"), txtNro), 2, 0);
    origen->addWidget(txtNro, 2, 1);
    origen->addWidget(label(cxGroupBox1, "lblPiso", QStringLiteral("Piso: "), txtPiso), 2, 2);
    origen->addWidget(txtPiso, 2, 3);
    origen->addWidget(label(cxGroupBox1, "lblDto", QStringLiteral("Dto.: "), txtDto), 2, 4);
    origen->addWidget(txtDto, 2, 5);
    origen->addWidget(label(cxGroupBox1, "lblCodPostal", QStringLiteral("Cód. Postal: "), txtCodPostal), 3, 0);
    origen->addWidget(txtCodPostal, 3, 1);
    origen->addWidget(label(cxGroupBox1, "lblLocalidad", QStringLiteral("Localidad: "), txtLocalidad), 3, 2);
    origen->addWidget(txtLocalidad, 3, 3, 1, 3);
    origen->addWidget(label(cxGroupBox1, "lblProvincia", QStringLiteral("Provincia de Buenos Aires")), 4, 0, 1, 2);
    origen->addWidget(label(cxGroupBox1, "lblPlanta", QStringLiteral("Nro. Planta: "), txtPlanta), 5, 0);
    origen->addWidget(txtPlanta, 5, 1);
    origen->addWidget(label(cxGroupBox1, "lblPuerta", QStringLiteral("Nro. Puerta: "), txtPuerta), 5, 2);
    origen->addWidget(txtPuerta, 5, 3);
    pagina->addWidget(cxGroupBox1, 0, 0, 2, 1);

    cxGroupBox2 = named(new QGroupBox(QStringLiteral("Recorrido  "), cxTabSheet1), "cxGroupBox2");
    auto *recorrido = new QGridLayout(cxGroupBox2);
    cmbRecorrido = named(new QComboBox(cxGroupBox2), "cmbRecorrido");
    // The first letter of these texts is data: PasarDatosAlDataModule passes "U" for Urbano, "R"
    // for Rural, "M" for Mixto and a blank for the entry that starts with N. Rewording an entry
    // can change what is sent.
    cmbRecorrido->addItems({QStringLiteral("No Informado"), QStringLiteral("Urbano"), QStringLiteral("Rural"),
                            QStringLiteral("Mixto")});
    cmbRecorrido->setCurrentIndex(1);
    txtRecorridoLocalidad = edit(cxGroupBox2, "txtRecorridoLocalidad");
    txtRecorridoRuta = edit(cxGroupBox2, "txtRecorridoRuta");
    txtRecorridoCalle = edit(cxGroupBox2, "txtRecorridoCalle");
    recorrido->addWidget(label(cxGroupBox2, "lblRecorrido", QStringLiteral("Tipo: "), cmbRecorrido), 0, 0);
    recorrido->addWidget(cmbRecorrido, 0, 1);
    recorrido->addWidget(label(cxGroupBox2, "lblRecorridoLocalidad", QStringLiteral("Localidad: "), txtRecorridoLocalidad), 1, 0);
    recorrido->addWidget(txtRecorridoLocalidad, 1, 1);
    recorrido->addWidget(label(cxGroupBox2, "lblRecorridoRuta", QStringLiteral("Ruta: "), txtRecorridoRuta), 2, 0);
    recorrido->addWidget(txtRecorridoRuta, 2, 1);
    recorrido->addWidget(label(cxGroupBox2, "lblRecorridoCalle", QStringLiteral("Calle: "), txtRecorridoCalle), 3, 0);
    recorrido->addWidget(txtRecorridoCalle, 3, 1);
    pagina->addWidget(cxGroupBox2, 0, 1);

    cxGroupBox3 = named(new QGroupBox(QStringLiteral("Destino (datos por defecto)   "), cxTabSheet1), "cxGroupBox3");
    auto *destino = new QVBoxLayout(cxGroupBox3);
    cxRadioButton4 = named(new QRadioButton(QStringLiteral("Dirección del transportista asociado a cada comprobante"),
                                            cxGroupBox3), "cxRadioButton4");
    cxRadioButton5 = named(new QRadioButton(QStringLiteral("Dirección del cliente asociado a cada comprobante"),
                                            cxGroupBox3), "cxRadioButton5");
    destino->addWidget(cxRadioButton4);
    destino->addWidget(cxRadioButton5);
    pagina->addWidget(cxGroupBox3, 1, 1);
    // clicked answers the clerk only. The setChecked in FormShow marks a button without running
    // its handler, so it does not touch the module.
    connect(cxRadioButton4, &QRadioButton::clicked, this, [this] { Ejecutar(&TfrmMain::cxRadioButton4Click); });
    connect(cxRadioButton5, &QRadioButton::clicked, this, [this] { Ejecutar(&TfrmMain::cxRadioButton5Click); });

    cxGroupBox4 = named(new QGroupBox(QStringLiteral("Transporte  "), cxTabSheet1), "cxGroupBox4");
    auto *transporte = new QGridLayout(cxGroupBox4);
    txtPatente = edit(cxGroupBox4, "txtPatente", 7);
    txtAcoplado = edit(cxGroupBox4, "txtAcoplado", 7);
    DBLookupTransporte = named(new TDBLookupComboBoxMv(cxGroupBox4), "DBLookupTransporte");
    DBLookupTransporte->setMinimumWidth(220);
    txtCUIT = named(new TMaskEditMv(cxGroupBox4), "txtCUIT");
    txtCUIT->SetEditMask(QStringLiteral("99999999999"));
    txtFechaSalida = named(new TDateMv(cxGroupBox4), "txtFechaSalida");
    txtHoraSalida = named(new TMaskEditMv(cxGroupBox4), "txtHoraSalida");
    // The 1 in the mask keeps the colon in the text returned by Text(), and HoraValida needs it to
    // split the hour from the minutes.
    txtHoraSalida->SetEditMask(QStringLiteral("!90:00;1;_"));
    txtHoraSalida->SetSeparatorEndsPart(true);
    txtHoraSalida->SetText(QStringLiteral("00:00"));
    // An hour the agency cannot read is refused when the clerk leaves it.
    txtHoraSalida->OnValidate = [this](TCustomMaskEditMv *) {
        if (!HoraValida())
            throw Exception(QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."));
    };
    lblTransporte = label(cxGroupBox4, "lblTransporte", QStringLiteral("Transportista: "), DBLookupTransporte);
    lblCUIT = label(cxGroupBox4, "lblCUIT", QStringLiteral("CUIT Transportista: "), txtCUIT);
    transporte->addWidget(label(cxGroupBox4, "lblPatente", QStringLiteral("Patente Transporte: "), txtPatente), 0, 0);
    transporte->addWidget(txtPatente, 0, 1);
    transporte->addWidget(label(cxGroupBox4, "lblAcoplado", QStringLiteral("Patente Acoplado: "), txtAcoplado), 0, 2);
    transporte->addWidget(txtAcoplado, 0, 3);
    transporte->addWidget(lblTransporte, 1, 0);
    transporte->addWidget(DBLookupTransporte, 1, 1, 1, 3);
    transporte->addWidget(lblCUIT, 2, 0);
    transporte->addWidget(txtCUIT, 2, 1);
    transporte->addWidget(label(cxGroupBox4, "lblFechaSalida", QStringLiteral("Fecha Salida: "), txtFechaSalida), 3, 0);
    transporte->addWidget(txtFechaSalida, 3, 1);
    transporte->addWidget(label(cxGroupBox4, "lblHoraSalida", QStringLiteral("Hora Salida: "), txtHoraSalida), 3, 2);
    transporte->addWidget(txtHoraSalida, 3, 3);
    pagina->addWidget(cxGroupBox4, 2, 0, 1, 2);
    pagina->setRowStretch(3, 1);

    cxPageControl1->addTab(cxTabSheet1, QStringLiteral(" Datos "));
}

void TfrmMain::CrearPaginaSeleccion()
{
    cxTabSheet3 = named(new QWidget, "cxTabSheet3");
    auto *pagina = new QVBoxLayout(cxTabSheet3);
    // This list decides both which fields the grid shows and their order from left to right;
    // mostrarColumnas applies it after each reset of the model.
    FColumnasSeleccion = {QStringLiteral("T_Comp"), QStringLiteral("N_Comp"), QStringLiteral("Fecha_Emis"),
                          QStringLiteral("Cod_Client"), QStringLiteral("Razon_Soci"),
                          QStringLiteral("ImporteConImpuesto"), QStringLiteral("TotalKilogramos"),
                          QStringLiteral("Localidad"), QStringLiteral("Nombre_Pro"), QStringLiteral("Cod_Sucurs"),
                          QStringLiteral("Nombre_ven"), QStringLiteral("Destino"), QStringLiteral("Cod_Postal"),
                          QStringLiteral("Localidad_T"), QStringLiteral("Dom_Trans"), QStringLiteral("Detalle")};
    cxGridDBTableView2 = grilla(cxTabSheet3, "cxGridDBTableView2", ModeloSeleccion,
                                FModulo ? FModulo->cmdSeleccionComprobantes : nullptr, FColumnasSeleccion);
    // Several rows can be marked at once, and actBorrarExecute deletes them together.
    cxGridDBTableView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGridDBTableView2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                        | QAbstractItemView::AnyKeyPressed);
    // Only the amount, the kilograms, the destination and the delivery address are edited.
    cxGridDBTableView2->setItemDelegate(new TReadOnlyDelegate(cxGridDBTableView2));
    if (FModulo)
        FModulo->cmdSeleccionComprobantes->FieldByName(u"ImporteConImpuesto")->DisplayLabel =
            QStringLiteral("Importe con impuesto");
    // A view does not take ownership of its delegates, so each is created as a child of the grid,
    // which frees it.
    auto *importe = new TNumericFieldDelegate(cxGridDBTableView2);
    auto *kilos = new TNumericFieldDelegate(cxGridDBTableView2, 9);
    // The amount and the weight come from the ERP's document and go back to it.
    importe->SetCantidadConValor(true);
    // An amount the sending's file cannot hold is refused in its cell, not at F10.
    importe->SetMaximo(TdmGenCOT::ImporteMaximo);
    kilos->SetCantidadConValor(true);
    // Kept in a member because AplicarModuloX fills its list later, when the window is shown.
    DelegadoDestino = new TFixedListDelegate(cxGridDBTableView2);
    auto *detalle = new TLinkDelegate(cxGridDBTableView2);
    auto *domicilio = new TTextFieldDelegate(cxGridDBTableView2);
    // Puts each special editor on the column where its field is now. The delegates are captured by
    // pointer and reused on each reset, so none is created twice.
    auto asignar = [this, importe, kilos, detalle, domicilio] {
        // Earlier assignments go first: they are tied to column numbers, and after a reset a
        // number may belong to another field.
        for (int c = 0; c < ModeloSeleccion->columnCount(); ++c)
            cxGridDBTableView2->setItemDelegateForColumn(c, nullptr);
        // A closed table has no columns, and columnaDe would answer -1 for each field.
        if (ModeloSeleccion->columnCount() == 0)
            return;
        // The whole delivery address is the clerk's to correct, each within its field's size.
        for (const QString &campo : {QStringLiteral("Cod_Postal"), QStringLiteral("Localidad_T"), QStringLiteral("Dom_Trans")})
            cxGridDBTableView2->setItemDelegateForColumn(columnaDe(ModeloSeleccion, campo), domicilio);
        cxGridDBTableView2->setItemDelegateForColumn(columnaDe(ModeloSeleccion, QStringLiteral("ImporteConImpuesto")), importe);
        cxGridDBTableView2->setItemDelegateForColumn(columnaDe(ModeloSeleccion, QStringLiteral("TotalKilogramos")), kilos);
        cxGridDBTableView2->setItemDelegateForColumn(columnaDe(ModeloSeleccion, QStringLiteral("Destino")), DelegadoDestino);
        cxGridDBTableView2->setItemDelegateForColumn(columnaDe(ModeloSeleccion, QStringLiteral("Detalle")), detalle);
    };
    // A value given in a cell is posted at once: the row never waits in an edit.
    for (QAbstractItemDelegate *d : std::initializer_list<QAbstractItemDelegate *>{importe, kilos, domicilio})
        connect(d, &QAbstractItemDelegate::closeEditor, this, [this] {
            // closeEditor also comes when an edit is given up with Esc, so the state is asked
            // first: posting a table that is not in edit would be an error.
            ApplicationShell::Guard(this, [this] {
                TDataSet *t = FModulo ? FModulo->cmdSeleccionComprobantes : nullptr;
                if (t && (t->State() == dsEdit || t->State() == dsInsert))
                    t->Post();
            });
        });
    // Columns exist while the table is open; each reset places the editors again.
    connect(ModeloSeleccion, &QAbstractItemModel::modelReset, this, asignar);
    // The table may already be open at this point, and then no reset would come to place the
    // editors.
    asignar();
    // The chosen text goes to the module, which rewrites the row's destination data for it.
    connect(DelegadoDestino, &TFixedListDelegate::valueCommitted, this,
            [this](const QModelIndex &, const QString &valor) {
                ApplicationShell::Guard(this, [&] { cxGridDBTableView2DestinoPropertiesValidate(valor); });
            });
    connect(detalle, &TLinkDelegate::clicked, this, [this](const QModelIndex &index) {
        // Only the row number is passed on. The handler reads the document from that row,
        // whichever record is the current one.
        ApplicationShell::Guard(this, [&] { cxGridDBTableView2DetallePropertiesStartClick(index.row()); });
    });
    pagina->addWidget(cxGridDBTableView2, 1);

    auto *carga = new QHBoxLayout;
    DBLookupTipoComp = named(new TDBLookupComboBoxMv(cxTabSheet3), "DBLookupTipoComp");
    DBLookupTipoComp->setMaxLength(3);
    DBLookupTipoComp->setFixedWidth(70);
    // The 0 in the mask leaves the dash out of Text(): A0001-00000123 is read as A000100000123,
    // thirteen characters.
    txtNroComp = named(new TMaskEditMv(cxTabSheet3), "txtNroComp");
    // A letter, then point of sale and number; the dash is not part of the value.
    txtNroComp->SetEditMask(QStringLiteral("l0000-00000000;0;_"));
    txtNroComp->setFixedWidth(140);
    // The window sees the number's keys and focus changes before the control does. Enter as the
    // load key and the switching of EnterPorTab depend on this filter.
    txtNroComp->installEventFilter(this);
    // A number the mask does not take is refused with the same text and icon
    // on every road out as on Enter; an empty one is no number yet.
    txtNroComp->OnValidate = [](TCustomMaskEditMv *Sender) {
        if (Sender->EditText() == Sender->EmptyMaskText())
            return;
        try {
            Sender->ValidateEdit();
        } catch (const EDBEditError &) {
            // The mask's own error is exchanged for this one, so the text matches the message
            // txtNroCompKeyPress shows.
            throw EErrorMessage(QStringLiteral("Nro. de comprobante inválido"));
        }
    };
    // Bare at this point: CrearAcciones gives it the caption and the click of the selection
    // action, and CrearListasImagenes its icon.
    cxButton2 = named(new QPushButton(cxTabSheet3), "cxButton2");
    carga->addWidget(label(cxTabSheet3, "lblTipoComp", QStringLiteral("Tipo Comprobante: "), DBLookupTipoComp));
    carga->addWidget(DBLookupTipoComp);
    carga->addSpacing(12);
    carga->addWidget(label(cxTabSheet3, "lblNroComp", QStringLiteral("Nro. Comprobante: "), txtNroComp));
    carga->addWidget(txtNroComp);
    carga->addSpacing(12);
    carga->addWidget(cxButton2);
    carga->addStretch();
    pagina->addLayout(carga);

    cxPageControl1->addTab(cxTabSheet3, QStringLiteral("Selección de comprobantes"));
}

// Three read-only lists on inner tabs of one page. The tables are filled by the module during a
// sending; ActAceptarExecute decides afterwards which tabs are visible.
void TfrmMain::CrearPaginaResultados()
{
    cxTabSheet2 = named(new QWidget, "cxTabSheet2");
    auto *pagina = new QVBoxLayout(cxTabSheet2);
    cxGridAcept = named(new QTabWidget(cxTabSheet2), "cxGridAcept");
    cxGridAcept->setTabPosition(QTabWidget::North);
    TdmGenCOT *dm = FModulo;
    cxGridAceptDBTableView1 = grilla(cxGridAcept, "cxGridAceptDBTableView1", ModeloAceptados,
                                     dm ? dm->cmdAceptados : nullptr,
                                     {QStringLiteral("T_Comp"), QStringLiteral("N_Comp"), QStringLiteral("Fecha_Emis"),
                                      QStringLiteral("NComp_Rent"), QStringLiteral("Cod_Integ"),
                                      QStringLiteral("Domicilio"), QStringLiteral("Localidad")});
    cxGridAceptDBTableView2 = grilla(cxGridAcept, "cxGridAceptDBTableView2", ModeloErrores,
                                     dm ? dm->cmdErrores : nullptr,
                                     {QStringLiteral("T_comp"), QStringLiteral("n_comp"), QStringLiteral("fecha_emis"),
                                      QStringLiteral("cod_error"), QStringLiteral("descripcionerror")});
    cxGridAceptDBTableView3 = grilla(cxGridAcept, "cxGridAceptDBTableView3", ModeloTBError,
                                     dm ? dm->cmdTBError : nullptr,
                                     {QStringLiteral("Tipo"), QStringLiteral("Codigo"), QStringLiteral("Descripcion")});
    // A table view allows editing by default, so it is switched off for each of the three.
    for (QTableView *v : {cxGridAceptDBTableView1, cxGridAceptDBTableView2, cxGridAceptDBTableView3})
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // MostrarNivel takes these positions as its Nivel argument, so the order in which the tabs are
    // added has to agree with the Nivel constants.
    cxGridAcept->addTab(cxGridAceptDBTableView1, QStringLiteral("Comprobantes Aceptados"));
    cxGridAcept->addTab(cxGridAceptDBTableView2, QStringLiteral("Comprobantes Rechazados"));
    cxGridAcept->addTab(cxGridAceptDBTableView3, QStringLiteral("Errores de envío"));
    // Ctrl+Tab walks the lists shown and then goes on to the next page.
    cxGridAcept->installEventFilter(this);
    pagina->addWidget(cxGridAcept);
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("Resultados"));
}

// Creates the window's own actions and adapts the inherited ones. Each carries its code in
// OnExecute and its enabling rule in OnUpdate, so that menu, toolbar and shortcut follow the same
// rule.
void TfrmMain::CrearAcciones()
{
    // Besides creating the action, adds it to the window, so that its shortcut works even when no
    // menu or bar shows it. A null handler leaves OnExecute for the caller to set.
    auto accion = [this](const char *name, const QString &caption, const QKeySequence &shortcut,
                         void (TfrmMain::*handler)()) {
        auto *a = new TFormAction(actLst, QString::fromLatin1(name), caption, QString(), shortcut);
        addAction(a);
        if (handler)
            a->OnExecute = [this, handler](QAction *) { (this->*handler)(); };
        return a;
    };
    // ActAceptar comes from the ancestor. It is given this window's caption, key and handlers
    // instead of being created again.
    ActAceptar->setText(QStringLiteral("&Enviar a Rentas"));
    ActAceptar->setToolTip(QStringLiteral("Enviar a Rentas"));
    ActAceptar->setShortcut(QKeySequence(Qt::Key_F10));
    ActAceptar->setVisible(true);
    ActAceptar->OnExecute = [this](QAction *) { ActAceptarExecute(); };
    ActAceptar->OnUpdate = [this](QAction *a) { ActAceptarUpdate(a); };
    actSalir = accion("actSalir", QStringLiteral("&Salir"), QKeySequence(Qt::Key_Escape), &TfrmMain::actSalirExecute);
    // Esc reaches the window's own Esc handling (an edit or a grid cell may take it first).
    actSalir->setShortcutContext(Qt::WidgetShortcut);
    actBorrar = accion("actBorrar", QStringLiteral("&Borrar"), QKeySequence(Qt::Key_F2), &TfrmMain::actBorrarExecute);
    actBorrar->OnUpdate = [this](QAction *a) { actBorrarUpdate(a); };
    actLimpiarGrilla = accion("actLimpiarGrilla", QStringLiteral("Limpiar Grilla"), QKeySequence(Qt::CTRL | Qt::Key_L),
                              &TfrmMain::actLimpiarGrillaExecute);
    actLimpiarGrilla->OnUpdate = [this](QAction *a) { actLimpiarGrillaUpdate(a); };
    actEnviarExcel = accion("actEnviarExcel", QStringLiteral("Enviar a Excel"), QKeySequence(Qt::CTRL | Qt::Key_E),
                            &TfrmMain::actEnviarExcelExecute);
    actEnviarExcel->OnUpdate = [this](QAction *a) { actEnviarExcelUpdate(a); };
    ActConfigConsulta->setText(QStringLiteral("&Configuración"));
    ActConfigConsulta->setToolTip(QStringLiteral("Configuración"));
    ActConfigConsulta->setShortcut(QKeySequence(Qt::Key_F6));
    ActConfigConsulta->OnExecute = [this](QAction *) { ActConfigConsultaExecute(); };
    // Configuration does not depend on the selection having rows, so its rule always answers
    // enabled.
    ActConfigConsulta->OnUpdate = [](QAction *a) { a->setEnabled(true); };
    actSeleccionarComprobantes = accion("actSeleccionarComprobantes", QStringLiteral("&Seleccionador de comprobantes"),
                                        QKeySequence(), &TfrmMain::actSeleccionarComprobantesExecute);
    actCompAceptados = accion("actCompAceptados", QStringLiteral("Comprobantes &aceptados"), QKeySequence(),
                              &TfrmMain::actCompAceptadosExecute);
    actCompAceptados->OnUpdate = [this](QAction *a) { actCompAceptadosUpdate(a); };
    actCompRechazados = accion("actCompRechazados", QStringLiteral("Comprobantes &rechazados"), QKeySequence(),
                               &TfrmMain::actCompRechazadosExecute);
    actCompRechazados->OnUpdate = [this](QAction *a) { actCompRechazadosUpdate(a); };
    actErroresdeenvio = accion("actErroresdeenvio", QStringLiteral("Errores de envío"), QKeySequence(),
                               &TfrmMain::actErroresdeenvioExecute);
    actErroresdeenvio->OnUpdate = [this](QAction *a) { actErroresdeenvioUpdate(a); };
    actSeleccionarComprobantes->OnUpdate = [](QAction *a) { a->setEnabled(true); };
    actSalir->OnUpdate = [](QAction *a) { a->setEnabled(true); };
    cxButton2->setText(actSeleccionarComprobantes->text());
    // The button does nothing of its own: a click triggers the action, and the connection below
    // copies the action's enabled state whenever it changes.
    connect(cxButton2, &QPushButton::clicked, actSeleccionarComprobantes, &QAction::trigger);
    connect(actSeleccionarComprobantes, &QAction::changed, cxButton2,
            [this] { cxButton2->setEnabled(actSeleccionarComprobantes->isEnabled()); });

    // What this window does not offer of its ancestors.
    for (QAction *a : std::initializer_list<QAction *>{actConfigurarTeclas, actFirst, actPrior, actNext, actLast,
                                                       actActualizar, actVerItemMenu, ActPerfil, actImprimir})
        a->setVisible(false);
}

void TfrmMain::CrearBarras()
{
    // The bar holds each menu's own entry (an action given a menu takes over menuAction()).
    for (QAction *a : dxBarManager1Bar1->actions())
        if (a->menu() == Ver1 || a->menu() == dxBarConfig || a->menu() == dxBarSubItemPerfil)
            dxBarManager1Bar1->removeAction(a);
    // The Help entry is the anchor: each insertion goes just before it. The calls below therefore
    // give Archivo, Opciones, Configuración and Listar from left to right, with Help after them.
    QAction *ayuda = Ayuda1->menuAction();
    mnuArchivo = named(new QMenu(QStringLiteral("&Archivo"), dxBarManager1Bar1), "mnuArchivo");
    mnuArchivo->addAction(ActAceptar);
    mnuArchivo->addAction(actSalir);
    mnuOpciones = named(new QMenu(QStringLiteral("O&pciones"), dxBarManager1Bar1), "mnuOpciones");
    mnuOpciones->addAction(actBorrar);
    mnuOpciones->addAction(actLimpiarGrilla);
    mnuOpciones->addAction(actEnviarExcel);
    mnuListar = named(new QMenu(QStringLiteral("&Listar"), dxBarManager1Bar1), "mnuListar");
    mnuListar->addAction(actCompAceptados);
    mnuListar->addAction(actCompRechazados);
    mnuListar->addAction(actErroresdeenvio);
    dxBarManager1Bar1->insertMenu(ayuda, mnuArchivo);
    dxBarManager1Bar1->insertMenu(ayuda, mnuOpciones);
    // "&Configuración" is a caption button of the menu bar: its caption without the picture.
    auto *boton = named(new QAction(ActConfigConsulta->text(), dxBarManager1Bar1), "dxBarButtonConfiguracion");
    // This second action carries no shortcut, which leaves F6 to ActConfigConsulta alone; the same
    // key on two actions of one window would be ambiguous and trigger neither. The next connection
    // keeps its enabled state equal.
    connect(boton, &QAction::triggered, ActConfigConsulta, &QAction::trigger);
    connect(ActConfigConsulta, &QAction::changed, boton, [this, boton] { boton->setEnabled(ActConfigConsulta->isEnabled()); });
    dxBarManager1Bar1->insertAction(ayuda, boton);
    dxBarManager1Bar1->insertMenu(ayuda, mnuListar);

    // The inherited toolbar is emptied and refilled with this window's actions. Clearing only
    // takes the actions off the bar; they keep working elsewhere.
    dxBarManager1Bar2->clear();
    dxBarManager1Bar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxBarManager1Bar2->addAction(ActAceptar);
    dxBarManager1Bar2->addSeparator();
    dxBarManager1Bar2->addAction(actBorrar);
    dxBarManager1Bar2->addAction(actLimpiarGrilla);
    dxBarManager1Bar2->addAction(actEnviarExcel);
    dxBarManager1Bar2->addSeparator();
    dxBarManager1Bar2->addAction(ActConfigConsulta);
    dxBarManager1Bar2->addSeparator();
    dxBarManager1Bar2->addAction(actAyuda);
    dxBarManager1Bar2->addSeparator();
    dxBarManager1Bar2->addAction(actSalir);
}

void TfrmMain::CrearListasImagenes()
{
    // The ancestor's lists come first. This method also sets pictures on
    // actSeleccionarComprobantes and cxButton2, so it must not run before the pages and the
    // actions have been created.
    TfrmAncestroConsultas::CrearListasImagenes();
    // The window's own list: the search icon of the selection dialog's action and button.
    FImgList = new TImageList(16, 16, this);
    QPixmap buscar;
    TRadRepositoryImages::GetBitmap(ieActSearch, buscar, is16p);
    FImgList->Add(buscar);
    // The list was just created with a single picture, so the search icon is number 0.
    actSeleccionarComprobantes->setIcon(FImgList->Icon(0));
    cxButton2->setIcon(FImgList->Icon(0));
    // The close picture of the actions' list.
    actSalir->SetImageIndex(1);
}

// ---- show and close ------------------------------------------------------------

void TfrmMain::CerrarPorVerificacion()
{
    // Two flags with separate uses: this one lets the window close without the question in
    // FormCloseQuery, the next one asks FormShow to close once it has ended. CargarDatosOrigen
    // sets only the second, so that close still goes through the question.
    FCierrePorVerificacion = true;
    FCerrarTrasMostrar = true;
}

// Runs the ancestor's preparation, checks the installation, fills the controls and readies the
// module. A failed check is noted by a flag and the method goes on, so the clerk may hear of
// several problems in one start.
void TfrmMain::FormShow()
{
    // The close is queued only once the show has ended: queued at the first
    // failed check, it would run inside the next check's message box and
    // take that box and the program down before the clerk read it.
    struct CierreTrasMostrar
    {
        TfrmMain *form;
        // Being a destructor, it runs on leaving FormShow by any road, an exception included. The
        // flag is lowered before closing so that one request leads to one close.
        ~CierreTrasMostrar()
        {
            if (form->FCerrarTrasMostrar) {
                form->FCerrarTrasMostrar = false;
                form->CerrarDiferido();
            }
        }
    } cierre{this};
    // A request left from an earlier show must not close the window this time.
    FCerrarTrasMostrar = false;
    TfrmAncestroConsultas::FormShow();
    TManagedLogFile::Write(ltStart, QStringLiteral("TfrmMain.FormShow"));
    FCierrePorVerificacion = false;
    // Set before the tables below are opened, so that the setting is there when their fields are
    // read.
    SetEnableBCDFalse(FModulo);

    TdmGenCOT *dm = FModulo;
    // The folder comes from the run's context; without a context the module's own path serves. It
    // is used for the file check and later written back to the module.
    const QString sistema = Inicializacion ? Inicializacion->SystemDir() : (dm ? dm->PathFile : QString());
    if (dm) {
        TADODataSetMV *p = dm->adsParametros;
        // Closing first makes Open read the table again instead of keeping rows from an earlier
        // reading.
        p->Close();
        p->Open();
        p->First();
        // A missing field, a null and a blank all count as no CUIT. The message names the field by
        // the text stored in SIGLAS_CUI of the same record.
        if (texto(p, "CUIT").isEmpty()) {
            mensaje(this, QStringLiteral("El campo '") + texto(p, "SIGLAS_CUI")
                              + QStringLiteral("' en Parámetros Generales no puede ser blanco."),
                    MB_OK | MB_ICONWARNING);
            CerrarPorVerificacion();
        }
        p->Close();
    }
    for (const QString &archivo : {kTransformacionCot, kTransformacionError}) {
        // Both files are looked for even when the first is missing, so each absent one gets its
        // own message.
        if (!QFileInfo::exists(QDir(sistema).filePath(archivo))) {
            mensaje(this, QStringLiteral("No se encuentra el archivo <") + archivo
                              + QStringLiteral(">, por favor actualice la estación de trabajo."),
                    MB_OK | MB_ICONWARNING);
            CerrarPorVerificacion();
        }
    }

    SetHelpContext(kHelpContext);
    const bool moduloX = Inicializacion && Inicializacion->ExisteSistema(u'X');
    ApplicationShell::SetHelpFile(platform::win::ExeInfo::programDir() + u'/'
                                  + (moduloX ? QStringLiteral("GV2") : QStringLiteral("GV")));

    cxPageControl1->setCurrentIndex(0);
    // The results page opens only after a sending whose answer was processed; ActAceptarExecute
    // enables it.
    cxPageControl1->setTabEnabled(cxPageControl1->indexOf(cxTabSheet2), false);
    cxRadioButton5->setChecked(true);
    // Before AplicarModuloX, which only shows or hides the carrier list that is configured here.
    ConfigurarLookups();
    ActAceptar->setEnabled(true);

    CargarDatosOrigen();
    CargarBarraEstado();

    if (dm) {
        // The path is set before the recovery of interrupted sendings, which starts only if no
        // check has asked for the window to close.
        dm->PathFile = sistema;
        // What an interrupted sending of the installation left is finished now, and said.
        if (!FCerrarTrasMostrar) {
            const QString hallado = dm->RecuperarEnviosInterrumpidos();
            if (!hallado.isEmpty())
                mensaje(this, hallado, MB_OK | MB_ICONWARNING);
        }
    }
    // The clock is read once for both controls. Two readings around midnight could pair the old
    // date with the new hour.
    const QDateTime ahora = platform::win::SystemClock::now();
    txtFechaSalida->SetDateTime(DbValue::fromDate(ahora.date()));
    txtHoraSalida->SetText(ahora.time().toString(QStringLiteral("hh:mm")));
    // The origin page was brought to the front above, so this field is visible and can take the
    // focus.
    EnfocarControl(txtRazonSocial);

    AplicarModuloX();
    ActualizarAcciones();
    TManagedLogFile::Write(ltDown, QStringLiteral("TfrmMain.FormShow"));
}

void TfrmMain::AplicarModuloX()
{
    // With module X the destination can only be the client and the carrier is given by its CUIT;
    // without it the carrier comes from the list. PasarDatosAlDataModule makes the same test to
    // decide which control it reads, so both must change together. No context counts as no module
    // X.
    const bool moduloX = Inicializacion && Inicializacion->ExisteSistema(u'X');
    DelegadoDestino->SetItems(moduloX ? QStringList{QStringLiteral("Cliente")}
                                      : QStringList{QStringLiteral("Cliente"), QStringLiteral("Transportista")});
    lblTransporte->setEnabled(!moduloX);
    DBLookupTransporte->setEnabled(!moduloX);
    cxRadioButton4->setEnabled(!moduloX);
    txtCUIT->setVisible(moduloX);
    lblCUIT->setVisible(moduloX);
    lblTransporte->setVisible(!moduloX);
    DBLookupTransporte->setVisible(!moduloX);
}

void TfrmMain::ConfigurarLookups()
{
    if (!FModulo)
        return;
    // Fields and titles are paired by position, so both lists must have the same length. A field
    // the table lacks is skipped. The titles end up as column headings of the drop-down lists.
    auto titular = [](TDataSet *lista, const QStringList &campos, const QStringList &titulos) {
        for (int i = 0; i < campos.size(); ++i)
            if (TField *f = lista->FindField(campos[i]))
                f->DisplayLabel = titulos[i];
    };
    titular(FModulo->adsTransporte, {QStringLiteral("COD_TRANSP"), QStringLiteral("NOMBRE_TRA"), QStringLiteral("CUIT_TRANS")},
            {QStringLiteral("Código"), QStringLiteral("Nombre"), QStringLiteral("CUIT")});
    titular(FModulo->adsTipoComp, {QStringLiteral("IDENT_COMP"), QStringLiteral("DESCRIPCIO")},
            {QStringLiteral("Código"), QStringLiteral("Descripción")});
    DBLookupTransporte->SetListSource(FModulo->dsTransporte);
    DBLookupTransporte->SetKeyField(QStringLiteral("COD_TRANSP"));
    DBLookupTransporte->SetListField(QStringLiteral("COD_TRANSP;NOMBRE_TRA;CUIT_TRANS"));
    // Positions in the list field count from 0, so 1 is NOMBRE_TRA: the carrier is shown by name
    // while its key stays the code. The document type below uses 0, its code.
    DBLookupTransporte->SetListFieldIndex(1);
    DBLookupTransporte->SetListFieldDisplayIndex(1);
    DBLookupTipoComp->SetListSource(FModulo->dsTipoComp);
    DBLookupTipoComp->SetKeyField(QStringLiteral("IDENT_COMP"));
    DBLookupTipoComp->SetListField(QStringLiteral("IDENT_COMP;DESCRIPCIO"));
    DBLookupTipoComp->SetListFieldIndex(0);
    // Both lists as wide as what they show: every list column at its widest text.
    auto ajustar = [](TDBLookupComboBoxMv *combo, TDataSet *lista, const QStringList &campos) {
        // Adds up the widest text of each column plus 16 pixels. Columns of 60, 200 and 90 give 76
        // + 216 + 106 = 398, and with the final 20 the list is 418 wide, unless the combo itself
        // is wider.
        const QFontMetrics fm(combo->font());
        int ancho = 0;
        for (const QString &c : campos) {
            TField *f = lista->FindField(c);
            if (!f)
                continue;
            // The heading is the starting width, so a closed table, whose rows are not visited,
            // still gets columns as wide as their titles.
            int w = fm.horizontalAdvance(f->DisplayName());
            for (int r = 0; lista->Active() && r < int(lista->VisibleRows().size()); ++r)
                w = qMax(w, fm.horizontalAdvance(lista->FieldTextAt(r, f)));
            ancho += w + 16;
        }
        combo->SetDropDownWidth(qMax(ancho + 20, combo->width()));
    };
    ajustar(DBLookupTransporte, FModulo->adsTransporte,
            {QStringLiteral("COD_TRANSP"), QStringLiteral("NOMBRE_TRA"), QStringLiteral("CUIT_TRANS")});
    ajustar(DBLookupTipoComp, FModulo->adsTipoComp, {QStringLiteral("IDENT_COMP"), QStringLiteral("DESCRIPCIO")});
    // Both combos start with nothing chosen. A null carrier key is later passed to the module as
    // an empty text.
    DBLookupTransporte->SetKeyValue(DbValue::null());
    DBLookupTipoComp->SetKeyValue(DbValue::null());
}

void TfrmMain::CargarDatosOrigen()
{
    if (!FModulo)
        return;
    TADODataSetMV *p = FModulo->adsParametros;
    // Closed and reopened so that the boxes show the parameters as they are now. A failure is
    // logged and told to the clerk, and the window then closes when the show ends.
    try {
        p->Close();
        p->Open();
        p->First();
        // With no parameter record the boxes keep what they had.
        if (!p->IsEmpty()) {
            // Pairs each box with its column; another origin field needs one more pair here and
            // its transfer in PasarDatosAlDataModule.
            const struct
            {
                QLineEdit *campo;
                const char *columna;
            } campos[] = {{txtRazonSocial, "RAZON_SOCI"}, {txtDomicilio, "CALLE"}, {txtNro, "DOMI_NUMER"},
                          {txtPiso, "DOMI_PISO"}, {txtDto, "DOMI_DTO"}, {txtCodPostal, "COD_POSTAL"},
                          {txtLocalidad, "LOCALIDAD"}, {txtPlanta, "NRO_PLANTA"}, {txtPuerta, "NRO_PUERTA"}};
            for (const auto &c : campos) {
                TField *f = p->FieldByName(QString::fromLatin1(c.columna));
                // A null column empties the box, so nothing from an earlier show is left in it.
                c.campo->setText(f->IsNull() ? QString() : f->AsString());
            }
        }
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, QStringLiteral("TfrmMain.CargarDatosOrigen"), e);
        mensaje(this, QStringLiteral("Error en la lectura del archivo parámetros"), MB_OK | MB_ICONWARNING);
        FCerrarTrasMostrar = true;
    }
    // Placed after the catch, so the table is closed whether the reading succeeded or failed.
    p->Close();
}

void TfrmMain::CargarBarraEstado()
{
    TLogueoMv *logueo = Inicializacion ? Inicializacion->Logueo() : nullptr;
    // The three panels hold user, company and version in that order; a bar with fewer is left
    // untouched. Without a logon the first two are blank.
    const QList<TdxStatusBarPanel *> &paneles = stsbMain->Panels();
    if (paneles.size() < 3)
        return;
    paneles[0]->SetText(logueo ? logueo->ActiveUserName().trimmed() : QString());
    paneles[1]->SetText(logueo ? logueo->ActiveCompanyName().trimmed() : QString());
    paneles[2]->SetText(TCommercialName::GetFromFileVersion(
        TCommercialName::GetFileVersion(platform::win::ExeInfo::programPath())));
    paneles[2]->SetImageIndex(2);
}

void TfrmMain::FormCloseQuery(bool &CanClose)
{
    // The ancestor may refuse the close first, and then the clerk is not asked. After a failed
    // start-up check the question is skipped as well, since staying in the program is no choice
    // then.
    TfrmAncestroConsultas::FormCloseQuery(CanClose);
    if (FCierrePorVerificacion || !CanClose)
        return;
    CanClose = mensaje(this,
                       QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?"),
                       MB_YESNO | MB_ICONQUESTION)
               == IDYES;
}

// ---- actions ---------------------------------------------------------------------

void TfrmMain::Ejecutar(void (TfrmMain::*Handler)())
{
    // For handlers connected straight to a widget's signal: an exception they raise ends in Guard
    // instead of travelling through Qt's event dispatch, which does not support it.
    ApplicationShell::Guard(this, [this, Handler] { (this->*Handler)(); });
}

bool TfrmMain::SeleccionTieneFilas() const
{
    // The order of the tests matters: the module may be null, and a closed table cannot be asked
    // for rows. Sending, deleting, clearing and exporting are all enabled by this answer.
    return FModulo && FModulo->cmdSeleccionComprobantes->Active() && !FModulo->cmdSeleccionComprobantes->IsEmpty();
}

void TfrmMain::ActualizarAcciones()
{
    // Called after the selection has changed, so that the actions follow at once.
    actLst->UpdateActions();
}

void TfrmMain::ActAceptarUpdate(QAction *Action) { Action->setEnabled(SeleccionTieneFilas()); }
void TfrmMain::actBorrarUpdate(QAction *Action) { Action->setEnabled(SeleccionTieneFilas()); }
void TfrmMain::actLimpiarGrillaUpdate(QAction *Action) { Action->setEnabled(SeleccionTieneFilas()); }

void TfrmMain::actEnviarExcelUpdate(QAction *Action)
{
    // The export needs the selection page in front as well as rows, so changing the page alters
    // its state too.
    Action->setEnabled(SeleccionTieneFilas() && cxPageControl1->currentWidget() == cxTabSheet3);
}

// Accepts one or two digits for the hour but exactly two for the minutes: "7:30" and "07:30" pass,
// while "12:5", "24:00" and "10:60" do not. A text without exactly one colon fails at the first
// test.
bool TfrmMain::HoraValida() const
{
    const QStringList partes = txtHoraSalida->Text().split(u':');
    if (partes.size() != 2)
        return false;
    bool okH = false, okM = false;
    const int h = partes[0].trimmed().toInt(&okH);
    const int m = partes[1].trimmed().toInt(&okM);
    return okH && okM && partes[1].trimmed().size() == 2 && h >= 0 && h <= 23 && m >= 0 && m <= 59;
}

// Copies the controls into the module, which takes its sending data from there. It makes no checks
// of its own beyond the number conversion, so ActAceptarExecute calls it only after the hour, the
// date, the plant and the door have been accepted.
void TfrmMain::PasarDatosAlDataModule()
{
    TdmGenCOT *dm = FModulo;
    if (!dm)
        return;
    dm->SetRazon_Social(txtRazonSocial->text());
    dm->SetDomicilio(txtDomicilio->text());
    dm->SetNro(txtNro->text());
    dm->SetPiso(txtPiso->text());
    dm->SetDto(txtDto->text());
    dm->C_Postal = txtCodPostal->text();
    dm->SetLocalidad(txtLocalidad->text());
    // A text that is no number raises here, after some of the values have already been copied; the
    // caller's digits check is there to stop it earlier.
    dm->Nro_Planta = entero(txtPlanta->text());
    dm->Nro_Puerta = entero(txtPuerta->text());
    // Only the day travels in this value, with its time set to midnight. The hour goes apart, as
    // text, on the next line.
    dm->Fecha_Salida = QDateTime(txtFechaSalida->DateTime().toDateTime().date(), QTime(0, 0));
    dm->SetHora_Salida(txtHoraSalida->Text());
    dm->SetPatente_T(txtPatente->text());
    dm->SetPatente_A(txtAcoplado->text());
    const QString recorrido = cmbRecorrido->currentText();
    // "Urbano" becomes "U"; the entry for no information starts with N and becomes a blank.
    dm->SetTipo_Recorrido(recorrido.startsWith(u'N') ? QStringLiteral(" ") : recorrido.left(1));
    dm->SetR_Localidad(txtRecorridoLocalidad->text());
    dm->SetR_Ruta(txtRecorridoRuta->text());
    dm->SetR_Calle(txtRecorridoCalle->text());
    if (Inicializacion && Inicializacion->ExisteSistema(u'X'))
        dm->Transporte = txtCUIT->Text();
    else {
        // The key is the carrier's code, not the name the combo shows. With nothing chosen the
        // module gets an empty text.
        const DbValue clave = DBLookupTransporte->KeyValue();
        dm->Transporte = clave.isEmptyOrNull() ? QString() : clave.toString();
    }
}

void TfrmMain::MostrarNivel(int Nivel, bool Visible)
{
    // Showing a list also brings it to the front, while hiding does not choose another. When
    // several lists are shown in turn, the last one stays in front.
    cxGridAcept->setTabVisible(Nivel, Visible);
    if (Visible)
        cxGridAcept->setCurrentIndex(Nivel);
}

void TfrmMain::ActAceptarExecute()
{
    // The sending has four stages: checks that stop with a message, the copy into the module, the
    // sending itself under a splash, and the arrangement of the result lists. The checks repeat
    // those of the fields because F10 can arrive without the field having been left.
    TdmGenCOT *dm = FModulo;
    if (!dm)
        return;
    // A time the agency cannot read is never sent.
    if (!HoraValida()) {
        mensaje(this, QStringLiteral("La hora de salida no es válida. Use la forma hh:mm."), MB_OK | MB_ICONWARNING);
        EnfocarControl(txtHoraSalida);
        return;
    }
    // Nor a trip without its departure date.
    if (txtFechaSalida->IsEmpty()) {
        mensaje(this, QStringLiteral("La fecha de salida no es válida. Use la forma dd/mm/aaaa."), MB_OK | MB_ICONWARNING);
        EnfocarControl(txtFechaSalida);
        return;
    }
    // Nor an origin whose plant or door is not a number.
    for (const auto &[campo, texto] : {std::pair{txtPlanta, "El número de planta no es válido."},
                                       std::pair{txtPuerta, "El número de puerta no es válido."}}) {
        // As the file name carries them: digits only.
        if (!TdmGenCOT::SoloDigitos(campo->text())) {
            mensaje(this, QString::fromUtf8(texto), MB_OK | MB_ICONWARNING);
            // The field is on the first page, which must be in front before it can take the focus.
            cxPageControl1->setCurrentWidget(cxTabSheet1);
            campo->setFocus();
            return;
        }
    }
    // The controls are read only after the checks, so a refused sending leaves the module's trip
    // data as it was.
    PasarDatosAlDataModule();
    // A row still in edit is posted first, so the sending works with what the clerk sees in the
    // grid.
    TDataSet *seleccion = dm->cmdSeleccionComprobantes;
    if (seleccion->State() == dsEdit || seleccion->State() == dsInsert)
        seleccion->Post();
    // A question of the sending comes before "Procesando...", never under it.
    dm->PreguntarReenvioInciertos();
    // Declared outside the block because the result is still needed after the grids have been
    // released, for the closing message.
    TResultadoEnvio resultado;
    {
        // Both grids wait for the outcome; they draw again however the sending ends.
        struct Redibujo
        {
            // Keeps the grids still for as long as it lives. Its destructor enables them again
            // also when GenerarEnvio raises; otherwise they would stay frozen for the rest of the
            // run.
            QList<QWidget *> grillas;
            explicit Redibujo(QList<QWidget *> g) : grillas(std::move(g))
            {
                for (QWidget *w : grillas)
                    w->setUpdatesEnabled(false);
            }
            ~Redibujo()
            {
                for (QWidget *w : grillas)
                    w->setUpdatesEnabled(true);
            }
        } redibujo({cxGridDBTableView2, cxGridAcept});
        {
            // Lives in an inner block, so it is gone before the results are arranged and before
            // the final message appears.
            const std::unique_ptr<TThreadedSplash> splash = CrearSplash();
            // Its size is set when shown: room from the start for the waits' line,
            // below the animation and wide enough for the seconds.
            splash->SetWidth(340);
            splash->SetMensaje2(QStringLiteral(" "));
            splash->Show();
            // A wait for another workstation's sending is said under "Procesando...".
            dm->AvisoEspera = [&splash](const QString &aviso) { splash->SetMensaje2(aviso); };
            // The wait for the agency keeps the window answering, with the seconds said there too.
            dm->EsperaTransferencia = [this, dm, &splash](const std::function<void()> &trabajo) {
                // The work is run by a TEsperaEnvio given the request's time limit, and its
                // progress text goes to the second line of the splash. The lambda holds the splash
                // by reference, so it must not be called after this block.
                TEsperaEnvio espera(this, dm->RequestTimeout,
                                    [&splash](const QString &avance) { splash->SetMensaje2(avance); });
                espera.Ejecutar(trabajo);
            };
            // So does the wait for another workstation's turn, its line left to AvisoEspera.
            dm->EsperaTurno = [this, dm](const std::function<void()> &trabajo) {
                // The same kind of wait with the limit for another sending's turn, and no progress
                // function, so that it does not overwrite the text set by AvisoEspera.
                TEsperaEnvio espera(this, dm->EsperaOtroEnvio, nullptr);
                espera.Ejecutar(trabajo);
            };
            // Never left pointing at this splash, however the sending ends.
            const std::unique_ptr<TdmGenCOT, void (*)(TdmGenCOT *)> soltar(dm, [](TdmGenCOT *m) {
                // Locals are destroyed in reverse order: this guard, declared after the splash,
                // clears the three functions while the splash they refer to still exists.
                // Declaring it earlier would undo that.
                m->AvisoEspera = nullptr;
                m->EsperaTransferencia = nullptr;
                m->EsperaTurno = nullptr;
            });
            resultado = dm->GenerarEnvio();
        }
        // When no answer was processed, the results page and the selection stay as they were and
        // only the message follows.
        if (resultado.RespuestaProcesada()) {
            const int resultados = cxPageControl1->indexOf(cxTabSheet2);
            cxPageControl1->setTabEnabled(resultados, true);
            cxPageControl1->setCurrentIndex(resultados);
            // The manual entry is emptied for the next document. The combo's text is cleared apart
            // from its key, because it may hold a typed text for which the list found no key.
            DBLookupTipoComp->SetKeyValue(DbValue::null());
            DBLookupTipoComp->setText(QString());
            txtNroComp->SetText(QString());
            const bool erroresEnvio = dm->cmdTBError->Active() && !dm->cmdTBError->IsEmpty();
            // Shown before the accepted list on purpose: MostrarNivel brings a list to the front,
            // so the send errors stay there only if neither of the other two has rows.
            MostrarNivel(NivelErroresEnvio, erroresEnvio);
            // The documents stay in the grid unless every one the agency accepted is recorded.
            if (resultado.VaciarSeleccion()) {
                if (seleccion->State() == dsEdit || seleccion->State() == dsInsert)
                    seleccion->Post();
                // The grid returns to the cell it was left in when rows come
                // again: the next trip's first document starts at the first
                // columns, not where the clerk looked at this one's detail.
                const QHeaderView *cabecera = cxGridDBTableView2->horizontalHeader();
                // Goes through the columns by screen position and stops at the first one not
                // hidden. logicalIndex turns the position into the model's number, since
                // mostrarColumnas may have moved the columns.
                for (int v = 0; v < cabecera->count(); ++v) {
                    const int columna = cabecera->logicalIndex(v);
                    if (cxGridDBTableView2->isColumnHidden(columna))
                        continue;
                    const QModelIndex actual = cxGridDBTableView2->currentIndex();
                    // With no current cell there is nothing to move, and siblingAtColumn would
                    // give an invalid index.
                    if (actual.isValid())
                        cxGridDBTableView2->setCurrentIndex(actual.siblingAtColumn(columna));
                    break;
                }
                // Closing the table is what empties the grid, as in actLimpiarGrillaExecute.
                seleccion->Close();
                cxGridDBTableView2->horizontalScrollBar()->setValue(0);
            }
            const bool aceptados = dm->cmdAceptados->Active() && !dm->cmdAceptados->IsEmpty();
            const bool rechazados = dm->cmdErrores->Active() && !dm->cmdErrores->IsEmpty();
            MostrarNivel(NivelAceptados, aceptados);
            // Set directly and not through MostrarNivel, which would bring the rejected list over
            // the accepted one. With both present the accepted stay in front; with rejected ones
            // only, the next line chooses that list.
            cxGridAcept->setTabVisible(NivelRechazados, rechazados);
            if (rechazados && !aceptados)
                cxGridAcept->setCurrentIndex(NivelRechazados);
        }
    }
    // By now the grids draw again and the selection may have been closed, so the actions are
    // brought up to date before the message holds up the window.
    ActualizarAcciones();
    // An empty message shows nothing. The information icon is used only for the state Procesado;
    // another state with a message shows the error icon.
    if (!resultado.Mensaje.isEmpty())
        mensaje(this, resultado.Mensaje,
                MB_OK | (resultado.Estado == TEstadoEnvio::Procesado ? MB_ICONINFORMATION : MB_ICONERROR));
}

std::unique_ptr<TThreadedSplash> TfrmMain::CrearSplash()
{
    // Returned without being shown: the caller owns it and still has to set its width and second
    // line, which count at the moment of Show.
    auto splash = std::make_unique<TThreadedSplash>(platform::win::ExeInfo::programDir() + u'/');
    splash->SetOwner(this);
    splash->SetText(QStringLiteral("Procesando..."));
    return splash;
}

void TfrmMain::actSalirExecute()
{
    // Leaving goes through close(), so the question of FormCloseQuery applies to Esc and to the
    // menu alike.
    close();
}

void TfrmMain::actSeleccionarComprobantesExecute()
{
    // Owned by this window, so that it opens over it.
    auto *dialogo = new TfrmSeleccionComprobante(this, FModulo);
    // Only the width is imposed; the height remains the dialog's own.
    dialogo->resize(750, dialogo->height());
    RunModalHandingKeysBack(dialogo);
}

void TfrmMain::actLimpiarGrillaExecute()
{
    TDataSet *seleccion = FModulo ? FModulo->cmdSeleccionComprobantes : nullptr;
    if (!seleccion)
        return;
    // A row in edit is posted so that the table is not closed halfway through a change.
    if (seleccion->State() == dsEdit || seleccion->State() == dsInsert)
        seleccion->Post();
    // Clearing means closing the table. SeleccionTieneFilas then answers false, which disables the
    // actions that need rows.
    seleccion->Close();
    ActualizarAcciones();
}

void TfrmMain::actBorrarExecute()
{
    TDataSet *seleccion = FModulo ? FModulo->cmdSeleccionComprobantes : nullptr;
    if (!seleccion || !seleccion->Active())
        return;
    if (seleccion->State() == dsEdit || seleccion->State() == dsInsert)
        seleccion->Post();
    // The selected rows, by bookmark, so deleting one does not move the others.
    QList<TBookmark> marcas;
    // The bookmarks are collected before the first deletion, because row numbers shift as rows
    // disappear. With rows 2 and 5 marked, deleting 2 would turn 5 into 4.
    for (const QModelIndex &i : cxGridDBTableView2->selectionModel()->selectedRows())
        marcas << ModeloSeleccion->data(i, TDataSetModel::BookmarkRole).value<TBookmark>();
    // With no row selected, the current record is the one deleted.
    if (marcas.isEmpty() && !seleccion->IsEmpty())
        marcas << seleccion->GetBookmark();
    // The grid does not follow the cursor during the loop. The calls must stay paired, hence the
    // catch that enables the controls again before passing the exception on.
    seleccion->DisableControls();
    try {
        for (TBookmark b : marcas) {
            // A bookmark whose record is no longer there is skipped instead of raising.
            if (seleccion->BookmarkValid(b)) {
                seleccion->GotoBookmark(b);
                seleccion->Delete();
            }
        }
    } catch (...) {
        seleccion->EnableControls();
        throw;
    }
    seleccion->EnableControls();
    ActualizarAcciones();
}

void TfrmMain::cxRadioButton4Click()
{
    // "T" stands for the carrier's address and "C" for the client's;
    // cxGridDBTableView2DestinoPropertiesValidate passes the same letters for a destination chosen
    // in the grid.
    if (FModulo)
        FModulo->SetDireccion(QStringLiteral("T"));
}

void TfrmMain::cxRadioButton5Click()
{
    if (FModulo)
        FModulo->SetDireccion(QStringLiteral("C"));
}

void TfrmMain::ActConfigConsultaExecute()
{
    TfrmAncestroConsultas::ActConfigConsultaExecute();
    // The dialog gets this window's module, so accepted settings are at once those the next
    // sending uses.
    RunModalHandingKeysBack(new TfrmConfiguracion(this, FModulo));
}

void TfrmMain::cxTabSheet3Show()
{
    // Entering the page leaves the caret on the document type, the first of the two fields of the
    // manual entry.
    DBLookupTipoComp->setFocus();
}

void TfrmMain::cxGridDBTableView2DetallePropertiesStartClick(int Row)
{
    TdmGenCOT *dm = FModulo;
    if (!dm || Row < 0)
        return;
    TDataSet *s = dm->cmdSeleccionComprobantes;
    // Reads the texts of the row that was clicked, which need not be the table's current record.
    auto valor = [s, Row](const char *campo) {
        return s->FieldTextAt(Row, s->FieldByName(QString::fromLatin1(campo)));
    };
    // The dialog is created before the detail is fetched, and that works because its model is
    // already attached to the table and its columns are measured on showing. Being a local, it is
    // destroyed on return, also when the fetch raises.
    TfrmDetalleCot dialogo(this, dm);
    dialogo.resize(750, dialogo.height());
    dm->ObtenerDetalleGrilla(valor("T_Comp"), valor("N_Comp"), valor("TComp_In_S"), valor("NComp_In_S"));
    RunModal(dialogo);
}

void TfrmMain::cxGridDBTableView2DestinoPropertiesValidate(const QString &Valor)
{
    if (!FModulo)
        return;
    // Case and outer blanks are ignored. A text that is neither of the two names changes nothing.
    const QString v = Valor.trimmed().toUpper();
    if (v == QLatin1String("CLIENTE"))
        FModulo->ModificarDatosEnGrilla(QStringLiteral("C"));
    else if (v == QLatin1String("TRANSPORTISTA"))
        FModulo->ModificarDatosEnGrilla(QStringLiteral("T"));
}

// ---- manual entry of documents ------------------------------------------------------

void TfrmMain::txtNroCompEnter()
{
    // While the number has the focus, Enter must load the document and not act as Tab, so the
    // program-wide setting is switched off. txtNroCompExit switches it back on; the two have to
    // stay balanced or Enter would stop moving between fields elsewhere.
    FEnNroComp = true;
    if (Inicializacion)
        Inicializacion->EnterPorTab = false;
}

void TfrmMain::txtNroCompExit()
{
    FEnNroComp = false;
    if (Inicializacion)
        Inicializacion->EnterPorTab = true;
}

void TfrmMain::txtNroCompKeyPress(QKeyEvent *Key, bool &Handled)
{
    // Space does not reach the mask: it replaces what was typed with a blank, so the clerk can
    // start the number again.
    if (Key->key() == Qt::Key_Space) {
        txtNroComp->SetText(QStringLiteral(" "));
        Handled = true;
        return;
    }
    // Other keys return with Handled still false and go on to the edit as usual.
    if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter)
        return;
    // From here Enter is consumed, also when nothing is loaded, so it does no more than this
    // handler decides.
    Handled = true;
    // The type the list found for what was typed; what was typed when it found none.
    const DbValue clave = DBLookupTipoComp->KeyValue();
    const QString tipo = (clave.isEmptyOrNull() ? DBLookupTipoComp->text() : clave.toString()).trimmed();
    const QString numero = txtNroComp->Text().trimmed();
    // With the type or the number missing, Enter does nothing and gives no message.
    if (numero.isEmpty() || tipo.isEmpty())
        return;
    // A number the mask does not take is refused before any search.
    try {
        txtNroComp->ValidateEdit();
    } catch (const EDBEditError &) {
        mensaje(this, QStringLiteral("Nro. de comprobante inválido"), MB_OK | MB_ICONERROR);
        // The message box took the focus, and the number's focus-out turned Enter into Tab again.
        // It is switched off once more because the clerk is still on the number.
        if (Inicializacion)
            Inicializacion->EnterPorTab = false;
        return;
    }
    TdmGenCOT *dm = FModulo;
    if (!dm)
        return;
    bool cargado = false;
    // The grid is held still during the load and released on both roads, after an exception too.
    cxGridDBTableView2->setUpdatesEnabled(false);
    try {
        dm->Tipo_Carga = 1;
        // The load answers whether the grid has rows, also when this document
        // was refused: clerks type the next document straight on.
        cargado = dm->CargarManualEnGrilla(tipo, txtNroComp->Text());
    } catch (...) {
        cxGridDBTableView2->setUpdatesEnabled(true);
        throw;
    }
    cxGridDBTableView2->setUpdatesEnabled(true);
    if (cargado) {
        // Back to the type with both fields empty, ready for the next document. When the grid has
        // no rows this is skipped, and the typed number stays for correction.
        DBLookupTipoComp->setFocus();
        DBLookupTipoComp->SetKeyValue(DbValue::null());
        DBLookupTipoComp->setText(QString());
        txtNroComp->SetText(QString());
    }
    ActualizarAcciones();
}

// Returns false for a key other than Ctrl+Tab or Ctrl+Shift+Tab, which leaves it to the normal
// handling, and true once it has dealt with the key.
bool TfrmMain::PasarNivel(QKeyEvent *Key)
{
    if (!(Key->modifiers() & Qt::ControlModifier) || (Key->key() != Qt::Key_Tab && Key->key() != Qt::Key_Backtab))
        return false;
    // Shift with Tab can arrive either as Backtab or as Tab with the modifier, so both are tested.
    const int paso = Key->key() == Qt::Key_Backtab || (Key->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    // The lists shown, in their order; a hidden one (no send errors) is never
    // brought forward, and past the last one the page keys go on to the pages.
    for (int nivel = cxGridAcept->currentIndex() + paso; nivel >= 0 && nivel < cxGridAcept->count(); nivel += paso) {
        // With list 0 in front, list 1 hidden and list 2 shown, Ctrl+Tab goes from 0 to 2. Pressed
        // again, the loop reaches 3, the count, and ends.
        if (cxGridAcept->isTabVisible(nivel) && cxGridAcept->isTabEnabled(nivel)) {
            cxGridAcept->setCurrentIndex(nivel);
            return true;
        }
    }
    // No further list in that direction: the same key goes to the outer pages. The true that
    // follows keeps the inner tabs from also handling it and wrapping round to their first list.
    QCoreApplication::sendEvent(cxPageControl1, Key);
    return true;
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The number is left also when the focus was moved off it while a message
    // was up: the window was inactive, so the number had no focus-out then,
    // and the control that gets the focus back is the first to hear of it.
    if (FEnNroComp && event->type() == QEvent::FocusIn && watched != txtNroComp && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this)
        txtNroCompExit();
    if (watched == cxGridAcept && event->type() == QEvent::KeyPress && PasarNivel(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == txtNroComp) {
        switch (event->type()) {
        case QEvent::FocusIn: txtNroCompEnter(); break;
        case QEvent::FocusOut: {
            // Another window taking the keyboard (a message, a dialog) has Enter
            // as Tab, but the number stays this window's control until another takes over.
            const bool activacion = static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason;
            // The order of these two lines matters: txtNroCompExit lowers the flag, and the next
            // line raises it again if only the window lost activation. The test at the top of this
            // filter then finishes the leaving when another control gets the focus.
            txtNroCompExit();
            FEnNroComp = activacion;
            break;
        }
        case QEvent::KeyPress: {
            bool handled = false;
            // Any exception of the load is dealt with inside Guard. handled is captured by
            // reference and set before the load starts, so the Enter is still consumed after a
            // failure.
            ApplicationShell::Guard(this, [&] { txtNroCompKeyPress(static_cast<QKeyEvent *>(event), handled); });
            if (handled)
                return true;
            break;
        }
        default: break;
        }
    }
    // What was not consumed above continues to the ancestor's filter, which has its own use for
    // these events.
    return TfrmAncestroConsultas::eventFilter(watched, event);
}
