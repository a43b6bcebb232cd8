/*
 * Builds a main window with fixed sample data and returns it unshown, together with pointers to
 * the widgets a caller can use directly. The builder goes through the menu and tool bar, two tab
 * pages and the status bar, giving widgets object names on the way so that the others can be found
 * by name. Layouts, tabs and the window adopt what is added to them, so everything ends up under
 * Window. A QApplication must exist before the builder is called.
 */
#pragma once
// A window built like the program's main window (menu, tool bar, pages with
// groups, edits, combos, date and time edits, a grid, a status bar with the
// user, company and version panels), for the theme's tests and the gallery.
// Header only: the support library does not link the controls.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace testsupport {

// Plain pointers into one widget tree. The struct deletes nothing and copies of it share the same
// widgets; deleting Window deletes the rest and leaves the other pointers dangling.
struct ThemeFixtureWindow {
    QMainWindow *Window = nullptr;
    QMenuBar *MenuBar = nullptr;
    QToolBar *ToolBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QTabWidget *Pages = nullptr;
    QWidget *PageDatos = nullptr;
    // The second tab, hidden until a caller makes it current, since QTabWidget starts on the first
    // page added.
    QWidget *PageResultados = nullptr;
    QGroupBox *Group = nullptr;
    QLineEdit *Edit = nullptr;
    QComboBox *Combo = nullptr;
    QTableView *Grid = nullptr;
    // The company and version panels have no field; they are reached by their object names,
    // pnlEmpresa and pnlVersion.
    QLabel *PanelUsuario = nullptr;
};

// Hands the widget back with its own type, so it can be created, named and added in one
// expression.
template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline ThemeFixtureWindow BuildThemeFixtureWindow()
{
    ThemeFixtureWindow f;
    f.Window = named(new QMainWindow, "frmFixture");
    f.Window->setWindowTitle(QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As."));
    f.Window->resize(760, 520);

    // menuBar() creates the bar on first use and the window owns it; statusBar() below works the
    // same way.
    f.MenuBar = f.Window->menuBar();
    f.MenuBar->setObjectName(QStringLiteral("mnuPrincipal"));
    f.MenuBar->addMenu(QStringLiteral("&Archivo"));
    f.MenuBar->addMenu(QStringLiteral("&Listar"));
    f.MenuBar->addMenu(QStringLiteral("A&yuda"));

    f.ToolBar = named(f.Window->addToolBar(QStringLiteral("Principal")), "tbrPrincipal");
    f.ToolBar->addAction(QStringLiteral("Agregar"));
    f.ToolBar->addAction(QStringLiteral("Quitar"));
    f.ToolBar->addSeparator();
    f.ToolBar->addAction(QStringLiteral("&Enviar a Rentas"));

    f.Pages = named(new QTabWidget, "cxTabCtrlMain");
    f.Window->setCentralWidget(f.Pages);

    f.PageDatos = named(new QWidget, "tabDatos");
    auto *datos = new QVBoxLayout(f.PageDatos);
    f.Group = named(new QGroupBox(QStringLiteral("Origen")), "grpOrigen");
    auto *form = new QFormLayout(f.Group);
    f.Edit = named(new QLineEdit(QStringLiteral("Planta 1")), "txtPlanta");
    // The label is passed as a widget, not as text, so that it can carry an object name too.
    form->addRow(named(new QLabel(QStringLiteral("Planta:")), "lblPlanta"), f.Edit);
    auto *puerta = named(new QSpinBox, "spnPuerta");
    // Fits the spin box's default range of 0 to 99, so no range is set.
    puerta->setValue(3);
    form->addRow(named(new QLabel(QStringLiteral("Puerta:")), "lblPuerta"), puerta);
    auto *patente = named(new QLineEdit(QStringLiteral("AB123CD")), "txtPatente");
    // Read-only but still enabled, unlike txtDeshabilitado below, so the two states can be seen
    // side by side.
    patente->setReadOnly(true);
    form->addRow(named(new QLabel(QStringLiteral("Patente:")), "lblPatente"), patente);
    datos->addWidget(f.Group);

    auto *viaje = named(new QGroupBox(QStringLiteral("Viaje")), "grpViaje");
    auto *viajeForm = new QFormLayout(viaje);
    f.Combo = named(new QComboBox, "cmbTransportista");
    f.Combo->addItems({QStringLiteral("Transportes del Sur S.A."), QStringLiteral("Fletes Pampa S.R.L.")});
    viajeForm->addRow(named(new QLabel(QStringLiteral("Transportista:")), "lblTransportista"), f.Combo);
    auto *fecha = named(new QDateEdit(QDate(2026, 3, 5)), "dtpFechaSalida");
    // The explicit format shows 05/03/2026 under any locale; the time edit below sets none and
    // follows the locale.
    fecha->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    viajeForm->addRow(named(new QLabel(QStringLiteral("Fecha de salida:")), "lblFecha"), fecha);
    auto *hora = named(new QTimeEdit(QTime(8, 30)), "dtpHoraSalida");
    viajeForm->addRow(named(new QLabel(QStringLiteral("Hora de salida:")), "lblHora"), hora);
    auto *tipo = new QHBoxLayout;
    tipo->addWidget(named(new QRadioButton(QStringLiteral("Propio")), "rbPropio"));
    tipo->addWidget(named(new QRadioButton(QStringLiteral("Tercero")), "rbTercero"));
    tipo->addWidget(named(new QCheckBox(QStringLiteral("Importe declarado")), "chkImporte"));
    // A row made of a layout alone spans both form columns. Adding it also gives the two radio
    // buttons the same parent, which makes them exclude each other; neither starts checked.
    viajeForm->addRow(tipo);
    auto *deshabilitado = named(new QLineEdit(QStringLiteral("No disponible")), "txtDeshabilitado");
    deshabilitado->setEnabled(false);
    viajeForm->addRow(named(new QLabel(QStringLiteral("Ruta:")), "lblRuta"), deshabilitado);
    datos->addWidget(viaje);

    auto *botones = named(new QFrame, "pnlBotones");
    botones->setFrameShape(QFrame::StyledPanel);
    auto *botonesLayout = new QHBoxLayout(botones);
    // Takes the spare width, pushing the button to the right edge.
    botonesLayout->addStretch();
    botonesLayout->addWidget(named(new QPushButton(QStringLiteral("&Enviar a Rentas")), "cmdEnviar"));
    datos->addWidget(botones);
    // Takes the spare height, so the groups stay together at the top.
    datos->addStretch();
    f.Pages->addTab(f.PageDatos, QStringLiteral("Datos del Viaje"));

    f.PageResultados = named(new QWidget, "tabResultados");
    auto *res = new QVBoxLayout(f.PageResultados);
    auto *split = named(new QSplitter(Qt::Vertical), "splResultados");
    f.Grid = named(new QTableView, "grdComprobantes");
    // setModel() does not take ownership, so the grid is made the model's parent here.
    auto *model = new QStandardItemModel(0, 3, f.Grid);
    model->setHorizontalHeaderLabels({QStringLiteral("Comprobante"), QStringLiteral("Número"), QStringLiteral("COT")});
    // The last row has no COT, which gives the grid an empty cell to draw.
    const char *rows[][3] = {{"FCA", "0001-00000123", "1234567890123"},
                             {"FCB", "0001-00000124", "1234567890124"},
                             {"REM", "0002-00000040", ""}};
    for (const auto &r : rows) {
        QList<QStandardItem *> items;
        for (const char *c : r)
            items.append(new QStandardItem(QString::fromUtf8(c)));
        model->appendRow(items);
    }
    f.Grid->setModel(model);
    // Has to follow setModel(), as the widths are measured from the rows; the last column then
    // stretches over the width left.
    f.Grid->resizeColumnsToContents();
    f.Grid->horizontalHeader()->setStretchLastSection(true);
    split->addWidget(f.Grid);
    auto *nota = named(new QLabel(QStringLiteral("Comprobantes aceptados por Rentas")), "lblNota");
    split->addWidget(nota);
    res->addWidget(split);
    f.Pages->addTab(f.PageResultados, QStringLiteral("Resultados"));

    f.StatusBar = f.Window->statusBar();
    f.StatusBar->setObjectName(QStringLiteral("stbPrincipal"));
    f.PanelUsuario = named(new QLabel(QStringLiteral("Usuario: demo")), "pnlUsuario");
    // Equal stretch factors share the free width between the user and company panels. The version
    // panel is permanent, so it sits at the right and temporary messages do not cover it.
    f.StatusBar->addWidget(f.PanelUsuario, 1);
    f.StatusBar->addWidget(named(new QLabel(QStringLiteral("Empresa: DEMO")), "pnlEmpresa"), 1);
    f.StatusBar->addPermanentWidget(named(new QLabel(QStringLiteral("Versión 16.01.000")), "pnlVersion"));
    return f;
}

} // namespace testsupport
